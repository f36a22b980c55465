#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The people's accounts, for an administrator: a new person with a role, a new first password, another
// role, a departure. A first password is shown once, to be given to the person, who replaces it at their
// first sign-in. The server checks names and refuses what the role does not allow.
class Tf_comptes : public QDialog {
    Q_OBJECT
public:
    explicit Tf_comptes(QWidget* parent = nullptr);

    // Reads the list again from the server.
    void Init();
    void btn_creerClick();
    void btn_mot_de_passeClick();
    void btn_roleClick();
    void btn_desactiverClick();

    QTableWidget* sg_comptes;
    QLineEdit* edt_nom;
    QComboBox* cbo_role;
    QLabel* lbl_message;
    QPushButton* btn_creer;
    QPushButton* btn_mot_de_passe;
    QPushButton* btn_role;
    QPushButton* btn_desactiver;
    QPushButton* btn_fermer;

private:
    std::string nom() const;
    std::string role() const;
    // Runs an action on the server; its refusal is shown under the fields and the list is read again.
    template <class F> void act(F&& action);
    void show_first_password(const std::string& nom, const std::string& mot_de_passe);
};

// Opens the accounts screen (modal).
void open_comptes();
