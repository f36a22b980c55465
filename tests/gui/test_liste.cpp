#include "controls.h"
#include "feuille_style.h"
#include "gui_fixture.h"
#include "liste.h"
#include "memory_dataset.h"
#include "regional_settings.h"

#include <QLabel>
#include <QToolButton>

namespace {

// n rows keyed like an intervention list: number, date, amount, name.
const char* const names[] = {"Émile", "denis", "Fabien", "zoé", "Bruno"};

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

QStringList column(const Tf_liste& list, int col) {
    QStringList cells;
    for (int r = 1; r < list.sg_liste->RowCount(); ++r)
        cells << list.sg_liste->Cells(col, r);
    return cells;
}

QStringList numbers(int first, int last) {
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QString::number(i);
    return list;
}

struct Buttons {
    bool first, prior, next, last, detail, edit, del;
};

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
    void initTestCase() { set_regional(RegionalSettings::french()); }

    void init() {
        list = std::make_unique<Tf_liste>("f_test");
        for (int c = 0; c < 4; ++c)
            list->sg_liste->setColumn(c, QString("c%1").arg(c), 60);
        ::style.grille(list->sg_liste);
    }

    void before_any_dataset() {
        QCOMPARE(list->nblignesparpage, 20);
        list->btn_page_next->click();
        list->btn_page_last->click();
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 1/n"));
        QCOMPARE(list->sg_liste->RowCount(), 1);
        QCOMPARE(list->SumColumn(0), 0.0);
    }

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
        QCOMPARE(list->sg_liste->RowCount(), 6);
        QCOMPARE(column(*list, 0), numbers(41, 45));
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 3 / 3"));
        check_buttons(*list, {true, true, false, false, true, true, true});
        list->btn_page_prior->click();
        QCOMPARE(column(*list, 0), numbers(21, 40));
        list->btn_page_first->click();
        QCOMPARE(list->first_row(), 1);
    }

    void forty_rows() {
        list->affi_data(rows(40));
        QCOMPARE(list->pages(), 2);
        list->btn_page_last->click();
        QCOMPARE(column(*list, 0), numbers(21, 40));
    }

    void empty_dataset() {
        list->affi_data(rows(0));
        QCOMPARE(list->pages(), 0);
        QCOMPARE(list->sg_liste->RowCount(), 21); // the title row and a page of blank rows
        QCOMPARE(column(*list, 0), QStringList(20, QString()));
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 1 / 0"));
        check_buttons(*list, {false, false, false, false, false, false, false});
        QVERIFY(list->btn_line_add->isEnabled());
    }

    void short_rows_leave_cells_empty() {
        list->affi_data(rows(1));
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
        QTest::newRow("on page 1 of 3") << 45 << 1 << 2 << "page 1 / 3" << (numbers(1, 1) + numbers(3, 21));
        QTest::newRow("only row of the last page") << 41 << 0 << 1 << "page 2 / 2" << numbers(21, 40);
        QTest::newRow("only row left") << 1 << 1 << 1 << "page 1 / 0" << QStringList();
    }
    void deleting() {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, grid_row);
        QFETCH(QString, caption);
        QFETCH(QStringList, shown);
        list->affi_data(rows(count));
        if (page == 0) list->btn_page_lastClick();
        list->sg_liste->setRow(grid_row);
        list->line_delete();
        QCOMPARE(list->flux()->Count(), count - 1);
        QCOMPARE(list->pnl_btn_page->Caption(), caption);
        QCOMPARE(column(*list, 0), shown);
        if (count == 1) {
            QCOMPARE(list->sg_liste->RowCount(), 1);
            check_buttons(*list, {false, false, false, false, false, false, false});
        }
    }

    void add_moves_to_the_last_page() {
        list->affi_data(rows(25));
        auto more = rows(2);
        list->line_add(*more);
        QCOMPARE(list->pnl_btn_page->Caption(), QString("page 2 / 2"));
        QCOMPARE(list->sg_liste->RowCount(), 8);
        QCOMPARE(list->sg_liste->Row(), 7);
        QCOMPARE(list->sg_liste->Cells(0, 7), QString("2"));

        TTableauAssociatif row;
        row.AjoutElement("num", "nouveau");
        list->line_add(row);
        QCOMPARE(list->sg_liste->Cells(0, list->sg_liste->Row()), QString("nouveau"));
    }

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
        QTest::newRow("dates") << 1 << "31"
                               << "22"; // 1 Jan 2015 ... 31 Jan 2015
        QTest::newRow("decimal numbers") << 2 << "4"
                                         << "3";
        QTest::newRow("texts, accents and case folded") << 3 << "4"
                                                        << "3"; // Bruno ... zoé
    }
    void sorting_sorts_the_whole_dataset() {
        QFETCH(int, col);
        QFETCH(QString, first_ascending);
        QFETCH(QString, first_descending);
        list->affi_data(rows(45));
        list->btn_page_lastClick();
        emit list->sg_liste->sortRequested(col);
        QCOMPARE(list->page(), 1);
        QCOMPARE(list->sg_liste->Cells(0, 1), first_ascending);
        emit list->sg_liste->sortRequested(col);
        QCOMPARE(list->sg_liste->Cells(0, 1), first_descending);
    }

    void after_a_sort_delete_and_edit_act_on_the_selected_row() {
        list->affi_data(rows(45));
        emit list->sg_liste->sortRequested(3); // by name, then the other way
        emit list->sg_liste->sortRequested(3);
        list->btn_page_nextClick();
        list->sg_liste->setRow(5);
        const QString chosen = list->sg_liste->Cells(0, 5);
        list->line_delete();
        QVERIFY(!list->flux()->Position("num", chosen.toStdString()));
        QCOMPARE(list->flux()->Count(), 44);

        list->sg_liste->setRow(2);
        const QString replaced = list->sg_liste->Cells(0, 2);
        auto replacement = rows(1);
        replacement->Top();
        replacement->Read()->AjoutElement("num", "remplacé");
        replacement->Top();
        list->line_edit(*replacement);
        QCOMPARE(list->sg_liste->Cells(0, 2), QString("remplacé"));
        QVERIFY(!list->flux()->Position("num", replaced.toStdString()));
    }

    void style_operations() {
        TPanel panel("pnl");
        ::style.panel_bouton(&panel);
        ::style.panel_selection(&panel);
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
        QCOMPARE(label.font().pointSize(), 10);
        QCOMPARE(label.font().family(), QString("Calibri"));
        QVERIFY(label.font().italic());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));

        list->affi_data(rows(45));
        ::style.grille(list->sg_liste);
        QCOMPARE(list->sg_liste->RowCount(), 1);
        QCOMPARE(list->sg_liste->ColCount(), 4);
        QCOMPARE(list->sg_liste->font().pointSize(), 11);
    }
};

GESTINTERV_GUI_TEST_MAIN(TestListe)
#include "test_liste.moc"
