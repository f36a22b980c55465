/*
 * Reads MySQL results as generic datasets in two ways. ServerTable runs a query for a whole table,
 * keeps the full result on the client and walks it with a row cursor. StatementRows reads a
 * prepared statement's result set one row at a time into string buffers that are bound once and
 * grown when a value is truncated. Both pass each value to value_text, which writes converted text
 * into a per-field scratch string. Open must come before the other calls, and it fetches the first
 * row.
 */
#include "server_table.h"

#include "error_messages.h"

#include <algorithm>

// Doubling each backtick keeps a name that contains one from closing the identifier early: a`b
// becomes `a``b`.
std::string quote_identifier(const std::string& name) {
    std::string quoted = "`";
    for (char c : name) {
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + '`';
}

void throw_error(MYSQL& connection) {
    throw database_error(mysql_errno(&connection), mysql_error(&connection));
}

namespace {

// The failure of a statement's reading. A connection lost while rows arrive leaves its error on the
// connection, not on the statement: without it the user would read an empty message.
[[noreturn]] void throw_reading_error(MYSQL_STMT* stmt) {
    // The statement's own error code is checked first. The connection is consulted only when the
    // statement reports none.
    if (const unsigned code = mysql_stmt_errno(stmt)) throw database_error(code, mysql_stmt_error(stmt));
    if (stmt->mysql && mysql_errno(stmt->mysql)) throw_error(*stmt->mysql);
    throw DatabaseError("La lecture de la réponse du serveur de base de données a échoué.");
}

} // namespace

std::string_view value_text(const ValueFormatter& formatter, enum_field_types type, std::string_view raw,
                            std::string& scratch) {
    scratch.clear();
    bool converted = true;
    // Decimal and real values always count as converted. Date and time values count only when the
    // formatter accepts them.
    switch (type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        formatter.decimal(raw, scratch);
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        formatter.real(raw, scratch);
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        converted = formatter.date(raw, scratch);
        break;
    case MYSQL_TYPE_TIME:
        converted = formatter.time(raw, scratch);
        break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        converted = formatter.datetime(raw, scratch);
        break;
    default:
        converted = false;
        break;
    }
    // Texts, whole numbers, and values out of the formats' range (a zero date, a time over 24 hours)
    // are shown as the server wrote them.
    return converted ? std::string_view(scratch) : raw;
}

ServerTable::ServerTable(MYSQL& connection, std::string table_name)
    : connection_(connection), table_name_(std::move(table_name)), formatter_(regional()) {}

void ServerTable::Open() {
    std::string statement = "SELECT * FROM " + quote_identifier(table_name_);
    if (mysql_real_query(&connection_, statement.data(), statement.size()) != 0) throw_error(connection_);
    // The whole result is loaded onto the client. A null result means the loading failed.
    result_.reset(mysql_store_result(&connection_));
    if (!result_) throw_error(connection_);
    fields_ = mysql_fetch_fields(result_.get());
    field_count_ = mysql_num_fields(result_.get());
    // Each field gets one scratch string, reused for every row, so a converted view lasts only
    // until that field is read again.
    converted_.assign(field_count_, {});
    // Fetching here lets Eof answer correctly straight after Open.
    Next();
}

void ServerTable::Close() {
    // row_ is cleared before the result is freed, so Eof is true after Close.
    row_ = nullptr;
    result_.reset();
}

int ServerTable::RecordCount() const {
    return result_ ? static_cast<int>(mysql_num_rows(result_.get())) : 0;
}

void ServerTable::Next() {
    row_ = mysql_fetch_row(result_.get());
    // The lengths give each value's size, so a value holding zero bytes is read whole.
    lengths_ = row_ ? mysql_fetch_lengths(result_.get()) : nullptr;
}

std::string ServerTable::FieldName(int i) const {
    return std::string(fields_[i].name, fields_[i].name_length);
}

std::string_view ServerTable::AsString(int i) const {
    // NULL reads as an empty view, the same as an empty text.
    if (row_[i] == nullptr) return {};
    return value_text(formatter_, fields_[i].type, std::string_view(row_[i], lengths_[i]), converted_[i]);
}

StatementRows::StatementRows(MYSQL_STMT* stmt) : stmt_(stmt), formatter_(regional()) {}

void StatementRows::Open() {
    // This is null when the statement produced no result set, or on error.
    meta_.reset(mysql_stmt_result_metadata(stmt_));
    if (!meta_) throw_reading_error(stmt_);
    fields_ = mysql_fetch_fields(meta_.get());
    const unsigned count = mysql_num_fields(meta_.get());
    // For example, a column declared 11 long gets 64 bytes, and one declared 65535 long gets 4096.
    buffers_.assign(count, {});
    // Room for the longest value of each column, up to a bound: a longer one is fetched on its own.
    for (unsigned i = 0; i < count; ++i)
        buffers_[i].resize(std::clamp<unsigned long>(fields_[i].length, 64, 4096));
    binds_.assign(count, MYSQL_BIND{});
    lengths_.assign(count, 0);
    nulls_.assign(count, 0);
    errors_.assign(count, 0);
    converted_.assign(count, {});
    // The binding must be in place before the first fetch.
    bind();
    Next();
}

void StatementRows::bind() {
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        // Every column is fetched as a string, so value_text receives the text form it expects.
        binds_[i].buffer_type = MYSQL_TYPE_STRING;
        binds_[i].buffer = buffers_[i].data();
        binds_[i].buffer_length = buffers_[i].size();
        // The library writes each value's full length, null flag and truncation flag at these
        // addresses, so the vectors must not be resized while they are bound.
        binds_[i].length = &lengths_[i];
        binds_[i].is_null = &nulls_[i];
        binds_[i].error = &errors_[i];
    }
    if (mysql_stmt_bind_result(stmt_, binds_.data()) != 0) throw_reading_error(stmt_);
}

