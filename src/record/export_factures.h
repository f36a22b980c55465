#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class Tmodele;

inline constexpr const char* option_exporter_factures = "--exporter-factures";

// The invoices and credit notes issued from `du` to `au` (both included) as Factur-X files into the folder
// `dossier`, one per document named by its number ("F2026-000123.pdf"); returns how many were written.
// A file already there is replaced. Throws DatabaseError or FileWriteError, in the user's words.
int exporter_factures(Tmodele& modele, QDate du, QDate au, const QString& dossier);

// The command line `--exporter-factures AAAA-MM-JJ AAAA-MM-JJ DOSSIER`, for a monthly script: nullopt when
// the arguments do not ask for it; otherwise the exit status, once the export is done (0) or has failed (a
// French message on the error output, 1; 2 for arguments that are not a period and a folder). Needs the
// application object (pages are painted) and takes the program's connection settings, never asking for a
// password.
std::optional<int> exporter_factures_en_ligne_de_commande(const std::vector<std::string>& arguments);
