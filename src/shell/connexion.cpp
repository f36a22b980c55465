/*
 * A modal sign-in dialog. valider checks the identifier and signs in through modele. If the server
 * says the password must be changed, ask_new_password switches to a second mode, where the next
 * valider first changes the password, then signs in with the new one.
 */
#include "connexion.h"

#include "error_report.h"
#include "errors.h"
#include "modele.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <mysqld_error.h>

TConnexion::TConnexion(QWidget* parent)
    : QDialog(parent), edt_identifiant(new QLineEdit), edt_mot_de_passe(new QLineEdit),
      edt_nouveau(new QLineEdit), edt_confirmation(new QLineEdit), lbl_message(new QLabel),
      lbl_nouveau(new QLabel("Nouveau mot de passe :")), lbl_confirmation(new QLabel("Confirmation :")) {
    setWindowTitle("GESTINTERV — connexion");
    for (QLineEdit* secret : {edt_mot_de_passe, edt_nouveau, edt_confirmation})
        secret->setEchoMode(QLineEdit::Password);
    edt_identifiant->setObjectName("edt_identifiant");
    edt_mot_de_passe->setObjectName("edt_mot_de_passe");
    auto* form = new QFormLayout;
    form->addRow("Identifiant :", edt_identifiant);
    form->addRow("Mot de passe :", edt_mot_de_passe);
    form->addRow(lbl_nouveau, edt_nouveau);
    form->addRow(lbl_confirmation, edt_confirmation);
    // The new-password rows stay hidden until the server asks for a change.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{lbl_nouveau, edt_nouveau, lbl_confirmation, edt_confirmation})
        hidden->hide();
    lbl_message->setWordWrap(true);
    auto* buttons = new QDialogButtonBox;
    btn_valider = buttons->addButton("Se connecter", QDialogButtonBox::AcceptRole);
    btn_annuler = buttons->addButton("Annuler", QDialogButtonBox::RejectRole);
    btn_valider->setDefault(true);
    connect(btn_valider, &QPushButton::clicked, this, [this] { report_errors([this] { valider(); }); });
    connect(btn_annuler, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbl_message);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void TConnexion::valider() {
    const std::string user = edt_identifiant->text().trimmed().toStdString();
    // An identifier of spaces only trims to empty and is refused before the server is called.
    if (user.empty()) return say("Saisissez votre identifiant.");
    try {
        if (changing_password_) {
            const QString nouveau = edt_nouveau->text();
            if (nouveau.isEmpty()) return say("Choisissez un nouveau mot de passe.");
            // Checked in this order: empty, mismatch, unchanged. For example, new "a" with
            // confirmation "b" stops here, before the server is asked.
            if (nouveau != edt_confirmation->text())
                return say("Les deux saisies du nouveau mot de passe diffèrent : tapez-le à nouveau.");
            if (nouveau == edt_mot_de_passe->text())
                return say("Le nouveau mot de passe doit différer du mot de passe provisoire.");
            modele.change_expired_password(user, edt_mot_de_passe->text().toStdString(),
                                           nouveau.toStdString());
            // From now on the password field holds the new password, so sign_in below and any
            // retry use it.
            edt_mot_de_passe->setText(nouveau);
        }
        modele.sign_in(user, edt_mot_de_passe->text().toStdString());
        accept();
    } catch (const DatabaseError& error) {
        // Either code switches to change mode and keeps what was typed. Any other error clears the
        // password for a new attempt. The server's message is shown in both cases.
        if (error.code() == ER_MUST_CHANGE_PASSWORD_LOGIN || error.code() == ER_MUST_CHANGE_PASSWORD)
            ask_new_password();
        else
            edt_mot_de_passe->clear();
        say(QString::fromStdString(error.what()));
    }
}

void TConnexion::ask_new_password() {
    changing_password_ = true;
    for (QWidget* shown :
         std::initializer_list<QWidget*>{lbl_nouveau, edt_nouveau, lbl_confirmation, edt_confirmation})
        shown->show();
    edt_mot_de_passe->setReadOnly(true);
    edt_nouveau->setFocus();
}

void TConnexion::say(const QString& text) {
    lbl_message->setText(text);
}

// False when the dialog is rejected, by Annuler or by closing it.
bool sign_in_dialog() {
    TConnexion dialog;
    return dialog.exec() == QDialog::Accepted;
}
