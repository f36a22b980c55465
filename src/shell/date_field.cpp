#include "date_field.h"

#include "messages.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

bool is_date_separator(QChar c) {
    return c == '/' || c == '-' || c == '.' || c == ' ';
}

// The order of the day, month and year in a format: "dMy", "Mdy", "ydM"...
QString part_order(const QString& format) {
    QString order;
    for (QChar c : format)
        if ((c == 'd' || c == 'M' || c == 'y') && !order.contains(c)) order += c;
    return order.size() == 3 ? order : QString("dMy");
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent) {}

std::optional<QDate> TDateEdit::read_typed(const QString& text, const QString& format) {
    const QString order = part_order(format);
    const QString input = text.trimmed();
    QStringList parts;
    static const QRegularExpression digits_only("^[0-9]+$");
    if (digits_only.match(input).hasMatch()) {
        // Digits typed without separators: two for the day and the month, four (or two) for the year.
        const int year_digits = input.size() == 8 ? 4 : input.size() == 6 ? 2 : 0;
        if (year_digits == 0) return std::nullopt;
        int at = 0;
        for (QChar part : order) {
            const int width = part == 'y' ? year_digits : 2;
            parts << input.mid(at, width);
            at += width;
        }
    } else {
        static const QRegularExpression separators("[/.\\- ]+");
        static const QRegularExpression allowed("^[0-9/.\\- ]+$");
        if (!allowed.match(input).hasMatch()) return std::nullopt;
        parts = input.split(separators, Qt::SkipEmptyParts);
        if (parts.size() != 3) return std::nullopt;
    }
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        if (order[i] == 'y') {
            if (part.size() != 4 && part.size() != 2) return std::nullopt;
            year = part.toInt() + (part.size() == 2 ? 2000 : 0);
        } else {
            if (part.isEmpty() || part.size() > 2) return std::nullopt;
            (order[i] == 'd' ? day : month) = part.toInt();
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QValidator::State TDateEdit::validate(QString& input, int& pos) const {
    if (typing_) return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void TDateEdit::fixup(QString& input) const {
    if (!typing_) QDateEdit::fixup(input);
}

void TDateEdit::show_typed() {
    // The spin box would read every keystroke as a date of its display format: what is typed is shown as
    // it is, without it.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(typed_);
    lineEdit()->setCursorPosition(int(typed_.size()));
}

bool TDateEdit::commit_typing() {
    if (!typing_) return true;
    typing_ = false;
    const QString typed = typed_;
    typed_.clear();
    const auto date = read_typed(typed, displayFormat());
    if (date && *date >= minimumDate() && *date <= maximumDate()) {
        setDate(*date);
        // Shown again in the display format, also when the date was already the field's.
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
        return true;
    }
    {
        const QSignalBlocker blocker(lineEdit());
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    const QString shown = typed.trimmed().left(30);
    if (date)
        messages().ShowMessage(QString("La date %1 n'est pas acceptée : choisissez une date du %2 au %3.")
                                   .arg(textFromDateTime(QDateTime(*date, QTime(0, 0))),
                                        textFromDateTime(QDateTime(minimumDate(), QTime(0, 0))),
                                        textFromDateTime(QDateTime(maximumDate(), QTime(0, 0)))));
    else
        messages().ShowMessage(
            QString("« %1 » n'est pas une date : saisissez le jour, le mois et l'année, "
                    "par exemple %2.")
                .arg(shown, textFromDateTime(QDateTime(QDate(2015, 12, 31), QTime(0, 0)))));
    return false;
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool printable = text.size() == 1 && (text[0].isDigit() || is_date_separator(text[0]));
    const bool erase = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if ((printable || erase) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!typing_) {
            // A typed date replaces the whole date; erasing starts from what is shown.
            typed_ = printable ? QString() : lineEdit()->text();
            if (erase && lineEdit()->hasSelectedText())
                typed_.remove(lineEdit()->selectionStart(), lineEdit()->selectedText().size());
            else if (erase)
                typed_.chop(1);
            typing_ = true;
        } else if (erase) {
            typed_.chop(1);
        }
        if (printable && typed_.size() < 30) typed_ += text;
        show_typed();
        event->accept();
        return;
    }
    if (text.size() == 1 && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        // Letters and other signs have no place in a date.
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (typing_ && (enter || event->key() == Qt::Key_Escape)) {
        if (event->key() == Qt::Key_Escape) {
            typing_ = false;
            typed_.clear();
            const QSignalBlocker blocker(lineEdit());
            lineEdit()->setText(textFromDateTime(dateTime()));
            event->accept();
            return;
        }
        if (!commit_typing()) {
            event->accept();
            return;
        }
        // Enter goes on to the form (its default button), with the date now in the field.
        event->ignore();
        return;
    }
    if (typing_ && !commit_typing()) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool TDateEdit::focusNextPrevChild(bool next) {
    if (typing_) {
        if (!commit_typing()) return true;
        // Tab after a typed date leaves the field, rather than stepping through its sections.
        return QAbstractSpinBox::focusNextPrevChild(next);
    }
    return QDateEdit::focusNextPrevChild(next);
}

void TDateEdit::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    // The whole date is selected: what is typed replaces it.
    lineEdit()->selectAll();
}

void TDateEdit::focusOutEvent(QFocusEvent* event) {
    commit_typing();
    QDateEdit::focusOutEvent(event);
}

QString server_date_text(const QDate& date) {
    return date.toString(Qt::ISODate);
}

QString server_time_text(const QTime& time) {
    return time.toString("HH:mm:ss");
}
