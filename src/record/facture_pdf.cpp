/*
 * Paints an issued invoice or credit note on A4 pages through DocumentPainter and
 * paint_paged_table. Document supplies the three parts of the paged table: the top of each page
 * (the header, plus the customer and invoice identity on the first page only), the cells of each
 * line, and the closing block with the VAT per rate, the totals, the payment terms and the
 * mentions. Each part passes its draw flag unchanged to every painter call and returns the new
 * vertical position. ecrire_facturx paints the pages into an in-memory PDF/A-1b, has pdf_facturx
 * combine them with the Factur-X XML, and only then writes the file through QSaveFile.
 */
#include "facture_pdf.h"

#include "company_settings.h"
#include "document_a4.h"
#include "facturx_xml.h"
#include "file_write.h"
#include "pdf_facturx.h"
#include "regional_settings.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <stdexcept>

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QString euros(Montant m) {
    // The amount's own text followed by the euro sign.
    return q(m.texte()) + " €";
}

QString jour(const QDate& date) {
    return date.toString(q(regional().short_date_format));
}

// An address on as many lines as it has.
QString lignes(const Adresse& a) {
    QStringList texte;
    for (const auto& ligne : a.lignes)
        texte << q(ligne);
    // trimmed drops the space when the postcode or the city is empty. The line is still added even
    // when both are empty.
    texte << (q(a.code_postal) + " " + q(a.ville)).trimmed();
    // The country is added only when it is not "FR". For example, one street line, a postcode and
    // a city give two lines, and a foreign country adds a third.
    if (a.pays != "FR") texte << q(a.pays);
    return texte.join('\n');
}

QString titre(const FactureEmise& f) {
    return f.avoir() ? "Avoir" : "Facture";
}

// The width fractions sum to 1.00 (0.11+0.33+0.10+0.08+0.14+0.08+0.16). The last column, 0.16,
// matches the value column of the totals.
const DocumentColumn columns[] = {{"Code", 0.11, Qt::AlignLeft},       {"Désignation", 0.33, Qt::AlignLeft},
                                  {"Quantité", 0.10, Qt::AlignRight},  {"Unité", 0.08, Qt::AlignLeft},
                                  {"P.U. HT", 0.14, Qt::AlignRight},   {"TVA", 0.08, Qt::AlignRight},
                                  {"Montant HT", 0.16, Qt::AlignRight}};

// The VAT breakdown sits under the lines' amounts, on the right.
const DocumentColumn columns_tva[] = {{"", 0.52, Qt::AlignLeft},
                                      {"Taux de TVA", 0.16, Qt::AlignRight},
                                      {"Base HT", 0.16, Qt::AlignRight},
                                      {"Montant TVA", 0.16, Qt::AlignRight}};

class Document {
public:
    // The header takes its seller data from the invoice itself, not from the settings. The
    // postcode and city become the last address line, joined without trimming and with no country
    // line.
    Document(DocumentPainter& page, const FactureEmise& facture) : page_(page), f_(facture) {
        societe_.nom = f_.vendeur.raison_sociale;
        societe_.adresse = f_.vendeur.adresse.lignes;
        societe_.adresse.push_back(f_.vendeur.adresse.code_postal + " " + f_.vendeur.adresse.ville);
    }

    double top(double y, bool first_page, bool draw) {
        // On later pages the number gets " (suite)" added.
        y = page_.header(y, societe_, first_page, titre(f_),
                         "n° " + q(f_.numero) + (first_page ? QString() : " (suite)"),
                         "du " + jour(f_.date_emission), draw);
        // The customer and invoice identity block is drawn on the first page only.
        return first_page ? identity(y, draw) : y;
    }
    QStringList cells(int index) const {
        // The index must be below f_.lignes.size(), which is the row count given to the table.
        const LigneFacturee& l = f_.lignes[index];
        return {q(l.code),
                q(l.libelle),
                q(l.quantite.texte()),
                q(l.unite),
                euros(l.prix_unitaire_ht),
                q(l.taux.texte()) + " %",
                euros(l.montant_ht)};
    }
    // The VAT per rate, the totals, the payment terms and the legal mentions.
    double end(double y, bool draw);

private:
    double identity(double y, bool draw);
    double total(double y, const QString& label, Montant m, bool bold, bool draw);
    double paragraph(double y, const QString& text, double points, bool draw) {
        // The pen is set to black before each paragraph so it does not depend on what was drawn
        // just before.
        page_.painter().setPen(Qt::black);
        return y +
               page_.text({0, y, page_.width(), 0}, text, DocumentPainter::font(points), Qt::AlignLeft,
                          draw) +
               page_.mm(0.8);
    }

    DocumentPainter& page_;
    // A reference, so the Document must not outlive the invoice it was built from.
    const FactureEmise& f_;
    CompanySettings societe_;
};

double Document::identity(double y, bool draw) {
    const Acheteur& a = f_.acheteur;
    y = page_.section(y, "Client", draw);
    y = page_.pair(y, "Nom", q(a.nom), draw);
    y = page_.pair(y, "Adresse", lignes(a.adresse), draw);
    // The SIREN and the intra-community VAT number are printed only when they are present.
    if (!a.siren.empty()) y = page_.pair(y, "SIREN", q(a.siren), draw);
    if (!a.tva_intracom.empty()) y = page_.pair(y, "N° TVA intracom.", q(a.tva_intracom), draw);
    if (!f_.site.lignes.empty() || !f_.site.ville.empty())
        y = page_.pair(y, "Site d'intervention", lignes(f_.site).replace('\n', ", "), draw);
    y = page_.section(y + page_.mm(3), f_.avoir() ? "Avoir" : "Facture", draw);
    if (f_.avoir()) y = page_.pair(y, "Facture corrigée", "n° " + q(f_.facture_corrigee), draw);
    y = page_.pair(y, "Date d'émission", jour(f_.date_emission), draw);
    y = page_.pair(y, "Date d'échéance", jour(f_.date_echeance), draw);
    y = page_.pair(y, "Conditions", q(f_.conditions_paiement), draw);
    return y + page_.mm(4);
}

