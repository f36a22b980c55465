/*
 * Drives the interventions selection panel with simulated clicks and keys, then checks the
 * resulting list against counts and lines that the administrator connection reads straight from
 * the database. Helpers find panels by object name, open a section by clicking its "_btn" header,
 * fill line edits or date pickers by name, and search by clicking the button and then waiting for
 * the load. Before each test the recorder is cleared and the interventions menu item is chosen
 * again; after each one, any message left behind fails the test. Data rows pair a section and its
 * field values with a condition that count and expected_line append to the shared listing. Tests
 * that change shared state, such as the lines per page or a client name, set it back before they
 * end.
 */
#include "admin_connection.h"
#include "controls.h"
#include "date_field.h"
#include "detail_interventions.h"
#include "feuille_style.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_interventions.h"
#include "select_contrat.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The list's line as the administrator reads it from the base tables, for the rows that `where` keeps.
const char* const line_columns =
    "CONCAT_WS('|', i.num_interv, DATE_FORMAT(i.date_interv, '%d/%m/%Y'), i.num_contrat, s.ville, c.num_cl, "
    "cl.nom_cl, i.num_cons, CONCAT_WS(' ', NULLIF(co.prenom_cons, ''), UPPER(co.nom_cons)))";
// The text ends in "WHERE " so that a caller appends its condition directly: count puts SELECT
// COUNT(*) in front, and expected_line puts the line columns in front and a condition on the
// number after.
const char* const listing = " FROM intervention i JOIN contrat c ON c.num_contrat = i.num_contrat"
                            " JOIN site s ON s.num_site = c.num_site JOIN client cl ON cl.num_cl = c.num_cl"
                            " JOIN conseiller co ON co.num_cons = i.num_cons WHERE ";

// Sections in panel order from top to bottom. Each has a header panel and a body panel, found by
// adding "_btn" or "_edit" to these names, and after_init relies on this order when it stacks
// their positions.
const char* const sections[] = {"pnl_tous",        "pnl_num",    "pnl_contrat",
                                "pnl_intervenant", "pnl_client", "pnl_periode"};

TPanel* panel(const QString& name) {
    // findChild searches the selection form's descendants by object name and returns null when
    // none matches.
    return f_select_contrat->findChild<TPanel*>(name);
}

void choose_interventions() {
    // The same call that a click on the menu item makes; init runs it before every test, and
    // interventions_chosen_twice runs it a second time to see what survives.
    f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
}

void open_section(const QString& section) {
    QTest::mouseClick(panel(section + "_btn"), Qt::LeftButton);
}

void search() {
    QTest::mouseClick(f_select_contrat->btn_rechercher, Qt::LeftButton);
    // Waiting after the click lets the checks that follow see the finished search, not one still
    // loading.
    wait_until_loaded();
}

// Fields as name, value pairs; dates as dd/MM/yyyy.
void fill(const QStringList& fields) {
    // Steps through name, value pairs; the condition i + 1 < size stops before a trailing name
    // that has no value.
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        // Line edits are tried first, then date pickers. A name that matches neither stops the
        // whole run with qFatal, not just the current test.
        if (auto* edit = f_select_contrat->findChild<QLineEdit*>(fields[i]))
            edit->setText(fields[i + 1]);
        else if (auto* picker = f_select_contrat->findChild<QDateTimeEdit*>(fields[i]))
            picker->setDate(QDate::fromString(fields[i + 1], "dd/MM/yyyy"));
        else
            qFatal("no field %s", qPrintable(fields[i]));
    }
}

} // namespace

class TestSelectContrat : public QObject {
    Q_OBJECT

    int count(const QString& where) {
        // Uses the same joins as the list, so an intervention without its contract, site, client
        // or advisor row is not counted; count("TRUE") counts every joined intervention.
        return std::stoi(admin().scalar("SELECT COUNT(*)" + std::string(listing) + where.toStdString()));
    }

