/*
 * Writes rows as a CSV file for French spreadsheet programs, in two passes over the same rows.
 * CsvWriter first surveys every row to settle each column as number, date or text, then formats
 * each record by that kind. write_csv_file drives both passes through the caller's walk, reporting
 * progress for each, and buffers the output into a QSaveFile, so that a failure or a cancellation
 * leaves the target file as it was. Helpers propose an export path and add a missing suffix.
 */
#include "csv_export.h"

#include "file_write.h"
#include "load_dataset.h"
#include "nombre.h"
#include "regional_settings.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

// french_dates_ holds only when the regional short date format is exactly "dd/MM/yyyy"; dates can
// then be checked by hand and written unchanged.
CsvWriter::CsvWriter(std::vector<std::string> titles)
    : titles_(std::move(titles)), kinds_(titles_.size(), undecided),
      date_format_(QString::fromStdString(regional().short_date_format)),
      french_dates_(date_format_ == "dd/MM/yyyy") {}

bool CsvWriter::is_date(std::string_view value) const {
    if (!french_dates_) return QDate::fromString(QString::fromUtf8(value), date_format_).isValid();
    // Qt's general date parser would cost most of a large export: the French form is read here.
    auto digits = [&](std::size_t at, std::size_t count) {
        int number = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (value[i] < '0' || value[i] > '9') return -1;
            number = number * 10 + (value[i] - '0');
        }
        return number;
    };
    // Exactly ten characters with slashes at positions 2 and 5: "1/1/2015" is refused here, and
    // "31/02/2015" passes this shape but fails QDate::isValid.
    if (value.size() != 10 || value[2] != '/' || value[5] != '/') return false;
    const int day = digits(0, 2), month = digits(3, 2), year = digits(6, 4);
    return day >= 0 && month >= 0 && year >= 0 && QDate::isValid(year, month, day);
}

// A column's kind only ever moves towards text: a number column meeting any non-number, even a
// date, becomes text, and a date column meeting a non-date does too. Empty values change nothing,
// and values beyond the titles are not looked at.
void CsvWriter::survey(const std::vector<std::string_view>& values) {
    for (std::size_t c = 0; c < kinds_.size() && c < values.size(); ++c) {
        const auto value = values[c];
        if (value.empty() || kinds_[c] == text) continue;
        double unused;
        if (kinds_[c] != date && read_number(value, unused))
            kinds_[c] = number;
        else if (kinds_[c] != number && is_date(value))
            kinds_[c] = date;
        else
            kinds_[c] = text;
    }
}

// Quoting is needed only for ';', '"', CR or LF; each quote inside is doubled, so a"b is written
// "a""b".
std::string CsvWriter::field(std::string_view value) {
    if (value.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(value);
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvWriter::cell(std::string_view value, std::size_t column) const {
    // Empty values and columns beyond the titles are written as plain fields, whatever the
    // column's kind.
    if (value.empty() || column >= kinds_.size()) return field(value);
    if (kinds_[column] == number) {
        // The regional decimal separator (or the point) becomes a comma; the digits stay as they are, so
        // that leading zeros survive. A number never holds a thousands separator (see read_number).
        const std::string_view separator = regional().decimal_separator;
        // The regional separator is looked for first, then a point, and only its first occurrence
        // is replaced: with a point as separator, "007.50" becomes "007,50" and keeps its zeros.
        auto at = separator.empty() ? std::string_view::npos : value.find(separator);
        std::size_t width = separator.size();
        if (at == std::string_view::npos) {
            at = value.find('.');
            width = 1;
        }
        // A number with neither separator, such as "42", is written as it came.
        if (at == std::string_view::npos) return field(value);
        std::string written(value.substr(0, at));
        written += ',';
        written += value.substr(at + width);
        return field(written);
    }
    // Every non-empty value of a date column passed is_date in the survey, so in the French form
    // it is written as is; any other form is read again and rewritten dd/MM/yyyy.
    if (kinds_[column] == date && french_dates_) return std::string(value);
    if (kinds_[column] == date)
        return QDate::fromString(QString::fromUtf8(value), date_format_).toString("dd/MM/yyyy").toStdString();
    return field(value);
}

std::string CsvWriter::head() const {
    std::string bytes = "\xEF\xBB\xBF";
    for (std::size_t c = 0; c < titles_.size(); ++c) {
        if (c) bytes += ';';
        bytes += field(titles_[c]);
    }
    return bytes + "\r\n";
}

// One field per title always: missing values leave empty fields, and values past the titles are
// dropped.
std::string CsvWriter::record(const std::vector<std::string_view>& values) const {
    std::string bytes;
    for (std::size_t c = 0; c < titles_.size(); ++c) {
        if (c) bytes += ';';
        if (c < values.size()) bytes += cell(values[c], c);
    }
    return bytes + "\r\n";
}

QString suggested_export_path(QString name, const QString& suffix) {
    // Slashes, backslashes, colons, wildcards, quotes, angle brackets, pipes and control
    // characters each become "-": "Clients 2015/16" gives "Clients 2015-16.csv".
    name = name.trimmed().replace(QRegularExpression(R"([/\\:*?"<>|\x00-\x1f])"), "-");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath((name.isEmpty() ? "liste" : name) + "." + suffix);
}

QString with_suffix(const QString& path, const QString& suffix) {
    // A path that already has any suffix keeps it, so "export.txt" is not given ".csv"; an empty
    // path stays empty.
    return path.isEmpty() || !QFileInfo(path).suffix().isEmpty() ? path : path + "." + suffix;
}

bool write_csv_file(const QString& path, const std::vector<std::string>& titles, int count,
                    const RowWalk& walk, const std::function<bool(int done, int total)>& progress) {
    // Each row counts twice, once per pass: 500 rows report up to 1000.
    const int total = 2 * count;
    int done = 0;
    CsvWriter writer(titles);
    if (!walk([&](const std::vector<std::string_view>& values) {
            writer.survey(values);
            return progress(++done, total);
        }))
        return false;

    // The file is opened only after the survey, so a cancellation during the first pass creates
    // nothing.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw write_failure(path, file.error());
    std::string buffer = writer.head();
    auto flush = [&] {
        if (file.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size())) {
            const auto error = file.error();
            file.cancelWriting();
            throw write_failure(path, error);
        }
        buffer.clear();
    };
    const bool complete = walk([&](const std::vector<std::string_view>& values) {
        buffer += writer.record(values);
        // Output is written in blocks of over 64 KiB; a short write cancels the save file before
        // throwing, leaving the target as it was.
        if (buffer.size() > (1 << 16)) flush();
        return progress(++done, total);
    });
    if (!complete) {
        // The temporary file is discarded and the target stays as it was.
        file.cancelWriting();
        return false;
    }
    flush();
    // commit puts the complete file in place of the target; a failure there throws with the file's
    // error.
    if (!file.commit()) throw write_failure(path, file.error());
    return true;
}
