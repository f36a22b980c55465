/*
 * Paints an intervention sheet, and writes it as a PDF, by handing paint_paged_table three
 * callbacks from a Sheet: the page top, the cells of each invoice line, and the closing block with
 * the totals per rate and the two signature boxes. The first page's top also carries the
 * intervention, contract/site and advisor sections. Each Sheet method takes the y where it starts
 * and a draw flag passed to every painting call, and returns the y below its content, whether or
 * not it drew.
 */
#include "fiche_intervention.h"

#include "document_a4.h"
#include "facture_totaux.h"
#include "montant.h"
#include "regional_settings.h"

#include <QPainter>
#include <QTime>

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// An amount with its two decimals and the euro sign; an empty value stays empty.
QString amount(const std::string& value) {
    // A non-empty value that Montant::lire cannot read is printed as a default Montant, not as
    // typed.
    return value.empty() ? QString() : q(Montant::lire(value).value_or(Montant()).texte()) + " €";
}

// Hours and minutes in the regional time form: the seconds that the server keeps mean nothing on paper.
QString hour(const std::string& value) {
    // A value that does not parse in the regional long time format is printed as the server sent
    // it. Otherwise the seconds are cut from the format itself, so "HH:mm:ss" becomes "HH:mm"; a
    // format that writes seconds in another way keeps them.
    QString format = QString::fromStdString(regional().long_time_format);
    const QTime time = QTime::fromString(q(value), format);
    if (!time.isValid()) return q(value);
    format.remove(":ss").remove(".ss");
    return time.toString(format);
}

QString or_unknown(const std::string& value, const QString& unknown) {
    return value.empty() ? unknown : q(value);
}

const DocumentColumn columns[] = {{"Code", 0.10, Qt::AlignLeft},
                                  {"Désignation", 0.35, Qt::AlignLeft},
                                  {"Prix unitaire", 0.15, Qt::AlignRight},
                                  {"Quantité", 0.10, Qt::AlignRight},
                                  {"Unité", 0.08, Qt::AlignLeft},
                                  {"Montant HT", 0.14, Qt::AlignRight},
                                  {"TVA", 0.08, Qt::AlignRight}};

// What the intervention sheet shows around its invoice table.
class Sheet {
public:
    Sheet(DocumentPainter& page, const FicheIntervention& fiche, const CompanySettings& societe)
        : page_(page), fiche_(fiche), societe_(societe) {}

    // Every page gets the company header; later pages add " (suite)" to the number, and only the
    // first goes on to the identity sections.
    double top(double y, bool first_page, bool draw) {
        y = page_.header(y, societe_, first_page, "Fiche d'intervention",
                         "n° " + q(fiche_.num_interv) + (first_page ? QString() : " (suite)"),
                         fiche_.date_interv.empty() ? QString() : "du " + q(fiche_.date_interv), draw);
        return first_page ? identity(y, draw) : y;
    }
    // With no lines, table.rows is still 1, so row 0 becomes a single "Aucune prestation." row;
    // otherwise `index` is a valid position in fiche_.lignes.
    QStringList cells(int index) const {
        if (fiche_.lignes.empty()) return {"", "Aucune prestation.", "", "", "", "", ""};
        const auto& l = fiche_.lignes[index];
        return {q(l.code),
                q(l.designation),
                amount(l.tarif),
                q(l.qte),
                q(l.unite),
                amount(l.montant),
                l.tva.empty() ? QString() : q(l.tva) + " %"};
    }
    // Per rate the base and the VAT, the totals, then the signatures.
    double total(double y, bool draw);

private:
    double identity(double y, bool draw);

    DocumentPainter& page_;
    const FicheIntervention& fiche_;
    const CompanySettings& societe_;
};

