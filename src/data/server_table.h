#pragma once

#include "dataset.h"
#include "value_text.h"

#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

// A server table read whole (SELECT * in the server's order), seen as a generic dataset whose values are
// the application's value texts.
class ServerTable : public TDataSet {
public:
    ServerTable(MYSQL& connection, std::string table_name);

    void Open() override;
    void Close() override;
    int RecordCount() const override;
    bool Eof() const override { return row_ == nullptr; }
    void Next() override;
    int FieldCount() const override { return static_cast<int>(field_count_); }
    std::string FieldName(int i) const override;
    std::string_view AsString(int i) const override;

private:
    struct ResultDeleter {
        void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
    };

    MYSQL& connection_;
    std::string table_name_;
    ValueFormatter formatter_;
    std::unique_ptr<MYSQL_RES, ResultDeleter> result_;
    MYSQL_FIELD* fields_ = nullptr;
    unsigned field_count_ = 0;
    MYSQL_ROW row_ = nullptr;
    unsigned long* lengths_ = nullptr;
    mutable std::vector<std::string> converted_; // per field: the text of a value that needed converting
};

// The rows that a statement (a procedure's CALL) sends back itself, read one at a time as they arrive, seen
// as a generic dataset whose values are the application's value texts. The statement must have just produced
// its result set; Close() discards the rows not read.
class StatementRows : public TDataSet {
public:
    explicit StatementRows(MYSQL_STMT* stmt);

    void Open() override;
    void Close() override;
    // Not known before the last row has arrived.
    int RecordCount() const override { return 0; }
    bool Eof() const override { return !on_row_; }
    void Next() override;
    int FieldCount() const override { return static_cast<int>(buffers_.size()); }
    std::string FieldName(int i) const override;
    std::string_view AsString(int i) const override;

private:
    struct ResultDeleter {
        void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
    };
    void bind();

    MYSQL_STMT* stmt_;
    ValueFormatter formatter_;
    std::unique_ptr<MYSQL_RES, ResultDeleter> meta_;
    MYSQL_FIELD* fields_ = nullptr;
    std::vector<std::string> buffers_;
    std::vector<MYSQL_BIND> binds_;
    std::vector<unsigned long> lengths_;
    std::vector<my_bool> nulls_;
    std::vector<my_bool> errors_;
    bool on_row_ = false;
    mutable std::vector<std::string> converted_;
};

// The value text of one server value of the given type (text protocol form, `raw` not null).
std::string_view value_text(const ValueFormatter& formatter, enum_field_types type, std::string_view raw,
                            std::string& scratch);

// `name` as an identifier in a statement: in backticks, backticks doubled.
std::string quote_identifier(const std::string& name);

[[noreturn]] void throw_error(MYSQL& connection);
