#pragma once

class QWidget;

// Docks a form into a panel of another form: borderless, filling the panel through its layout, hidden until
// shown. Docking again into the same panel changes nothing.
void dock(QWidget* form, QWidget* panel);
// Shows a docked form in front of the others of its panel.
void show_docked(QWidget* form);