void StatementRows::Next() {
    const int fetched = mysql_stmt_fetch(stmt_);
    // A return of 1 means failure. MYSQL_DATA_TRUNCATED still delivers a row, and only
    // MYSQL_NO_DATA ends the rows.
    if (fetched == 1) throw_reading_error(stmt_);
    on_row_ = fetched != MYSQL_NO_DATA;
    if (fetched != MYSQL_DATA_TRUNCATED) return;
    bool grown = false;
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        // Only the columns that were flagged as truncated and are not NULL are fetched again.
        if (!errors_[i] || nulls_[i]) continue;
        // lengths_ holds the full length. A 6000-byte text in a 4096-byte buffer gets a 6000-byte
        // buffer and is fetched again from offset 0.
        buffers_[i].resize(lengths_[i]);
        binds_[i].buffer = buffers_[i].data();
        binds_[i].buffer_length = buffers_[i].size();
        if (mysql_stmt_fetch_column(stmt_, &binds_[i], static_cast<unsigned>(i), 0) != 0)
            throw_reading_error(stmt_);
        grown = true;
    }
    // The buffer addresses have changed, so they are bound again. The larger buffers serve the
    // rows that follow.
    if (grown) bind();
}

void StatementRows::Close() {
    on_row_ = false;
    // This discards the rows not yet read.
    mysql_stmt_free_result(stmt_);
    meta_.reset();
}

std::string StatementRows::FieldName(int i) const {
    return std::string(fields_[i].name, fields_[i].name_length);
}

std::string_view StatementRows::AsString(int i) const {
    if (nulls_[i]) return {};
    // The reported length can exceed the buffer, so the view is cut at the buffer's end.
    const auto length = std::min<std::size_t>(lengths_[i], buffers_[i].size());
    return value_text(formatter_, fields_[i].type, std::string_view(buffers_[i].data(), length),
                      converted_[i]);
}
