/*
 * These tests check the main window that frames the application: its start-up state, the menu's
 * navigation and breadcrumb, the docking of the intervention screens, French Qt texts and fonts
 * that stay stable. They also check that failing handlers are reported, that an unreachable server
 * is survived, that leaving a changed entry asks first, and that roles grey out or hide screens.
 * Slots run in declaration order on one shared application, so some rely on what an earlier one
 * left: the menu rows chain, and quit disconnects before the role test signs in again. recorder()
 * collects shown messages, dialogs and queued answers, and init() empties it before each slot and
 * data row. The helpers reset, edit and read back one intervention and one client directly through
 * admin().
 */
#include "admin_connection.h"
#include "controls.h"
#include "detail_interventions.h"
#include "errors.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "fiche_referentiel.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "modele.h"
#include "referentiel.h"
#include "referentiels.h"
#include "select_contrat.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QToolButton>

namespace {

// An object whose event handler fails, to show that the application's safety net reports it.
class Failing : public QObject {
public:
    // Only QEvent::User throws; every other event goes to QObject::event. Sending a User event
    // therefore makes a handler fail on demand.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw DatabaseError("échec dans un gestionnaire");
        return QObject::event(e);
    }
};

// The records that the tests of unsaved changes change, each opened in modification.
const std::string interv = "T-GABARIT";
const std::string client = "T-GAB-CL";

// Deleting before inserting makes each case start from "Fuite" and "Dupont", whatever an earlier
// case saved or left.
void fresh_records() {
    remove_interventions(interv);
    insert_intervention({.num = interv, .date = "2016-03-01", .objet = "Fuite"});
    insert_line(interv, "MO01", "1");
    admin().run("DELETE FROM client WHERE num_cl = " + sql_text(client));
    admin().run("INSERT INTO client (num_cl, nom_cl) VALUES (" + sql_text(client) + ", 'Dupont')");
}

// The form of the kind opened in modification, with text typed at the end of a field; its typed field.
QWidget* open_and_type(const QString& form, const QString& typed) {
    // Only two kinds exist: any other name is treated as the client form. The cursor is moved to
    // the end, so typing appends: "Fuite" becomes "Fuite - a rappeler", the value a Yes answer
    // must later store.
    if (form == "intervention") {
        back_to_interventions();
        open_intervention("edit", interv);
        fd()->mmo_type->moveCursor(QTextCursor::End);
        QTest::keyClicks(fd()->mmo_type, typed);
        return fd();
    }
    f_gabarit->mnu_item_Click(f_gabarit->item_clients);
    auto& e = ecrans_clients;
    // The client is searched by number and its first data row is edited (row 0 holds titles).
    // end(false) moves the cursor to the end without selecting, so typing appends to "Dupont".
    e.selection->edt_num->setText(QString::fromStdString(client));
    e.selection->btn_rechercher->click();
    e.liste->sg_liste->setRow(1);
    e.liste->btn_line_edit->click();
    auto* nom = e.fiche->champ("nom_cl")->edt;
    nom->end(false);
    QTest::keyClicks(nom, typed);
    return e.fiche;
}

// The values are read straight from the database, so only what was really saved counts, not what
// the form shows.
std::string stored(const QString& form) {
    return form == "intervention"
               ? admin().scalar("SELECT objet FROM intervention WHERE num_interv = " + sql_text(interv))
               : admin().scalar("SELECT nom_cl FROM client WHERE num_cl = " + sql_text(client));
}

} // namespace

