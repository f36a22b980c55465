// Makes the README's screenshots: the real application's forms, built as the program builds them, connected
// to the server of the command (scripts/screenshots runs it under a virtual screen, on a throwaway server),
// driven through their menus and buttons, each screen saved as a PNG file.
// Usage: make_screenshots FOLDER
#include "controls.h"
#include "detail_interventions.h"
#include "error_report.h"
#include "facture_list.h"
#include "factures.h"
#include "forms.h"
#include "gabarit.h"
#include "list_interventions.h"
#include "list_visites.h"
#include "modele.h"
#include "planning.h"
#include "select_contrat.h"
#include "tableau_bord.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(50);
    }
}

void save(const QDir& folder, const char* name) {
    settle();
    const QString file = folder.filePath(QString(name) + ".png");
    if (!f_gabarit->grab().save(file)) qFatal("cannot write %s", qPrintable(file));
    qInfo("%s", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TApplication::setApplicationName("GESTINTERV");
    if (argc != 2) qFatal("usage: make_screenshots FOLDER");
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    create_forms();
    f_gabarit->show();
    settle();
    if (!modele.connected()) qFatal("no connection to the server");
    if (!forms_created()) qFatal("the forms were not made once the main window was drawn");
    save(folder, "accueil");

    f_gabarit->mnu_item_Click(f_gabarit->item_interventions);
    f_select_contrat->pnl_choix_btnClick(f_select_contrat->pnl_client_btn);
    f_select_contrat->edt_nomclient->setText("martin");
    f_select_contrat->btn_rechercher->click();
    while (f_list_interventions->loading()) // the whole list, as a clerk sees it a moment later
        QTest::qWait(20);
    save(folder, "recherche");

    f_list_interventions->sg_liste->setRow(2);
    f_list_interventions->btn_line_edit->click();
    save(folder, "intervention");
    f_detail_interventions->btn_annuler->click();

    f_gabarit->mnu_item_Click(f_gabarit->item_a_planifier);
    f_select_visites->cbo_horizon->setCurrentIndex(3);
    f_select_visites->btn_rechercher->click();
    while (f_list_visites->loading())
        QTest::qWait(20);
    save(folder, "a_planifier");

    // The first week of December 2026 of the sample company, every advisor.
    f_gabarit->mnu_item_Click(f_gabarit->item_planning);
    f_select_planning->edt_jour->setDate(QDate(2026, 12, 1));
    f_select_planning->btn_afficher->click();
    while (f_planning->loading())
        QTest::qWait(20);
    save(folder, "planning");

    f_gabarit->mnu_item_Click(f_gabarit->item_tableau_bord);
    f_select_tableau_bord->cbo_periode->setCurrentIndex(1);
    f_select_tableau_bord->se_annee->setValue(2025);
    f_select_tableau_bord->btn_afficher->click();
    while (f_tableau_bord->loading())
        QTest::qWait(20);
    save(folder, "tableau_de_bord");
    // The invoices: every one issued, with what is paid and what is due, the late ones in their own state.
    f_gabarit->mnu_item_Click(f_gabarit->item_factures);
    settle();
    save(folder, "factures");
    return 0;
}