    // Builds the pipe-separated line for one intervention, as line_columns defines it: date as
    // dd/mm/yyyy, and advisor as first name (left out when empty) followed by the surname in
    // capitals. The condition is wrapped in parentheses so that an OR inside it cannot get round
    // the number test.
    QString expected_line(const QString& num_interv, const QString& where) {
        return QString::fromStdString(admin().scalar("SELECT " + std::string(line_columns) + listing +
                                                     "i.num_interv = '" + num_interv.toStdString() +
                                                     "' AND (" + where.toStdString() + ")"));
    }

    // The state in which a failed check or a header click leaves the panel: the section open and editable.
    static void verify_open(const QString& section) {
        // Of the six sections, only the open one shows its body, and only its header loses its box
        // frame.
        for (const char* other : sections) {
            QCOMPARE(panel(QString(other) + "_edit")->isVisible(), section == other);
            QCOMPARE(panel(QString(other) + "_btn")->frameShape(),
                     section == other ? QFrame::NoFrame : QFrame::Box);
        }
        // pnl_actif must point at the open section's body, and that body must accept input again.
        QCOMPARE(pnl_actif, panel(section + "_edit"));
        QVERIFY(pnl_actif->isEnabled());
        QVERIFY(f_select_contrat->btn_rechercher->isVisible());
    }

    // The state after a successful search, the reverse of verify_open: the body stays in view but
    // is disabled, and the search button is hidden.
    static void verify_searched(const QString& section) {
        QCOMPARE(pnl_actif, panel(section + "_edit"));
        QVERIFY(pnl_actif->isVisible());
        QVERIFY(!pnl_actif->isEnabled());
        QVERIFY(!f_select_contrat->btn_rechercher->isVisible());
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        start_application();
    }

    // Runs before every test function and before each data row. Clearing first means the check in
    // cleanup only sees messages from the current test.
    void init() {
        recorder().clear();
        choose_interventions();
    }

    // A test that expects a message must clear the recorder after checking it, or it fails here.
    void cleanup() { verify_no_message(); }

    void after_init() {
        verify_open("pnl_tous");
        // The open "Tous" header and body are drawn dark grey; closed headers are light grey.
        QCOMPARE(panel("pnl_tous_edit")->Color(), color_from_bgr(TFeuille_style::gris_fonce));
        QCOMPARE(panel("pnl_tous_btn")->Color(), color_from_bgr(TFeuille_style::gris_fonce));
        QCOMPARE(panel("pnl_num_btn")->Color(), color_from_bgr(TFeuille_style::gris_clair));
        QCOMPARE(f_select_contrat->pnl_titre->Caption(), QString("  Sélection"));
        // Stacked at the top, each as high as what it shows; the button right under the last one.
        int top = 0;
        for (const char* section : sections) {
            QTRY_COMPARE(panel(section)->y(), top);
            QCOMPARE(panel(section)->height(), QString(section) == "pnl_tous" ? 44 : 30);
            top += panel(section)->height();
        }
        QCOMPARE(f_select_contrat->pnl_rechercher->y(), top);

        for (auto* picker : {f_select_contrat->edt_dtdeb, f_select_contrat->edt_dtfin}) {
            // Both pickers run from 1 January 2014 to today; typed_dates relies on this lower
            // bound.
            QCOMPARE(picker->minimumDate(), QDate(2014, 1, 1));
            QCOMPARE(picker->maximumDate(), QDate::currentDate());
            QCOMPARE(picker->displayFormat(), QString("dd/MM/yyyy"));
            QCOMPARE(picker->buttonSymbols(), QAbstractSpinBox::NoButtons);
            QVERIFY(!picker->calendarPopup());
        }
        // By default the period spans the whole allowed range.
        QCOMPARE(f_select_contrat->edt_dtdeb->date(), QDate(2014, 1, 1));
        QCOMPARE(f_select_contrat->edt_dtfin->date(), QDate::currentDate());
    }

