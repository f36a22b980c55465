/*
 * Tests the paged list form Tf_liste without a database, on in-memory datasets and on listings
 * that arrive in steps from another thread. The helpers build rows, read back a column and check
 * button states. The tests cover paging, adding, editing and deleting rows, sorting of numbers,
 * dates and texts, the selected row, and the loading of a listing while it arrives. Each test
 * starts from a fresh list made in init(), with four 60-wide columns and French regional settings.
 * Those settings make "2,5" a number and "dd/MM/yyyy" a date for the sort tests.
 */
#include "column_order.h"
#include "controls.h"
#include "errors.h"
#include "feuille_style.h"
#include "gui_fixture.h"
#include "liste.h"
#include "memory_dataset.h"
#include "regional_settings.h"
#include "row_stream.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <semaphore>

namespace {

// n rows keyed like an intervention list: number, date, amount, name.
const char* const names[] = {"Émile", "denis", "Fabien", "zoé", "Bruno"};

// Row i gets num i, a January 2015 date at offset i*7 % 31 days, an amount "(i % 4),5" and names[i
// % 5]. For example, row 31 gets 01/01/2015 and row 22 gets 31/01/2015 (154 % 31 = 30). A count of
// 0 gives an empty dataset.
std::shared_ptr<TLoadDataSet> rows(int n) {
    std::vector<MemoryDataSet::Record> records;
    for (int i = 1; i <= n; ++i)
        records.push_back({std::to_string(i),
                           QDate(2015, 1, 1).addDays(i * 7 % 31).toString("dd/MM/yyyy").toStdString(),
                           std::to_string(i % 4) + ",5", names[i % 5]});
    MemoryDataSet source({"num", "date", "montant", "nom"}, records);
    auto dataset = std::make_shared<TLoadDataSet>();
    dataset->LoadDataSet(source);
    return dataset;
}

// Starts at grid row 1 because row 0 is the title row, so blank padding rows are included but the
// title is not.
QStringList column(const Tf_liste& list, int col) {
    QStringList cells;
    for (int r = 1; r < list.sg_liste->RowCount(); ++r)
        cells << list.sg_liste->Cells(col, r);
    return cells;
}

// first, first ± 1, ..., last
QStringList numbers(int first, int last) {
    QStringList list;
    // Steps one at a time toward last and stops once it is reached, so numbers(45, 26) counts down
    // and numbers(1, 1) gives a single entry.
    for (int i = first;; i += first <= last ? 1 : -1) {
        list << QString::number(i);
        if (i == last) break;
    }
    return list;
}

// A listing that arrives in steps, each let go by the test: step k hands over rows [ends[k-1], ends[k]) of
// `source`; a last step may fail instead. The rows of a step are handed over at once.
class Arrival {
public:
    // The lambda runs as the stream's producer and holds its own copy of the gate's shared
    // pointer, so the gate stays alive while the stream, once moved into the list, still runs
    // after this Arrival is gone.
    Arrival(std::shared_ptr<TLoadDataSet> source, std::vector<int> ends, bool fails_after_last = false)
        : stream(std::make_unique<TRowStream>([=, gate = gate_](TRowFeeder& feeder) {
              auto step = [&] {
                  // Waits in 10 ms slices so that a cancelled stream ends its producer instead of
                  // blocking forever on a gate that is never released.
                  while (!gate->try_acquire_for(std::chrono::milliseconds(10)))
                      if (feeder.cancelled()) return false;
                  return true;
              };
              int from = 0;
              for (int end : ends) {
                  if (!step()) return;
                  for (int r = from; r < end; ++r)
                      feeder.add(source->rows()[r]);
                  // Each step's rows are flushed together, so the list sees them as a single
                  // batch.
                  feeder.flush(false);
                  from = end;
              }
              // The failure needs one more let_go than there are steps; with no ends at all, the
              // first let_go throws before any row.
              if (fails_after_last && step()) throw DatabaseError("La connexion au serveur a été perdue.");
          })) {}
    // Releases that many steps at once; a release with no step left to take does nothing.
    void let_go(int steps = 1) { gate_->release(steps); }

private:
    // Declared before stream so it is built first, since stream's initializer copies it.
    std::shared_ptr<std::counting_semaphore<>> gate_ = std::make_shared<std::counting_semaphore<>>(0);

public:
    // Public so a test can move it into the list; after the move this Arrival only drives the
    // gate.
    std::unique_ptr<TRowStream> stream;
};

struct Buttons {
    bool first, prior, next, last, detail, edit, del;
};

// The expected order is first, prior, next, last, detail, edit, delete.
void check_buttons(const Tf_liste& list, Buttons expected) {
    QCOMPARE(list.btn_page_first->isEnabled(), expected.first);
    QCOMPARE(list.btn_page_prior->isEnabled(), expected.prior);
    QCOMPARE(list.btn_page_next->isEnabled(), expected.next);
    QCOMPARE(list.btn_page_last->isEnabled(), expected.last);
    QCOMPARE(list.btn_line_detail->isEnabled(), expected.detail);
    QCOMPARE(list.btn_line_edit->isEnabled(), expected.edit);
    QCOMPARE(list.btn_line_delete->isEnabled(), expected.del);
}

} // namespace

