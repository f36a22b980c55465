#include "fiche_intervention.h"

#include "csv_export.h"
#include "errors.h"
#include "facture_list.h"
#include "ligne_facture.h"
#include "load_dataset.h"
#include "modele.h"
#include "montant.h"
#include "regional_settings.h"

#include <QDate>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTime>

FicheIntervention fiche_intervention(const std::string& num_interv) {
    FicheIntervention fiche;
    auto record = modele.intervention_num(num_interv);
    if (!record->Read())
        throw DatabaseError("L'intervention n°" + num_interv +
                            " n'existe plus : elle a sans doute été supprimée par un autre utilisateur.");
    fiche.num_interv = record->Get("num_interv");
    fiche.date_interv = record->Get("date_interv");
    fiche.heure_arr = record->Get("heure_arr");
    fiche.heure_dep = record->Get("heure_dep");
    fiche.objet = record->Get("objet");
    fiche.num_contrat = record->Get("num_contrat");
    fiche.num_cons = record->Get("num_cons");
    fiche.adresse_site = modele.intervention_adsite(fiche.num_contrat);
    fiche.client = modele.intervention_cl(fiche.num_contrat);
    fiche.installateur = modele.intervention_installateur(fiche.num_contrat);
    fiche.conseiller = modele.intervention_consinterv(fiche.num_cons);
    auto lignes = modele.intervention_facture(num_interv);
    while (auto ligne = lignes->Read())
        fiche.lignes.push_back(
            {ligne->ObtenirValeur(ligne_facture::code), ligne->ObtenirValeur(ligne_facture::designation),
             ligne->ObtenirValeur(ligne_facture::tarif), ligne->ObtenirValeur(ligne_facture::qte),
             ligne->ObtenirValeur(ligne_facture::type), ligne->ObtenirValeur(ligne_facture::montant)});
    fiche.total = modele.intervention_montant_total(num_interv);
    return fiche;
}

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// An amount with its two decimals and the euro sign; an empty value stays empty.
QString amount(const std::string& value) {
    return value.empty() ? QString() : q(Montant::lire(value).value_or(Montant()).texte()) + " €";
}

// Hours and minutes in the regional time form: the seconds that the server keeps mean nothing on paper.
QString hour(const std::string& value) {
    QString format = QString::fromStdString(regional().long_time_format);
    const QTime time = QTime::fromString(q(value), format);
    if (!time.isValid()) return q(value);
    format.remove(":ss").remove(".ss");
    return time.toString(format);
}

QString or_unknown(const std::string& value, const char* unknown) {
    return value.empty() ? QString(unknown) : q(value);
}

