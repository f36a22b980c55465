#include "feuille_style.h"

#include "controls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>

const TFeuille_style style;

QColor color_from_bgr(std::uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QFont field_font() {
    QFont font("Calibri");
    font.setPixelSize(17);
    return font;
}

namespace {

void set_font_colour(QWidget* control, std::uint32_t colour) {
    QPalette p = control->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, color_from_bgr(colour));
    control->setPalette(p);
}

void set_background(QWidget* control, std::uint32_t colour, QPalette::ColorRole role = QPalette::Window) {
    QPalette p = control->palette();
    p.setColor(role, color_from_bgr(colour));
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

} // namespace

void TFeuille_style::fonte_defaut(QWidget* control) const {
    QFont font = control->font();
    font.setFamily("Calibri");
    font.setPointSize(11);
    control->setFont(font);
    set_font_colour(control, noir);
}

void TFeuille_style::panel_defaut(TPanel* panel) const {
    set_background(panel, gris_clair);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFrameShadow(QFrame::Plain);
    panel->setCaptionAlignment(Qt::AlignLeft);
    fonte_defaut(panel);
}

void TFeuille_style::panel_selection(TPanel* panel) const {
    panel_defaut(panel);
    set_background(panel, gris_fonce);
    set_font_colour(panel, blanc);
}

void TFeuille_style::panel_travail(TPanel* panel) const {
    panel_defaut(panel);
    set_background(panel, blanc);
}

void TFeuille_style::panel_bouton(TPanel* panel) const {
    panel_defaut(panel);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
}

void TFeuille_style::grille(TStringGrid* grid) const {
    fonte_defaut(grid);
    // Horizontal lines under the titles only, resizable columns, whole-row selection, smooth scrolling.
    grid->setShowGrid(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setDragDropMode(QAbstractItemView::NoDragDrop);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Flat look, no border.
    grid->setFrameShape(QFrame::NoFrame);
    // Setting the same style sheet again polishes the titles anew, which puts the application's default font
    // back on them: it is set once, and the titles take the grid's font, so that styling twice looks the
    // same.
    const QString titles =
        // A little room at each end, so that a title set right does not run into the next one set left.
        QString("QHeaderView::section { background-color: %1; border: none; border-bottom: 1px solid %2; "
                "padding: 0 4px; }")
            .arg(color_from_bgr(gris_clair).name(), color_from_bgr(gris_fonce).name());
    if (grid->horizontalHeader()->styleSheet() != titles) grid->horizontalHeader()->setStyleSheet(titles);
    grid->horizontalHeader()->setFont(grid->font());
    QPalette p = grid->palette();
    p.setColor(QPalette::AlternateBase, color_from_bgr(gris_clair));
    p.setColor(QPalette::Base, color_from_bgr(blanc));
    p.setColor(QPalette::Highlight, color_from_bgr(gris_fonce));
    p.setColor(QPalette::HighlightedText, color_from_bgr(blanc));
    grid->setPalette(p);
    grid->setAlternatingRowColors(true);
    grid->setRowCount(1);
    grid->setTitleClickSorts(true);
}

void TFeuille_style::label_titre(QLabel* label) const {
    fonte_defaut(label);
    set_background(label, gris_titre);
    set_font_colour(label, blanc);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

void TFeuille_style::label_erreur(QLabel* label) const {
    fonte_defaut(label);
    QFont font = label->font();
    font.setPointSize(font.pointSize() - 1);
    font.setItalic(true);
    font.setBold(false);
    label->setFont(font);
    label->setAutoFillBackground(false);
    set_font_colour(label, rouge);
}

void TFeuille_style::combo(QComboBox* combo) const {
    fonte_defaut(combo);
    set_background(combo, blanc, QPalette::Base);
    set_background(combo, blanc, QPalette::Button);
    // A fixed list drawn by the control: no free text; typing a letter moves to the matching item.
    combo->setEditable(false);
    combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    combo->model()->sort(0);
}

void TFeuille_style::champ_saisie(QWidget* control) const {
    set_font_colour(control, noir);
    set_background(control, blanc, QPalette::Base);
    set_background(control, blanc, QPalette::Button);
    control->setFont(field_font());
}

void TFeuille_style::memo_info(QPlainTextEdit* memo) const {
    fonte_defaut(memo);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::ClickFocus);
}
