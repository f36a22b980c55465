#pragma once

#include <QString>
#include <string>

// « Historique » of a record: who changed what and when, newest first, as the server keeps it (`table` and
// `cle` as the history writes them: the record's table, its key's columns joined by "|").
void show_history(const QString& title, const std::string& table, const std::string& cle);
