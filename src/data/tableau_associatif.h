#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TTableauAssociatif;

// One key/value element of a row, as a caller sees it.
struct TElementTableauAssociatif {
    std::string cle;
    std::string valeur;
};

// A reference to one element inside a row; stays valid while the row exists, since elements never move.
class PElementTableauAssociatif {
public:
    PElementTableauAssociatif() = default;
    PElementTableauAssociatif(const TTableauAssociatif* row, int position) : row_(row), position_(position) {}

    explicit operator bool() const { return row_ != nullptr; }
    int position() const { return position_; }
    std::string_view cle() const;
    std::string_view valeur() const;

private:
    const TTableauAssociatif* row_ = nullptr;
    int position_ = -1;
};

// One row of a result: key/value texts in order of first insertion, keys unique, compared byte for byte.
//
// Rows of one result all carry the same column names, so the key list is shared between them and copied
// only when one row gains a key of its own. The values of a row are packed in one buffer, after their end
// offsets: a loaded table of many thousand rows then costs little more than the client library's own copy
// of the result, and reading a value of a row (a sort reads one of each of a million rows) reaches one block.
class TTableauAssociatif {
public:
    using Keys = std::vector<std::string>;

    TTableauAssociatif() = default;
    // A row with the given (shared) keys and one value per key, in the same order.
    TTableauAssociatif(std::shared_ptr<const Keys> keys, const std::vector<std::string_view>& values);

    int GetCount() const { return static_cast<int>(count_); }
    PElementTableauAssociatif RechercheElem(std::string_view cle) const;
    void AjoutElement(std::string_view cle, std::string_view valeur);
    void AjoutElement(int index, std::string_view valeur);
    std::string ObtenirValeur(std::string_view cle) const;
    std::string ObtenirValeur(int index) const;
    std::string Key(int index) const;

    // Unchecked views for callers that have already checked the position.
    std::string_view key_at(int index) const { return (*keys_)[index]; }
    std::string_view value_at(int index) const;

private:
    void check_position(int index) const;
    void replace_value(int index, std::string_view valeur);
    // The end of value `index` among the texts (the texts start after the offsets).
    std::uint32_t end_of(int index) const;
    void set_end(int index, std::uint32_t end);
    std::size_t texts_start() const { return count_ * sizeof(std::uint32_t); }

    std::shared_ptr<const Keys> keys_;
    std::string data_; // the end offset of each value, then the values' texts
    std::uint32_t count_ = 0;
};
