#include "tableau_associatif.h"

#include "errors.h"

#include <algorithm>
#include <cstring>

std::string_view PElementTableauAssociatif::cle() const {
    return row_->key_at(position_);
}
std::string_view PElementTableauAssociatif::valeur() const {
    return row_->value_at(position_);
}

TTableauAssociatif::TTableauAssociatif(std::shared_ptr<const Keys> keys,
                                       const std::vector<std::string_view>& values)
    : keys_(std::move(keys)), count_(static_cast<std::uint32_t>(values.size())) {
    std::size_t size = texts_start();
    for (auto v : values)
        size += v.size();
    data_.resize(size);
    std::uint32_t end = 0;
    char* text = data_.data() + texts_start();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A NULL column arrives as a view with no data at all: copied as a range, it is simply empty.
        std::copy(values[i].begin(), values[i].end(), text + end);
        end += static_cast<std::uint32_t>(values[i].size());
        set_end(static_cast<int>(i), end);
    }
}

std::uint32_t TTableauAssociatif::end_of(int index) const {
    std::uint32_t end;
    std::memcpy(&end, data_.data() + index * sizeof end, sizeof end);
    return end;
}

void TTableauAssociatif::set_end(int index, std::uint32_t end) {
    std::memcpy(data_.data() + index * sizeof end, &end, sizeof end);
}

std::string_view TTableauAssociatif::value_at(int index) const {
    const std::uint32_t begin = index == 0 ? 0 : end_of(index - 1);
    return std::string_view(data_).substr(texts_start() + begin, end_of(index) - begin);
}

void TTableauAssociatif::check_position(int index) const {
    if (index < 0 || index >= GetCount()) throw ListIndexError(index);
}

PElementTableauAssociatif TTableauAssociatif::RechercheElem(std::string_view cle) const {
    for (int i = 0; i < GetCount(); ++i)
        if (key_at(i) == cle) return {this, i};
    return {};
}

void TTableauAssociatif::AjoutElement(std::string_view cle, std::string_view valeur) {
    if (auto elem = RechercheElem(cle)) {
        replace_value(elem.position(), valeur);
        return;
    }
    // Copy the shared key list before changing it: the other rows keep theirs.
    auto keys = keys_ && keys_.use_count() == 1 ? std::const_pointer_cast<Keys>(keys_)
                                                : std::make_shared<Keys>(keys_ ? *keys_ : Keys{});
    keys->emplace_back(cle);
    keys_ = std::move(keys);
    const std::uint32_t end =
        (count_ == 0 ? 0 : end_of(static_cast<int>(count_) - 1)) + static_cast<std::uint32_t>(valeur.size());
    data_.insert(texts_start(), sizeof end, '\0');
    ++count_;
    set_end(static_cast<int>(count_) - 1, end);
    data_.append(valeur);
}

void TTableauAssociatif::AjoutElement(int index, std::string_view valeur) {
    check_position(index);
    replace_value(index, valeur);
}

void TTableauAssociatif::replace_value(int index, std::string_view valeur) {
    const std::uint32_t begin = index == 0 ? 0 : end_of(index - 1);
    const std::uint32_t old_size = end_of(index) - begin;
    data_.replace(texts_start() + begin, old_size, valeur);
    const auto delta = static_cast<std::int64_t>(valeur.size()) - old_size;
    for (int i = index; i < GetCount(); ++i)
        set_end(i, static_cast<std::uint32_t>(end_of(i) + delta));
}

std::string TTableauAssociatif::ObtenirValeur(std::string_view cle) const {
    auto elem = RechercheElem(cle);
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
