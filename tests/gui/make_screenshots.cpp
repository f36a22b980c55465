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
#include "modele.h"
#include "select_contrat.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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

    // The invoices: every one issued, with what is paid and what is due, the late ones in their own state.
    f_gabarit->mnu_item_Click(f_gabarit->item_factures);
    settle();
    save(folder, "factures");
    return 0;
}
