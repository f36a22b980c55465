// The follow-up screens as the office uses them, through the real widgets (offscreen), on data sets of
// 10,000, 100,000 and 1,000,000 interventions (scripts/gen-bigdata; GESTINTERV_BENCH_SIZES changes the
// sizes): « À planifier » over 90 days, a week of planning (everyone, then one advisor) and a year's
// dashboard. For each: from the click to the screen drawn with every row, and the longest time the window did
// not answer meanwhile.

#include "admin_connection.h"
#include "big_data.h"
#include "connection_settings.h"
#include "controls.h"
#include "date_field.h"
#include "error_report.h"
#include "forms.h"
#include "gabarit.h"
#include "list_visites.h"
#include "modele.h"
#include "planning.h"
#include "regional_settings.h"
#include "tableau_bord.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// The longest gap between two turns of the event loop, as a timer that runs every millisecond sees it.
class Watch : public QObject {
public:
    Watch() {
        timer_.setInterval(1);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        longest_ = last_ = 0;
        clock_.start();
        timer_.start();
    }
    double stop() {
        tick();
        timer_.stop();
        return longest_ / 1e6;
    }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

// Clicks `button`, waits until `shown` (the first page of a list; the whole screen otherwise) and draws
// `screen`, then waits until `loading` is over: the time to drawn, the longest stall, the time to the last
// row.
void time_click(const char* label, QPushButton* button, const std::function<bool()>& shown,
                const std::function<bool()>& loading, QWidget* screen, const std::function<int()>& rows,
                const char* target) {
    for (int run = 0; run < 3; ++run) { // the first run warms the server's cache up; the last two are printed
        Watch watch;
        QElapsedTimer clock;
        watch.start();
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        while (!shown())
            QTest::qWait(1);
        screen->repaint();
        const double drawn = clock.nsecsElapsed() / 1e6;
        while (loading())
            QTest::qWait(1);
        const double last = clock.nsecsElapsed() / 1e6;
        const double stall = watch.stop();
        if (run > 0)
            std::printf(
                "  %-34s %7.1f ms to drawn (target <= %s), longest stall %6.1f ms, last of %6d rows at "
                "%7.1f ms\n",
                label, drawn, target, stall, rows(), last);
    }
}

void measure(int interventions) {
    const auto database = ConnectionSettings::load().database;
    ensure_interventions(database, interventions);
    AdminConnection admin;
    admin.run("USE `" + database + "`");
    const QDate last = QDate::fromString(
        QString::fromStdString(admin.scalar("SELECT MAX(date_interv) FROM intervention")), Qt::ISODate);
    const QString busiest = QString::fromStdString(admin.scalar(
        "SELECT num_cons FROM intervention GROUP BY num_cons ORDER BY COUNT(*) DESC, num_cons LIMIT 1"));
    std::printf("\n%d interventions\n", interventions);

    f_gabarit->mnu_item_Click(f_gabarit->item_a_planifier);
    f_select_visites->cbo_horizon->setCurrentIndex(3);
    const TLoadDataSet* before = nullptr;
    auto first_page = [&] {
        const auto& shown = f_list_visites->flux();
        if (!shown || shown.get() == before) return false;
        return f_list_visites->sg_liste->RowCount() > 1 || !f_list_visites->loading();
    };
    time_click(
        "« À planifier », 90 days", f_select_visites->btn_rechercher, first_page,
        [] { return f_list_visites->loading(); }, f_list_visites,
        [&] {
            before = f_list_visites->flux().get();
            return f_list_visites->result_count();
        },
        "300");

    auto planning_loading = [] { return f_planning->loading(); };
    auto planning_shown = [] { return !f_planning->loading(); };
    auto planning_rows = [] { return int(f_planning->grille->rendez_vous().size()); };
    f_gabarit->mnu_item_Click(f_gabarit->item_planning);
    f_select_planning->cbo_vue->setCurrentIndex(0);
    f_select_planning->edt_jour->setDate(last.addDays(-30));
    f_select_planning->edt_conseiller->clear();
    time_click("a week of planning, everyone", f_select_planning->btn_afficher, planning_shown,
               planning_loading, f_planning, planning_rows, "300");
    f_select_planning->edt_conseiller->setText(busiest);
    time_click("a week of planning, one advisor", f_select_planning->btn_afficher, planning_shown,
               planning_loading, f_planning, planning_rows, "300");

    f_gabarit->mnu_item_Click(f_gabarit->item_tableau_bord);
    f_select_tableau_bord->cbo_periode->setCurrentIndex(1);
    f_select_tableau_bord->se_annee->setValue(last.year() - 1);
    time_click(
        "a year's dashboard", f_select_tableau_bord->btn_afficher, [] { return !f_tableau_bord->loading(); },
        [] { return f_tableau_bord->loading(); }, f_tableau_bord,
        [] { return f_tableau_bord->chiffres() ? f_tableau_bord->chiffres()->Count() : 0; }, "500");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    set_regional(RegionalSettings::french());
    create_forms();
    f_gabarit->show();
    if (!QTest::qWaitForWindowExposed(f_gabarit) || !modele.connected() || !QTest::qWaitFor(forms_created)) {
        std::fprintf(stderr, "the main window did not show connected\n");
        return 1;
    }
    std::printf("follow-up screens through the widgets, offscreen\n");
    for (const auto& size : qEnvironmentVariable("GESTINTERV_BENCH_SIZES", "10000 100000 1000000")
                                .split(' ', Qt::SkipEmptyParts))
        measure(size.toInt());
    return 0;
}
