#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// CSV as French spreadsheet programs open it: UTF-8 with a byte order mark, ';' between fields, CR LF
// between records, a field in double quotes (its quotes doubled) when it holds a ';', a quote or a line
// break. Numbers are written with a decimal comma and dates as dd/mm/yyyy, whatever the regional settings
// the application reads its values with.
class CsvWriter {
public:
    explicit CsvWriter(std::vector<std::string> titles);

    // Looks at one row's values: a column whose every non-empty value reads as a number (or as a date) in
    // the regional formats is written as numbers (or dates). Every row is surveyed before the first record.
    void survey(const std::vector<std::string_view>& values);
    // The byte order mark and the titles' record.
    std::string head() const;
    std::string record(const std::vector<std::string_view>& values) const;

    // One field, quoted when it must be.
    static std::string field(std::string_view value);

private:
    enum Kind : unsigned char { undecided, number, date, text };
    std::string cell(std::string_view value, std::size_t column) const;
    bool is_date(std::string_view value) const;

    std::vector<std::string> titles_;
    std::vector<Kind> kinds_;
    QString date_format_;
    bool french_dates_; // the regional dates are already written dd/mm/yyyy
};

// Where the save dialog first proposes to write an export named `name`: the user's documents folder, the
// characters that a file name cannot hold replaced; "liste" when there is no name.
QString suggested_export_path(QString name, const QString& suffix);
// The path chosen in the save dialog, with the suffix added when the user typed none (empty: none chosen).
QString with_suffix(const QString& path, const QString& suffix);

// Hands every row to export, in order, to the visitor, which stops the walk by returning false; returns
// false when the walk was stopped.
using RowWalk = std::function<bool(const std::function<bool(const std::vector<std::string_view>&)>&)>;

// Writes `count` rows to `path` as CSV, whole or not at all: the rows go to a temporary file beside it,
// which replaces the file only once complete. `progress` hears of each step (2 × count in all: the rows
// are read twice) and cancels the export by returning false; a cancelled export leaves no file and
// returns false. A file that cannot be written throws FileWriteError.
bool write_csv_file(const QString& path, const std::vector<std::string>& titles, int count,
                    const RowWalk& walk, const std::function<bool(int done, int total)>& progress);
