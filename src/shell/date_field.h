#pragma once

#include <QDateTimeEdit>
#include <optional>

// A date or time field that takes what is typed whole. What is typed is kept as typed until Enter, Tab or
// leaving the field; then it becomes that value, or it is refused with a message and the field shows its
// former value again. It never keeps part of what was typed, and Tab leaves it (one stop per field, not
// one per section).
class TTypedDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT

public:
    // Ends the typing in progress, if any: true when the field holds what was typed (or nothing was typed).
    bool commit_typing();
    // True while something typed is not yet taken.
    bool typing() const { return typing_; }

    // While a value is being typed, the text is the user's: the spin box neither reads nor corrects it.
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    TTypedDateTimeEdit(const QVariant& value, QMetaType::Type type, QWidget* parent);

    // What a typed text stands for; nullopt when it is no value of the field.
    virtual std::optional<QDateTime> read(const QString& typed) const = 0;
    // The message that refuses a typed text; `value` is what it was read as when it is out of range.
    virtual QString refusal(const QString& typed, const std::optional<QDateTime>& value) const = 0;
    // The characters that a value is typed with.
    virtual bool is_typed_character(QChar c) const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void show_typed();
    void show_value();

    bool typing_ = false;
    QString typed_;
};

// A date picker that reads "31/12/2015", "31122015" or "31-12-2015" in the order of its display format (see
// lire_date_saisie).
class TDateEdit : public TTypedDateTimeEdit {
    Q_OBJECT

public:
    explicit TDateEdit(QWidget* parent = nullptr);

protected:
    std::optional<QDateTime> read(const QString& typed) const override;
    QString refusal(const QString& typed, const std::optional<QDateTime>& value) const override;
    bool is_typed_character(QChar c) const override;
};

// An hour field (hours and minutes) that reads "14:15", "1415", "14h15" or "14" (see lire_heure_saisie).
class TTimeEdit : public TTypedDateTimeEdit {
    Q_OBJECT

public:
    explicit TTimeEdit(QTime time, QWidget* parent = nullptr);

protected:
    std::optional<QDateTime> read(const QString& typed) const override;
    QString refusal(const QString& typed, const std::optional<QDateTime>& value) const override;
    bool is_typed_character(QChar c) const override;
};

// Dates and hours as the stored procedures take them, whatever the desktop's regional settings.
QString server_date_text(const QDate& date);
QString server_time_text(const QTime& time);
