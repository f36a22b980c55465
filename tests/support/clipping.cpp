/*
 * Finds texts that a window's visible widgets cannot show whole. clipped_texts walks the window
 * and every descendant, skips widgets that are hidden, belong to another top-level window or lie
 * wholly behind a later sibling, and hands each remaining widget to the Finder method of its kind.
 * Each method works out, from the widget's font, the size its text needs and the room the widget
 * gives it. Finder::need then cuts that room down to what the ancestors leave visible and records
 * a finding in found when the text does not fit.
 */
#include "clipping.h"

#include "controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>

namespace {

// Names each widget from this one up to the window included, outermost first, with the class name
// standing for an object that has no name: a label "titre" in an unnamed QFrame under window "f"
// gives "f/QFrame/titre".
QString path_of(const QWidget* widget, const QWidget* window) {
    QStringList names;
    // Stopping at the window's parent rather than at the window keeps the window's own name as the
    // first part; a window with no parent stops at null.
    for (const QWidget* w = widget; w && w != window->parentWidget(); w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
    return names.join('/');
}

// The part of a widget's rectangle that its parents leave visible, in the widget's coordinates.
QRect visible_part(const QWidget* widget, const QWidget* window) {
    // Each ancestor's rectangle is moved into the widget's coordinates and intersected in turn.
    // Example: a 60×20 widget at (10,10) in a 50×50 parent keeps x 0 to 39, so 40×20.
    QRect visible = widget->rect();
    for (const QWidget* w = widget; w != window && w->parentWidget(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        // The offset is that of the widget itself, not of w, so every ancestor's rectangle lands
        // in the same coordinates as visible.
        const QPoint offset = widget->mapTo(parent, QPoint(0, 0));
        visible &= parent->rect().translated(-offset);
        // The window's rectangle is the last one applied; the window's own parents are not
        // considered.
        if (parent == window) break;
    }
    return visible;
}

// A widget wholly behind a visible sibling (a docked form shown over the welcome memos) shows nothing.
bool covered(const QWidget* widget, const QWidget* window) {
    // At each level up to the window, only siblings after w in the parent's child list are
    // checked, as those are stacked above it. One that is shown, is not a separate window and
    // holds w's whole geometry hides the widget; partial overlap does not count.
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings[i]);
            if (above && above->isVisible() && !above->isWindow() &&
                above->geometry().contains(w->geometry()))
                return true;
        }
    }
    return false;
}

// Blanks at the end of a line, and blank lines at the end, show nothing.
QString without_trailing_blanks(const QString& text) {
    // Only spaces are taken off, so tabs stay and count as width. Example: "ab  \n\n" becomes
    // "ab".
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        while (line.endsWith(' '))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join('\n');
}

// Each method measures one kind of widget and calls need with the size in pixels and the room in
// the widget's coordinates.
class Finder {
public:
    Finder(QWidget* window) : window_(window) {}

    // text must fit in `room` (widget coordinates), which must itself be visible.
    void need(const QWidget* widget, const QString& text, const QSize& size, const QRect& room) {
        // Blank text cannot look cut, so it is never reported.
        if (text.trimmed().isEmpty()) return;
        // Width and height are checked separately. Example: 120×16 needed in a 100×20 room is
        // reported as "needs 120×16, has 100×20", with the text trimmed to 60 characters.
        const QRect shown = room & visible_part(widget, window_);
        if (size.width() > shown.width() || size.height() > shown.height())
            found << QString("%1: « %2 » needs %3×%4, has %5×%6")
                         .arg(path_of(widget, window_), text.trimmed().left(60))
                         .arg(size.width())
                         .arg(size.height())
                         .arg(shown.width())
                         .arg(shown.height());
    }

    void label(QLabel* label) {
        // Word-wrapped labels are skipped, as a single-line measure does not apply to them.
        if (label->text().isEmpty() || label->wordWrap()) return;
        const QFontMetrics fm(label->font());
        const QString text =
            label->textFormat() == Qt::RichText ? QString() : without_trailing_blanks(label->text());
        // A negative indent counts as zero; margin and indent are taken off all four sides of the
        // contents rectangle.
        const int margin = label->margin() + std::max(label->indent(), 0);
        // Measured with mnemonics shown, so an ampersand marking a shortcut takes no width.
        need(label, text, fm.size(Qt::TextShowMnemonic, text),
             label->contentsRect().adjusted(margin, margin, -margin, -margin));
    }

    void button(QAbstractButton* button) {
        if (button->text().isEmpty()) return;
        const QFontMetrics fm(button->font());
        QSize size = fm.size(Qt::TextShowMnemonic, button->text());
        // The padding around the text of a push button.
        size += QSize(2 * 4, 2 * 2);
        // An icon adds its width and four pixels of gap; its height is not added. Example: text
        // 50×14 with a 16-pixel icon needs 50+8+16+4 = 78 by 18.
        if (!button->icon().isNull()) size.rwidth() += button->iconSize().width() + 4;
        need(button, button->text(), size, button->rect());
    }

    void line_edit(QLineEdit* edit) {
        // An empty edit is judged by its placeholder, otherwise by displayText, which is what is
        // drawn, masked for password fields.
        const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
        if (text.isEmpty()) return;
        QStyleOptionFrame option;
        option.initFrom(edit);
        // The frame width counts only when the edit draws a frame, so the style returns the
        // contents rectangle it would paint into.
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        room = room.marginsRemoved(margins).adjusted(2, 1, -2, -1); // the edit's own horizontal margin
        const QFontMetrics fm(edit->font());
        // Height is the font's line height, so a field too short for one line is reported too.
        need(edit, text, QSize(fm.horizontalAdvance(text), fm.height()), room);
    }