class TestListe : public QObject {
    Q_OBJECT

    std::unique_ptr<Tf_liste> list;

private slots:
    // French settings give the comma decimals and day/month/year dates that the rows and the sort
    // cases are written in.
    void initTestCase() { set_regional(RegionalSettings::french()); }

    // A new list per test, so no page, sort or stream is left over from an earlier test.
    void init() {
        list = std::make_unique<Tf_liste>("f_test");
        for (int c = 0; c < 4; ++c)
            list->sg_liste->setColumn(c, QString("c%1").arg(c), 60);
        ::style.grille(list->sg_liste);
    }

    // With no dataset, the paging buttons do nothing: the grid keeps only its title row and the
    // sum of a column is 0.
    void before_any_dataset() {
        QCOMPARE(list->nblignesparpage, 20);
        list->btn_page_next->click();
        list->btn_page_last->click();
        QCOMPARE(list->pnl_btn_page->Caption(), QString());
        QCOMPARE(list->sg_liste->RowCount(), 1);
        QCOMPARE(list->SumColumn(0), 0.0);
    }

    // 45 rows at 20 per page give pages of 20, 20 and 5. The first and prior buttons are off on
    // page 1, and next and last are off on page 3.
    void forty_five_rows() {
        list->affi_data(rows(45));
        QCOMPARE(list->pages(), 3);
        QCOMPARE(column(*list, 0), numbers(1, 20));
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 1 / 3"));
        check_buttons(*list, {false, false, true, true, true, true, true});
        list->btn_page_next->click();
        QCOMPARE(column(*list, 0), numbers(21, 40));
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 2 / 3"));
        check_buttons(*list, {true, true, true, true, true, true, true});
        list->btn_page_last->click();
        // A short last page is not padded: the title plus 5 rows.
        QCOMPARE(list->sg_liste->RowCount(), 6);
        QCOMPARE(column(*list, 0), numbers(41, 45));
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 3 / 3"));
        check_buttons(*list, {true, true, false, false, true, true, true});
        list->btn_page_prior->click();
        QCOMPARE(column(*list, 0), numbers(21, 40));
        list->btn_page_first->click();
        QCOMPARE(list->first_row(), 1);
    }

    // 40 rows fill exactly two pages, with no empty third one.
    void forty_rows() {
        list->affi_data(rows(40));
        QCOMPARE(list->pages(), 2);
        list->btn_page_last->click();
        QCOMPARE(column(*list, 0), numbers(21, 40));
    }

    // An empty dataset counts 0 pages but still shows a full page of blanks. Every navigation and
    // line button is off except add.
    void empty_dataset() {
        list->affi_data(rows(0));
        QCOMPARE(list->pages(), 0);
        QCOMPARE(list->sg_liste->RowCount(), 21); // the title row and a page of blank rows
        QCOMPARE(column(*list, 0), QStringList(20, QString()));
        QCOMPARE(list->pnl_btn_page->Caption(), QString("aucune ligne"));
        check_buttons(*list, {false, false, false, false, false, false, false});
        QVERIFY(list->btn_line_add->isEnabled());
    }

