#include "docking.h"

#include "feuille_style.h"

#include <QGridLayout>
#include <QWidget>

void dock(QWidget* form, QWidget* panel) {
    if (form->parentWidget() == panel) return;
    auto* layout = qobject_cast<QGridLayout*>(panel->layout());
    if (!layout) layout = flush_layout(new QGridLayout(panel));
    form->setParent(panel, Qt::Widget);
    // Hidden on purpose: a layout shows a new child of a visible panel unless it was hidden explicitly.
    form->hide();
    // Every form docked in a panel takes the whole panel; the one shown last is in front.
    layout->addWidget(form, 0, 0);
}

void show_docked(QWidget* form) {
    form->show();
    form->raise();
}
