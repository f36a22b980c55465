#include "column_order.h"

#include "load_dataset.h"
#include "nombre.h"
#include "regional_settings.h"

#include <QCollator>
#include <QDate>
#include <unordered_map>

namespace {

std::string_view value_at(const TTableauAssociatif& row, int position) {
    return position < row.GetCount() ? row.value_at(position) : std::string_view();
}

} // namespace

void sort_rows_by_position(TLoadDataSet& dataset, int position, bool descending) {
    std::vector<TRow> rows;
    dataset.Top();
    while (auto row = dataset.Read())
        rows.push_back(row);

    const QString date_format = QString::fromStdString(regional().short_date_format);
    bool all_dates = true, all_numbers = true;
    for (const auto& row : rows) {
        auto text = value_at(*row, position);
        if (text.empty()) continue;
        double number;
        all_numbers = all_numbers && read_number(text, number);
        all_dates = all_dates && QDate::fromString(QString::fromUtf8(text), date_format).isValid();
        if (!all_numbers && !all_dates) break;
    }

    if (all_dates || all_numbers) {
        // Empty values first: below every day and every number.
        std::unordered_map<const TTableauAssociatif*, std::pair<int, double>> keys;
        for (const auto& row : rows) {
            auto text = value_at(*row, position);
            double key = 0;
            if (all_dates)
                key = double(QDate::fromString(QString::fromUtf8(text), date_format).toJulianDay());
            else
                read_number(text, key);
            keys[row.get()] = {text.empty() ? 0 : 1, key};
        }
        dataset.sort_rows([&](const TRow& a, const TRow& b) {
            return descending ? keys.at(b.get()) < keys.at(a.get()) : keys.at(a.get()) < keys.at(b.get());
        });
    } else {
        QCollator collator(QLocale(QString::fromStdString(regional().locale_name)));
        std::unordered_map<const TTableauAssociatif*, QCollatorSortKey> keys;
        for (const auto& row : rows)
            keys.emplace(row.get(), collator.sortKey(QString::fromUtf8(value_at(*row, position))));
        dataset.sort_rows([&](const TRow& a, const TRow& b) {
            int order = keys.at(a.get()).compare(keys.at(b.get()));
            return descending ? order > 0 : order < 0;
        });
    }
}