    void short_rows_leave_cells_empty() {
        list->affi_data(rows(1));
        // Fields are given as name and value pairs; the two values fill columns 0 and 1 in order
        // and the rest of the new line stays empty.
        list->line_add(std::vector<std::string>{"code", "X1", "type", "Réglage"});
        QCOMPARE(list->sg_liste->Cells(0, 2), QString("X1"));
        QCOMPARE(list->sg_liste->Cells(1, 2), QString("Réglage"));
        QCOMPARE(list->sg_liste->Cells(2, 2), QString());
        QCOMPARE(list->sg_liste->Cells(3, 2), QString());
    }

    void deleting_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");        // page shown before the deletion (0: the last)
        QTest::addColumn<int>("grid_row");    // line selected
        QTest::addColumn<QString>("caption"); // afterwards
        QTest::addColumn<QStringList>("shown");
        // Deleting grid row 2 of page 1 pulls row 21 up onto the page. Deleting the only row of a
        // last page goes back one page. Deleting the only row leaves "aucune ligne".
        QTest::newRow("on page 1 of 3") << 45 << 1 << 2 << "page 1 / 3" << (numbers(1, 1) + numbers(3, 21));
        QTest::newRow("only row of the last page") << 41 << 0 << 1 << "page 2 / 2" << numbers(21, 40);
        QTest::newRow("only row left") << 1 << 1 << 1 << "aucune ligne" << QStringList();
    }
    void deleting() {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, grid_row);
        QFETCH(QString, caption);
        QFETCH(QStringList, shown);
        list->affi_data(rows(count));
        // Page 0 in the data stands for the last page.
        if (page == 0) list->btn_page_lastClick();
        list->sg_liste->setRow(grid_row);
        list->line_delete();
        QCOMPARE(list->flux()->Count(), count - 1);
        QCOMPARE(list->pnl_btn_page->Caption(), caption);
        QCOMPARE(column(*list, 0), shown);
        // Emptied by a delete, the grid keeps only its title row, unlike a list shown empty, which
        // gets blank rows.
        if (count == 1) {
            QCOMPARE(list->sg_liste->RowCount(), 1);
            check_buttons(*list, {false, false, false, false, false, false, false});
        }
    }

    void add_moves_to_the_last_page() {
        list->affi_data(rows(25));
        auto more = rows(2);
        // Adding both rows of a dataset to 25 rows makes 27: page 2 shows rows 21 to 27 below the
        // title, with the last added row (num "2") selected.
        list->line_add(*more);
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 2 / 2"));
        QCOMPARE(list->sg_liste->RowCount(), 8);
        QCOMPARE(list->sg_liste->Row(), 7);
        QCOMPARE(list->sg_liste->Cells(0, 7), QString("2"));

        // A single associative record can also be added; it becomes the selected line.
        TTableauAssociatif row;
        row.AjoutElement("num", "nouveau");
        list->line_add(row);
        QCOMPARE(list->sg_liste->Cells(0, list->sg_liste->Row()), QString("nouveau"));
    }

    // After the last row is deleted, an added row starts page 1 again on grid row 1.
    void add_to_an_emptied_list() {
        list->affi_data(rows(1));
        list->sg_liste->setRow(1);
        list->line_delete();
        list->line_add(std::vector<std::string>{"num", "seul"});
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 1 / 1"));
        QCOMPARE(list->sg_liste->Row(), 1);
        QCOMPARE(list->sg_liste->Cells(0, 1), QString("seul"));
    }

    void edit_replaces_the_selected_row() {
        list->affi_data(rows(45));
        list->btn_page_nextClick();
        list->sg_liste->setRow(3); // dataset row 23
        auto replacement = rows(1);
        // The replacement takes the place of dataset row 23 only: the count stays 45 and the next
        // line is still row 24.
        list->line_edit(*replacement);
        QCOMPARE(list->flux()->Count(), 45);
        QCOMPARE(list->sg_liste->Cells(0, 3), QString("1"));
        QCOMPARE(list->sg_liste->Cells(0, 4), QString("24"));
    }

    void sorting_sorts_the_whole_dataset_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("first_ascending");
        QTest::addColumn<QString>("first_descending");
        QTest::newRow("numbers") << 0 << "1"
                                 << "45";
        // Ascending, row 31 comes first (offset 0, 1 January); descending, row 22 comes first
        // (offset 30, 31 January).
        QTest::newRow("dates") << 1 << "31"
                               << "22"; // 1 Jan 2015 ... 31 Jan 2015
        // Amounts 0,5 to 3,5: row 4 is the first with 0,5 and row 3 the first with 3,5, equal
        // amounts keeping their order.
        QTest::newRow("decimal numbers") << 2 << "4"
                                         << "3";
        // Folded, the order is Bruno, denis, Émile, Fabien, zoé; rows 4 and 3 are the first with
        // names[4] and names[3].
        QTest::newRow("texts, accents and case folded") << 3 << "4"
                                                        << "3"; // Bruno ... zoé
    }
    // Sorting starts from the last page to show that a sort returns to page 1 and sorts all 45
    // rows, not only the page shown.
    void sorting_sorts_the_whole_dataset() {
        QFETCH(int, col);
        QFETCH(QString, first_ascending);
        QFETCH(QString, first_descending);
        list->affi_data(rows(45));
        list->btn_page_lastClick();
        auto* header = list->sg_liste->horizontalHeader();
        QVERIFY(!header->isSortIndicatorShown());
        // A sort request on the same column a second time reverses the order.
        emit list->sg_liste->sortRequested(col);
        QCOMPARE(list->page(), 1);
        QCOMPARE(list->sg_liste->Cells(0, 1), first_ascending);
        // The arrow on the sorted column's title says which way it is sorted.
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), col);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        emit list->sg_liste->sortRequested(col);
        QCOMPARE(list->sg_liste->Cells(0, 1), first_descending);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // A new list is in its own order again.
        list->affi_data(rows(3));
        QVERIFY(!header->isSortIndicatorShown());
    }

    // Keys are typed once per row, a value once per distinct value: the order must not change for it.
    void sort_order_of_values_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("order");
        const QStringList numbers{"3", "", "1", "2,5", "1"};
        // Ascending: "" (id 1), then 1 (ids 2 and 4 in their order), 2,5 (id 3) and 3 (id 0).
        QTest::newRow("numbers, empty first, equal ones in order")
            << numbers << false << QList<int>{1, 2, 4, 3, 0};
        // Descending is not the ascending order reversed: ids 2 and 4 still keep their order.
        QTest::newRow("numbers the other way, empty last") << numbers << true << QList<int>{0, 3, 2, 4, 1};
        // Signs, fractions, exponents, and values that differ in every part of their bits; -0 equals 0.
        const QStringList signed_numbers{"-2", "70000", "-0,5", "65536", "0", "-70000", "1e10", "-0"};
        // Ascending: -70000, -2, -0,5, then 0 and -0 as equals (ids 4 and 7), 65536, 70000, 1e10.
        QTest::newRow("negative and large numbers")
            << signed_numbers << false << QList<int>{5, 0, 2, 4, 7, 3, 1, 6};
        QTest::newRow("negative and large numbers the other way")
            << signed_numbers << true << QList<int>{6, 1, 3, 4, 7, 2, 0, 5};
        const QStringList dates{"02/01/2015", "", "31/12/2014", "02/01/2015"};
        // Compared as dates, 31/12/2014 comes before 02/01/2015, which a text order would put
        // first.
        QTest::newRow("dates") << dates << false << QList<int>{1, 2, 0, 3};
        QTest::newRow("dates the other way") << dates << true << QList<int>{0, 3, 2, 1};
        const QStringList texts{"zoé", "Émile", "", "zoé", "Émile", "denis"};
        // Empty first, then denis, the two Émile (ids 1 and 4) and the two zoé (ids 0 and 3).
        QTest::newRow("texts, equal ones in order") << texts << false << QList<int>{2, 5, 1, 4, 0, 3};
        QTest::newRow("texts the other way") << texts << true << QList<int>{0, 3, 1, 4, 5, 2};
        // One value that is not a number makes the whole column text, so "10" comes before "9".
        QTest::newRow("numbers and a text: texts")
            << QStringList{"10", "9", "x"} << false << QList<int>{0, 1, 2};
        // Likewise the date is compared as the text "01/02/2015", which comes before "abc".
        QTest::newRow("a date among texts: texts")
            << QStringList{"zut", "01/02/2015", "abc"} << false << QList<int>{1, 2, 0};
    }
    void sort_order_of_values() {
        QFETCH(QStringList, values);
        QFETCH(bool, descending);
        QFETCH(QList<int>, order);
        std::vector<MemoryDataSet::Record> records;
        for (int i = 0; i < values.size(); ++i)
            records.push_back({std::to_string(i), values[i].toStdString()});
        MemoryDataSet source({"id", "v"}, records);
        TLoadDataSet dataset;
        dataset.LoadDataSet(source);
        // Sorts the dataset's rows themselves by field position 1 (the value), not a grid.
        sort_rows_by_position(dataset, 1, descending);
        QList<int> sorted;
        for (const auto& row : dataset.rows())
            sorted << std::stoi(row->ObtenirValeur(0));
        QCOMPARE(sorted, order);
    }

    void after_a_sort_delete_and_edit_act_on_the_selected_row() {
        list->affi_data(rows(45));
        // A descending sort by name, so page 2 holds rows that paging alone would not put there.
        emit list->sg_liste->sortRequested(3); // by name, then the other way
        emit list->sg_liste->sortRequested(3);
        list->btn_page_nextClick();
        list->sg_liste->setRow(5);
        const QString chosen = list->sg_liste->Cells(0, 5);
        list->line_delete();
        // The deleted row is the one shown on the selected line, found here by its num in the
        // dataset.
        QVERIFY(!list->flux()->Position("num", chosen.toStdString()));
        QCOMPARE(list->flux()->Count(), 44);

        list->sg_liste->setRow(2);
        const QString replaced = list->sg_liste->Cells(0, 2);
        auto replacement = rows(1);
        // Rewinds to the replacement's only row to change its num, then again so that line_edit
        // starts from that row.
        replacement->Top();
        replacement->Read()->AjoutElement("num", "remplacé");
        replacement->Top();
        list->line_edit(*replacement);
        QCOMPARE(list->sg_liste->Cells(0, 2), QString("remplacé"));
        QVERIFY(!list->flux()->Position("num", replaced.toStdString()));
    }

    // The row of the selected line, wherever sorting and paging put it: other forms' line operations start
    // from it. Changed in place, it shows again on its line, which stays selected.
    void the_selected_row_is_the_one_on_the_selected_line() {
        // A blank line of an empty list has no row behind it.
        list->affi_data(rows(0));
        list->sg_liste->setRow(3); // a blank line of an empty list
        QVERIFY(!list->selected_row());

        list->affi_data(rows(45));
        emit list->sg_liste->sortRequested(3);
        emit list->sg_liste->sortRequested(3);
        list->btn_page_nextClick();
        // With no current cell, nothing is selected, even on a filled page.
        list->sg_liste->setCurrentCell(-1, -1);
        QVERIFY(!list->selected_row());
        list->sg_liste->setRow(5);
        const auto row = list->selected_row();
        QVERIFY(row);
        QCOMPARE(QString::fromStdString(row->ObtenirValeur("num")), list->sg_liste->Cells(0, 5));

        // The change is made to the dataset's record itself; line_changed only redraws the
        // selected line from it.
        row->AjoutElement("nom", "Changé");
        list->line_changed();
        QCOMPARE(list->sg_liste->Row(), 5);
        QCOMPARE(list->sg_liste->Cells(3, 5), QString("Changé"));
    }

    // A listing shown while it arrives: the first page at once, the page count growing, the former list
    // kept until the first rows.
    void rows_shown_while_they_arrive() {
        const auto former = rows(3);
        list->affi_data(former);
        // Two steps: rows 0 to 29, then 30 to 44.
        Arrival arrival(rows(45), {30, 45});
        list->affi_flux(std::move(arrival.stream));
        QVERIFY(list->loading());
        QCOMPARE(list->flux(), former);
        QVERIFY(list->pnl_chargement->isVisibleTo(list.get()));
        arrival.let_go();
        // QTRY waits for the event loop to take in the rows that come from the stream's own
        // thread; 30 rows make two pages.
        QTRY_COMPARE(list->pnl_btn_page->Caption(), QString("page 1 / 2"));
        QCOMPARE(column(*list, 0), numbers(1, 20));
        // Opening a page while rows arrive shows what is there so far, here rows 21 to 30.
        list->btn_page_nextClick(); // the second page, still short
        QCOMPARE(column(*list, 0), numbers(21, 30));
        list->sg_liste->setRow(4);
        arrival.let_go();
        QTRY_VERIFY(!list->loading());
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 2 / 3"));
        QCOMPARE(column(*list, 0), numbers(21, 40)); // the page shown filled up, its selection kept
        QCOMPARE(list->sg_liste->Row(), 4);
        QVERIFY(!list->pnl_chargement->isVisibleTo(list.get()));
        QCOMPARE(list->flux()->Count(), 45);
    }

    // In each case 30 rows have arrived before the change is made, and the rest come afterwards,
    // except for the failing case.
    void changes_while_rows_arrive_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("first_page");
        QTest::addColumn<int>("count");
        // Sorting 45 rows descending puts 45 to 26 on the first page.
        QTest::newRow("sort asked for, made once all is there") << "sort" << numbers(45, 26) << 45;
        // 45 rows plus the added one make 46, three pages.
        QTest::newRow("row added stays last") << "add" << numbers(1, 20) << 46;
        QTest::newRow("row added then deleted: the rest still goes last")
            << "add, delete" << numbers(1, 20) << 45;
        QTest::newRow("search stopped: the rows there stay") << "cancel" << numbers(1, 20) << 30;
        QTest::newRow("failure: the rows there stay, the message shows") << "fail" << numbers(1, 20) << 30;
    }
    void changes_while_rows_arrive() {
        QFETCH(QString, change);
        QFETCH(QStringList, first_page);
        QFETCH(int, count);
        recorder().clear();
        // The failing case has a single step of 30 rows, and its second let_go throws instead of
        // sending the rest.
        Arrival arrival(rows(45), change == "fail" ? std::vector<int>{30} : std::vector<int>{30, 45},
                        change == "fail");
        list->affi_flux(std::move(arrival.stream));
        arrival.let_go();
        // Flux is null until the first rows replace the former list, hence the guard.
        QTRY_COMPARE(list->flux() ? list->flux()->Count() : 0, 30);
        if (change == "sort") {
            emit list->sg_liste->sortRequested(0);
            emit list->sg_liste->sortRequested(0); // then the other way
            // While rows arrive, the sort is held back: the first page keeps its order.
            QCOMPARE(column(*list, 0), numbers(1, 20));
        } else if (change.startsWith("add")) {
            list->line_add(std::vector<std::string>{"num", "ajouté"});
            QCOMPARE(list->sg_liste->Cells(0, list->sg_liste->Row()), QString("ajouté"));
            // The delete acts on the selected line, which is the added row.
            if (change.endsWith("delete")) list->line_delete();
        } else if (change == "cancel") {
            list->btn_annuler->click();
        }
        // Sends the last 15 rows, or makes the failing stream throw.
        arrival.let_go();
        QTRY_VERIFY(!list->loading());
        QCOMPARE(list->flux()->Count(), count);
        if (change == "add, delete")
            QCOMPARE(list->flux()->rows().back()->ObtenirValeur("num"), std::string("45"));
        if (change == "add") {
            // Still on the last page, the added row last and selected.
            QCOMPARE(list->pnl_btn_page->Caption(), QString("page 3 / 3"));
            QCOMPARE(list->sg_liste->Cells(0, list->sg_liste->Row()), QString("ajouté"));
            QCOMPARE(list->sg_liste->Row(), list->sg_liste->RowCount() - 1);
        }
        list->btn_page_firstClick();
        QCOMPARE(column(*list, 0), first_page);
        // A search cut short leaves its 30 rows and a label saying the list is incomplete.
        const bool cut = change == "cancel" || change == "fail";
        QCOMPARE(list->lbl_chargement->isVisibleTo(list.get()), cut);
        if (cut) QVERIFY(list->lbl_chargement->text().contains("incomplète"));
        QCOMPARE(recorder().shown,
                 change == "fail" ? QStringList{"La connexion au serveur a été perdue."} : QStringList{});
    }

    // A list shown while another arrives replaces it: the rest of the one arriving is not wanted any more.
    void a_list_shown_replaces_the_one_arriving() {
        Arrival arrival(rows(45), {30, 45});
        list->affi_flux(std::move(arrival.stream));
        arrival.let_go();
        // 30 rows have arrived and 15 are still held back when the other list is shown.
        QTRY_COMPARE(list->flux() ? list->flux()->Count() : 0, 30);
        const auto shown = rows(3);
        list->affi_data(shown);
        QVERIFY(!list->loading());
        QVERIFY(!list->pnl_chargement->isVisibleTo(list.get()));
        arrival.let_go();
        // Leaves time for the released step; its rows must not reach the list shown.
        QTest::qWait(50);
        QCOMPARE(list->flux(), shown);
        QCOMPARE(list->flux()->Count(), 3);
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 1 / 1"));
    }

    // Stopped or failed before its first row, a search leaves the list as it was and says so to its caller.
    void no_answer_keeps_the_list_data() {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("stopped") << true;
        QTest::newRow("failed") << false;
    }
    // Stopped: cancel comes before any step is let go. Failed: no steps, and the first let_go
    // throws. In both cases no row ever arrives.
    void no_answer_keeps_the_list() {
        QFETCH(bool, stopped);
        recorder().clear();
        const auto former = rows(3);
        list->affi_data(former);
        Arrival arrival(rows(45), stopped ? std::vector<int>{45} : std::vector<int>{}, !stopped);
        bool abandoned = false;
        // The callback tells the caller that the search ended without replacing the list.
        list->affi_flux(std::move(arrival.stream), [&] { abandoned = true; });
        if (stopped)
            list->btn_annuler->click();
        else
            arrival.let_go();
        QTRY_VERIFY(!list->loading());
        QVERIFY(abandoned);
        QCOMPARE(list->flux(), former);
        QCOMPARE(column(*list, 0), numbers(1, 3));
        QVERIFY(!list->pnl_chargement->isVisibleTo(list.get()));
        QCOMPARE(recorder().shown,
                 stopped ? QStringList{} : QStringList{"La connexion au serveur a été perdue."});

        // Failing while the caller waits for the answer: the failure is the caller's.
        Arrival failing(rows(45), {}, true);
        failing.let_go();
        QTRY_VERIFY(failing.stream->over()); // failed before the list even waits
        // A stream that has already failed throws from affi_flux itself rather than showing a
        // message, and the list keeps its rows.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, list->affi_flux(std::move(failing.stream)));
        QCOMPARE(list->flux(), former);
    }

    // Each style is applied to a widget that was already styled, to check the final look
    // regardless of what came before.
    void style_operations() {
        TPanel panel("pnl");
        ::style.panel_bouton(&panel);
        ::style.panel_selection(&panel);
        // The panel ends with panel_selection's look: no frame, gray, white text, left aligned.
        QCOMPARE(panel.frameShape(), QFrame::NoFrame);
        QCOMPARE(panel.Color(), QColor(80, 80, 80));
        QCOMPARE(panel.fontColor(), QColor(Qt::white));
        QCOMPARE(panel.captionAlignment(), Qt::Alignment(Qt::AlignLeft));

        QLabel label;
        QFont big = label.font();
        big.setPixelSize(17);
        label.setFont(big);
        ::style.label_erreur(&label);
        ::style.label_erreur(&label);
        // The 17-pixel font is replaced by 10-point Calibri italic, in red.
        QCOMPARE(label.font().pointSize(), 10);
        QCOMPARE(label.font().family(), QString("Calibri"));
        QVERIFY(label.font().italic());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));

        list->affi_data(rows(45));
        ::style.grille(list->sg_liste);
        // Styling a filled grid leaves only its title row and keeps its four columns.
        QCOMPARE(list->sg_liste->RowCount(), 1);
        QCOMPARE(list->sg_liste->ColCount(), 4);
        QCOMPARE(list->sg_liste->font().pointSize(), 11);
    }
};

GESTINTERV_GUI_TEST_MAIN(TestListe)
#include "test_liste.moc"
