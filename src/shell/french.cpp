/*
 * Loads Qt's own French translation into the running application, once; the static pointer records
 * that loading was already tried.
 */
#include "french.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void load_french_texts() {
    static QTranslator* translator = nullptr;
    if (translator || !QCoreApplication::instance()) return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load("qtbase_fr", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}