// Each pair or section returns the y below itself, and every new section starts 3 mm lower. The
// "Facture" title ends the block, so the invoice table follows directly under it.
double Sheet::identity(double y, bool draw) {
    y = page_.section(y, "Intervention", draw);
    y = page_.pair(y, "Numéro", q(fiche_.num_interv), draw);
    y = page_.pair(y, "Date", q(fiche_.date_interv), draw);
    y = page_.pair(y, "Heures", "de " + hour(fiche_.heure_arr) + " à " + hour(fiche_.heure_dep), draw);
    y = page_.pair(y, "Type", q(fiche_.objet), draw);
    y = page_.section(y + page_.mm(3), "Contrat / site", draw);
    y = page_.pair(y, "Contrat", q(fiche_.num_contrat), draw);
    y = page_.pair(y, "Adresse du site", or_unknown(fiche_.adresse_site, "Adresse non identifiée."), draw);
    y = page_.pair(y, "Client", or_unknown(fiche_.client, "Client inconnu."), draw);
    y = page_.pair(y, "Installateur", or_unknown(fiche_.installateur, "Installateur inconnu."), draw);
    y = page_.section(y + page_.mm(3), "Conseiller intervenant", draw);
    // The server's name of the advisor starts with their number: the number alone only when it names none.
    y = page_.pair(y, "Conseiller",
                   or_unknown(fiche_.conseiller, q(fiche_.num_cons) + " — Conseiller inconnu."), draw);
    return page_.section(y + page_.mm(3), "Facture", draw);
}

double Sheet::total(double y, bool draw) {
    // The labels sit in a right-aligned column 40% of the width that ends where the amounts column
    // (the last 18%) begins: on a 180 mm width, the labels run from 75.6 to 147.6 mm and the
    // amounts from 147.6 to 180 mm. Each line advances by the taller of its two texts, so a
    // wrapped label does not overlap the next line.
    const double width = page_.width(), amounts = width * 0.18, labels = width * 0.4;
    y += page_.mm(2);
    for (const LigneTotal& ligne : lignes_des_totaux(fiche_.totaux)) {
        const QFont font = DocumentPainter::font(ligne.total ? 11 : 10, ligne.total);
        const double h = std::max(
            page_.text({width - amounts - labels, y, labels, 0}, q(ligne.libelle) + " :", font,
                       Qt::AlignRight, draw),
            page_.text({width - amounts, y, amounts, 0}, q(ligne.montant), font, Qt::AlignRight, draw));
        y += h;
    }
    y += page_.mm(6);
    // The sheet handed to the customer is signed by both sides.
    const double box = (width - page_.mm(10)) / 2, box_height = page_.mm(24);
    QPainter& p = page_.painter();
    for (auto [x, title] :
         {std::pair{0.0, "Signature de l'intervenant"}, {box + page_.mm(10), "Signature du client"}}) {
        page_.text({x + page_.mm(2), y + page_.mm(1.5), box - page_.mm(4), 0}, title,
                   DocumentPainter::font(8.5), Qt::AlignLeft, draw);
        // Only the frame depends on draw: the height returned is the same when the table is only
        // measuring.
        if (draw) {
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), page_.mm(0.25)));
            p.drawRect(QRectF(x, y, box, box_height));
            p.setPen(Qt::black);
        }
    }
    return y + box_height;
}

} // namespace

bool peindre_fiche(QPagedPaintDevice& device, const FicheIntervention& fiche, const CompanySettings& societe,
                   const std::function<bool(int done, int total)>& progress) {
    return paint_a4(device, [&](DocumentPainter& page) {
        Sheet sheet(page, fiche, societe);
        PagedTable table;
        table.columns = columns;
        // At least one row, so an invoice with no lines still prints its message row, then the
        // totals and the signatures.
        table.rows = std::max<int>(1, int(fiche.lignes.size()));
        table.top = [&](double y, bool first_page, bool draw) { return sheet.top(y, first_page, draw); };
        table.cells = [&](int row) { return sheet.cells(row); };
        table.end = [&](double y, bool draw) { return sheet.total(y, draw); };
        return paint_paged_table(page, table, progress);
    });
}

bool ecrire_fiche_pdf(const QString& path, const FicheIntervention& fiche, const CompanySettings& societe,
                      const std::function<bool(int done, int total)>& progress) {
    return write_pdf(path, "Fiche d'intervention n°" + q(fiche.num_interv), [&](QPagedPaintDevice& device) {
        return peindre_fiche(device, fiche, societe, progress);
    });
}
