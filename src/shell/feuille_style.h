#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QWidget;
class TPanel;
class TStringGrid;

// A platform colour value, laid out 0x00BBGGRR.
QColor color_from_bgr(std::uint32_t value);

// The font of the fields a user types into or reads data from (criteria, entry fields, list cells).
QFont field_font();

// The house's panels sit edge to edge: a layout that arranges them keeps no margin and no gap.
template <class Layout> Layout* flush_layout(Layout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The house style: each operation overwrites a control's colours, fonts and borders. It holds no state.
class TFeuille_style {
public:
    static constexpr std::uint32_t gris_clair = 15461355; // 0xEBEBEB
    static constexpr std::uint32_t gris_fonce = 5263440;  // 0x505050
    static constexpr std::uint32_t gris_titre = 5987163;  // 0x5B5B5B
    static constexpr std::uint32_t blanc = 16777215;      // 0xFFFFFF
    static constexpr std::uint32_t rouge = 255;           // 0x0000FF
    static constexpr std::uint32_t noir = 0;

    void fonte_defaut(QWidget* control) const;
    void panel_defaut(TPanel* panel) const;
    void panel_selection(TPanel* panel) const;
    void panel_travail(TPanel* panel) const;
    void panel_bouton(TPanel* panel) const;
    void grille(TStringGrid* grid) const;
    void label_titre(QLabel* label) const;
    void label_erreur(QLabel* label) const;
    void combo(QComboBox* combo) const;
    // A field on a dark panel: black text on white, in the forms' font.
    void champ_saisie(QWidget* control) const;
    void memo_info(QPlainTextEdit* memo) const;
};

extern const TFeuille_style style;
