#pragma once

#include <stdexcept>
#include <string>

// A failure reported by the server or the connection, with the server's own message and error code; for an
// entry the server refused, the field it names (the column's key), else empty.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, unsigned code = 0, std::string champ = {})
        : std::runtime_error(message), code_(code), champ_(std::move(champ)) {}
    unsigned code() const { return code_; }
    const std::string& champ() const { return champ_; }

private:
    unsigned code_;
    std::string champ_;
};

// The connection was lost while the server was committing a transaction: the server may have made it or not.
// Whoever saved finds out which from the stored data, once connected again.
class CommitOutcomeUnknown : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A position outside a row or a parameter list.
class ListIndexError : public std::out_of_range {
public:
    explicit ListIndexError(int index)
        : std::out_of_range("List index (" + std::to_string(index) + ") out of bounds"), index_(index) {}
    int index() const { return index_; }

private:
    int index_;
};
