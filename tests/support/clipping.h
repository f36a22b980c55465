#pragma once

#include <QStringList>

class QWidget;

// Every text of a window that its widget cuts off: labels, buttons, edit and spin fields, panel captions,
// memos, grid cells and column titles, combo boxes. Looks only at what is visible, and also at what the
// parents cut off. Each finding names the widget's path and the text ("f_gabarit/pnl_safezone/mmo_titre:
// Bienvenue…"); an empty list when every text is shown whole.
QStringList clipped_texts(QWidget* window);
