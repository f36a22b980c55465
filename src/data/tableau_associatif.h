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
// offsets, and reading a value of a row (a sort reads one of each of a million rows) reaches one block. Rows
// made by the thousand pack their values side by side in storage that their maker provides (TRowMaker):
// a loaded table of a million rows then costs less than the client library's own copy of the result.
class TTableauAssociatif {
public:
    using Keys = std::vector<std::string>;

    TTableauAssociatif() = default;
    // A row with the given (shared) keys and one value per key, in the same order.
    TTableauAssociatif(std::shared_ptr<const Keys> keys, const std::vector<std::string_view>& values);
    // The same row, its values packed into `storage` (packed_size(values) bytes), which the caller keeps as
    // long as the row. A change to the row moves its values into a buffer of its own.
    TTableauAssociatif(std::shared_ptr<const Keys> keys, const std::vector<std::string_view>& values,
                       char* storage);
    static std::size_t packed_size(const std::vector<std::string_view>& values);

    TTableauAssociatif(const TTableauAssociatif& other);
    TTableauAssociatif(TTableauAssociatif&& other) noexcept;
    TTableauAssociatif& operator=(TTableauAssociatif other) noexcept;
    ~TTableauAssociatif();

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
    // Asks the processor for the row's values ahead of reading them: a pass over a million rows otherwise
    // waits for memory at each one.
    void prefetch_values() const {
        __builtin_prefetch(data_);
        __builtin_prefetch(data_ + 64);
    }

private:
    void check_position(int index) const;
    void replace_value(int index, std::string_view valeur);
    // The values, each a view into this row's buffer.
    std::vector<std::string_view> values() const;
    // Packs the values into a new buffer of the row's own, in place of the one it had.
    void set_values(const std::vector<std::string_view>& values);
    // Packs the values, their end offsets first, into `storage`.
    static void pack(const std::vector<std::string_view>& values, char* storage);
    std::size_t data_size() const;
    // The end of value `index` among the texts (the texts start after the offsets).
    std::uint32_t end_of(int index) const;
    std::size_t texts_start() const { return count_ * sizeof(std::uint32_t); }

    std::shared_ptr<const Keys> keys_;
    char* data_ = nullptr; // the end offset of each value, then the values' texts
    std::uint32_t count_ = 0;
    bool owns_data_ = true; // false when the buffer belongs to the row's maker
};