    void panel(TPanel* panel) {
        const QFontMetrics fm(panel->font());
        // Measured with no text flags, so ampersands count as they stand; an empty caption is
        // never reported.
        need(panel, panel->Caption(), fm.size(0, panel->Caption()), panel->contentsRect());
    }

    void memo(QPlainTextEdit* memo) {
        const QString text = memo->toPlainText();
        if (text.trimmed().isEmpty()) return;
        const QFontMetrics fm(memo->font());
        // The document margin lies inside the viewport on every side; room is in viewport
        // coordinates, and at moves it into the memo's.
        const int margin = int(memo->document()->documentMargin());
        QWidget* view = memo->viewport();
        const QRect room = view->rect().adjusted(margin, margin, -margin, -margin);
        const QPoint at = view->mapTo(memo, QPoint(0, 0));
        if (memo->lineWrapMode() == QPlainTextEdit::NoWrap) {
            // Each line that holds text must be whole, where it stands.
            const QStringList lines = text.split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].trimmed().isEmpty()) continue;
                const QString shown = without_trailing_blanks(lines[i]);
                const QRect line(room.left(), room.top() + i * fm.lineSpacing(), room.width(), fm.height());
                // The width is measured without trailing spaces, while the message shows the line
                // as typed.
                need(memo, lines[i], QSize(fm.horizontalAdvance(shown), fm.height()),
                     line.translated(at) & room.translated(at));
            }
        } else {
            // The very tall bound leaves the height free, giving the height the text takes once
            // wrapped to the room's width; more than the room is reported whatever scrolling
            // allows.
            const QRect wrapped = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            need(memo, text, wrapped.size(), room.translated(at));
        }
    }

    void combo(QComboBox* combo) {
        if (combo->currentText().isEmpty()) return;
        const QFontMetrics fm(combo->font());
        // The scroll-bar extent stands for the arrow's width, with four pixels of padding on each
        // side.
        const int arrow = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        need(combo, combo->currentText(),
             QSize(fm.horizontalAdvance(combo->currentText()) + arrow + 2 * 4, fm.height()), combo->rect());
    }

    void grid(QTableWidget* grid) {
        const QFontMetrics fm(grid->font());
        QHeaderView* header = grid->horizontalHeader();
        // Titles are checked only while the header is shown; hidden sections and columns without a
        // title item are skipped.
        if (header->isVisible())
            for (int c = 0; c < grid->columnCount(); ++c) {
                auto* title = grid->horizontalHeaderItem(c);
                if (!title || header->isSectionHidden(c)) continue;
                // The position follows horizontal scrolling and is cut by the header's rectangle,
                // so a title scrolled half out of view is reported.
                const QRect section(header->sectionViewportPosition(c), 0, header->sectionSize(c),
                                    header->height());
                // Only the width of the size hint is compared; the zero height always fits.
                need(header, title->text(), QSize(header->sectionSizeHint(c), 0), section & header->rect());
            }
        // Cells are drawn with a small margin on each side. Rows out of view are reached by scrolling, and a
        // row half in view is the grid's ordinary look: what matters is that each cell is wide enough.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        const QRect view = grid->viewport()->rect();
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                auto* cell = grid->item(r, c);
                if (!cell || cell->text().isEmpty()) continue;
                const QRect rect = grid->visualItemRect(cell);
                // Cells wholly outside the viewport are skipped.
                if (!rect.intersects(view)) continue;
                // A one-pixel-high room keeps only the cell's horizontal span inside the viewport.
                // Example: a cell at x 100 to 179 in a viewport 150 wide keeps 50 pixels, and text
                // 60 wide with margins of 3 needs 66.
                QRect room(rect.left(), 0, rect.width(), 1);
                room &= QRect(view.left(), 0, view.width(), 1);
                room.translate(grid->viewport()->mapTo(grid, QPoint(0, 0)));
                // The top is set to the viewport's top in the grid's coordinates, a row that
                // visible_part leaves in view, so vertical clipping never counts.
                room.moveTop(grid->viewport()->mapTo(grid, QPoint(0, 0)).y());
                need(grid, cell->text(), QSize(fm.horizontalAdvance(cell->text()) + 2 * margin, 1), room);
            }
        }
    }

    QStringList found;

private:
    QWidget* window_;
};

} // namespace

QStringList clipped_texts(QWidget* window) {
    Finder finder(window);
    // The window itself is checked along with its descendants.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Top-level windows parented to this one, dialogs among them, are left to be checked on
        // their own.
        if (!widget->isVisible() || widget->window() != window || covered(widget, window)) continue;
        // Each widget is handled by the first kind it matches, in this order.
        if (auto* label = qobject_cast<QLabel*>(widget))
            finder.label(label);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            finder.button(button);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            finder.line_edit(edit);
        else if (auto* panel = qobject_cast<TPanel*>(widget))
            finder.panel(panel);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            finder.memo(memo);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            finder.combo(combo);
        else if (auto* grid = qobject_cast<QTableWidget*>(widget))
            finder.grid(grid);
    }
    return finder.found;
}