double Document::total(double y, const QString& label, Montant m, bool bold, bool draw) {
    // The value sits in the last 16 % of the width and its label in the 30 % just to its left. For
    // example, with w = 180 mm, values start at 151.2 mm and labels span 97.2 to 151.2 mm.
    const double w = page_.width(), label_width = w * 0.3, value_width = w * 0.16;
    const QFont font = DocumentPainter::font(bold ? 11 : 9.5, bold);
    page_.text({w - label_width - value_width, y, label_width, 0}, label, font, Qt::AlignRight, draw);
    return y +
           page_.text({w - value_width, y, value_width - page_.mm(1.5), 0}, euros(m), font, Qt::AlignRight,
                      draw) +
           page_.mm(1.2);
}

double Document::end(double y, bool draw) {
    // The VAT table starts 4 mm below the lines' table.
    y = page_.table_titles(y + page_.mm(4), columns_tva, draw);
    // One row per rate in the invoice's totals, in their stored order.
    for (const BaseTva& base : f_.totaux.par_taux)
        y = page_.table_row(y, columns_tva,
                            {"", q(base.taux.texte()) + " %", euros(base.base), euros(base.tva)}, draw);
    y += page_.mm(3);
    y = total(y, "Total HT", f_.totaux.ht, false, draw);
    y = total(y, "Total TVA", f_.totaux.tva, false, draw);
    // The TTC total is set bold and at 11 points, where HT and TVA use 9.5.
    y = total(y, f_.avoir() ? "Total TTC de l'avoir" : "Total TTC", f_.totaux.ttc, true, draw);

    const Vendeur& v = f_.vendeur;
    y = page_.section(y + page_.mm(4), "Conditions de paiement", draw);
    // A credit note is paid back by the seller, or taken off what the customer still owes on the invoice.
    const QString echeance = f_.avoir() ? "Avoir à déduire de la facture n° " + q(f_.facture_corrigee) +
                                              " ou à rembourser au plus tard le "
                                        : QString("À payer au plus tard le ");
    y = paragraph(y, echeance + jour(f_.date_echeance) + ". " + q(mention_escompte()), 9, draw);
    y = paragraph(y, q(mention_penalites(v)), 9, draw);
    // The recovery indemnity mention is printed only for a professional buyer.
    if (f_.acheteur.professionnel()) y = paragraph(y, q(mention_indemnite(v)), 9, draw);
    y += page_.mm(3);
    return paragraph(y,
                     q(v.raison_sociale) + " — " + q(mention_vendeur(v)) + " — N° TVA intracommunautaire " +
                         q(v.tva_intracom),
                     8, draw);
}

// The invoice's pages as a PDF/A-1b, which gives what PDF/A-3 also needs: embedded fonts, an sRGB output
// intent, no transparency.
QByteArray pages_pdf(const FactureEmise& facture, const QString& titre) {
    QByteArray pdf;
    QBuffer tampon(&pdf);
    // The QBuffer writes the PDF straight into the byte array that is returned.
    tampon.open(QIODevice::WriteOnly);
    QPdfWriter writer(&tampon);
    // The writer is set to produce PDF/A-1b at 300 dpi.
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setResolution(300);
    writer.setCreator("GESTINTERV");
    writer.setTitle(titre);
    // A painting failure becomes an exception, so ecrire_facturx reports it as a write error for
    // the file.
    if (!peindre_facture(writer, facture)) throw std::runtime_error("painting failed");
    return pdf;
}

} // namespace

bool peindre_facture(QPagedPaintDevice& device, const FactureEmise& facture) {
    // Returns paint_a4's result, which reflects the painting done by the lambda.
    return paint_a4(device, [&](DocumentPainter& page) {
        Document document(page, facture);
        PagedTable table;
        table.columns = columns;
        table.rows = int(facture.lignes.size());
        // The table's callbacks capture document by reference, so they are valid only during this
        // call to paint_paged_table.
        table.top = [&](double y, bool first_page, bool draw) { return document.top(y, first_page, draw); };
        table.cells = [&](int row) { return document.cells(row); };
        table.end = [&](double y, bool draw) { return document.end(y, draw); };
        return paint_paged_table(page, table, {});
    });
}

void ecrire_facturx(const QString& path, const FactureEmise& facture) {
    MetadonneesPdf metadonnees;
    metadonnees.titre = titre(facture) + " n° " + q(facture.numero);
    QByteArray pdf;
    try {
        // The pages are composed and merged with the XML in memory first, so nothing touches the
        // file when this step fails.
        pdf = pdf_facturx(pages_pdf(facture, metadonnees.titre), facturx_xml(facture), metadonnees);
    } catch (const std::exception&) {
        // Only a fault of this program's own making (its pages unreadable to qpdf) can land here.
        throw FileWriteError(
            QString("Le fichier « %1 » n'a pas pu être écrit : le document n'a pas pu être composé.")
                .arg(path)
                .toStdString());
    }
    // QSaveFile writes to a temporary file. The target is replaced only on commit, and an
    // uncommitted file is discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw write_failure(path, file.error());
    // A short write or a failed commit both throw, carrying the file's own error.
    if (file.write(pdf) != pdf.size() || !file.commit()) throw write_failure(path, file.error());
}
