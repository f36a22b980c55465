#pragma once

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <span>

class QPagedPaintDevice;
class QPainter;
struct CompanySettings;

// A column of a document's table: its title, its share of the page's width, its alignment.
struct DocumentColumn {
    const char* title;
    double share;
    Qt::Alignment alignment;
};

// The pieces the office's A4 documents are drawn with. Each piece takes the height where it starts and
// returns where the next one starts; with `draw` false it only measures, so that the pages are laid out
// before any is drawn.
class DocumentPainter {
public:
    DocumentPainter(QPagedPaintDevice& device, QPainter& painter);

    double mm(double millimetres) const { return millimetres * unit_; }
    double width() const { return width_; }
    double height() const { return height_; }
    QPainter& painter() { return p_; }

    static QFont font(double points, bool bold = false);
    // Height of a text wrapped in a width, drawn there when `draw`.
    double text(const QRectF& place, const QString& value, const QFont& f, Qt::Alignment alignment,
                bool draw);
    // The company on the left (its address on the first page only), the document's title and reference on
    // the right, with a detail under them on the first page; a rule below.
    double header(double y, const CompanySettings& company, bool first_page, const QString& title,
                  const QString& reference, const QString& detail, bool draw);
    double section(double y, const QString& title, bool draw);
    double pair(double y, const QString& label, const QString& value, bool draw);
    double table_titles(double y, std::span<const DocumentColumn> columns, bool draw);
    double table_row(double y, std::span<const DocumentColumn> columns, const QStringList& cells, bool draw);
    // The foot of a page: the day it was made and the page's number among the pages.
    void footer(int page, int pages);
    bool new_page();

private:
    QPagedPaintDevice& device_;
    QPainter& p_;
    double unit_;
    double width_, height_;
};

// A document whose body is a table going on over as many pages as it needs: what each page shows above the
// table (the first page more), the rows, and what follows the last row, which stays on the last row's page.
// Pages break between rows, never across one, and repeat the table's titles.
struct PagedTable {
    std::span<const DocumentColumn> columns;
    int rows = 0;
    std::function<double(double y, bool first_page, bool draw)> top;
    std::function<QStringList(int row)> cells;
    std::function<double(double y, bool draw)> end;
};

// Lays the pages out, then draws them with their footers. `progress` hears of each row drawn (done, total)
// and stops the drawing by returning false; the result is false then.
bool paint_paged_table(DocumentPainter& page, const PagedTable& table,
                       const std::function<bool(int done, int total)>& progress);

// Draws a document on the A4 pages of a printer or a PDF writer, with the office's margins.
bool paint_a4(QPagedPaintDevice& device, const std::function<bool(DocumentPainter&)>& paint);

// Writes a document as a PDF file, whole or not at all: a temporary file beside it replaces it once
// complete. False when `paint` stopped; a file that cannot be written throws FileWriteError.
bool write_pdf(const QString& path, const QString& title,
               const std::function<bool(QPagedPaintDevice&)>& paint);
