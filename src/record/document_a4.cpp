/*
 * Lays out and draws A4 documents with a QPainter on a paged device. Each layout piece takes a
 * starting y in device units and returns the next y, measuring through the same text call whether
 * it draws or not, so measuring and drawing agree on every height. paint_paged_table relies on
 * this to choose page breaks from measured row heights before drawing anything, then draws each
 * page. paint_a4 sets the page and margins and runs a painting callback between begin and end, and
 * write_pdf hands that callback a 300-dpi PDF writer over a QSaveFile.
 */
#include "document_a4.h"

#include "company_settings.h"
#include "file_write.h"
#include "regional_settings.h"

#include <QDate>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

// unit_ is the device's units per millimetre, its logical dpi over 25.4 mm per inch: at 300 dpi,
// one mm is about 11.81 units, so mm(10) is about 118. The width and height are read once, so the
// page size must already be set, as paint_a4 does.
DocumentPainter::DocumentPainter(QPagedPaintDevice& device, QPainter& painter)
    : device_(device), p_(painter), unit_(device.logicalDpiY() / 25.4), width_(device.width()),
      height_(device.height()) {}

QFont DocumentPainter::font(double points, bool bold) {
    QFont f("DejaVu Sans");
    f.setPointSizeF(points);
    f.setBold(bold);
    // No ligatures: the PDF's text is then found and copied letter for letter ("fi", not one glyph).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

double DocumentPainter::text(const QRectF& place, const QString& value, const QFont& f,
                             Qt::Alignment alignment, bool draw) {
    p_.setFont(f);
    const int flags = int(alignment | Qt::AlignTop | Qt::TextWordWrap);
    // Measured against a rectangle a million units tall, so wrapping is never cut short; the
    // height of place is ignored and callers pass 0.
    const QRectF needed =
        p_.boundingRect(QRectF(place.left(), place.top(), place.width(), 1e6), flags, value);
    // Drawn in a box exactly as tall as measured, so the height returned is the height drawn.
    if (draw) p_.drawText(QRectF(place.left(), place.top(), place.width(), needed.height()), flags, value);
    return needed.height();
}

double DocumentPainter::header(double y, const CompanySettings& company, bool first_page,
                               const QString& title, const QString& reference, const QString& detail,
                               bool draw) {
    const double half = width_ / 2;
    double left =
        y + text({0, y, half, 0}, QString::fromStdString(company.nom), font(14, true), Qt::AlignLeft, draw);
    if (first_page) {
        for (const auto& address : company.adresse)
            left += text({0, left, half, 0}, QString::fromStdString(address), font(9), Qt::AlignLeft, draw);
    }
    double right = y + text({half, y, half, 0}, title, font(15, true), Qt::AlignRight, draw);
    right += text({half, right, half, 0}, reference, font(11, true), Qt::AlignRight, draw);
    if (first_page && !detail.isEmpty())
        right += text({half, right, half, 0}, detail, font(10), Qt::AlignRight, draw);
    // The rule sits 3 mm under the taller of the two columns, and the next piece starts 5 mm under
    // the rule.
    const double bottom = std::max(left, right) + mm(3);
    if (draw) {
        p_.setPen(QPen(Qt::black, mm(0.4)));
        p_.drawLine(QPointF(0, bottom), QPointF(width_, bottom));
    }
    return bottom + mm(5);
}

double DocumentPainter::section(double y, const QString& title, bool draw) {
    const double h = text({0, y, width_, 0}, title, font(11, true), Qt::AlignLeft, draw);
    if (draw) {
        p_.setPen(QPen(QColor(0x80, 0x80, 0x80), mm(0.2)));
        // The rule is 0.5 mm under the title and the next piece starts 2 mm under it, so 1.5 mm
        // below the rule.
        p_.drawLine(QPointF(0, y + h + mm(0.5)), QPointF(width_, y + h + mm(0.5)));
    }
    return y + h + mm(2);
}

double DocumentPainter::pair(double y, const QString& label, const QString& value, bool draw) {
    const double label_width = mm(38);
    p_.setPen(QColor(0x50, 0x50, 0x50));
    const double a = text({mm(2), y, label_width, 0}, label, font(9.5), Qt::AlignLeft, draw);
    p_.setPen(Qt::black);
    const double b = text({mm(2) + label_width, y, width_ - label_width - mm(2), 0}, value, font(9.5),
                          Qt::AlignLeft, draw);
    // The row is as tall as the taller of label and value, plus 1.2 mm.
    return y + std::max(a, b) + mm(1.2);
}

double DocumentPainter::table_titles(double y, std::span<const DocumentColumn> columns, bool draw) {
    // Titles are measured first, without drawing, because the grey band is filled before the text
    // and needs the full height. Each column is share × width wide, and each cell is inset 1.5 mm
    // on both sides and 1.2 mm from the top, which is why 2.4 mm is added.
    double x = 0, h = 0;
    for (const auto& column : columns) {
        const double w = column.share * width_;
        h = std::max(h, text({x + mm(1.5), y + mm(1.2), w - mm(3), 0}, column.title, font(9, true),
                             column.alignment, false));
        x += w;
    }
    h += mm(2.4);
    if (draw) {
        p_.fillRect(QRectF(0, y, width_, h), QColor(0xE6, 0xE6, 0xE6));
        p_.setPen(Qt::black);
        x = 0;
        for (const auto& column : columns) {
            const double w = column.share * width_;
            text({x + mm(1.5), y + mm(1.2), w - mm(3), 0}, column.title, font(9, true), column.alignment,
                 true);
            x += w;
        }
    }
    return y + h;
}

double DocumentPainter::table_row(double y, std::span<const DocumentColumn> columns, const QStringList& cells,
                                  bool draw) {
    double x = 0, h = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double w = columns[c].share * width_;
        // QStringList::value gives an empty string past the end, so a row with fewer cells than
        // columns leaves the last cells blank.
        h = std::max(h, text({x + mm(1.5), y + mm(1.2), w - mm(3), 0}, cells.value(int(c)), font(9),
                             columns[c].alignment, draw));
        x += w;
    }
    h += mm(2.4);
    if (draw) {
        p_.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), mm(0.2)));
        p_.drawLine(QPointF(0, y + h), QPointF(width_, y + h));
        p_.setPen(Qt::black);
    }
    return y + h;
}

