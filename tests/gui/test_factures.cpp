// Billing as the office does it: an intervention's invoice issued from its form, which then keeps what it
// billed; the invoice list with what is due, a payment refused then recorded, a credit note, a document saved
// as its Factur-X file; the legal settings refused beside their field.
#include "admin_connection.h"
#include "controls.h"
#include "detail_interventions.h"
#include "document_readers.h"
#include "factures.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "modele.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Issued invoices stay: the test's intervention is new at each run.
const std::string essai =
    "TG-" + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000).toStdString();

// The list's line of document `numero`, cells joined by '|'; empty when it is not there.
QString ligne_de(const std::string& numero) {
    // Row 0 is the title row, so the search starts at row 1 and matches column 0. For example, an
    // unpaid invoice gives "F2026-000003|08/10/2026|07/11/2026|Picard Léa|31,50|0,00|31,50|en
    // retard".
    auto* grid = f_liste_factures->sg_liste;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r).toStdString() == numero) {
            QStringList cells;
            for (int c = 0; c < grid->ColCount(); ++c)
                cells << grid->Cells(c, r);
            return cells.join('|');
        }
    return {};
}

// Selects the list line whose first column holds `numero`. If the selection fails, QVERIFY returns
// from this helper only, so the calling test goes on after it.
void choisir(const std::string& numero) {
    QVERIFY(f_liste_factures->select_line(0, numero));
}

} // namespace

