#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TPanel;

// The left-hand panel of a follow-up screen: a title strip, then on the dark panel the criteria one under
// another, each under its label, and the button that applies them.
class TCriteriaPanel : public QWidget {
public:
    TCriteriaPanel(const char* name, const QString& title, QWidget* parent);

    TPanel* pnl_titre;
    TPanel* pnl_criteres;

protected:
    // A line of text on the panel: a field's label, or a hint (wrapped to the panel's width).
    QLabel* add_text(const QString& name, const QString& text);
    // `field`, named `name` ("cbo_vue"), under its label, named for the same criterion ("lbl_vue").
    void add_field(QWidget* field, const QString& name, const QString& label);
    // The button, at the bottom right of the criteria.
    QPushButton* add_button(const char* name, const QString& caption);
    // The panel's colours and fonts: light labels on the dark panel, the fields and the button light.
    void style_panel();

private:
    QVBoxLayout* fields_;
    std::vector<QWidget*> inputs_;
    QPushButton* button_ = nullptr;
};
