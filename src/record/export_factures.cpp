/*
 * Exports the invoices and credit notes of a period as Factur-X PDFs into a folder, either called
 * directly or from the command line. exporter_factures lists the documents of the period from the
 * model and writes one file per number, after checking the number's form. The command-line entry
 * checks its arguments, opens the model, runs the export, closes the model, and reports on stdout
 * or stderr with an exit status.
 */
#include "export_factures.h"

#include "errors.h"
#include "facture_pdf.h"
#include "file_write.h"
#include "load_dataset.h"
#include "modele.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace {

// The server's numbers are the files' names: anything else than a number in its shape (a slash, dots) never
// reaches a path.
bool numero_de_document(const std::string& numero) {
    // The whole text must be F or A, four digits, a dash, then six digits; the expression is
    // static, so it is built once.
    static const QRegularExpression forme("^[FA][0-9]{4}-[0-9]{6}$");
    return forme.match(QString::fromStdString(numero)).hasMatch();
}

void dire(std::FILE* sortie, const std::string& texte) {
    std::fputs((texte + "\n").c_str(), sortie);
}

} // namespace

int exporter_factures(Tmodele& modele, QDate du, QDate au, const QString& dossier) {
    // The dates reach the model as ISO text, yyyy-MM-dd.
    auto liste = modele.facture_liste({}, {}, du.toString(Qt::ISODate).toStdString(),
                                      au.toString(Qt::ISODate).toStdString(), {});
    int ecrits = 0;
    for (const std::string& numero : liste->Column("numéro")) {
        // A single unexpected number throws and ends the export; files written before it stay in
        // the folder.
        if (!numero_de_document(numero))
            throw DatabaseError("Numéro de facture inattendu du serveur : « " + numero + " ».");
        ecrire_facturx(QDir(dossier).filePath(QString::fromStdString(numero) + ".pdf"),
                       modele.facture_emise(numero));
        ++ecrits;
    }
    return ecrits;
}

std::optional<int> exporter_factures_en_ligne_de_commande(const std::vector<std::string>& arguments) {
    const auto demande = std::find(arguments.begin(), arguments.end(), option_exporter_factures);
    if (demande == arguments.end()) return std::nullopt;
    // The option may come anywhere, but exactly three arguments must follow it: the option plus
    // three makes 4.
    if (arguments.end() - demande != 4) {
        dire(stderr, "Usage : gestinterv --exporter-factures AAAA-MM-JJ AAAA-MM-JJ DOSSIER");
        return 2;
    }
    const QString du_texte = QString::fromStdString(demande[1]),
                  au_texte = QString::fromStdString(demande[2]);
    const QDate du = QDate::fromString(du_texte, Qt::ISODate), au = QDate::fromString(au_texte, Qt::ISODate);
    for (const auto& [date, texte] : {std::pair{du, du_texte}, std::pair{au, au_texte}})
        if (!date.isValid() || texte.size() != 10) {
            dire(stderr, "Date invalide : « " + texte.toStdString() + " » (format attendu AAAA-MM-JJ).");
            return 2;
        }
    // A one-day period, du equal to au, is accepted.
    if (au < du) {
        dire(stderr,
             "Période vide : le " + au_texte.toStdString() + " précède le " + du_texte.toStdString() + ".");
        return 2;
    }
    const QString dossier = QString::fromStdString(demande[3]);
    if (!QFileInfo(dossier).isDir()) {
        dire(stderr, "Dossier introuvable : « " + dossier.toStdString() + " ».");
        return 2;
    }
    try {
        modele.open();
        const int ecrits = exporter_factures(modele, du, au, dossier);
        modele.close();
        // Zero and one both take the singular wording.
        dire(stdout, std::to_string(ecrits) +
                         (ecrits > 1 ? " factures et avoirs exportés" : " document exporté") + " dans " +
                         dossier.toStdString() + ".");
        return 0;
    } catch (const std::exception& e) {
        dire(stderr, std::string("Export des factures impossible : ") + e.what());
        return 1;
    }
}
