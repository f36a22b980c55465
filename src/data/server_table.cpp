#include "server_table.h"

#include "error_messages.h"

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

std::string_view value_text(const ValueFormatter& formatter, enum_field_types type, std::string_view raw,
                            std::string& scratch) {
    scratch.clear();
    bool converted = true;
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
    result_.reset(mysql_store_result(&connection_));
    if (!result_) throw_error(connection_);
    fields_ = mysql_fetch_fields(result_.get());
    field_count_ = mysql_num_fields(result_.get());
    converted_.assign(field_count_, {});
    Next();
}

void ServerTable::Close() {
    row_ = nullptr;
    result_.reset();
}

int ServerTable::RecordCount() const {
    return result_ ? static_cast<int>(mysql_num_rows(result_.get())) : 0;
}

void ServerTable::Next() {
    row_ = mysql_fetch_row(result_.get());
    lengths_ = row_ ? mysql_fetch_lengths(result_.get()) : nullptr;
}

std::string ServerTable::FieldName(int i) const {
    return std::string(fields_[i].name, fields_[i].name_length);
}

std::string_view ServerTable::AsString(int i) const {
    if (row_[i] == nullptr) return {};
    return value_text(formatter_, fields_[i].type, std::string_view(row_[i], lengths_[i]), converted_[i]);
}
