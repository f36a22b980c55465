/*
 * Date and time fields that gather keystrokes in typed_ while typing_ is set, so QDateTimeEdit
 * never validates or reformats them section by section. Enter, Tab, another key or leaving the
 * field calls commit_typing. It reads the text through the subclass's read, checks it against the
 * range, and either sets the value or shows the former value again with the subclass's refusal.
 * TDateEdit and TTimeEdit supply the parsing, the allowed characters and the message. The server_*
 * functions give the fixed formats for the database.
 */
#include "date_field.h"

#include "date_saisie.h"
#include "heure_saisie.h"
#include "messages.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Separators allowed between day, month and year, besides digits.
bool is_date_separator(QChar c) {
    return c == '/' || c == '-' || c == '.' || c == ' ';
}

} // namespace

TTypedDateTimeEdit::TTypedDateTimeEdit(const QVariant& value, QMetaType::Type type, QWidget* parent)
    : QDateTimeEdit(value, type, parent) {}

QValidator::State TTypedDateTimeEdit::validate(QString& input, int& pos) const {
    // Intermediate keeps the spin box from rejecting or rewriting the raw text while it is typed.
    if (typing_) return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void TTypedDateTimeEdit::fixup(QString& input) const {
    if (!typing_) QDateTimeEdit::fixup(input);
}

void TTypedDateTimeEdit::show_typed() {
    // The spin box would read every keystroke as a value of its display format: what is typed is shown as
    // it is, without it.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(typed_);
    // The cursor stays at the end, because keys only append or chop there.
    lineEdit()->setCursorPosition(int(typed_.size()));
}

void TTypedDateTimeEdit::show_value() {
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
}

bool TTypedDateTimeEdit::commit_typing() {
    if (!typing_) return true;
    // Cleared before reading, so a nested call during the refusal message finds nothing left to
    // commit.
    typing_ = false;
    const QString typed = typed_;
    typed_.clear();
    const auto value = read(typed);
    // A value that reads well can still be refused: a date past maximumDateTime() is passed to
    // refusal, which names the range.
    if (value && *value >= minimumDateTime() && *value <= maximumDateTime()) {
        setDateTime(*value);
        // Shown again in the display format, also when the value was already the field's.
        show_value();
        return true;
    }
    show_value();
    // The message quotes at most 30 characters of the trimmed text.
    messages().ShowMessage(refusal(typed.trimmed().left(30), value));
    return false;
}

void TTypedDateTimeEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool printable = text.size() == 1 && is_typed_character(text[0]);
    const bool erase = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // Ctrl and Alt combinations go on to the base class, so shortcuts still work.
    if ((printable || erase) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!typing_) {
            // A typed value replaces the whole value; erasing starts from what is shown.
            typed_ = printable ? QString() : lineEdit()->text();
            // The first erase starts from the shown text. Delete, like Backspace, removes the
            // selection or else the last character: "31/12/2015" becomes "31/12/201".
            if (erase && lineEdit()->hasSelectedText())
                typed_.remove(lineEdit()->selectionStart(), lineEdit()->selectedText().size());
            else if (erase)
                typed_.chop(1);
            typing_ = true;
        } else if (erase) {
            typed_.chop(1);
        }
        // Beyond 30 characters further characters are dropped, but the key is still taken.
        if (printable && typed_.size() < 30) typed_ += text;
        show_typed();
        event->accept();
        return;
    }
    // Printable characters that are not allowed are swallowed, whether or not typing has begun.
    if (text.size() == 1 && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        // Other letters and signs have no place in the field.
        event->accept();
        return;
    }
    // Escape cancels the typing; with nothing typed it goes on to the form.
    if (typing_ && event->key() == Qt::Key_Escape) {
        typing_ = false;
        typed_.clear();
        show_value();
        event->accept();
        return;
    }
    // Any other key, such as an arrow, commits first; a refused value keeps the key from acting.
    if (typing_ && !commit_typing()) {
        event->accept();
        return;
    }
    // Enter goes on to the form (it validates), with the typed value now in the field.
    QDateTimeEdit::keyPressEvent(event);
}

bool TTypedDateTimeEdit::focusNextPrevChild(bool next) {
    // A refused value reports the focus move as handled, so focus stays in the field.
    if (!commit_typing()) return true;
    // Tab leaves the field, rather than stepping through its sections.
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void TTypedDateTimeEdit::focusInEvent(QFocusEvent* event) {
    QDateTimeEdit::focusInEvent(event);
    // The whole value is selected: what is typed replaces it.
    lineEdit()->selectAll();
}

void TTypedDateTimeEdit::focusOutEvent(QFocusEvent* event) {
    // Leaving always lets the focus go: a refused value leaves the former value shown.
    commit_typing();
    QDateTimeEdit::focusOutEvent(event);
}

TDateEdit::TDateEdit(QWidget* parent) : TTypedDateTimeEdit(QDate(2000, 1, 1), QMetaType::QDate, parent) {}

std::optional<QDateTime> TDateEdit::read(const QString& typed) const {
    // The date is taken at midnight, the time that range checks use.
    if (auto date = lire_date_saisie(typed, displayFormat())) return QDateTime(*date, QTime(0, 0));
    return std::nullopt;
}

QString TDateEdit::refusal(const QString& typed, const std::optional<QDateTime>& value) const {
    // A value means the text read well but is out of range; otherwise the date reader gives its
    // own reason.
    if (value)
        return QString("La date %1 n'est pas acceptée : choisissez une date du %2 au %3.")
            .arg(textFromDateTime(*value), textFromDateTime(QDateTime(minimumDate(), QTime(0, 0))),
                 textFromDateTime(QDateTime(maximumDate(), QTime(0, 0))));
    return refus_date_saisie(typed, displayFormat());
}

bool TDateEdit::is_typed_character(QChar c) const {
    return c.isDigit() || is_date_separator(c);
}

TTimeEdit::TTimeEdit(QTime time, QWidget* parent) : TTypedDateTimeEdit(time, QMetaType::QTime, parent) {}

std::optional<QDateTime> TTimeEdit::read(const QString& typed) const {
    // The field's current date is kept, so only the time decides the range check.
    if (auto time = lire_heure_saisie(typed)) return QDateTime(date(), *time);
    return std::nullopt;
}

QString TTimeEdit::refusal(const QString& typed, const std::optional<QDateTime>&) const {
    return QString("« %1 » n'est pas une heure : saisissez les heures et les minutes, par exemple 14:15 ou "
                   "14h15.")
        .arg(typed);
}

bool TTimeEdit::is_typed_character(QChar c) const {
    return c.isDigit() || c == ':' || c == '.' || c == 'h' || c == 'H';
}

QString server_date_text(const QDate& date) {
    return date.toString(Qt::ISODate);
}

QString server_time_text(const QTime& time) {
    // Always 24-hour with seconds: 14:15 becomes "14:15:00".
    return time.toString("HH:mm:ss");
}
