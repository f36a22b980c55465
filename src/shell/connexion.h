#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in before the main window: each person's own account on the server, which checks the password
// (the program keeps none). A first password, given by the administrator, is replaced here by the person's
// own before anything else.
class TConnexion : public QDialog {
    Q_OBJECT
public:
    explicit TConnexion(QWidget* parent = nullptr);

    QLineEdit* edt_identifiant;
    QLineEdit* edt_mot_de_passe;
    // Shown once the server has said that the password is a first one, to be replaced.
    QLineEdit* edt_nouveau;
    QLineEdit* edt_confirmation;
    QLabel* lbl_message;
    QPushButton* btn_valider;
    QPushButton* btn_annuler;

    // Signs in with what was typed; the dialog is accepted once the connection is open, and says why
    // otherwise.
    void valider();

private:
    void ask_new_password();
    void say(const QString& text);

    QLabel* lbl_nouveau;
    QLabel* lbl_confirmation;
    bool changing_password_ = false;
};

// Shows the sign-in (modal) until a person has signed in; false when they gave up.
bool sign_in_dialog();
