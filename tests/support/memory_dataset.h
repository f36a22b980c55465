/*
 * Serves a fixed table of named columns and rows through the dataset interface. Open rewinds to
 * the first row, and Next and Eof walk the rows. AsString reads the field of the current row. Open
 * and Close count their calls so a test can check that the loader opened and closed the dataset.
 */
#pragma once

#include "dataset.h"

#include <optional>
#include <string>
#include <vector>

// A generic dataset held in memory: loading code is tested without a server.
class MemoryDataSet : public TDataSet {
public:
    using Record = std::vector<std::optional<std::string>>; // nullopt: NULL

    MemoryDataSet(std::vector<std::string> names, std::vector<Record> records)
        : names_(std::move(names)), records_(std::move(records)) {}

    void Open() override {
        current_ = 0;
        ++opened;
    }
    void Close() override { ++closed; }
    int RecordCount() const override { return static_cast<int>(records_.size()); }
    // Eof holds once every row has been passed. An empty table is at its end as soon as it is
    // opened, so AsString must not be called then.
    bool Eof() const override { return current_ >= records_.size(); }
    void Next() override { ++current_; }
    int FieldCount() const override { return static_cast<int>(names_.size()); }
    std::string FieldName(int i) const override { return names_[i]; }
    std::string_view AsString(int i) const override;

    // Raised by each Open and Close, and never reset by the dataset itself.
    int opened = 0;
    int closed = 0;

private:
    std::vector<std::string> names_;
    std::vector<Record> records_;
    std::size_t current_ = 0;
};
