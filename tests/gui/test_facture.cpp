/*
 * A Qt Test suite drives the invoice list form and the service entry form, docked side by side in
 * one host window, against the test database server. initTestCase creates a scratch intervention
 * with no line and docks both forms, and init resets the recorded messages and the quantity field
 * before every test and every data row. Each test opens an invoice the way the detail form does,
 * then clicks buttons, types keys or picks from lists. It then compares grid cells, the count of
 * lines the list form holds and the TTC total label. Only the last test writes invoice lines to
 * the server, and it deletes them before it ends.
 */
#include "admin_connection.h"
#include "controls.h"
#include "docking.h"
#include "facture_ajout.h"
#include "facture_list.h"
#include "gui_fixture.h"
#include "modele.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

// An intervention of its own, with no invoice line until a test writes some.
const std::string essai = "T-FACTURE";

// Gives the displayed text of every entry of a combo box, in list order; offered_codes reads the
// item data instead.
QStringList items(const QComboBox* cbo) {
    QStringList texts;
    for (int i = 0; i < cbo->count(); ++i)
        texts << cbo->itemText(i);
    return texts;
}

// The codes of the services a list offers.
QStringList offered_codes(const QComboBox* cbo) {
    QStringList texts;
    for (int i = 0; i < cbo->count(); ++i)
        texts << cbo->itemData(i).toString();
    return texts;
}

// The cells of one grid row, as the user reads them.
QStringList cells(int row) {
    QStringList texts;
    for (int c = 0; c < f_facture_list->sg_liste->ColCount(); ++c)
        texts << f_facture_list->sg_liste->Cells(c, row);
    return texts;
}

// The label's text as shown, with the two leading blanks and "€ TTC" that every expected total
// repeats.
QString total() {
    return f_facture_list->lbl_facture_total->text();
}

// Counts the invoice lines the list form holds in its flux. Grid row 0 is the header, so a third
// line sits at row 3 while this count says 3.
int line_count() {
    return f_facture_list->flux()->Count();
}

// Maps the key "code" to the list of codes; any other key, which the data rows give as "type",
// selects the list of labels.
TPickComboBox* list_named(const QString& cle) {
    return cle == "code" ? f_facture_ajout->cbo_prest_code : f_facture_ajout->cbo_prest_type;
}

// Builds the label order the entry form must offer: a French collator puts "Électrode" among the E
// words rather than after Z, and stable_sort keeps labels that compare equal in their input order.
void french_sort(QStringList& texts) {
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

// Changes only a to z, so the bytes of accented UTF-8 letters pass unchanged and a label keeps its
// accents while its ASCII letters change case.
std::string ascii_upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

// QtTest runs each private slot as a test, in declaration order; a slot named X_data supplies the
// rows for X, which then runs once per row.
class TestFacture : public QObject {
    Q_OBJECT

    // Stands in for the invoice section of the detail form, which docks the two forms the same way.
    std::unique_ptr<QWidget> host;

    // What the detail form does for the invoice when it opens an intervention.
    void open_invoice(const std::string& num, bool affi = false) {
        // affi true opens the invoice read-only, and init_sets_the_mode checks that the line
        // buttons are hidden then. The steps follow the detail form's order: mode, docking, lines
        // of num, totals.
        f_facture_list->Init(affi);
        show_docked(f_facture_list);
        // An unknown num yields no line, and the totals test expects a zero total for it.
        f_facture_list->affi_data(modele.intervention_facture(num));
        f_facture_list->affi_totaux();
    }

    // Keyboard tests need the host to be the active window so that key clicks and focus checks
    // reach its widgets; activation is asynchronous, hence the polling QTRY_COMPARE.
    void activate_host() {
        host->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), host.get());
    }

