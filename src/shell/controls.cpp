/*
 * Qt widgets in the platform's manner: a captioned panel, a string grid whose row 0 is the header,
 * and a combo box that reports its drop-down closing. Helpers make an edit upper-case and build a
 * record form's button bar and keys. TStringGrid shifts every row by one between its own numbering
 * and QTableWidget's. It keeps each column's alignment so that cells made later match their
 * column. The buttons made by record_buttons are the ones record_keys later clicks.
 */
#include "controls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <tuple>

TPanel::TPanel(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setAutoFillBackground(true);
}

void TPanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TPanel::setCaptionAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QColor TPanel::Color() const {
    return palette().color(QPalette::Window);
}

void TPanel::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TPanel::setFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor TPanel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(fontColor());
    // The caption stays inside the frame's contents and is always centred vertically, so AlignLeft
    // is drawn as AlignLeft | AlignVCenter.
    painter.drawText(contentsRect(), int(alignment_ | Qt::AlignVCenter), caption_);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Only a left-button release inside the panel counts: pressing, dragging out and releasing
    // elsewhere emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked(this);
}

TStringGrid::TStringGrid(const QString& name, QWidget* parent) : QTableWidget(parent) {
    setObjectName(name);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control instead of cycling through its cells.
    setTabKeyNavigation(false);
    // A double-click on any cell, in any column, opens the row; header clicks only become
    // sortRequested once setTitleClickSorts(true) is set.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { emit rowOpened(); });
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (title_click_sorts_) emit sortRequested(column);
    });
}

void TStringGrid::setColumn(int col, const QString& title, int width, Qt::Alignment alignment) {
    // The grid grows to reach col: setColumn(3, ...) on a one-column grid makes four columns, and
    // the two in between have no title.
    if (col >= columnCount()) setColumnCount(col + 1);
    setHorizontalHeaderItem(col, new QTableWidgetItem(title));
    setColumnWidth(col, width);
    setColumnAlignment(col, alignment);
}

void TStringGrid::setColumnAlignment(int col, Qt::Alignment alignment) {
    // Columns never set keep AlignLeft. The loop below realigns rows filled earlier, so the change
    // also reaches existing cells.
    if (alignments_.size() <= col) alignments_.resize(col + 1, Qt::AlignLeft);
    alignments_[col] = alignment;
    // The title stands over its values, on the same side.
    if (auto* title = horizontalHeaderItem(col)) title->setTextAlignment(alignment | Qt::AlignVCenter);
    for (int r = 0; r < rowCount(); ++r)
        if (auto* cell = item(r, col)) cell->setTextAlignment(alignment | Qt::AlignVCenter);
}

QString TStringGrid::Cells(int col, int row) const {
    // Row 0 reads the header; row n reads table row n - 1, so Cells(2, 1) is item(0, 2). A missing
    // item reads as an empty string.
    if (row == 0) {
        auto* title = horizontalHeaderItem(col);
        return title ? title->text() : QString();
    }
    auto* cell = item(row - 1, col);
    return cell ? cell->text() : QString();
}

void TStringGrid::setCells(int col, int row, const QString& text) {
    // A title replaces the header item with a new one, aligned as its column.
    if (row == 0) {
        auto* title = new QTableWidgetItem(text);
        title->setTextAlignment(alignments_.value(col, Qt::AlignLeft) | Qt::AlignVCenter);
        setHorizontalHeaderItem(col, title);
        return;
    }
    // An existing cell keeps its own alignment; only a newly made cell takes the column's stored
    // one.
    if (auto* cell = item(row - 1, col)) {
        cell->setText(text);
        return;
    }
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(alignments_.value(col, Qt::AlignLeft) | Qt::AlignVCenter);
    setItem(row - 1, col, cell);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // Enter is taken only when a data row is current and something is connected to rowOpened,
    // checked at each press; otherwise the table and the form around it get the key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0 &&
        isSignalConnected(QMetaMethod::fromSignal(&TStringGrid::rowOpened))) {
        emit rowOpened();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TStringGrid::setRow(int row) {
    // Only data rows 1 to RowCount() - 1 are accepted: with five data rows RowCount() is 6, so
    // setRow(6) does nothing. The current column is kept, or column 0 when none is current (-1).
    if (row >= 1 && row < RowCount()) setCurrentCell(row - 1, std::max(currentColumn(), 0));
}

void make_upper_case(QLineEdit* edit) {
    // textEdited comes only from the user, so the setText below does not trigger this handler
    // again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        // setText puts the cursor at the end; the cursor is put back where the user was typing.
        edit->setCursorPosition(cursor);
    });
}

QHBoxLayout* record_buttons(QWidget* panel, QPushButton** retour, QPushButton** valider,
                            QPushButton** annuler) {
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(8, 2, 8, 2);
    // The stretch before the buttons pushes them to the right end of the panel.
    buttons->addStretch(1);
    // Each out-pointer receives a new button owned by the panel, laid out left to right as Retour,
    // Valider, Annuler.
    for (auto [button, name, text] : {std::tuple{retour, "btn_retour", "Retour liste"},
                                      {valider, "btn_valider", "Valider"},
                                      {annuler, "btn_annuler", "Annuler"}}) {
        *button = new QPushButton(text, panel);
        (*button)->setObjectName(name);
        buttons->addWidget(*button);
    }
    return buttons;
}

bool record_keys(QKeyEvent* event, QPushButton* retour, QPushButton* valider, QPushButton* annuler) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only plain Enter, Return or Escape are taken: Shift+Enter, for instance, returns false and
    // the caller keeps the event.
    if ((!enter && event->key() != Qt::Key_Escape) || event->modifiers() != Qt::NoModifier) return false;
    // A Retour button not hidden explicitly takes both keys; otherwise Enter clicks Valider and
    // Escape clicks Annuler.
    QPushButton* button = !retour->isHidden() ? retour : enter ? valider : annuler;
    event->accept();
    button->click();
    return true;
}

TPickComboBox::TPickComboBox(const QString& name, QWidget* parent) : QComboBox(parent) {
    setObjectName(name);
}

void TPickComboBox::showPopup() {
    QComboBox::showPopup();
    // An empty list has no drop-down.
    open_ = count() > 0;
}

void TPickComboBox::hidePopup() {
    const bool was_open = open_;
    open_ = false;
    QComboBox::hidePopup();
    // open_ is cleared before the base call, so a nested or later hidePopup emits nothing. The
    // signal is queued so that it arrives after the closing event, once the chosen item is
    // current.
    if (was_open)
        QMetaObject::invokeMethod(
            this, [this] { emit closeUp(); }, Qt::QueuedConnection);
}