class TestGabarit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { start_application(); }
    void init() { recorder().clear(); }

    // At start the window is 1200 by 800 at " >Accueil". Every screen is created but hidden, and
    // no list is docked in the safe zone yet.
    void start_up_state() {
        QVERIFY(f_gabarit->isVisible());
        QCOMPARE(f_gabarit->windowTitle(), QString("f_gabarit"));
        QCOMPARE(f_gabarit->size(), QSize(1200, 800));
        QVERIFY(modele.connected());
        QCOMPARE(f_gabarit->pnl_ariane->Caption(), QString(" >Accueil"));
        QCOMPARE(f_gabarit->pnl_ariane->Color(), QColor(80, 80, 80));
        QCOMPARE(f_gabarit->pnl_safezone->Color(), QColor(Qt::white));
        QVERIFY(f_gabarit->pnl_selection->isVisible());
        // Every form exists, hidden; none is docked yet.
        for (QWidget* form :
             std::initializer_list<QWidget*>{f_select_contrat, f_list_interventions, f_detail_interventions,
                                             f_facture_list, f_facture_ajout}) {
            QVERIFY(form);
            QVERIFY(!form->isVisible());
        }
        QVERIFY(f_gabarit->pnl_safezone->findChildren<Tf_liste*>().isEmpty());
        QVERIFY(f_gabarit->mmo_titre->text().contains("Bienvenue sur l'application  de gestion"));
        QVERIFY(f_gabarit->mmo_auteurs->text().startsWith("Développée par"));
        QVERIFY(!f_gabarit->mmo_titre->isEnabled());
        QVERIFY(recorder().shown.isEmpty());
    }

    // The menu bar's overflow button, whose icon is made only when it is drawn, draws the style's own.
    void the_menu_overflow_button_draws_its_icon() {
        // "qt_menubar_ext_button" is the name Qt gives the menu bar's extension button. The style
        // in use is a QProxyStyle, and the icons drawn through it must match its base style's
        // pixel for pixel at 16 by 16.
        auto* button = f_gabarit->mnu_main->findChild<QToolButton*>("qt_menubar_ext_button");
        QVERIFY(button);
        const QStyle* base = qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle();
        for (auto icon :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            const QImage drawn = QApplication::style()->standardIcon(icon).pixmap(16, 16).toImage();
            QVERIFY(!drawn.isNull());
            QCOMPARE(drawn, base->standardIcon(icon).pixmap(16, 16).toImage());
        }
        QVERIFY(!button->icon().pixmap(16, 16).isNull());
    }

    void menu_items_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("breadcrumb");
        QTest::addColumn<bool>("selection_shown");
        QTest::addColumn<bool>("list_shown");
        // In order: each row starts from the state the previous one left.
        QTest::newRow("Accueil at start") << "item_accueil"
                                          << " >Accueil" << false << false;
        QTest::newRow("Interventions") << "item_interventions"
                                       << " >Contrats >Interventions" << true << true;
        // The reference data screens take the place of the interventions' own.
        QTest::newRow("Clients") << "item_clients"
                                 << " >Contrats >Clients" << true << false;
        QTest::newRow("Sites") << "item_sites"
                               << " >Contrats >Sites" << true << false;
        QTest::newRow("Prestations") << "item_prestations"
                                     << " >Prestations" << true << false;
        QTest::newRow("Accueil") << "item_accueil"
                                 << " >Accueil" << false << false;
        QTest::newRow("Clients after Accueil") << "item_clients"
                                               << " >Contrats >Clients" << true << false;
    }
    void menu_items() {
        QFETCH(QString, item);
        QFETCH(QString, breadcrumb);
        QFETCH(bool, selection_shown);
        QFETCH(bool, list_shown);
        // Actions are found by object name, so each row's item must match an action's name in the
        // window.
        f_gabarit->findChild<QAction*>(item)->trigger();
        QCOMPARE(f_gabarit->pnl_ariane->Caption(), breadcrumb);
        QCOMPARE(f_gabarit->pnl_selection->isVisible(), selection_shown);
        QCOMPARE(f_list_interventions->isVisible(), list_shown);
        QVERIFY(recorder().shown.isEmpty());
    }

    // Opening the "Contrats" menu only offers its items: until one is chosen, the breadcrumb and the screens
    // stay those of the last choice.
    void contrats_leaves_the_breadcrumb() {
        f_gabarit->mnu_item_Click(f_gabarit->item_prestations);
        // The widget at the safe zone's centre stands for the screen shown. It must be the same
        // one once the Contrats menu is open.
        QWidget* shown = f_gabarit->pnl_safezone->childAt(f_gabarit->pnl_safezone->rect().center());
        QVERIFY(shown);
        QMenu* contrats = f_gabarit->item_contrats->menu();
        QTest::mouseClick(f_gabarit->mnu_main, Qt::LeftButton, {},
                          f_gabarit->mnu_main->actionGeometry(f_gabarit->item_contrats).center());
        // The menu pops up through the event loop, so QTRY_VERIFY polls until it is visible.
        QTRY_VERIFY(contrats->isVisible());
        QCOMPARE(f_gabarit->pnl_ariane->Caption(), QString(" >Prestations"));
        QCOMPARE(f_gabarit->pnl_safezone->childAt(f_gabarit->pnl_safezone->rect().center()), shown);
        QTest::keyClick(contrats, Qt::Key_Escape);
        QTRY_VERIFY(!contrats->isVisible());
        // The menu bar keeps the keyboard after a menu's Escape; a second one gives it back to the window.
        QTest::keyClick(f_gabarit->mnu_main, Qt::Key_Escape);
        QCOMPARE(f_gabarit->pnl_ariane->Caption(), QString(" >Prestations"));
        QVERIFY(shown->isVisible());
        QVERIFY(recorder().shown.isEmpty());
    }

    void interventions_docks_the_screens() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        // The first opening docks the list and the detail in the safe zone and the selection in
        // its panel. The list fills the whole safe zone.
        QCOMPARE(f_list_interventions->parentWidget(), f_gabarit->pnl_safezone);
        QCOMPARE(f_select_contrat->parentWidget(), f_gabarit->pnl_selection);
        QCOMPARE(f_detail_interventions->parentWidget(), f_gabarit->pnl_safezone);
        QVERIFY(f_list_interventions->isVisible());
        QVERIFY(f_select_contrat->isVisible());
        QVERIFY(!f_detail_interventions->isVisible());
        QCOMPARE(f_list_interventions->geometry(), f_gabarit->pnl_safezone->rect());

        // A second time: the same parents; the grid is cut down to its title row, the dataset kept.
        f_list_interventions->affi_data(modele.intervention_liste_tous());
        QVERIFY(f_list_interventions->sg_liste->RowCount() > 1);
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        QCOMPARE(f_list_interventions->parentWidget(), f_gabarit->pnl_safezone);
        QCOMPARE(f_list_interventions->sg_liste->RowCount(), 1);
        QVERIFY(f_list_interventions->flux());
    }

    // Qt's own texts are French too: the buttons of a confirmation, an edit field's context menu.
    void qt_texts_are_french() {
        QMessageBox box(QMessageBox::Question, "Demande de confirmation", "?",
                        QMessageBox::Yes | QMessageBox::No);
        // remove('&') drops mnemonic markers, and section('\t', 0, 0) drops the shortcut shown
        // after a tab. This leaves bare texts such as "Copier".
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Oui"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QString("Non"));
        // createStandardContextMenu hands the menu to the caller, so unique_ptr deletes it at the
        // end of the slot.
        std::unique_ptr<QMenu> menu(f_select_contrat->edt_num->createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text().remove('&').section('\t', 0, 0);
        for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            QVERIFY2(!texts.contains(english), qPrintable(texts.join(", ")));
        QVERIFY2(texts.contains("Copier"), qPrintable(texts.join(", ")));
    }

    // Styling a screen again, as each opening does, gives the same look: fonts do not drift.
    void opening_a_screen_again_keeps_its_look() {
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        // Opening the detail in creation, then hiding it, styles the screens as a real opening
        // does. Each pass records each widget's font string with its pixel size.
        f_detail_interventions->add();
        f_detail_interventions->hide();
        auto looks = [] {
            QStringList fonts;
            for (QWidget* w : {static_cast<QWidget*>(f_list_interventions->sg_liste->horizontalHeader()),
                               static_cast<QWidget*>(f_list_interventions->sg_liste),
                               static_cast<QWidget*>(f_facture_list->sg_liste->horizontalHeader()),
                               static_cast<QWidget*>(f_facture_list->sg_liste)})
                fonts << w->font().toString() + QString(" %1").arg(QFontInfo(w->font()).pixelSize());
            return fonts;
        };
        const QStringList first = looks();
        f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
        f_detail_interventions->add();
        f_detail_interventions->hide();
        QCOMPARE(looks(), first);
    }

    void a_failing_handler_is_reported_and_the_program_goes_on() {
        QPushButton button;
        int after = 0;
        // The failed load is reported by the connection's handling, and the rest of the lambda
        // never runs, so after stays 0. The message names the procedure but must not contain the
        // password loaded from ConnectionSettings.
        on(&button, &QPushButton::clicked, &button, [&] {
            modele.load("sp_inexistante", {});
            ++after;
        });
        button.click();
        QCOMPARE(after, 0);
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY(recorder().shown[0].contains("sp_inexistante"));
        QVERIFY(!recorder().shown[0].contains(QString::fromStdString(*ConnectionSettings::load().password)));

        Failing failing;
        QEvent event(QEvent::User);
        // The exception thrown from Failing::event is reported with its own text as the last
        // message shown.
        QCoreApplication::sendEvent(&failing, &event);
        QCOMPARE(recorder().shown.last(), QString("échec dans un gestionnaire"));

        // The connection is still usable.
        QVERIFY(modele.intervention_liste_tous()->Count() > 0);
    }

    void unreachable_server() {
        // One address: the test cluster's nodes carry ports of their own.
        qputenv("GESTINTERV_DB_HOST", "127.0.0.1");
        // Port 1 on the loopback address makes the connection fail. Both variables are removed
        // right after, so modele.open() uses the usual settings again.
        qputenv("GESTINTERV_DB_PORT", "1");
        report_errors([] { f_gabarit->FormShow(); });
        qunsetenv("GESTINTERV_DB_HOST");
        qunsetenv("GESTINTERV_DB_PORT");
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY(recorder().shown[0].startsWith("Connexion au serveur de base de données impossible."));
        // The user can still quit, and a later start connects.
        modele.open();
        QVERIFY(modele.connected());
    }

    // Leaving a changed entry by the menu, "Quitter" or the window's close box asks first; each answer does
    // what it says.
    void leaving_a_changed_entry_asks_first_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        // There are 2 forms, 3 ways and 3 answers, giving 18 rows named like "client, Quitter,
        // Annuler". The answer travels as int and is cast back to a StandardButton.
        for (const char* form : {"intervention", "client"})
            for (const char* way : {"menu", "Quitter", "close box"})
                for (auto answer : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                    QTest::addRow("%s, %s, %s", form, way,
                                  answer == QMessageBox::Yes  ? "Oui"
                                  : answer == QMessageBox::No ? "Non"
                                                              : "Annuler")
                        << form << way << int(answer);
    }
    void leaving_a_changed_entry_asks_first() {
        QFETCH(QString, form);
        QFETCH(QString, way);
        QFETCH(int, answer);
        fresh_records();
        const std::string before = stored(form);
        QWidget* fiche = open_and_type(form, " - a rappeler");
        const QString breadcrumb = f_gabarit->pnl_ariane->Caption();
        recorder().clear();
        recorder().answers.push_back(QMessageBox::StandardButton(answer));
        if (way == "menu")
            f_gabarit->item_accueil->trigger();
        else if (way == "Quitter")
            f_gabarit->item_quitter->trigger();
        else
            f_gabarit->close();

        // Each way asks exactly once with Yes, No and Cancel. Yes and No both leave: the form
        // hides, and only Yes stores " - a rappeler". Cancel keeps the form, the breadcrumb and
        // the window.
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(recorder().dialogs[0].text, QString("Enregistrer les modifications ?"));
        QCOMPARE(recorder().dialogs[0].buttons,
                 QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        const bool left = answer != QMessageBox::Cancel;
        QCOMPARE(fiche->isVisible(), !left);
        QCOMPARE(stored(form), answer == QMessageBox::Yes ? before + " - a rappeler" : before);
        if (way == "menu")
            QCOMPARE(f_gabarit->pnl_ariane->Caption(), left ? QString(" >Accueil") : breadcrumb);
        else
            QCOMPARE(f_gabarit->isVisible(), !left);
        verify_no_message();

        // Ready for the next case: the window shown and connected again, the form closed.
        fiche->hide();
        if (!f_gabarit->isVisible()) f_gabarit->show();
        activate();
        QVERIFY(modele.connected());
    }

    // No question when nothing was changed, nor when "Oui" finds the entry refused: the form stays open.
    void leaving_without_change_or_after_a_refusal() {
        fresh_records();
        back_to_interventions();
        open_intervention("edit", interv);
        // Opened without a change, leaving by Accueil asks nothing.
        f_gabarit->item_accueil->trigger();
        QVERIFY(recorder().dialogs.empty());
        QCOMPARE(f_gabarit->pnl_ariane->Caption(), QString(" >Accueil"));

        open_and_type("intervention", "x");
        // Emptying the contract number makes the save after Yes fail. Quitter is then abandoned:
        // window and form stay, the error shows beside the field, and the object stays "Fuite".
        fd()->edt_numcontratsite->clear();
        recorder().answers.push_back(QMessageBox::Yes);
        f_gabarit->item_quitter->trigger();
        QVERIFY(f_gabarit->isVisible());
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->lbl_numcontratsite_erreur->text(), QString("Le numéro contrat doit être rempli."));
        QCOMPARE(stored("intervention"), std::string("Fuite"));
        fd()->hide();
        // The test records are removed so that later runs and other tests do not find them.
        remove_interventions(interv);
        admin().run("DELETE FROM client WHERE num_cl = " + sql_text(client));
    }

    void quit() {
        // Quitting hides the window and closes the connection. The next slot signs in again before
        // using the database.
        f_gabarit->item_quitter->trigger();
        QVERIFY(!f_gabarit->isVisible());
        QVERIFY(!modele.connected());
    }

    // What a role does not allow is greyed out or hidden: invoices from facturation up, reference data and
    // deleting an intervention from responsable up, the accounts screen for administrators.
    void screens_follow_the_role() {
        // The guard signs back in as responsable on every exit, including a failed check that
        // returns early.
        const auto back = qScopeGuard([] { sign_in_as("responsable"); });
        sign_in_as("saisie");
        QVERIFY(!f_gabarit->item_comptes->isVisible());
        QVERIFY(!f_gabarit->item_factures->isVisible());
        QVERIFY(!ecrans_clients.liste->btn_line_add->isEnabled());
        QVERIFY(f_list_interventions->btn_line_add->isEnabled());
        // The grid is filled so that the edit button has a line to act on. Under saisie, edit
        // stays enabled while delete does not.
        f_list_interventions->affi_data(modele.intervention_liste_tous());
        QVERIFY(f_list_interventions->btn_line_edit->isEnabled());
        QVERIFY(!f_list_interventions->btn_line_delete->isEnabled());
        sign_in_as("administrateur");
        QVERIFY(f_gabarit->item_comptes->isVisible());
        QVERIFY(f_gabarit->item_factures->isVisible());
        QVERIFY(ecrans_clients.liste->btn_line_add->isEnabled());
        QVERIFY(f_list_interventions->btn_line_delete->isEnabled());
    }
};

GESTINTERV_GUI_TEST_MAIN(TestGabarit)
#include "test_gabarit.moc"
