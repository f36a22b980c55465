/*
 * Rows of key/value texts keep their keys in a vector shared between rows and their values in one
 * byte buffer. The buffer holds count 32-bit end offsets, then the texts side by side. For
 * example, "ab", "" and "xyz" give offsets 2, 2 and 5, then "abxyz", for 17 bytes in all. The
 * buffer is either the row's own or storage lent by its maker. Every change repacks the values
 * into a buffer the row owns. PElementTableauAssociatif refers to an element by its row and
 * position.
 */
#include "tableau_associatif.h"

#include "errors.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::string_view PElementTableauAssociatif::cle() const {
    return row_->key_at(position_);
}
std::string_view PElementTableauAssociatif::valeur() const {
    return row_->value_at(position_);
}

TTableauAssociatif::TTableauAssociatif(std::shared_ptr<const Keys> keys,
                                       const std::vector<std::string_view>& values)
    : keys_(std::move(keys)) {
    set_values(values);
}

TTableauAssociatif::TTableauAssociatif(std::shared_ptr<const Keys> keys,
                                       const std::vector<std::string_view>& values, char* storage)
    : keys_(std::move(keys)), data_(storage), count_(static_cast<std::uint32_t>(values.size())),
      owns_data_(false) {
    pack(values, storage);
}

// A copy always owns its buffer, even when the source's buffer is borrowed. An empty row leaves
// data_ null.
TTableauAssociatif::TTableauAssociatif(const TTableauAssociatif& other)
    : keys_(other.keys_), count_(other.count_) {
    if (const std::size_t size = other.data_size()) {
        data_ = new char[size];
        std::memcpy(data_, other.data_, size);
    }
}

TTableauAssociatif::TTableauAssociatif(TTableauAssociatif&& other) noexcept
    : keys_(std::move(other.keys_)), data_(std::exchange(other.data_, nullptr)),
      count_(std::exchange(other.count_, 0)), owns_data_(std::exchange(other.owns_data_, true)) {}

// The parameter already holds the copy or the moved value. Swapping hands the old contents to it,
// and they are released when it goes out of scope.
TTableauAssociatif& TTableauAssociatif::operator=(TTableauAssociatif other) noexcept {
    std::swap(keys_, other.keys_);
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    std::swap(owns_data_, other.owns_data_);
    return *this;
}

TTableauAssociatif::~TTableauAssociatif() {
    if (owns_data_) delete[] data_;
}

std::size_t TTableauAssociatif::packed_size(const std::vector<std::string_view>& values) {
    std::size_t size = values.size() * sizeof(std::uint32_t);
    for (auto v : values)
        size += v.size();
    return size;
}

void TTableauAssociatif::pack(const std::vector<std::string_view>& values, char* storage) {
    std::uint32_t end = 0;
    char* text = storage + values.size() * sizeof end;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A NULL column arrives as a view with no data at all: copied as a range, it is simply empty.
        std::copy(values[i].begin(), values[i].end(), text + end);
        end += static_cast<std::uint32_t>(values[i].size());
        // The offset is copied with memcpy, so the storage needs no particular alignment.
        std::memcpy(storage + i * sizeof end, &end, sizeof end);
    }
}

void TTableauAssociatif::set_values(const std::vector<std::string_view>& values) {
    const std::size_t size = packed_size(values);
    // The size is zero only for no values at all, since even an empty value takes 4 bytes of
    // offset.
    char* storage = size == 0 ? nullptr : new char[size];
    // The values may lie in the buffer being replaced: it goes only once they are copied.
    pack(values, storage);
    if (owns_data_) delete[] data_;
    data_ = storage;
    owns_data_ = true;
    count_ = static_cast<std::uint32_t>(values.size());
}

std::vector<std::string_view> TTableauAssociatif::values() const {
    std::vector<std::string_view> all(count_);
    for (int i = 0; i < GetCount(); ++i)
        all[i] = value_at(i);
    return all;
}

std::size_t TTableauAssociatif::data_size() const {
    // The last end offset is the texts' total length.
    return count_ == 0 ? 0 : texts_start() + end_of(static_cast<int>(count_) - 1);
}

std::uint32_t TTableauAssociatif::end_of(int index) const {
    std::uint32_t end;
    std::memcpy(&end, data_ + index * sizeof end, sizeof end);
    return end;
}

std::string_view TTableauAssociatif::value_at(int index) const {
    // With offsets 2, 2 and 5, value 2 begins at 2 and is 3 long, giving "xyz".
    const std::uint32_t begin = index == 0 ? 0 : end_of(index - 1);
    return std::string_view(data_ + texts_start() + begin, end_of(index) - begin);
}

void TTableauAssociatif::check_position(int index) const {
    if (index < 0 || index >= GetCount()) throw ListIndexError(index);
}

PElementTableauAssociatif TTableauAssociatif::RechercheElem(std::string_view cle) const {
    // This is a linear search that returns the first match, or an empty reference when there is
    // none.
    for (int i = 0; i < GetCount(); ++i)
        if (key_at(i) == cle) return {this, i};
    return {};
}

void TTableauAssociatif::AjoutElement(std::string_view cle, std::string_view valeur) {
    // An existing key keeps its position, and only its value changes.
    if (auto elem = RechercheElem(cle)) {
        replace_value(elem.position(), valeur);
        return;
    }
    // Copy the shared key list before changing it: the other rows keep theirs.
    auto keys = keys_ && keys_.use_count() == 1 ? std::const_pointer_cast<Keys>(keys_)
                                                : std::make_shared<Keys>(keys_ ? *keys_ : Keys{});
    keys->emplace_back(cle);
    keys_ = std::move(keys);
    // These views point into the old buffer, which set_values frees only after copying them.
    auto all = values();
    all.push_back(valeur);
    set_values(all);
}

void TTableauAssociatif::AjoutElement(int index, std::string_view valeur) {
    // This form only replaces a value, and it never adds one.
    check_position(index);
    replace_value(index, valeur);
}

void TTableauAssociatif::replace_value(int index, std::string_view valeur) {
    auto all = values();
    all[index] = valeur;
    set_values(all);
}

std::string TTableauAssociatif::ObtenirValeur(std::string_view cle) const {
    auto elem = RechercheElem(cle);
    // A missing key reads as an empty string, the same as an empty value.
    return elem ? std::string(elem.valeur()) : std::string();
}

std::string TTableauAssociatif::ObtenirValeur(int index) const {
    check_position(index);
    return std::string(value_at(index));
}

std::string TTableauAssociatif::Key(int index) const {
    check_position(index);
    return std::string(key_at(index));
}
