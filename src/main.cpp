/*
 * Starts the program in one of three ways. --version and --help are answered before any Qt object
 * exists. The invoice-export option runs the export without a window and returns its status. Any
 * other command line starts the interactive application in this order: the application object, the
 * journal, the wait cursor for database calls, the sign-in dialog handed to the model, the forms,
 * then the main window and Qt's event loop.
 */
#include "connexion.h"
#include "error_report.h"
#include "export_factures.h"
#include "forms.h"
#include "gabarit.h"
#include "journal.h"
#include "modele.h"
#include "version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* help_text =
    "Usage : gestinterv [--version] [--help] [options de Qt]\n"
    "Gestion des interventions d'une société de services (base MariaDB).\n"
    "\n"
    "  --version   affiche la version et s'arrête\n"
    "  --help, -h  affiche cette aide et s'arrête\n"
    "  --exporter-factures AAAA-MM-JJ AAAA-MM-JJ DOSSIER\n"
    "              écrit les factures et avoirs émis sur la période en Factur-X (PDF)\n"
    "              dans le dossier, sans ouvrir de fenêtre, puis s'arrête\n"
    "\n"
    "Paramètres de connexion, lus dans cet ordre (le dernier l'emporte) :\n"
    "  /etc/gestinterv/connexion.conf              fichier du poste (serveurs du bureau)\n"
    "  ~/.config/gestinterv/connexion.conf         fichier de l'utilisateur (ou GESTINTERV_CONFIG)\n"
    "  GESTINTERV_DB_HOST, GESTINTERV_DB_PORT, GESTINTERV_DB_NAME, GESTINTERV_DB_TLS,\n"
    "  GESTINTERV_DB_TLS_CA, GESTINTERV_DB_TIMEOUT\n"
    "                                              variables d'environnement\n"
    "\n"
    "Chaque personne se connecte avec son identifiant et son mot de passe, que le\n"
    "serveur vérifie : aucun fichier ne garde de mot de passe. L'export des\n"
    "factures, fait sans fenêtre, se connecte avec GESTINTERV_DB_USER et\n"
    "GESTINTERV_DB_PASSWORD (un compte du rôle facturation).\n"
    "\n"
    "Voir aussi : man gestinterv\n";

// --version and --help answer without opening a window (nor needing a screen); every other argument is
// left to Qt, which has options of its own (-platform, -style, ...).
std::optional<int> answer_command_line(int argc, char** argv) {
    // Scans every argument after the program name, and the first --version or --help found
    // decides; anything else is left for Qt to read.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("gestinterv " GESTINTERV_VERSION "\n", stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(help_text, stdout);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (auto status = answer_command_line(argc, argv)) return *status;
    // The export option may appear anywhere among the arguments; the whole list goes to the
    // exporter, which reads the dates and folder itself.
    if (const std::vector<std::string> arguments(argv + 1, argv + argc);
        std::ranges::find(arguments, option_exporter_factures) != arguments.end()) {
        // A monthly script runs without a screen: the pages are painted off screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform variable must be set before this object is built, because Qt picks its
        // platform plugin at construction.
        TApplication app(argc, argv);
        start_journal();
        // The exporter's result is dereferenced and becomes the process's exit status; no window
        // or form is created on this path.
        return *exporter_factures_en_ligne_de_commande(arguments);
    }
    TApplication app(argc, argv);
    TApplication::setApplicationName("GESTINTERV");
    start_journal();
    // From here on the application is interactive; the model receives the sign-in dialog before
    // create_forms, so the forms are built with it already set.
    show_wait_cursor_during_database_calls();
    modele.set_sign_in(sign_in_dialog);
    create_forms();
    f_gabarit->show();
    // Runs Qt's event loop until the application quits, and returns its code as the exit status.
    return TApplication::exec();
}
