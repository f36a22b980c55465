#include "tableau_associatif.h"

#include "errors.h"

std::string_view PElementTableauAssociatif::cle() const {
    return row_->key_at(position_);
}
std::string_view PElementTableauAssociatif::valeur() const {
    return row_->value_at(position_);
}

TTableauAssociatif::TTableauAssociatif(std::shared_ptr<const Keys> keys,
                                       const std::vector<std::string_view>& values)
    : keys_(std::move(keys)) {
    std::size_t size = 0;
    for (auto v : values)
        size += v.size();
    data_.reserve(size);
    ends_.reserve(values.size());
    for (auto v : values) {
        data_.append(v);
        ends_.push_back(static_cast<std::uint32_t>(data_.size()));
    }
}

std::string_view TTableauAssociatif::value_at(int index) const {
    std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(data_).substr(begin, ends_[index] - begin);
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
    data_.append(valeur);
    ends_.push_back(static_cast<std::uint32_t>(data_.size()));
}

void TTableauAssociatif::AjoutElement(int index, std::string_view valeur) {
    check_position(index);
    replace_value(index, valeur);
}

void TTableauAssociatif::replace_value(int index, std::string_view valeur) {
    std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    std::uint32_t old_size = ends_[index] - begin;
    data_.replace(begin, old_size, valeur);
    auto delta = static_cast<std::int64_t>(valeur.size()) - old_size;
    for (std::size_t i = index; i < ends_.size(); ++i)
        ends_[i] = static_cast<std::uint32_t>(ends_[i] + delta);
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
