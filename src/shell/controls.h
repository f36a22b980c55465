#pragma once

#include <QComboBox>
#include <QFrame>
#include <QTableWidget>

class QHBoxLayout;
class QPushButton;

// The platform's panel: a framed area with a background colour, an optional caption and children.
class TPanel : public QFrame {
    Q_OBJECT

public:
    explicit TPanel(const QString& name, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    Qt::Alignment captionAlignment() const { return alignment_; }
    void setCaptionAlignment(Qt::Alignment alignment);
    QColor Color() const;
    void setColor(const QColor& color);
    void setFontColor(const QColor& color);
    QColor fontColor() const;

signals:
    void clicked(TPanel* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

// Letters typed into the edit come out in capitals.
void make_upper_case(class QLineEdit* edit);

// The button bar of a record form: "Retour liste" (shown while a record is only read), "Valider" and
// "Annuler" at the right end of the panel. The bar's layout is returned for the form's own buttons.
QHBoxLayout* record_buttons(QWidget* panel, QPushButton** retour, QPushButton** valider,
                            QPushButton** annuler);

// The keys of a record form with those buttons: Enter clicks "Valider", Escape "Annuler", either of them
// "Retour liste" while the record is only read. True when the key was one of them (the event is taken).
bool record_keys(class QKeyEvent* event, QPushButton* retour, QPushButton* valider, QPushButton* annuler);

// The platform's string grid: row 0 is the title row (shown as the header), data rows are 1 and up.
// Row counts include the title row, as the list screens count them.
class TStringGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit TStringGrid(const QString& name, QWidget* parent = nullptr);

    int RowCount() const { return rowCount() + 1; }
    void setRowCount(int count) { QTableWidget::setRowCount(std::max(count - 1, 0)); }
    int ColCount() const { return columnCount(); }
    void setColumn(int col, const QString& title, int width, Qt::Alignment alignment = Qt::AlignLeft);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    void setColumnAlignment(int col, Qt::Alignment alignment);

    // The current row, counted as the title row is: 0 when no data row is current.
    int Row() const { return currentRow() + 1; }
    void setRow(int row);

    // A click on a column title asks for a sort by that column (the list sorts its own data).
    void setTitleClickSorts(bool on) { title_click_sorts_ = on; }

signals:
    void sortRequested(int column);
    // Enter or a double-click on a data row: the list opens that row. Where no list opens rows, Enter goes
    // on to the form around the grid.
    void rowOpened();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVector<Qt::Alignment> alignments_;
    bool title_click_sorts_ = false;
};

// A pick-only list that tells when its drop-down closes, whether or not an item was chosen. The news comes
// once the event that closed it is over: a click or Enter in the drop-down closes it before the item
// becomes the current one.
class TPickComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TPickComboBox(const QString& name, QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

signals:
    void closeUp();

private:
    // Qt also closes the drop-down when the list is hidden or disabled, open or not: only a drop-down that
    // was open has something to tell.
    bool open_ = false;
};
