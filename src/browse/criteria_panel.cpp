/*
 * Builds the left-hand criteria panel of a follow-up screen. The constructor lays out a 50-pixel
 * title strip above a criteria panel that takes the remaining height. The add_ methods then stack
 * labels, fields and a button, in the order they are called, into that panel's vertical layout.
 * style_panel colours what has been added by the time it is called: every label it finds, the
 * fields recorded by add_field and the last button.
 */
#include "criteria_panel.h"

#include "controls.h"
#include "feuille_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCriteriaPanel::TCriteriaPanel(const char* name, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    resize(280, 715);
    auto* rows = flush_layout(new QVBoxLayout(this));
    pnl_titre = new TPanel("pnl_titre", this);
    pnl_titre->setFixedHeight(50);
    pnl_titre->setCaption("  " + title);
    pnl_criteres = new TPanel("pnl_criteres", this);
    rows->addWidget(pnl_titre);
    rows->addWidget(pnl_criteres, 1);
    fields_ = new QVBoxLayout(pnl_criteres);
    fields_->setContentsMargins(14, 12, 14, 12);
    fields_->setSpacing(4);
}

QLabel* TCriteriaPanel::add_text(const QString& name, const QString& text) {
    auto* label = new QLabel(text, pnl_criteres);
    label->setObjectName("lbl_" + name);
    label->setFont(field_font());
    label->setWordWrap(true);
    fields_->addWidget(label);
    return label;
}

void TCriteriaPanel::add_field(QWidget* field, const QString& name, const QString& label) {
    // The label takes the part after the first underscore: "cbo_vue" gives "lbl_vue"; a name with
    // no underscore gives an empty part, so "lbl_".
    add_text(name.section('_', 1), label);
    field->setParent(pnl_criteres);
    field->setObjectName(name);
    field->setFont(field_font());
    field->setMinimumHeight(30);
    fields_->addWidget(field);
    fields_->addSpacing(8);
    inputs_.push_back(field);
}

QPushButton* TCriteriaPanel::add_button(const char* name, const QString& caption) {
    // Only the last button is kept, so style_panel styles that one alone.
    button_ = new QPushButton(caption, pnl_criteres);
    button_->setObjectName(name);
    button_->setMinimumHeight(33);
    fields_->addWidget(button_, 0, Qt::AlignRight);
    // The stretch after the button holds the criteria at the top; anything added after the button
    // would come below it.
    fields_->addStretch(1);
    return button_;
}

void TCriteriaPanel::style_panel() {
    ::style.panel_selection(pnl_titre);
    ::style.panel_selection(pnl_criteres);
    // findChildren searches all descendants, so every QLabel under the panel turns white,
    // whichever method made it.
    for (auto* label : findChildren<QLabel*>()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
    }
    if (button_) {
        ::style.fonte_defaut(button_);
        button_->setFont(field_font());
    }
    for (QWidget* field : inputs_)
        ::style.champ_saisie(field);
}