QFont font(double points, bool bold = false) {
    QFont f("DejaVu Sans");
    f.setPointSizeF(points);
    f.setBold(bold);
    // No ligatures: the PDF's text is then found and copied letter for letter ("fi", not one glyph).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The invoice table's columns: title, share of the page's width, alignment.
struct Column {
    const char* title;
    double share;
    Qt::Alignment alignment;
};
const Column columns[] = {{"Code", 0.13, Qt::AlignLeft},           {"Désignation", 0.39, Qt::AlignLeft},
                          {"Prix unitaire", 0.15, Qt::AlignRight}, {"Quantité", 0.11, Qt::AlignRight},
                          {"Unité", 0.08, Qt::AlignLeft},          {"Montant", 0.14, Qt::AlignRight}};

class SheetPainter {
public:
    SheetPainter(QPagedPaintDevice& device, QPainter& painter, const FicheIntervention& fiche,
                 const CompanySettings& societe)
        : device_(device), p_(painter), fiche_(fiche), societe_(societe), unit_(device.logicalDpiY() / 25.4),
          width_(device.width()), height_(device.height()) {}

    bool paint(const std::function<bool(int, int)>& progress);

private:
    double mm(double millimetres) const { return millimetres * unit_; }
    // Height of a text wrapped in a width, drawn there when `draw`.
    double text(const QRectF& place, const QString& value, const QFont& f, Qt::Alignment alignment,
                bool draw);
    double header(double y, bool first, bool draw);
    double identity(double y, bool draw);
    double section(double y, const QString& title, bool draw);
    double pair(double y, const QString& label, const QString& value, bool draw);
    double table_titles(double y, bool draw);
    double line(double y, int index, bool draw);
    // The total, then the signatures.
    double total(double y, bool draw);
    void footer(int page, int pages);
    QStringList cells(int index) const;

    QPagedPaintDevice& device_;
    QPainter& p_;
    const FicheIntervention& fiche_;
    const CompanySettings& societe_;
    double unit_;
    double width_, height_;
};

double SheetPainter::text(const QRectF& place, const QString& value, const QFont& f, Qt::Alignment alignment,
                          bool draw) {
    p_.setFont(f);
    const int flags = int(alignment | Qt::AlignTop | Qt::TextWordWrap);
    const QRectF needed =
        p_.boundingRect(QRectF(place.left(), place.top(), place.width(), 1e6), flags, value);
    if (draw) p_.drawText(QRectF(place.left(), place.top(), place.width(), needed.height()), flags, value);
    return needed.height();
}

double SheetPainter::header(double y, bool first, bool draw) {
    const double half = width_ / 2;
    double left = y + text({0, y, half, 0}, q(societe_.nom), font(14, true), Qt::AlignLeft, draw);
    if (first) {
        for (const auto& address : societe_.adresse)
            left += text({0, left, half, 0}, q(address), font(9), Qt::AlignLeft, draw);
    }
    double right = y + text({half, y, half, 0}, "Fiche d'intervention", font(15, true), Qt::AlignRight, draw);
    const QString reference = "n° " + q(fiche_.num_interv) + (first ? QString() : " (suite)");
    right += text({half, right, half, 0}, reference, font(11, true), Qt::AlignRight, draw);
    if (first && !fiche_.date_interv.empty())
        right += text({half, right, half, 0}, "du " + q(fiche_.date_interv), font(10), Qt::AlignRight, draw);
    const double bottom = std::max(left, right) + mm(3);
    if (draw) {
        p_.setPen(QPen(Qt::black, mm(0.4)));
        p_.drawLine(QPointF(0, bottom), QPointF(width_, bottom));
    }
    return bottom + mm(5);
}

double SheetPainter::section(double y, const QString& title, bool draw) {
    const double h = text({0, y, width_, 0}, title, font(11, true), Qt::AlignLeft, draw);
    if (draw) {
        p_.setPen(QPen(QColor(0x80, 0x80, 0x80), mm(0.2)));
        p_.drawLine(QPointF(0, y + h + mm(0.5)), QPointF(width_, y + h + mm(0.5)));
    }
    return y + h + mm(2);
}

double SheetPainter::pair(double y, const QString& label, const QString& value, bool draw) {
    const double label_width = mm(38);
    p_.setPen(QColor(0x50, 0x50, 0x50));
    const double a = text({mm(2), y, label_width, 0}, label, font(9.5), Qt::AlignLeft, draw);
    p_.setPen(Qt::black);
    const double b = text({mm(2) + label_width, y, width_ - label_width - mm(2), 0}, value, font(9.5),
                          Qt::AlignLeft, draw);
    return y + std::max(a, b) + mm(1.2);
}

double SheetPainter::identity(double y, bool draw) {
    y = section(y, "Intervention", draw);
    y = pair(y, "Numéro", q(fiche_.num_interv), draw);
    y = pair(y, "Date", q(fiche_.date_interv), draw);
    y = pair(y, "Heures", "de " + hour(fiche_.heure_arr) + " à " + hour(fiche_.heure_dep), draw);
    y = pair(y, "Type", q(fiche_.objet), draw);
    y = section(y + mm(3), "Contrat / site", draw);
    y = pair(y, "Contrat", q(fiche_.num_contrat), draw);
    y = pair(y, "Adresse du site", or_unknown(fiche_.adresse_site, "Adresse non identifiée."), draw);
    y = pair(y, "Client", or_unknown(fiche_.client, "Client inconnu."), draw);
    y = pair(y, "Installateur", or_unknown(fiche_.installateur, "Installateur inconnu."), draw);
    y = section(y + mm(3), "Conseiller intervenant", draw);
    y = pair(y, "Conseiller",
             q(fiche_.num_cons) + " — " + or_unknown(fiche_.conseiller, "Conseiller inconnu."), draw);
    return section(y + mm(3), "Facture", draw);
}

QStringList SheetPainter::cells(int index) const {
    if (fiche_.lignes.empty()) return {"", "Aucune prestation.", "", "", "", ""};
    const auto& l = fiche_.lignes[index];
    return {q(l.code), q(l.designation), amount(l.tarif), q(l.qte), q(l.unite), amount(l.montant)};
}

double SheetPainter::table_titles(double y, bool draw) {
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

double SheetPainter::line(double y, int index, bool draw) {
    const QStringList values = cells(index);
    double x = 0, h = 0;
    for (int c = 0; c < 6; ++c) {
        const double w = columns[c].share * width_;
        h = std::max(h, text({x + mm(1.5), y + mm(1.2), w - mm(3), 0}, values[c], font(9),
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

double SheetPainter::total(double y, bool draw) {
    const double w = width_ * 0.5;
    const double h =
        text({width_ - w, y + mm(2), w, 0}, "Total : " + amount(fiche_.total.empty() ? "0" : fiche_.total),
             font(11, true), Qt::AlignRight, draw);
    y += h + mm(6);
    // The sheet handed to the customer is signed by both sides.
    const double box = (width_ - mm(10)) / 2, box_height = mm(24);
    for (auto [x, title] :
         {std::pair{0.0, "Signature de l'intervenant"}, {box + mm(10), "Signature du client"}}) {
        text({x + mm(2), y + mm(1.5), box - mm(4), 0}, title, font(8.5), Qt::AlignLeft, draw);
        if (draw) {
            p_.setPen(QPen(QColor(0x80, 0x80, 0x80), mm(0.25)));
            p_.drawRect(QRectF(x, y, box, box_height));
            p_.setPen(Qt::black);
        }
    }
    return y + box_height;
}

void SheetPainter::footer(int page, int pages) {
    p_.setPen(QColor(0x50, 0x50, 0x50));
    const QString at =
        "Édité le " + QDate::currentDate().toString(QString::fromStdString(regional().short_date_format));
    const double h = text({0, 0, width_, 0}, at, font(8), Qt::AlignLeft, false);
    text({0, height_ - h, width_, 0}, at, font(8), Qt::AlignLeft, true);
    text({0, height_ - h, width_, 0}, QString("page %1 / %2").arg(page).arg(pages), font(8), Qt::AlignRight,
         true);
    p_.setPen(Qt::black);
}

bool SheetPainter::paint(const std::function<bool(int, int)>& progress) {
    // Pages are laid out first, so that every page can say how many there are.
    const int rows = std::max<int>(1, int(fiche_.lignes.size()));
    const double bottom = height_ - mm(10); // room for the footer
    const double first_top = table_titles(identity(header(0, true, false), false), false);
    const double next_top = table_titles(header(0, false, false), false);
    const double total_height = total(0, false);
    std::vector<int> first_row_of_page = {0};
    double y = first_top;
    for (int i = 0; i < rows; ++i) {
        const double h = line(0, i, false);
        // The last line keeps the total with it.
        const double needed = h + (i == rows - 1 ? total_height : 0);
        const bool page_has_rows = first_row_of_page.back() < i;
        const double top = first_row_of_page.size() == 1 ? first_top : next_top;
        if (y + needed > bottom && (page_has_rows || y > top)) {
            first_row_of_page.push_back(i);
            y = next_top;
        }
        y += h;
    }
    const int pages = int(first_row_of_page.size());

    int done = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device_.newPage()) return false;
        y = header(0, page == 0, true);
        if (page == 0) y = identity(y, true);
        y = table_titles(y, true);
        const int end = page + 1 < pages ? first_row_of_page[page + 1] : rows;
        for (int i = first_row_of_page[page]; i < end; ++i) {
            y = line(y, i, true);
            if (progress && !progress(++done, rows)) return false;
        }
        if (page == pages - 1) total(y, true);
        footer(page + 1, pages);
    }
    return true;
}

} // namespace

bool peindre_fiche(QPagedPaintDevice& device, const FicheIntervention& fiche, const CompanySettings& societe,
                   const std::function<bool(int done, int total)>& progress) {
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    SheetPainter sheet(device, painter, fiche, societe);
    const bool complete = sheet.paint(progress);
    painter.end();
    return complete;
}

bool ecrire_fiche_pdf(const QString& path, const FicheIntervention& fiche, const CompanySettings& societe,
                      const std::function<bool(int done, int total)>& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw write_failure(path, file.error());
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator("GESTINTERV");
        writer.setTitle("Fiche d'intervention n°" + q(fiche.num_interv));
        if (!peindre_fiche(writer, fiche, societe, progress)) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) throw write_failure(path, file.error());
    return true;
}
