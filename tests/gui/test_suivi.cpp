#include "admin_connection.h"
#include "controls.h"
#include "detail_interventions.h"
#include "gabarit.h"
#include "gui_fixture.h"
#include "list_visites.h"
#include "planning.h"
#include "tableau_bord.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

namespace {

std::string today() {
    return admin().scalar("SELECT CURDATE()");
}

void wait_for(const std::function<bool()>& loading) {
    QTRY_VERIFY_WITH_TIMEOUT(!loading(), 20000);
}

// The version the server holds for an intervention.
std::string version_of(const std::string& num) {
    return admin().scalar("SELECT version FROM intervention WHERE num_interv = '" + num + "'");
}

QString slot_of(const std::string& num) {
    return QString::fromStdString(admin().scalar(
        "SELECT CONCAT_WS(' ', date_interv, heure_arr, heure_dep) FROM intervention WHERE num_interv = '" +
        num + "'"));
}

// Drags the box of the planning's intervention `num` by `by` pixels, as the mouse does.
void drag(const std::string& num, QPoint by) {
    auto* grille = f_planning->grille;
    int i = 0;
    while (i < int(grille->rendez_vous().size()) && grille->rendez_vous()[i].num != num)
        ++i;
    QVERIFY2(i < int(grille->rendez_vous().size()), num.c_str());
    const QPoint from = grille->cadre(i).topLeft() + QPoint(5, 5);
    QTest::mousePress(grille, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, from + by / 2, grille->mapToGlobal(from + by / 2), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(grille, &move);
    QMouseEvent move_on(QEvent::MouseMove, from + by, grille->mapToGlobal(from + by), Qt::NoButton,
                        Qt::LeftButton, {});
    QApplication::sendEvent(grille, &move_on);
    QTest::mouseRelease(grille, Qt::LeftButton, {}, from + by);
}

} // namespace

class TestSuivi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        start_application();
        remove_interventions("TS-");
    }
    void cleanupTestCase() {
        if (test_server_running()) remove_interventions("TS-");
    }
    void init() { recorder().clear(); }

    // The visits due are listed by due date, late ones in red; "Planifier" opens a new intervention with the
    // contract, the advisor and the type of the visit, and once it is saved the visit leaves the list.
    void visit_due_planned_through_the_form() {
        f_gabarit->mnu_item_Click(f_gabarit->item_a_planifier);
        f_select_visites->cbo_horizon->setCurrentIndex(3);
        f_select_visites->edt_ville->setText("Caluire");
        f_select_visites->btn_rechercher->click();
        wait_for([] { return f_list_visites->loading(); });
        auto* grid = f_list_visites->sg_liste;
        QVERIFY(grid->RowCount() > 1);
        QStringList contrats;
        for (int r = 1; r < grid->RowCount(); ++r) {
            QCOMPARE(grid->Cells(5, r), "Caluire-et-Cuire");
            contrats << grid->Cells(0, r);
        }
        QVERIFY(contrats.contains("CT0006"));
        const int r = int(contrats.indexOf("CT0006")) + 1;
        QCOMPARE(grid->Cells(3, r), "en retard");
        QCOMPARE(grid->item(r - 1, 3)->foreground().color(), QColor(Qt::red));
        QCOMPARE(grid->item(r - 1, 8)->toolTip(), "Entretien annuel de la chaudière");

        grid->setRow(r);
        f_list_visites->btn_planifier->click();
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->edt_numcontratsite->text(), "CT0006");
        QCOMPARE(fd()->mmo_type->toPlainText(), "Entretien annuel de la chaudière");
        QCOMPARE(fd()->edt_numconseiller->text(), QString::fromStdString(admin().scalar(
                                                      "SELECT num_cons FROM intervention WHERE num_contrat = "
                                                      "'CT0006' ORDER BY date_interv DESC LIMIT 1")));
        // Late: proposed for today.
        QCOMPARE(fd()->edt_dt->date(), QDate::fromString(QString::fromStdString(today()), Qt::ISODate));
        fd()->edt_numident->setText("TS-1");
        add_service("ENT01", "1");
        fd()->btn_valider->click();
        QTRY_VERIFY(!fd()->isVisible());
        verify_no_message();
        QCOMPARE(
            admin().scalar("SELECT CONCAT_WS(' ', num_contrat, objet) FROM intervention WHERE num_interv = "
                           "'TS-1'"),
            "CT0006 Entretien annuel de la chaudière");
        wait_for([] { return f_list_visites->loading(); });
        for (int row = 1; row < grid->RowCount(); ++row)
            QVERIFY(grid->Cells(0, row) != "CT0006");
    }

    // A visit not yet due is proposed for its due day, a day to come, and saved as a visit planned.
    void visit_to_come_planned_on_its_due_day() {
        const std::string contrat = admin().scalar(
            "SELECT c.num_contrat FROM contrat c WHERE c.type_entretien <> '' AND c.num_contrat <> 'CT0006' "
            "AND c.date_fin IS NULL AND NOT EXISTS (SELECT 1 FROM intervention i WHERE i.num_contrat = "
            "c.num_contrat AND i.objet = c.type_entretien AND i.date_interv > CURDATE() - INTERVAL 13 MONTH) "
            "ORDER BY c.num_contrat LIMIT 1");
        const QDate due = QDate::currentDate().addDays(20);
        insert_intervention({.num = "TS-V1",
                             .date = due.addYears(-1).toString(Qt::ISODate).toStdString(),
                             .objet = admin().scalar(
                                 "SELECT type_entretien FROM contrat WHERE num_contrat = '" + contrat + "'"),
                             .contrat = contrat});
        f_gabarit->mnu_item_Click(f_gabarit->item_a_planifier);
        f_select_visites->cbo_horizon->setCurrentIndex(3);
        f_select_visites->edt_ville->setText(QString::fromStdString(admin().scalar(
            "SELECT s.ville FROM contrat c JOIN site s ON s.num_site = c.num_site WHERE c.num_contrat = '" +
            contrat + "'")));
        f_select_visites->btn_rechercher->click();
        wait_for([] { return f_list_visites->loading(); });
        auto* grid = f_list_visites->sg_liste;
        int r = 1;
        while (r < grid->RowCount() && grid->Cells(0, r) != QString::fromStdString(contrat))
            ++r;
        QVERIFY(r < grid->RowCount());
        QCOMPARE(grid->Cells(3, r), QString());

        grid->setRow(r);
        f_list_visites->btn_planifier->click();
        QVERIFY(fd()->isVisible());
        QCOMPARE(fd()->edt_dt->date(), due);
        fd()->edt_numident->setText("TS-V2");
        add_service("ENT01", "1");
        fd()->btn_valider->click();
        QTRY_VERIFY(!fd()->isVisible());
        verify_no_message();
        QCOMPARE(admin().scalar("SELECT CONCAT_WS(' ', num_contrat, date_interv) FROM intervention WHERE "
                                "num_interv = 'TS-V2'"),
                 contrat + " " + due.toString(Qt::ISODate).toStdString());
    }

    // A box dragged on the planning moves its intervention (same length, to the quarter of an hour); a move
    // over another workstation's, or past midnight, is refused and nothing moves.
    void moves_on_the_planning() {
        const std::string day = "2031-03-11"; // a Tuesday with nothing else on it
        insert_intervention({.num = "TS-P1",
                             .date = day,
                             .contrat = "CT0001",
                             .conseiller = "CONS03",
                             .arrivee = "09:00:00",
                             .depart = "10:00:00"});
        insert_intervention({.num = "TS-P2",
                             .date = day,
                             .contrat = "CT0002",
                             .conseiller = "CONS03",
                             .arrivee = "09:30:00",
                             .depart = "11:00:00"});
        f_gabarit->mnu_item_Click(f_gabarit->item_planning);
        f_select_planning->cbo_vue->setCurrentIndex(0);
        f_select_planning->edt_jour->setDate(QDate(2031, 3, 11));
        f_select_planning->edt_conseiller->setText("CONS03");
        f_select_planning->btn_afficher->click();
        wait_for([] { return f_planning->loading(); });
        auto* grille = f_planning->grille;
        QCOMPARE(int(grille->rendez_vous().size()), 2);
        for (const auto& rv : grille->rendez_vous())
            QVERIFY2(rv.conflit, rv.num.c_str()); // one advisor at two places at 09:30
        // Under the pointer, a box shows its whole text, which a narrow box cannot.
        const QPoint dessus = grille->cadre(1).center();
        QHelpEvent survol(QEvent::ToolTip, dessus, grille->mapToGlobal(dessus));
        QApplication::sendEvent(grille, &survol);
        QCOMPARE(QToolTip::text(), grille->rendez_vous()[1].titre);

        // One day to the right, down by two hours.
        // The next day's column: boxes side by side take a part of their day's width only.
        const QPoint coin = grille->cadre(0).topLeft() + QPoint(5, 5);
        int colonne = 0;
        while (grille->jour_en(coin + QPoint(colonne, 0)) == QDate(2031, 3, 11))
            ++colonne;
        const int heure = grille->cadre(0).height(); // the first box lasts an hour
        drag("TS-P1", QPoint(colonne, 2 * heure));
        wait_for([] { return f_planning->loading(); });
        verify_no_message();
        QCOMPARE(slot_of("TS-P1"), "2031-03-12 11:00:00 12:00:00");
        for (const auto& rv : grille->rendez_vous())
            QVERIFY2(!rv.conflit, rv.num.c_str());

        // Another workstation moved TS-P2 since the planning read it.
        admin().run("UPDATE intervention SET version = version + 1 WHERE num_interv = 'TS-P2'");
        drag("TS-P2", QPoint(0, heure));
        wait_for([] { return f_planning->loading(); });
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY2(recorder().shown.front().contains("modifiée par un autre poste"),
                 qPrintable(recorder().shown.front()));
        QCOMPARE(slot_of("TS-P2"), "2031-03-11 09:30:00 11:00:00");
        recorder().clear();

        // Late in the evening the box would end past midnight: refused before asking the server.
        admin().run(
            "UPDATE intervention SET heure_arr = '19:00', heure_dep = '23:00' WHERE num_interv = 'TS-P2'");
        f_planning->charger();
        wait_for([] { return f_planning->loading(); });
        const std::string version = version_of("TS-P2");
        drag("TS-P2", QPoint(0, grille->height()));
        QCOMPARE(recorder().shown.size(), 1);
        QVERIFY2(recorder().shown.front().contains("finirait après minuit"),
                 qPrintable(recorder().shown.front()));
        QCOMPARE(version_of("TS-P2"), version);
    }

    // The planning greys the days the office closes; a visit dropped on one is refused with the server's
    // message, and stays where it was.
    void drop_on_a_closed_day_refused() {
        const std::string fermes = admin().scalar("SELECT jours_fermes FROM societe");
        admin().run("UPDATE societe SET jours_fermes = 'dimanche'");
        insert_intervention(
            {.num = "TS-F1", .date = "2031-03-15", .arrivee = "09:00:00", .depart = "10:00:00"});
        f_gabarit->mnu_item_Click(f_gabarit->item_planning);
        f_select_planning->cbo_vue->setCurrentIndex(0);
        f_select_planning->edt_jour->setDate(QDate(2031, 3, 15)); // a Saturday
        f_select_planning->edt_conseiller->setText("CONS03");
        f_select_planning->btn_afficher->click();
        wait_for([] { return f_planning->loading(); });
        auto* grille = f_planning->grille;

        // The last column, Sunday, is grey above its hours; Saturday's, beside it, is not.
        const int x_dimanche = grille->width() - 6;
        int x_samedi = x_dimanche;
        while (grille->jour_en({x_samedi, 100}) == QDate(2031, 3, 16))
            --x_samedi;
        const QImage image = grille->grab().toImage();
        QCOMPARE(image.pixelColor(x_dimanche, 3), QColor(0xe0, 0xe0, 0xe0));
        QCOMPARE(image.pixelColor(x_samedi - 5, 3), QColor(Qt::white));

        const auto& rendez_vous = grille->rendez_vous();
        const auto f1 = std::find_if(rendez_vous.begin(), rendez_vous.end(),
                                     [](const TRendezVous& rv) { return rv.num == "TS-F1"; });
        QVERIFY(f1 != rendez_vous.end());
        const QRect box = grille->cadre(int(f1 - rendez_vous.begin()));
        drag("TS-F1", QPoint((x_samedi + x_dimanche) / 2 - (box.left() + 5), 0));
        wait_for([] { return f_planning->loading(); });
        QCOMPARE(recorder().shown,
                 QStringList{"Le bureau est fermé le dimanche : choisissez un autre jour."});
        QCOMPARE(slot_of("TS-F1"), "2031-03-15 09:00:00 10:00:00");
        admin().run("UPDATE societe SET jours_fermes = '" + fermes + "'");
    }

    // The form is refused a new intervention on a day the office closes: the server's message, the date to
    // correct, nothing saved.
    void form_refused_a_closed_day() {
        admin().run("UPDATE societe SET jours_fermes = ELT(WEEKDAY(CURDATE()) + 1, 'lundi', 'mardi', "
                    "'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche')");
        open_intervention("add");
        fd()->edt_numident->setText("TS-F2");
        fd()->edt_numcontratsite->setText("CT0001");
        fd()->edt_numconseiller->setText("CONS03");
        add_service("ENT01", "1");
        fd()->btn_valider->click();
        QCOMPARE(recorder().dialogs.size(), std::size_t(1));
        QCOMPARE(recorder().dialogs[0].text,
                 "Le bureau est fermé le " +
                     QLocale(QLocale::French).dayName(QDate::currentDate().dayOfWeek()) +
                     " : choisissez un autre jour.");
        QVERIFY(fd()->isVisible());
        QVERIFY(fd()->edt_dt->hasFocus());
        QCOMPARE(admin().scalar("SELECT COUNT(*) FROM intervention WHERE num_interv = 'TS-F2'"), "0");
        fd()->btn_annuler->click();
        admin().run("UPDATE societe SET jours_fermes = ''");
    }

    // The dashboard shows the year's figures, and exports them as CSV and as a picture.
    void dashboard_shown_and_exported() {
        f_gabarit->mnu_item_Click(f_gabarit->item_tableau_bord);
        f_select_tableau_bord->cbo_periode->setCurrentIndex(1);
        f_select_tableau_bord->se_annee->setValue(2025);
        f_select_tableau_bord->btn_afficher->click();
        wait_for([] { return f_tableau_bord->loading(); });
        auto* table = f_tableau_bord->tbl_chiffres;
        QCOMPARE(table->item(0, 0)->text(), "Interventions réalisées");
        QCOMPARE(table->item(0, 1)->text(),
                 QString::fromStdString(
                     admin().scalar("SELECT COUNT(*) FROM intervention WHERE YEAR(date_interv) = 2025")));

        QTemporaryDir dir;
        const QString csv = dir.filePath("tableau.csv"), png = dir.filePath("tableau.png");
        recorder().save_paths = {csv, png};
        f_tableau_bord->btn_csv->click();
        f_tableau_bord->btn_png->click();
        verify_no_message();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains("chiffre;Interventions réalisées;"), qPrintable(text.left(300)));
        QVERIFY(QImage(png).width() > 400);
    }
};

GESTINTERV_GUI_TEST_MAIN(TestSuivi)
#include "test_suivi.moc"
