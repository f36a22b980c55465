#pragma once

#include <string>
#include <string_view>

// The generic dataset that loading reads from: a result positioned on one record at a time.
class TDataSet {
public:
    virtual ~TDataSet() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual int RecordCount() const = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    virtual int FieldCount() const = 0;
    virtual std::string FieldName(int i) const = 0;
    // The value text of field i of the current record; valid until the next Next() or Close().
    virtual std::string_view AsString(int i) const = 0;
};
