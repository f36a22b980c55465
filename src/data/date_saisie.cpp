#include "date_saisie.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The order of the day, month and year in a format: "dMy", "Mdy", "yMd"...
QString part_order(const QString& format) {
    QString order;
    for (QChar c : format)
        if ((c == 'd' || c == 'M' || c == 'y') && !order.contains(c)) order += c;
    return order.size() == 3 ? order : QString("dMy");
}

// The three parts of a typed date, in the order of the format; empty when the text has not three.
QStringList parts_typed(const QString& input, const QString& order) {
    static const QRegularExpression digits_only("^[0-9]+$");
    if (digits_only.match(input).hasMatch()) {
        // Digits typed without separators: two for the day and the month, four (or two) for the year.
        const int year_digits = input.size() == 8 ? 4 : input.size() == 6 ? 2 : 0;
        if (year_digits == 0) return {};
        QStringList parts;
        int at = 0;
        for (QChar part : order) {
            const int width = part == 'y' ? year_digits : 2;
            parts << input.mid(at, width);
            at += width;
        }
        return parts;
    }
    static const QRegularExpression separated("^([0-9]+)[/.\\- ]+([0-9]+)[/.\\- ]+([0-9]+)$");
    const auto match = separated.match(input);
    if (!match.hasMatch()) return {};
    return {match.captured(1), match.captured(2), match.captured(3)};
}

} // namespace

std::optional<QDate> lire_date_saisie(const QString& texte, const QString& format) {
    const QString order = part_order(format);
    const QStringList parts = parts_typed(texte.trimmed(), order);
    if (parts.size() != 3) return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        if (order[i] == 'y') {
            if (part.size() != 4 && part.size() != 2) return std::nullopt;
            year = part.toInt() + (part.size() == 2 ? 2000 : 0);
        } else {
            if (part.size() > 2) return std::nullopt;
            (order[i] == 'd' ? day : month) = part.toInt();
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString refus_date_saisie(const QString& texte, const QString& format) {
    return QString("« %1 » n'est pas une date : saisissez le jour, le mois et l'année, par exemple %2.")
        .arg(texte.trimmed().left(30), QDate(2015, 12, 31).toString(format));
}