class TestFactures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { start_application(); }

    void issued_from_the_intervention_form_and_frozen() {
        back_to_interventions();
        // The intervention gets one line (DEP01, quantity 1) before it is billed from its form.
        insert_intervention({essai, "2026-12-10"});
        insert_line(essai, "DEP01", "1");
        open_intervention("detail", essai);
        QVERIFY(fd()->btn_facturer->isVisible() && fd()->btn_facturer->isEnabled());
        // The queued Yes answers the confirmation that the billing button raises. Exactly one
        // dialog must be recorded.
        recorder().answers.push_back(QMessageBox::Yes);
        fd()->btn_facturer->click();
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        // The invoice number is read back from the model by intervention number. It is then
        // checked in the message and in the form's label.
        const std::string numero = modele.intervention_facturee(essai);
        QVERIFY(numero.starts_with("F2026-"));
        QCOMPARE(recorder().shown,
                 QStringList("La facture n° " + QString::fromStdString(numero) + " de l'intervention n°" +
                             QString::fromStdString(essai) + " est émise."));
        // Messages and dialogs are cleared so that the later verify_no_message only judges what
        // the save does.
        recorder().shown.clear();
        recorder().dialogs.clear();
        QCOMPARE(fd()->lbl_facture->text(), "Facture n° " + QString::fromStdString(numero) + " (émise)");
        QVERIFY(!fd()->btn_facturer->isEnabled());

        // Changed afterwards: the date, the contract and the lines stay as billed, the rest is saved.
        back_to_interventions();
        // Once billed, the date and contract fields are read-only in modification, but the object
        // can still change. The saved value is read straight from the database.
        open_intervention("edit", essai);
        QVERIFY(fd()->edt_dt->isReadOnly());
        QVERIFY(fd()->edt_numcontratsite->isReadOnly());
        fd()->mmo_type->setPlainText("Fuite réparée");
        fd()->btn_valider->click();
        verify_no_message();
        QCOMPARE(admin().scalar("SELECT objet FROM intervention WHERE num_interv = '" + essai + "'"),
                 std::string("Fuite réparée"));
    }

    void payments_credit_notes_and_documents_from_the_list() {
        back_to_interventions();
        f_gabarit->mnu_item_Click(f_gabarit->item_factures);
        // The columns after the client are the amount, what is paid and what is still due. After
        // the 31,50 payment below, the last two go from 0,00|31,50 to 31,50|0,00 and the status
        // becomes payée.
        QCOMPARE(ligne_de("F2026-000003"),
                 QString("F2026-000003|08/10/2026|07/11/2026|Picard Léa|31,50|0,00|31,50|en retard"));

        choisir("F2026-000003");
        // A payment of 40 exceeds the 31,50 due, so it is refused with a message and nothing is
        // recorded. Only then is the exact amount paid by virement.
        f_liste_factures->edt_montant->setText("40");
        f_liste_factures->btn_regler->click();
        QCOMPARE(recorder().shown,
                 QStringList("Le règlement (40,00 €) dépasse le reste dû de la facture (31,50 €)."));
        recorder().shown.clear();
        f_liste_factures->edt_montant->setText("31,50");
        f_liste_factures->cbx_mode->setCurrentText("virement");
        f_liste_factures->btn_regler->click();
        verify_no_message();
        QVERIFY(ligne_de("F2026-000003").endsWith("|31,50|0,00|payée"));

        choisir("F2026-000008");
        // The credit note covers the whole invoice by default. After the confirmed Yes, nothing is
        // left due: the line ends 0,00|0,00|payée.
        QCOMPARE(f_liste_factures->cbx_ligne->currentText(), QString("toute la facture"));
        recorder().answers.push_back(QMessageBox::Yes);
        f_liste_factures->btn_avoir->click();
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY2(recorder().shown[0].startsWith("L'avoir A2026-"), qPrintable(recorder().shown[0]));
        recorder().shown.clear();
        recorder().dialogs.clear();
        QVERIFY(ligne_de("F2026-000008").endsWith("|0,00|0,00|payée"));

        QTemporaryDir dir;
        // The queued path answers the save dialog. It is given without extension, and the test
        // reads "facture.pdf", so the extension is added by the saving code.
        recorder().save_paths.push_back(dir.filePath("facture"));
        choisir("F2026-000001");
        f_liste_factures->btn_pdf->click();
        QCOMPARE(recorder().shown.size(), 1);
        recorder().shown.clear();
        QVERIFY(pdf_text(dir.filePath("facture.pdf")).contains("F2026-000001"));
    }

    void legal_settings_refused_beside_their_field() {
        f_select_factures->btn_mentions->click();
        QVERIFY(f_mentions_legales->isVisible());
        // The SIRET is the seventh field (index 6). "123" is refused in the label beside it, and
        // the stored SIRET stays as before.
        QLineEdit* siret = f_mentions_legales->champs[6];
        QCOMPARE(siret->text(), QString("41234567800017"));
        siret->setText("123");
        f_mentions_legales->btn_valider->click();
        QCOMPARE(f_mentions_legales->lbl_erreur->text(), QString("SIRET invalide : 14 chiffres."));
        QCOMPARE(admin().scalar("SELECT siret FROM societe"), std::string("41234567800017"));
        f_mentions_legales->btn_annuler->click();
        verify_no_message();
    }

    // The closed days are shown and saved with the legal settings, as boxes Monday to Sunday.
    void closed_days_saved_with_the_settings() {
        // Only Sunday is set as closed in the database. Boxes 0 to 6 are Monday to Sunday, so only
        // box 6 starts checked.
        admin().run("UPDATE societe SET jours_fermes = 'dimanche'");
        f_select_factures->btn_mentions->click();
        auto& jours = f_mentions_legales->chk_jours_fermes;
        for (int d = 0; d < 7; ++d)
            QCOMPARE(jours[d]->isChecked(), d == 6);
        // Ticking Saturday (index 5) saves the days in week order: "samedi,dimanche".
        jours[5]->setChecked(true);
        f_mentions_legales->btn_valider->click();
        QCOMPARE(recorder().shown.size(), 1);
        recorder().shown.clear();
        QCOMPARE(admin().scalar("SELECT jours_fermes FROM societe"), std::string("samedi,dimanche"));

        // Closed every day: refused beside the boxes, nothing saved.
        for (auto* jour : jours)
            jour->setChecked(true);
        // With all seven boxes ticked the save is refused, and the value stored by the previous
        // save stays.
        f_mentions_legales->btn_valider->click();
        QCOMPARE(f_mentions_legales->lbl_erreur->text(),
                 QString("Le bureau ne peut pas être fermé tous les jours de la semaine."));
        QCOMPARE(admin().scalar("SELECT jours_fermes FROM societe"), std::string("samedi,dimanche"));
        verify_no_message();
        f_mentions_legales->btn_annuler->click();
        // The closed days are emptied again, leaving the company with no closed day for the tests
        // that follow.
        admin().run("UPDATE societe SET jours_fermes = ''");
    }
};

GESTINTERV_GUI_TEST_MAIN(TestFactures)
#include "test_factures.moc"
