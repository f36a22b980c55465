#pragma once

#include <QDateEdit>
#include <optional>

// A date picker that takes a date typed whole: "31/12/2015", "31122015" or "31-12-2015" (day, month and year
// in the order of the regional short date format, any separator or none, a year of four digits or two). What
// is typed is kept as typed until Enter, Tab or leaving the field; then it becomes that date, or it is
// refused with a message and the field shows its former date again. It never turns into another date.
class TDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // Reads a typed date in the order of a date format; nullopt when it is no calendar date.
    static std::optional<QDate> read_typed(const QString& text, const QString& format);

    // Ends the typing in progress, if any: true when the field holds what was typed (or nothing was typed).
    bool commit_typing();

    // While a date is being typed, the text is the user's: the spin box neither reads nor corrects it.
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void show_typed();

    bool typing_ = false;
    QString typed_;
};

// Dates and hours as the stored procedures take them, whatever the desktop's regional settings.
QString server_date_text(const QDate& date);
QString server_time_text(const QTime& time);
