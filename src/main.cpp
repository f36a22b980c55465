#include "error_report.h"
#include "forms.h"
#include "gabarit.h"
#include "modele.h"

#include <QInputDialog>

namespace {

std::optional<std::string> ask_password() {
    bool ok = false;
    QString password = QInputDialog::getText(
        nullptr, "GESTINTERV", "Mot de passe de la base de données :", QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return password.toStdString();
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TApplication::setApplicationName("GESTINTERV");
    show_wait_cursor_during_database_calls();
    modele.set_password_prompt(ask_password);
    create_forms();
    f_gabarit->show();
    return TApplication::exec();
}
