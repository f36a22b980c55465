/*
 * Walks the clerk's intervention screens through their states and, after each state, fails if
 * clipped_texts reports any text of the main window cut short. The states are the start screen,
 * each section of the selection panel, every page of the full intervention list, the intervention
 * form in its reading, editing and service-line modes, an invoice filled with the whole catalogue,
 * and refused entries. Slots that open forms or service lines cancel them again, because each
 * later slot starts from the menu on the same window.
 */
#include "clipping.h"
#include "controls.h"
#include "detail_interventions.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"
#include "select_contrat.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Every screen of the clerk, in each of its states, shows its texts whole: labels, buttons, fields, captions,
// memos and grid cells, with the fonts the set-up installs, at the window's size and at the display scaling
// the test runs under (QT_SCALE_FACTOR, run at 1, 1.25 and 1.5).
class TestReadable : public QObject {
    Q_OBJECT

    static void verify_whole(const char* state) {
        // Pending events are handled first, so the layout and texts set by the last click are in
        // place before measuring. The failure message names the state and lists each clipped text
        // on its own line.
        QCoreApplication::processEvents();
        const QStringList clipped = clipped_texts(f_gabarit);
        QVERIFY2(clipped.isEmpty(), qPrintable(QString(state) + ":\n  " + clipped.join("\n  ")));
    }

private slots:
    void initTestCase() {
        // The recorder is emptied after start-up, so nothing recorded while starting is carried
        // into the slots.
        start_application();
        recorder().clear();
    }

    void welcome() { verify_whole("accueil"); }

    void selection_panel_sections() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        for (TPanel* header : {f_select_contrat->pnl_tous_btn, f_select_contrat->pnl_num_btn,
                               f_select_contrat->pnl_contrat_btn, f_select_contrat->pnl_intervenant_btn,
                               f_select_contrat->pnl_client_btn, f_select_contrat->pnl_periode_btn}) {
            // Each header is clicked in turn to open its section, and the panel is measured in
            // that state under the header's object name.
            f_select_contrat->pnl_choix_btnClick(header);
            verify_whole(qPrintable(header->objectName()));
        }
    }

    void list_of_every_intervention() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        f_select_contrat->btn_rechercher->click();
        wait_until_loaded();
        verify_whole("liste, page 1");
        f_list_interventions->btn_page_last->click();
        verify_whole("liste, dernière page");
        // Every page: names and towns of every length must fit.
        f_list_interventions->btn_page_first->click();
        // After the first page is shown again, next is clicked pages() - 1 times. With 4 pages the
        // loop measures pages 2, 3 and 4, which the message numbers as page + 1.
        for (int page = 1; page < f_list_interventions->pages(); ++page) {
            f_list_interventions->btn_page_next->click();
            const QStringList clipped = clipped_texts(f_gabarit);
            QVERIFY2(clipped.isEmpty(),
                     qPrintable(QString("page %1:\n  ").arg(page + 1) + clipped.join("\n  ")));
        }
    }

    void intervention_form_modes() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        open_intervention("detail", "1002");
        verify_whole("détail");
        f_detail_interventions->btn_retour->click();
        open_intervention("edit", "1002");
        verify_whole("modification");
        f_facture_list->sg_liste->setRow(1);
        f_facture_list->btn_line_edit->click();
        verify_whole("modification d'une prestation");
        f_facture_ajout->btn_prest_annuler->click();
        f_facture_list->btn_line_add->click();
        verify_whole("ajout d'une prestation");
        f_facture_ajout->btn_prest_annuler->click();
        f_detail_interventions->btn_annuler->click();
    }

    // An invoice holding every service of the catalogue: the longest labels, prices and amounts.
    void invoice_of_every_service() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        open_intervention("edit", "1002");
        auto catalogue = modele.intervention_prestation_tous();
        // Each catalogue service becomes a line with the same wide quantity and amount, so only
        // code, label, price and unit vary from line to line.
        while (auto service = catalogue->Read())
            f_facture_list->line_add(std::vector<std::string>{
                "code", service->ObtenirValeur("code"), "désignation", service->ObtenirValeur("type"),
                "tarif", service->ObtenirValeur("tarif"), "qté", "12,75", "type",
                service->ObtenirValeur("unité"), "montant", "12345,67"});
        // Pages are measured from the last back to the first, clicking prior after each one; with
        // 3 pages that checks 3, then 2, then 1.
        for (int page = f_facture_list->pages(); page >= 1; --page) {
            verify_whole(qPrintable(QString("facture, page %1").arg(page)));
            f_facture_list->btn_page_prior->click();
        }
        f_detail_interventions->btn_annuler->click();
    }

    // Every error text beside its field at once.
    void refused_entry() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        f_list_interventions->affi_data(modele.intervention_liste_num("1002"));
        f_list_interventions->btn_line_add->click();
        // A start at 16:00 and an end at 15:00, on tomorrow's date, with every number left empty,
        // make the first validation refuse several fields at once.
        f_detail_interventions->edt_hdeb->setTime(QTime(16, 0));
        f_detail_interventions->edt_hfin->setTime(QTime(15, 0));
        f_detail_interventions->edt_dt->setDate(QDate::currentDate().addDays(1));
        f_detail_interventions->btn_valider->click();
        // The recorded refusal dialog is dropped, so it is not carried into the next validation or
        // the next slot.
        recorder().clear();
        verify_whole("saisie refusée, champs vides");
        f_detail_interventions->edt_numident->setText("1001");
        // Unknown contract and advisor numbers bring the second set of error texts, which is
        // measured as its own state.
        f_detail_interventions->edt_numcontratsite->setText("ZZZZ");
        f_detail_interventions->edt_numconseiller->setText("ZZZZ");
        f_detail_interventions->btn_valider->click();
        recorder().clear();
        verify_whole("saisie refusée, numéros inconnus");
        f_detail_interventions->btn_annuler->click();
    }
};

GESTINTERV_GUI_TEST_MAIN(TestReadable)
#include "test_readable.moc"