private slots:
    void initTestCase() {
        REQUIRE_TEST_SERVER();
        start_application();
        // Deleting first removes any intervention left by an interrupted run, so the insert that
        // follows starts from no line.
        remove_interventions(essai);
        insert_intervention(
            {.num = essai, .date = "2015-06-01", .objet = "Essai de facture", .depart = "10:00:00"});
        // The list panel keeps a fixed 610 pixels and the entry panel, with stretch factor 1,
        // takes the rest of the 940-pixel width.
        host = std::make_unique<QWidget>();
        auto* pnl_facture_list = new TPanel("pnl_facture_list", host.get());
        auto* pnl_facture_ajout = new TPanel("pnl_facture_ajout", host.get());
        pnl_facture_list->setFixedWidth(610);
        auto* layout = new QHBoxLayout(host.get());
        layout->addWidget(pnl_facture_list);
        layout->addWidget(pnl_facture_ajout, 1);
        dock(f_facture_list, pnl_facture_list);
        dock(f_facture_ajout, pnl_facture_ajout);
        host->resize(940, 300);
        // Docked widgets can report isVisible only once their top-level window is shown.
        host->show();
    }

    void cleanupTestCase() {
        // Guarded so that a run where the server is absent does not try to reach it.
        if (test_server_running()) remove_interventions(essai);
    }

    // Clears what the previous test recorded and typed, so that message counts and quantity checks
    // start from nothing.
    void init() {
        recorder().clear();
        f_facture_ajout->mskedt_prest_qte->clear();
    }

    void init_sets_the_mode_data() {
        QTest::addColumn<bool>("affi");
        QTest::newRow("read-only") << true;
        QTest::newRow("modifiable") << false;
    }
    void init_sets_the_mode() {
        QFETCH(bool, affi);
        // Shown first, so that the check below proves opening an invoice hides the entry form.
        f_facture_ajout->show();
        open_invoice("1002", affi);
        QCOMPARE(f_facture_list->pnl_btn_ligne->isVisible(), !affi);
        QVERIFY(!f_facture_list->btn_line_detail->isVisible());
        QVERIFY(f_facture_list->pnl_btn_page->isVisible()); // a long invoice has more than one page
        QVERIFY(!f_facture_ajout->isVisible());
        QCOMPARE(f_facture_list->lbl_titre->text(), QString("Prestations effectuées :"));
        // Row 0 holds the column titles and row 1 the first line of invoice 1002.
        QCOMPARE(cells(0), QStringList({"code", "désignation", "tarif", "qté", "type", "montant HT", "TVA"}));
        QCOMPARE(cells(1),
                 QStringList({"MO03", "Main-d'œuvre apprenti", "35,00", "2,5", "h", "87,50", "20"}));
    }

    // Both totals are written alike, whether the server or the lines in memory give them.
    void totals_data() {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invoice with lines") << "1002"
                                            << "  567,00 € TTC";
        // The scratch intervention has no line yet, so the total is zero.
        QTest::newRow("no line") << QString::fromStdString(essai) << "  0,00 € TTC";
        QTest::newRow("unknown intervention") << "INCONNUE"
                                              << "  0,00 € TTC";
    }
    void totals() {
        QFETCH(QString, num);
        QFETCH(QString, expected);
        open_invoice(num.toStdString());
        QCOMPARE(total(), expected);
        // The second computation must write the same text as the one affi_totaux wrote.
        f_facture_list->affi_total();
        QCOMPARE(total(), expected);
    }

    void what_the_invoice_holds_is_not_offered() {
        // More lines than one page shows, one code and one label written in other (ASCII) letter cases.
        auto catalogue = modele.intervention_prestation_tous();
        auto codes = catalogue->Column("code");
        auto labels = catalogue->Column("type");
        // At least 23 services are needed so that two or more remain to be offered once 21 are on
        // the invoice.
        QVERIFY(codes.size() > 22);
        open_invoice(essai);
        // Adds 21 lines, more than the 20 a page shows; the first code is in lower case and the
        // last label in upper case, and the expected lists still leave both out, so matching
        // ignores letter case.
        for (std::size_t i = 0; i < 21; ++i) {
            auto code = i == 0 ? QString::fromStdString(codes[i]).toLower().toStdString() : codes[i];
            auto label = i == 20 ? ascii_upper(labels[i]) : labels[i];
            f_facture_list->line_add(std::vector<std::string>{"code", code, "désignation", label});
        }
        QCOMPARE(f_facture_list->page(), 2);
        QStringList expected_codes, expected_labels;
        // Expected offers: the rest of the catalogue, codes in plain string order and labels in
        // French order.
        for (std::size_t i = 21; i < codes.size(); ++i) {
            expected_codes << QString::fromStdString(codes[i]);
            expected_labels << QString::fromStdString(labels[i]);
        }
        std::sort(expected_codes.begin(), expected_codes.end());
        french_sort(expected_labels);

        f_facture_list->btn_line_add->click();
        QVERIFY(f_facture_ajout->isVisible());
        QVERIFY(!f_facture_list->pnl_btn_ligne->isVisible());
        QCOMPARE(f_facture_ajout->pnl_titre->Caption(), QString("Ajout d'une prestation"));
        // Codes are compared through item data, since the displayed text also carries the label
        // and the price, as the keyboard test shows.
        QCOMPARE(offered_codes(f_facture_ajout->cbo_prest_code), expected_codes);
        QCOMPARE(items(f_facture_ajout->cbo_prest_type), expected_labels);
        f_facture_ajout->btn_prest_annuler->click();
        QVERIFY(!f_facture_ajout->isVisible());
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());
    }

    // Each row adds one line to intervention 1001 and gives the new total, (149,90 + line amount)
    // × 1,2; with no quantity, MO01 gives (149,90 + 58,00) × 1,2 = 249,48.
    void picking_a_service_adds_its_line_data() {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("qte");
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QString>("expected_total");
        // Intervention 1001 holds 149,90 € HT, every line at 20 %.
        QTest::newRow("code, no quantity: one")
            << "code"
            << "MO01"
            << "" << QStringList({"MO01", "Main-d'œuvre technicien", "58,00", "1", "h", "58,00", "20"})
            << "  249,48 € TTC";
        QTest::newRow("label, decimal quantity")
            << "type"
            << "Main-d'œuvre apprenti"
            << "2,5" << QStringList({"MO03", "Main-d'œuvre apprenti", "35,00", "2,5", "h", "87,50", "20"})
            << "  284,88 € TTC";
        // The full stop is accepted as the decimal separator and shown back with a comma.
        QTest::newRow("the keypad's full stop")
            << "type"
            << "Main-d'œuvre apprenti"
            << "1.5" << QStringList({"MO03", "Main-d'œuvre apprenti", "35,00", "1,5", "h", "52,50", "20"})
            << "  242,88 € TTC";
        // 28,50 × 1,25 = 35,625, shown as 35,63. The total (149,90 + 35,63) × 1,2 = 222,636 gives
        // 222,64, whereas the unrounded 185,525 × 1,2 would give 222,63, so the total is built on
        // the rounded line amount.
        QTest::newRow("half a cent rounds up")
            << "code"
            << "PIE01"
            << "1,25" << QStringList({"PIE01", "Thermocouple", "28,50", "1,25", "u", "35,63", "20"})
            << "  222,64 € TTC";
        // Blanks around the quantity are trimmed; 0,65 × 48 = 31,20.
        QTest::newRow("blanks around the quantity")
            << "type"
            << "Frais kilométriques"
            << " 48 " << QStringList({"DPL02", "Frais kilométriques", "0,65", "48", "km", "31,20", "20"})
            << "  217,32 € TTC";
    }
    void picking_a_service_adds_its_line() {
        QFETCH(QString, cle);
        QFETCH(QString, choice);
        QFETCH(QString, qte);
        QFETCH(QStringList, line);
        QFETCH(QString, expected_total);
        open_invoice("1001");
        f_facture_list->btn_line_add->click();
        f_facture_ajout->mskedt_prest_qte->setText(qte);
        pick(list_named(cle), choice);
        f_facture_ajout->btn_prest_valider->click();
        // Invoice 1001 holds two lines; the grid selection moves to the added one at row 3.
        QCOMPARE(line_count(), 3);
        const int row = f_facture_list->sg_liste->Row();
        QCOMPARE(row, 3);
        QCOMPARE(cells(row), line);
        QCOMPARE(total(), expected_total);
        QVERIFY(!f_facture_ajout->isVisible());
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());
        // A valid entry shows no message.
        QVERIFY(recorder().shown.isEmpty());
    }

    void closing_a_list_without_a_choice_adds_nothing_data() {
        QTest::addColumn<QString>("cle");
        QTest::newRow("codes") << "code";
        QTest::newRow("labels") << "type";
    }
    void closing_a_list_without_a_choice_adds_nothing() {
        QFETCH(QString, cle);
        open_invoice("1001");
        f_facture_list->btn_line_add->click();
        close_without_choice(list_named(cle));
        // Closing the popup without a choice adds no line and leaves the entry form open.
        QCOMPARE(line_count(), 2);
        // Still open for a choice; "Ajouter" without one says what is missing.
        QVERIFY(f_facture_ajout->isVisible());
        f_facture_ajout->btn_prest_valider->click();
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY(recorder().shown[0].startsWith("Choisissez une prestation"));
        recorder().clear();
        f_facture_ajout->btn_prest_annuler->click();
        QCOMPARE(line_count(), 2);
        // Unchanged total of 1001: 149,90 HT × 1,2 = 179,88.
        QCOMPARE(total(), QString("  179,88 € TTC"));
        QVERIFY(!f_facture_ajout->isVisible());
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());
    }

    void a_bad_quantity_is_refused_data() {
        QTest::addColumn<QString>("qte");
        QTest::newRow("letters") << "abc";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-1";
        // Three decimals are refused with either separator.
        QTest::newRow("full stop and three decimals") << "1.255";
        QTest::newRow("two separators") << "1,2,3";
        QTest::newRow("three decimals") << "1,255";
        QTest::newRow("exponent") << "1e2";
    }
    void a_bad_quantity_is_refused() {
        QFETCH(QString, qte);
        open_invoice("1001");
        f_facture_list->btn_line_add->click();
        f_facture_ajout->mskedt_prest_qte->setText(qte);
        pick(f_facture_ajout->cbo_prest_code, "MO01");
        f_facture_ajout->btn_prest_valider->click();
        QCOMPARE(line_count(), 2);
        QCOMPARE(recorder().shown.size(), 1);
        // The message quotes the typed text between French guillemets; the message itself is
        // printed if the check fails.
        QVERIFY2(recorder().shown[0].contains("« " + qte + " »"), qPrintable(recorder().shown[0]));
        // Still open: a good quantity and the same service again.
        QVERIFY(f_facture_ajout->isVisible());
        QVERIFY(!f_facture_list->pnl_btn_ligne->isVisible());
        // The same open form takes a second try; the service is picked again before validating.
        f_facture_ajout->mskedt_prest_qte->setText("2");
        pick(f_facture_ajout->cbo_prest_code, "MO01");
        f_facture_ajout->btn_prest_valider->click();
        QCOMPARE(line_count(), 3);
        // Column 5 is the HT amount: 58,00 × 2 = 116,00.
        QCOMPARE(cells(3)[5], QString("116,00"));
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());
    }

    void changing_a_line_changes_its_quantity() {
        open_invoice("1002");
        f_facture_list->sg_liste->setRow(1); // MO03, 2,5 h at 35
        f_facture_list->btn_line_edit->click();
        QVERIFY(f_facture_ajout->isVisible());
        QVERIFY(!f_facture_list->pnl_btn_ligne->isVisible());
        QCOMPARE(f_facture_ajout->pnl_titre->Caption(), QString("Modification d'une prestation"));
        // In modification only the quantity can change; both service lists are disabled.
        QVERIFY(!f_facture_ajout->cbo_prest_code->isEnabled());
        QVERIFY(!f_facture_ajout->cbo_prest_type->isEnabled());
        QCOMPARE(f_facture_ajout->mskedt_prest_qte->text(), QString("2,5"));

        f_facture_ajout->mskedt_prest_qte->setText("x");
        // Enter in the quantity field validates like the button: "x" is refused with one message
        // and the line keeps 2,5.
        QTest::keyClick(f_facture_ajout->mskedt_prest_qte, Qt::Key_Return);
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY(f_facture_ajout->isVisible());
        QCOMPARE(cells(1)[3], QString("2,5"));

        f_facture_ajout->mskedt_prest_qte->setText("3");
        QTest::keyClick(f_facture_ajout->mskedt_prest_qte, Qt::Key_Return);
        QCOMPARE(cells(1), QStringList({"MO03", "Main-d'œuvre apprenti", "35,00", "3", "h", "105,00", "20"}));
        // Invoice 1002 holds four lines; changing one adds none.
        QCOMPARE(line_count(), 4);
        // The HT amount rises from 87,50 to 105,00, so the total rises by 17,50 × 1,2 = 21,00,
        // from 567,00 to 588,00.
        QCOMPARE(total(), QString("  588,00 € TTC"));
        QCOMPARE(f_facture_list->sg_liste->Row(), 1);
        QVERIFY(!f_facture_ajout->isVisible());
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());

        // Abandoned: nothing changes, the buttons come back.
        f_facture_list->btn_line_edit->click();
        f_facture_ajout->mskedt_prest_qte->setText("9");
        f_facture_ajout->btn_prest_annuler->click();
        QCOMPARE(cells(1)[3], QString("3"));
        QCOMPARE(total(), QString("  588,00 € TTC"));
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());
    }

    // Labels in French order: an accented capital among its letter, not after the Z.
    void services_in_french_order() {
        open_invoice(essai);
        f_facture_list->btn_line_add->click();
        const QStringList labels = items(f_facture_ajout->cbo_prest_type);
        f_facture_ajout->btn_prest_annuler->click();
        const auto at = [&](const char* label) { return labels.indexOf(QString(label)); };
        // Checked first so that a missing label, whose index is -1, cannot pass the comparisons
        // below.
        QVERIFY(at("Détartrage chauffe-eau") >= 0);
        QVERIFY(at("Détartrage chauffe-eau") < at("Électrode d'allumage"));
        QVERIFY(at("Électrode d'allumage") < at("Entretien annuel chaudière gaz"));
    }

    // The whole entry by the keyboard: the code list searched by typing part of a label, the quantity
    // typed with the numeric keypad's full stop, Enter for "Ajouter"; Escape leaves an entry.
    void a_service_is_entered_by_the_keyboard() {
        open_invoice("1001");
        activate_host();
        f_facture_list->btn_line_add->click();
        auto* cbo = f_facture_ajout->cbo_prest_code;
        // The code list shows the code, the label and the price per unit together.
        QVERIFY(cbo->findText("PIE09 – Joints et raccords – 6,80 €/u") >= 0);
        QCOMPARE(f_facture_ajout->btn_prest_valider->text(), QString("Ajouter"));
        // Upper-case "RACCORD" matches inside "Joints et raccords", so completion ignores case and
        // matches within the text; it finds exactly one entry.
        QTest::keyClicks(cbo->lineEdit(), "RACCORD");
        auto* popup = cbo->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(cbo->completer()->completionCount(), 1);
        // Down selects the only completion and Return picks it.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(line_count(), 2); // a service chosen is not a line added
        QCOMPARE(f_facture_ajout->cbo_prest_type->currentText(), QString("Joints et raccords"));
        // Picking a service moves the focus to the quantity field.
        QCOMPARE(QApplication::focusWidget(), f_facture_ajout->mskedt_prest_qte);
        QTest::keyClicks(f_facture_ajout->mskedt_prest_qte, "1.5");
        QTest::keyClick(f_facture_ajout->mskedt_prest_qte, Qt::Key_Return);
        QCOMPARE(line_count(), 3);
        // 6,80 × 1,5 = 10,20.
        QCOMPARE(cells(3), QStringList({"PIE09", "Joints et raccords", "6,80", "1,5", "u", "10,20", "20"}));
        QVERIFY(!f_facture_ajout->isVisible());

        f_facture_list->btn_line_add->click();
        pick(f_facture_ajout->cbo_prest_code, "MO01");
        // The host is made active again before the key so that the focus widget of its window
        // receives the Escape.
        activate_host();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f_facture_ajout->isVisible());
        QCOMPARE(line_count(), 3);
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());
    }

    // Enter on a line changes its quantity; Suppr removes it once the clerk confirms, and only where the
    // invoice can be changed.
    void the_keys_of_the_invoice_grid() {
        open_invoice("1001");
        activate_host();
        auto* grid = f_facture_list->sg_liste;
        enter(grid);
        grid->setRow(1);
        // Return on a selected row opens that line in modification.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(f_facture_ajout->isVisible());
        QCOMPARE(f_facture_ajout->pnl_titre->Caption(), QString("Modification d'une prestation"));
        f_facture_ajout->btn_prest_annuler->click();

        enter(grid);
        // Queued answers reply to the next confirmation dialogs in turn; No keeps the line.
        recorder().answers.push_back(QMessageBox::No);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        // Row 1 of invoice 1001 holds DEP05, named by its code and label.
        QCOMPARE(recorder().dialogs[0].text,
                 QString("Retirer de la facture la ligne DEP05 – Débouchage canalisation ?"));
        QCOMPARE(line_count(), 2);
        recorder().answers.push_back(QMessageBox::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(line_count(), 1);
        QCOMPARE(cells(1)[0], QString("PIE05"));
        // What remains is PIE05 alone: 47,88 / 1,2 = 39,90 HT, so DEP05 accounted for 110,00 of
        // the 149,90.
        QCOMPARE(total(), QString("  47,88 € TTC"));

        // Reopening reloads the server's two lines: the removal above stayed in memory.
        open_invoice("1001", true);
        recorder().clear();
        enter(grid);
        grid->setRow(1);
        // On a read-only invoice Delete asks nothing and removes nothing.
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(recorder().dialogs.empty());
        QCOMPARE(line_count(), 2);
    }

    // Each opening of the entry starts from an empty quantity (one), whatever was typed before.
    void each_entry_starts_with_an_empty_quantity() {
        open_invoice("1002");
        f_facture_list->sg_liste->setRow(1);
        f_facture_list->btn_line_edit->click();
        // Edits a line to 2,5, then checks that the next entry does not keep that text.
        f_facture_ajout->mskedt_prest_qte->setText("2,5");
        QTest::keyClick(f_facture_ajout->mskedt_prest_qte, Qt::Key_Return);
        f_facture_list->btn_line_add->click();
        QCOMPARE(f_facture_ajout->mskedt_prest_qte->text(), QString());
        f_facture_ajout->mskedt_prest_qte->setText("4");
        pick(f_facture_ajout->cbo_prest_code, "PIE01");
        f_facture_ajout->btn_prest_valider->click();
        f_facture_list->btn_line_add->click();
        QCOMPARE(f_facture_ajout->mskedt_prest_qte->text(), QString());
        pick(f_facture_ajout->cbo_prest_code, "PIE02");
        f_facture_ajout->btn_prest_valider->click();
        // The last pick was validated with an empty quantity, which counts as one.
        QCOMPARE(cells(f_facture_list->sg_liste->Row())[3], QString("1"));
    }

    // More lines than a page: every one stays reachable through the page bar.
    void every_line_of_a_long_invoice_is_reachable() {
        open_invoice(essai);
        // 22 lines fill one page of 20 and two rows of a second page, where L22 lands on row 2.
        for (int i = 1; i <= 22; ++i)
            f_facture_list->line_add(
                std::vector<std::string>{"code", "L" + std::to_string(i), "désignation", "ligne"});
        QVERIFY(f_facture_list->pnl_btn_page->isVisible());
        QCOMPARE(f_facture_list->pnl_btn_page->Caption(), QString("page 2 / 2"));
        // The page bar opens on the last page, so going back to the first must be possible.
        QVERIFY(f_facture_list->btn_page_first->isEnabled());
        f_facture_list->btn_page_first->click();
        QCOMPARE(f_facture_list->sg_liste->Cells(0, 1), QString("L1"));
        QCOMPARE(f_facture_list->sg_liste->Cells(0, 20), QString("L20"));
        f_facture_list->btn_page_next->click();
        QCOMPARE(f_facture_list->sg_liste->Cells(0, 2), QString("L22"));
    }

    void removing_the_last_line_leaves_a_zero_total() {
        open_invoice(essai);
        f_facture_list->btn_line_add->click();
        // No quantity, so one DEP01: 114,00 TTC is 95,00 HT × 1,2.
        pick(f_facture_ajout->cbo_prest_code, "DEP01");
        f_facture_ajout->btn_prest_valider->click();
        QCOMPARE(total(), QString("  114,00 € TTC"));
        f_facture_list->btn_line_delete->click();
        QCOMPARE(line_count(), 0);
        QCOMPARE(total(), QString("  0,00 € TTC"));
        // With no line left, the delete button is disabled.
        QVERIFY(!f_facture_list->btn_line_delete->isEnabled());
    }

    void the_buttons_come_back_when_the_catalogue_cannot_be_loaded() {
        open_invoice("1001");
        // With the model closed the catalogue cannot load; it is reopened before the checks so
        // that later tests keep their connection.
        modele.close();
        f_facture_list->btn_line_add->click();
        modele.open();
        // Exactly one message, the connection error.
        QCOMPARE(recorder().shown, QStringList("Pas de connexion au serveur de base de données."));
        QVERIFY(!f_facture_ajout->isVisible());
        QVERIFY(f_facture_list->pnl_btn_ligne->isVisible());
    }

    // Once the lines are written as saving writes them, the intervention opens on the same invoice.
    void a_saved_invoice_reopens_as_it_was_in_memory() {
        open_invoice(essai);
        const struct {
            const char* code;
            const char* qte;
        } picks[] = {{"PIE01", "1,25"}, {"MO03", "2,5"}, {"DPL02", ""}, {"PIE09", "3"}};
        for (const auto& p : picks) {
            f_facture_list->btn_line_add->click();
            f_facture_ajout->mskedt_prest_qte->setText(p.qte);
            pick(f_facture_ajout->cbo_prest_code, p.code);
            f_facture_ajout->btn_prest_valider->click();
        }
        f_facture_list->sg_liste->setRow(3);
        f_facture_list->btn_line_edit->click();
        f_facture_ajout->mskedt_prest_qte->setText("48");
        f_facture_ajout->btn_prest_valider->click();
        QCOMPARE(line_count(), 4);
        const QString in_memory = total();
        QCOMPARE(in_memory, QString("  209,68 € TTC")); // 35,63 + 87,50 + 31,20 + 20,40, and 20 % of it
        std::vector<QStringList> lines;
        for (int r = 1; r <= 4; ++r)
            lines.push_back(cells(r));

        // Walks the flux from its top until Read gives nothing, writing each line to the server as
        // its code and quantity only; the reopening below must rebuild the amounts from those.
        auto& flux = *f_facture_list->flux();
        flux.Top();
        while (auto line = flux.Read())
            modele.intervention_facture_insert(essai, line->ObtenirValeur("code"),
                                               line->ObtenirValeur("qté"));

        // Reopens from the server, which now holds the four written lines.
        open_invoice(essai);
        QCOMPARE(total(), in_memory);
        QCOMPARE(line_count(), 4);
        // Money with its two decimals, whether the line came from the server or was just added.
        for (int r = 1; r <= 4; ++r)
            QCOMPARE(cells(r), lines[r - 1]);
        // Removes the written lines so that the scratch intervention again has no line.
        admin().run("DELETE FROM ligne_facture WHERE num_interv = '" + essai + "'");
    }
};

GESTINTERV_GUI_TEST_MAIN(TestFacture)
#include "test_facture.moc"