    void line_buttons_before_any_search() {
        // No search has run yet, so there is no result. Clicking the line buttons must neither
        // open the detail form nor create one.
        QVERIFY(!f_list_interventions->flux());
        for (auto* button : {f_list_interventions->btn_line_detail, f_list_interventions->btn_line_edit,
                             f_list_interventions->btn_line_delete})
            QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!f_detail_interventions->isVisible());
        QVERIFY(!f_list_interventions->flux());
    }

    void one_section_open_at_a_time() {
        for (const char* section : sections) {
            open_section(section);
            verify_open(section);
            // An open section is its 30-pixel header plus its body. QTRY allows for the resize to
            // happen later.
            QTRY_COMPARE(panel(section)->height(), 30 + panel(QString(section) + "_edit")->height());
        }
    }

    void search_finds_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("where");
        // "TRUE" and "FALSE" are plain SQL conditions. Blanks around a number are ignored, and a
        // number made only of blanks searches without a message and finds nothing, unlike the
        // empty field in failed_check.
        QTest::newRow("tous") << "pnl_tous" << QStringList() << "TRUE";
        QTest::newRow("numéro") << "pnl_num" << QStringList{"edt_num", "1001"} << "i.num_interv = '1001'";
        QTest::newRow("numéro entre blancs")
            << "pnl_num" << QStringList{"edt_num", " 1002 "} << "i.num_interv = '1002'";
        QTest::newRow("numéro fait de blancs") << "pnl_num" << QStringList{"edt_num", "   "} << "FALSE";
        QTest::newRow("contrat") << "pnl_contrat" << QStringList{"edt_contrat", "CT0030"}
                                 << "i.num_contrat = 'CT0030'";
        // Names are matched as substrings with LIKE and combined with the number by AND. The
        // accented texts check that non-ASCII input reaches the query unchanged.
        QTest::newRow("intervenant") << "pnl_intervenant"
                                     << QStringList{"edt_numinter", "CONS03", "edt_nominter", "bézier"}
                                     << "i.num_cons = 'CONS03' AND co.nom_cons LIKE '%bézier%'";
        QTest::newRow("client") << "pnl_client"
                                << QStringList{"edt_numclient", "C0003", "edt_nomclient", "garçon"}
                                << "c.num_cl = 'C0003' AND cl.nom_cl LIKE '%garçon%'";
        // With the number left empty, the name alone filters.
        QTest::newRow("client par le nom seul")
            << "pnl_client" << QStringList{"edt_numclient", "", "edt_nomclient", "hôtel"}
            << "cl.nom_cl LIKE '%hôtel%'";
        QTest::newRow("période") << "pnl_periode"
                                 << QStringList{"edt_dtdeb", "01/03/2015", "edt_dtfin", "30/06/2015"}
                                 << "i.date_interv BETWEEN '2015-03-01' AND '2015-06-30'";
        // Equal bounds select that single day, so the condition is plain equality.
        QTest::newRow("période d'un jour")
            << "pnl_periode" << QStringList{"edt_dtdeb", "26/06/2018", "edt_dtfin", "26/06/2018"}
            << "i.date_interv = '2018-06-26'";
    }
    void search_finds() {
        QFETCH(QString, section);
        QFETCH(QStringList, fields);
        QFETCH(QString, where);
        open_section(section);
        fill(fields);
        search();
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));

        const int expected = count(where);
        // Guards the sample data: a row that matches nothing would pass without proving anything,
        // so only the FALSE row may expect zero.
        QVERIFY2(expected > 0 || where == "FALSE", "the sample data have no such intervention");
        QVERIFY(f_list_interventions->flux());
        QCOMPARE(f_list_interventions->flux()->Count(), expected);
        QCOMPARE(f_list_interventions->page(), 1);
        // Only page 1 is drawn, so at most nblignesparpage lines are compared. Grid rows start at
        // 1, and column 0 holds the intervention number used to fetch the expected line.
        const int shown = std::min(expected, f_list_interventions->nblignesparpage);
        for (int row = 1; row <= shown; ++row) {
            const QString num = f_list_interventions->sg_liste->Cells(0, row);
            QCOMPARE(list_line(row), expected_line(num, where));
        }
        verify_searched(section);
        // i walks the values and i - 1 their names. Only line edits are compared here; date
        // pickers are skipped.
        for (int i = 1; i < fields.size(); i += 2) // the criteria keep their texts
            if (auto* edit = f_select_contrat->findChild<QLineEdit*>(fields[i - 1]))
                QCOMPARE(edit->text(), fields[i]);
    }

    void enter_searches() {
        open_section("pnl_num");
        f_select_contrat->edt_num->clear();
        QTest::keyClicks(f_select_contrat->edt_num, "1003");
        // Return in the field starts the search without the button. The checks follow at once,
        // with no wait.
        QTest::keyClick(f_select_contrat->edt_num, Qt::Key_Return);
        QCOMPARE(f_list_interventions->flux()->Count(), 1);
        QCOMPARE(f_list_interventions->sg_liste->Cells(0, 1), QString("1003"));
        verify_searched("pnl_num");
    }

    void failed_check_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("numéro") << "pnl_num" << QStringList{"edt_num", ""}
                                << "Veuillez saisir un numéro d'intervention !";
        QTest::newRow("contrat") << "pnl_contrat" << QStringList{"edt_contrat", ""}
                                 << "Veuillez saisir un numéro de contrat !";
        QTest::newRow("intervenant") << "pnl_intervenant"
                                     << QStringList{"edt_numinter", "", "edt_nominter", ""}
                                     << "Veuillez renseigner un des champs concernant l'intervenant !";
        QTest::newRow("client") << "pnl_client" << QStringList{"edt_numclient", "", "edt_nomclient", ""}
                                << "Veuillez renseigner un des champs concernant le client !";
        QTest::newRow("période à l'envers")
            << "pnl_periode" << QStringList{"edt_dtdeb", "01/03/2015", "edt_dtfin", "01/02/2015"}
            << "Veuillez entrer une période valide !";
    }
    void failed_check() {
        QFETCH(QString, section);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        // A first search over everything gives a result and a page caption, which a refused search
        // must leave as they are.
        search(); // "Tous": the list has something to keep
        const auto before = f_list_interventions->flux();
        QVERIFY(before);
        const QString caption = f_list_interventions->pnl_btn_page->Caption();

        open_section(section);
        fill(fields);
        search();
        QCOMPARE(recorder().shown, QStringList{message});
        recorder().clear();
        // Still the same pointer, so the refused search built no new result.
        QCOMPARE(f_list_interventions->flux(), before);
        QCOMPARE(f_list_interventions->pnl_btn_page->Caption(), caption);
        // After a refusal the section stays open and editable so the entry can be corrected.
        verify_open(section);
    }

    void reopening_a_section_keeps_its_texts() {
        open_section("pnl_client");
        fill({"edt_numclient", "C0006", "edt_nomclient", "Lac"});
        search();
        verify_searched("pnl_client");
        const auto found = f_list_interventions->flux();
        // Opening the searched section again makes it editable, keeps its texts, and does not
        // rerun the search.
        open_section("pnl_client");
        verify_open("pnl_client");
        QCOMPARE(f_select_contrat->edt_numclient->text(), QString("C0006"));
        QCOMPARE(f_select_contrat->edt_nomclient->text(), QString("Lac"));
        QCOMPARE(f_list_interventions->flux(), found);
    }

    void interventions_chosen_twice() {
        search(); // all interventions
        // Moves to page 2 of the full list, then types a contract without searching for it.
        QTest::mouseClick(f_list_interventions->btn_page_next, Qt::LeftButton);
        const auto found = f_list_interventions->flux();
        QCOMPARE(f_list_interventions->page(), 2);
        const QString caption = f_list_interventions->pnl_btn_page->Caption();
        open_section("pnl_contrat");
        fill({"edt_contrat", "CT0001"});

        // Choosing the menu again reopens "Tous" but keeps the typed criterion, the result, page 2
        // and its caption; moving to the next page still works and reaches page 3.
        choose_interventions();
        verify_open("pnl_tous");
        QCOMPARE(f_select_contrat->edt_contrat->text(), QString("CT0001"));
        QCOMPARE(f_list_interventions->flux(), found);
        QCOMPARE(f_list_interventions->page(), 2);
        QCOMPARE(f_list_interventions->sg_liste->RowCount(), 1);
        QCOMPARE(f_list_interventions->pnl_btn_page->Caption(), caption);
        QTest::mouseClick(f_list_interventions->btn_page_next, Qt::LeftButton);
        QCOMPARE(f_list_interventions->page(), 3);
    }

    void lines_per_page() {
        const int all = count("TRUE");
        const auto pages = [](int rows, int lines) {
            // Ceiling division: for example, 23 rows at 5 lines per page give (23 + 4) / 5 = 5
            // pages.
            return QString("page 1 / %1").arg((rows + lines - 1) / lines);
        };
        f_list_interventions->se_liste->setValue(5);
        search();
        // The grid has one row above the lines, so 5 lines give a RowCount of 6.
        QCOMPARE(f_list_interventions->sg_liste->RowCount(), 1 + 5);
        QCOMPARE(f_list_interventions->pnl_btn_page->Caption(), pages(all, 5));

        // A new count draws page 1 again at once.
        QTest::mouseClick(f_list_interventions->btn_page_next, Qt::LeftButton);
        // Changing the count while on page 2 redraws page 1 straight away, without a new search.
        f_list_interventions->se_liste->setValue(12);
        QCOMPARE(f_list_interventions->page(), 1);
        QCOMPARE(f_list_interventions->sg_liste->RowCount(), 1 + 12);
        QCOMPARE(f_list_interventions->pnl_btn_page->Caption(), pages(all, 12));
        QTest::mouseClick(f_list_interventions->btn_page_last, Qt::LeftButton);
        // The last page holds (all − 1) % 12 + 1 lines: 23 rows give 11, and 24 give 12 rather
        // than 0.
        QCOMPARE(f_list_interventions->sg_liste->RowCount(), 1 + (all - 1) % 12 + 1);

        // Leaves the count at 20 for the tests that follow, which read nblignesparpage.
        f_list_interventions->se_liste->setValue(20);
    }

    // A date typed whole over the one shown is that date, in any of the usual ways of writing it, or it is
    // refused with a message and the field keeps its date; never another date.
    void typed_dates_data() {
        QTest::addColumn<QString>("typed");
        // An invalid date in this column means the typed text must be refused.
        QTest::addColumn<QDate>("expected"); // invalid: refused
        QTest::newRow("digits only") << "31122015" << QDate(2015, 12, 31);
        QTest::newRow("slashes") << "31/12/2015" << QDate(2015, 12, 31);
        QTest::newRow("dashes") << "31-12-2015" << QDate(2015, 12, 31);
        QTest::newRow("one-digit day and month") << "1/2/2015" << QDate(2015, 2, 1);
        // "310315" is read as 31/03/2015.
        QTest::newRow("two-digit year") << "310315" << QDate(2015, 3, 31);
        QTest::newRow("no such day") << "31022015" << QDate();
        QTest::newRow("no such month") << "01132015" << QDate();
        // Refused because it falls before the pickers' minimum date.
        QTest::newRow("before the first day") << "31/12/2013" << QDate();
        QTest::newRow("too few digits") << "3112201" << QDate();
    }
    void typed_dates() {
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        open_section("pnl_periode");
        TDateEdit* debut = f_select_contrat->edt_dtdeb;
        // Starting from a known date lets a refusal be checked against it. The window is activated
        // and the field focused so the typed keys reach it.
        debut->setDate(QDate(2015, 2, 1));
        f_gabarit->activateWindow();
        debut->setFocus();
        QTest::keyClicks(debut, typed);
        QCOMPARE(debut->text(), typed); // shown as typed until it is taken
        // Leaving the field with Tab is the point at which the text is taken or refused.
        QTest::keyClick(debut, Qt::Key_Tab);
        if (expected.isValid()) {
            QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
            QCOMPARE(debut->date(), expected);
            QCOMPARE(debut->text(), expected.toString("dd/MM/yyyy"));
        } else {
            // A refusal shows exactly one message, which is then cleared so that cleanup passes.
            QCOMPARE(recorder().shown.size(), 1);
            recorder().clear();
            QCOMPARE(debut->date(), QDate(2015, 2, 1));
            QCOMPARE(debut->text(), QString("01/02/2015"));
        }
    }

    // Enter searches with the date just typed, not with the one shown before.
    void enter_takes_the_typed_date() {
        open_section("pnl_periode");
        f_select_contrat->edt_dtdeb->setDate(QDate(2014, 1, 1));
        f_select_contrat->edt_dtfin->setDate(QDate(2015, 2, 1));
        f_gabarit->activateWindow();
        f_select_contrat->edt_dtfin->setFocus();
        // Typed over the end date of 01/02/2015; the search must use 31/01/2014, so it counts
        // January 2014 only.
        QTest::keyClicks(f_select_contrat->edt_dtfin, "31012014");
        QTest::keyClick(f_select_contrat->edt_dtfin, Qt::Key_Return);
        QVERIFY2(recorder().shown.isEmpty(), qPrintable(recorder().shown.join("; ")));
        QCOMPARE(f_list_interventions->flux()->Count(),
                 count("i.date_interv BETWEEN '2014-01-01' AND '2014-01-31'"));
    }

    void contract_number_in_capitals() {
        open_section("pnl_contrat");
        f_select_contrat->edt_contrat->clear();
        // Lower-case typing is shown in capitals, and the search then finds the contract as
        // stored.
        QTest::keyClicks(f_select_contrat->edt_contrat, "ct0030");
        QCOMPARE(f_select_contrat->edt_contrat->text(), QString("CT0030"));
        search();
        QCOMPARE(f_list_interventions->flux()->Count(), count("i.num_contrat = 'CT0030'"));
    }

    // A name written with a ligature is found as it is usually typed, and the other way round.
    void ligatures_in_names_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("stored"); // empty: the sample's own name
        QTest::addColumn<QString>("typed");
        // An empty stored name leaves the sample's name for C0021 as it is.
        QTest::newRow("oe finds œ") << "C0021"
                                    << ""
                                    << "le boeuf";
        QTest::newRow("œ finds oe") << "C0012"
                                    << "Coeurjoly Lucien"
                                    << "CŒURJOLY";
        QTest::newRow("ae finds æ") << "C0012"
                                    << "Lætitia Coeurjoly"
                                    << "laetitia";
    }
    void ligatures_in_names() {
        QFETCH(QString, client);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        const std::string num = client.toStdString();
        // Saves the current name so it can be put back; the name is only changed when a stored
        // name is given.
        const std::string former = admin().scalar("SELECT nom_cl FROM client WHERE num_cl = '" + num + "'");
        if (!stored.isEmpty())
            admin().run("UPDATE client SET nom_cl = " + sql_text(stored.toStdString()) + " WHERE num_cl = '" +
                        num + "'");
        open_section("pnl_client");
        fill({"edt_numclient", "", "edt_nomclient", typed});
        search();
        const int found = f_list_interventions->flux()->Count();
        // The name is restored before the comparison, because a failing QCOMPARE returns from the
        // function and would skip the restore.
        if (!stored.isEmpty())
            admin().run("UPDATE client SET nom_cl = " + sql_text(former) + " WHERE num_cl = '" + num + "'");
        // The result must equal that client's count, so the typed text must match this client's
        // name and no other client's.
        QCOMPARE(found, count("c.num_cl = '" + client + "'"));
    }

    // Opening a section puts the cursor in its first field, ready for typing.
    void opening_a_section_puts_the_cursor_in_its_first_field_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("field");
        QTest::newRow("number") << "pnl_num"
                                << "edt_num";
        QTest::newRow("advisor") << "pnl_intervenant"
                                 << "edt_numinter";
        QTest::newRow("period") << "pnl_periode"
                                << "edt_dtdeb";
        // "Tous" has no field, so the focus goes to the search button.
        QTest::newRow("all: no field") << "pnl_tous"
                                       << "btn_rechercher";
    }
    void opening_a_section_puts_the_cursor_in_its_first_field() {
        QFETCH(QString, section);
        QFETCH(QString, field);
        // QApplication::focusWidget returns null while no window of the application is active, so
        // the window is activated first.
        activate();
        open_section(section);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), field);
    }
};

// The test class is declared in this source file, so its meta-object code comes from the generated
// test_select_contrat.moc, which is included after the main macro.
GESTINTERV_GUI_TEST_MAIN(TestSelectContrat)
#include "test_select_contrat.moc"
