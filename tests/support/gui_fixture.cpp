#include "gui_fixture.h"

#include "forms.h"
#include "gabarit.h"
#include "regional_settings.h"

void start_application() {
    if (f_gabarit) return;
    // The texts the tests expect are French, whatever the machine's locale.
    set_regional(RegionalSettings::french());
    recorder();
    create_forms();
    f_gabarit->show();
    if (!recorder().shown.isEmpty())
        qFatal("the application did not start: %s", qPrintable(recorder().shown.join("; ")));
}
