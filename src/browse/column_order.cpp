#include "column_order.h"

#include "load_dataset.h"
#include "nombre.h"
#include "regional_settings.h"

#include <QCollator>
#include <QDate>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

// Each row's key is built once, typed (a number, a day, or the rank of its text in the regional collation),
// and the comparisons then compare keys only. A column repeats few values (dates, towns, names): a text or a
// date is read, and collated, once per distinct value, whatever the number of rows.

namespace {

std::string_view value_at(const TTableauAssociatif& row, int position) {
    return position < row.GetCount() ? row.value_at(position) : std::string_view();
}

// Whole numbers written as plain digits, the common case, read without the general reading's work.
bool read_plain_integer(std::string_view text, double& value) {
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (text.size() - i == 0 || text.size() - i > 15) return false;
    std::int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    value = static_cast<double>(text[0] == '-' ? -n : n);
    return true;
}

bool read_any_number(std::string_view text, double& value) {
    return read_plain_integer(text, value) || read_number(text, value);
}

struct NumberKey {
    bool filled; // empty values first: below every number
    double number;
    std::uint32_t row;
};

// Positions in sorted order, equal keys in their former order.
std::vector<std::uint32_t> order_by_numbers(const std::vector<std::string_view>& texts, bool descending) {
    std::vector<NumberKey> keys(texts.size());
    for (std::uint32_t r = 0; r < texts.size(); ++r) {
        keys[r] = {!texts[r].empty(), 0.0, r};
        if (keys[r].filled) read_any_number(texts[r], keys[r].number);
    }
    std::sort(keys.begin(), keys.end(), [descending](const NumberKey& a, const NumberKey& b) {
        if (a.filled != b.filled) return descending ? a.filled : b.filled;
        if (a.number != b.number) return descending ? a.number > b.number : a.number < b.number;
        return a.row < b.row;
    });
    std::vector<std::uint32_t> order(texts.size());
    std::transform(keys.begin(), keys.end(), order.begin(), [](const NumberKey& k) { return k.row; });
    return order;
}

// The distinct values of a column, and for each row the index of its value among them.
struct Distinct {
    std::vector<std::string_view> values;
    std::vector<std::uint32_t> of_row;

    explicit Distinct(const std::vector<std::string_view>& texts) : of_row(texts.size()) {
        std::unordered_map<std::string_view, std::uint32_t> index;
        index.reserve(std::min<std::size_t>(texts.size(), 1 << 16));
        for (std::size_t r = 0; r < texts.size(); ++r) {
            auto [at, fresh] = index.try_emplace(texts[r], static_cast<std::uint32_t>(values.size()));
            if (fresh) values.push_back(texts[r]);
            of_row[r] = at->second;
        }
    }
};

// The days of the distinct values when every value that is not empty is a date; empty otherwise.
std::vector<std::int64_t> days_of(const std::vector<std::string_view>& values) {
    const QString format = QString::fromStdString(regional().short_date_format);
    std::vector<std::int64_t> days(values.size());
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (values[v].empty()) {
            days[v] = std::numeric_limits<std::int64_t>::min(); // empty first
            continue;
        }
        const QDate date = QDate::fromString(QString::fromUtf8(values[v]), format);
        if (!date.isValid()) return {};
        days[v] = date.toJulianDay();
    }
    return days;
}

// The rank of each distinct value in sorted order; values that sort alike share a rank.
template <class Less> std::vector<std::uint32_t> ranks(std::size_t count, Less less) {
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), less);
    std::vector<std::uint32_t> rank(count);
    std::uint32_t current = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && less(order[k - 1], order[k])) ++current;
        rank[order[k]] = current;
    }
    return rank;
}

// Rows ordered by the rank of their value, equal ranks in their former order (a counting sort).
std::vector<std::uint32_t> order_by_ranks(const Distinct& distinct, const std::vector<std::uint32_t>& rank,
                                          bool descending) {
    const std::uint32_t top = rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end());
    auto key = [&](std::uint32_t row) {
        const std::uint32_t r = rank[distinct.of_row[row]];
        return descending ? top - r : r;
    };
    std::vector<std::uint32_t> start(std::size_t(top) + 2, 0);
    for (std::uint32_t row = 0; row < distinct.of_row.size(); ++row)
        ++start[key(row) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<std::uint32_t> order(distinct.of_row.size());
    for (std::uint32_t row = 0; row < distinct.of_row.size(); ++row)
        order[start[key(row)]++] = row;
    return order;
}

} // namespace

void sort_rows_by_position(TLoadDataSet& dataset, int position, bool descending) {
    const auto& rows = dataset.rows();
    std::vector<std::string_view> texts(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        texts[r] = value_at(*rows[r], position);

    // Numbers unless a value is not one, or the first value reads as a date (dates come before numbers).
    bool all_numbers = true;
    bool first_seen = false;
    const QString date_format = QString::fromStdString(regional().short_date_format);
    for (auto text : texts) {
        if (text.empty()) continue;
        if (!first_seen) {
            first_seen = true;
            if (QDate::fromString(QString::fromUtf8(text), date_format).isValid()) {
                all_numbers = false;
                break;
            }
        }
        double number;
        if (!read_any_number(text, number)) {
            all_numbers = false;
            break;
        }
    }
    if (all_numbers) {
        dataset.reorder(order_by_numbers(texts, descending));
        return;
    }

    const Distinct distinct(texts);
    std::vector<std::uint32_t> rank;
    if (auto days = days_of(distinct.values); !days.empty()) {
        rank = ranks(days.size(), [&](std::uint32_t a, std::uint32_t b) { return days[a] < days[b]; });
    } else {
        QCollator collator(QLocale(QString::fromStdString(regional().locale_name)));
        std::vector<QCollatorSortKey> keys;
        keys.reserve(distinct.values.size());
        for (auto value : distinct.values)
            keys.push_back(collator.sortKey(QString::fromUtf8(value)));
        rank = ranks(keys.size(),
                     [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    }
    dataset.reorder(order_by_ranks(distinct, rank, descending));
}
