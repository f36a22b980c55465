#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Reads back what the application wrote with the standard tools of the system, as the people who receive
// the files do.

// The text of a PDF file (pdftotext, layout kept), or of one of its pages (from 1).
QString pdf_text(const QString& path, int page = 0);
// The number of pages of a PDF file (pdfinfo).
int pdf_pages(const QString& path);
// The records of a CSV file as Python's csv module reads it with ';' (the byte order mark taken off).
std::vector<QStringList> csv_records(const QString& path);
