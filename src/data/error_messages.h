#pragma once

#include "errors.h"

#include <string>

// The refusals of a save or a deletion because another workstation changed or deleted the record (an
// intervention, a client, …) since it was opened: error numbers the stored procedures give them (their
// messages are the procedures' own).
constexpr unsigned record_changed_elsewhere = 45001;
constexpr unsigned record_deleted_elsewhere = 45002;
// An entry refused by a procedure, on one field: the server's text is "key|message", the key being the
// field's column.
constexpr unsigned field_refused = 45003;

// The one place where the client library's and the server's error codes become the user's words: every error
// the connector raises goes through it. The procedures' own refusals are French already and pass unchanged;
// the server's text (English) is never shown: database_error writes it to the journal, and the messages
// that support may need it for say where to find it.
std::string french_message(unsigned code, const std::string& server_text);

// The error to raise, in the user's words (for a refused entry, with the field it names); the server's own
// text goes to the journal with its code.
DatabaseError database_error(unsigned code, const std::string& server_text);

// Whether the code says that the connection to the server is gone.
bool connection_lost(unsigned code);

// Whether the server undid the work because another workstation held the same rows: a deadlock, a lock waited
// for too long, or a cluster's certification conflict (reported as a deadlock at COMMIT).
bool lock_conflict(unsigned code);
