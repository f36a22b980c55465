#include "gui_fixture.h"

#include "facture_ajout.h"
#include "forms.h"
#include "gabarit.h"
#include "liste.h"
#include "regional_settings.h"

#include <QAbstractItemView>

void start_application(const RegionalSettings& settings) {
    if (f_gabarit) return;
    set_regional(settings);
    // A search's rows come within the click, as the tests read them right after it; the lists that arrive
    // in the background are tested on their own.
    Tf_liste::first_answer_wait = std::chrono::seconds(60);
    recorder();
    create_forms();
    f_gabarit->show();
    if (!recorder().shown.isEmpty())
        qFatal("the application did not start: %s", qPrintable(recorder().shown.join("; ")));
}

void pick(TPickComboBox* cbo, const QString& text) {
    const int index = cbo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text + " is not offered"));
    cbo->showPopup();
    QVERIFY(cbo->view()->isVisible());
    cbo->view()->setCurrentIndex(cbo->model()->index(index, 0));
    QTest::keyClick(cbo->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

void close_without_choice(TPickComboBox* cbo) {
    cbo->showPopup();
    QVERIFY(cbo->view()->isVisible());
    QTest::keyClick(cbo->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
}