void DocumentPainter::footer(int page, int pages) {
    p_.setPen(QColor(0x50, 0x50, 0x50));
    const QString at =
        "Édité le " + QDate::currentDate().toString(QString::fromStdString(regional().short_date_format));
    // The date is measured first so that its line can sit flush with the bottom edge, at height_ −
    // h; the page number shares that line on the right.
    const double h = text({0, 0, width_, 0}, at, font(8), Qt::AlignLeft, false);
    text({0, height_ - h, width_, 0}, at, font(8), Qt::AlignLeft, true);
    text({0, height_ - h, width_, 0}, QString("page %1 / %2").arg(page).arg(pages), font(8), Qt::AlignRight,
         true);
    p_.setPen(Qt::black);
}

bool DocumentPainter::new_page() {
    return device_.newPage();
}

bool paint_paged_table(DocumentPainter& page, const PagedTable& table,
                       const std::function<bool(int done, int total)>& progress) {
    // Pages are laid out first, so that every page can say how many there are.
    const double bottom = page.height() - page.mm(10); // room for the footer
    // Where rows start on the first page and on later ones, measured from y = 0 without drawing,
    // along with the height of the closing block.
    const double first_top = page.table_titles(table.top(0, true, false), table.columns, false);
    const double next_top = page.table_titles(table.top(0, false, false), table.columns, false);
    const double end_height = table.end(0, false);
    // Holds the index of the first row of each page; page 1 always starts at row 0.
    std::vector<int> first_row_of_page = {0};
    double y = first_top;
    for (int i = 0; i < table.rows; ++i) {
        const double h = page.table_row(0, table.columns, table.cells(i), false);
        // The last row keeps what follows the table with it.
        const double needed = h + (i == table.rows - 1 ? end_height : 0);
        const bool page_has_rows = first_row_of_page.back() < i;
        const double top = first_row_of_page.size() == 1 ? first_top : next_top;
        // A row that would pass the bottom starts a new page, unless its page is still empty; then
        // it stays and overflows, because a new page would not help. For example, with bottom
        // 3300, y 3250 and a row 80 tall, 3330 > 3300, so that row opens the next page at
        // next_top.
        if (y + needed > bottom && (page_has_rows || y > top)) {
            first_row_of_page.push_back(i);
            y = next_top;
        }
        y += h;
    }
    // With zero rows there is still one page: titles, closing block and footer.
    const int pages = int(first_row_of_page.size());

    int done = 0;
    for (int p = 0; p < pages; ++p) {
        // Drawing repeats the measured breaks exactly; a failed newPage stops with false.
        if (p > 0 && !page.new_page()) return false;
        y = page.table_titles(table.top(0, p == 0, true), table.columns, true);
        const int end = p + 1 < pages ? first_row_of_page[p + 1] : table.rows;
        for (int i = first_row_of_page[p]; i < end; ++i) {
            y = page.table_row(y, table.columns, table.cells(i), true);
            // A false from progress stops mid-page, with neither the closing block nor that page's
            // footer drawn.
            if (progress && !progress(++done, table.rows)) return false;
        }
        if (p == pages - 1) table.end(y, true);
        page.footer(p + 1, pages);
    }
    return true;
}

bool paint_a4(QPagedPaintDevice& device, const std::function<bool(DocumentPainter&)>& paint) {
    device.setPageSize(QPageSize(QPageSize::A4));
    // Margins are 15 mm left and right and 12 mm top and bottom, set before the painter begins.
    device.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    DocumentPainter page(device, painter);
    const bool complete = paint(page);
    // The painter is ended whether or not paint completed, and paint's result is returned.
    painter.end();
    return complete;
}

bool write_pdf(const QString& path, const QString& title,
               const std::function<bool(QPagedPaintDevice&)>& paint) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw write_failure(path, file.error());
    {
        QPdfWriter writer(&file);
        // At 300 dpi, DocumentPainter::mm scales by about 11.81.
        writer.setResolution(300);
        writer.setCreator("GESTINTERV");
        writer.setTitle(title);
        if (!paint(writer)) {
            // The temporary file is dropped, and whatever was already at path is left as it was.
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) throw write_failure(path, file.error());
    return true;
}
