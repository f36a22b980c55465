/*
 * Runs pdftotext, pdfinfo and python3 as child processes and parses their standard output into the
 * text, page count or CSV records of a file the application wrote. Any tool that fails, crashes or
 * runs past a minute ends the test program with its error output.
 */
#include "document_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace

QString pdf_text(const QString& path, int page) {
    QStringList arguments = {"-layout", "-enc", "UTF-8"};
    // Page 0 means the whole file; otherwise the first and last page are the same, and "-" sends
    // the text to standard output.
    if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    return QString::fromUtf8(run("pdftotext", arguments << path << "-"));
}

int pdf_pages(const QString& path) {
    const auto info = QString::fromUtf8(run("pdfinfo", {path}));
    // With no "Pages:" line, the empty capture converts to 0.
    return QRegularExpression(R"(Pages:\s+(\d+))").match(info).captured(1).toInt();
}

std::vector<QStringList> csv_records(const QString& path) {
    // newline='' lets the csv module keep line breaks inside quoted fields, and utf-8-sig drops a
    // byte order mark.
    const QString script = "import csv, json, sys\n"
                           "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                           "    json.dump(list(csv.reader(f, delimiter=';')), sys.stdout)\n";
    const auto records = QJsonDocument::fromJson(run("python3", {"-c", script, path})).array();
    std::vector<QStringList> result;
    for (const auto& record : records) {
        QStringList fields;
        for (const auto& field : record.toArray())
            fields << field.toString();
        result.push_back(fields);
    }
    return result;
}
