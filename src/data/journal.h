#pragma once

#include <QLoggingCategory>
#include <QString>

// What a support person needs to know of a workstation's day, through Qt's logging categories, in a small
// file of its own: the start and the version, the server and the node reached, the connections lost and
// made again, the waits given up, the errors with their server codes and the saves the server refused with
// its reasons. Never a password, nor a customer's data beyond record numbers: the arguments of the calls are
// not written.
Q_DECLARE_LOGGING_CATEGORY(journal_demarrage) // gestinterv.demarrage
Q_DECLARE_LOGGING_CATEGORY(journal_connexion) // gestinterv.connexion
Q_DECLARE_LOGGING_CATEGORY(journal_serveur)   // gestinterv.serveur

// $XDG_STATE_HOME/gestinterv/journal.log, else ~/.local/state/gestinterv/journal.log.
QString journal_path();

// From now on, the messages of these categories (and the warnings of any other) are also written, one a
// line, to the file at `path` (its folder made if needed). Past `max_size` bytes, the file becomes
// `path`.1 (replacing the one before) and a new one begins: the journal stays under twice that size.
void start_journal(const QString& path = journal_path(), qint64 max_size = 512 * 1024);
