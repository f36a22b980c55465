/*
 * Loads a dataset's rows into memory and walks them with a 1-based cursor. TRowMaker maps field
 * names to key slots once, then packs each row's values into shared blocks. TLoadDataSet fills its
 * deque through it. Its reading, searching, summing and editing methods all move the cursor that
 * Read advances, so a caller walking rows starts with Top or Position.
 */
#include "load_dataset.h"

#include "errors.h"

#include "nombre.h"

namespace {

// Blocks start at 1024 bytes and double with each new one (2048, 4096, …) up to 65536, then stay
// there.
constexpr std::size_t first_block_size = 1024;
constexpr std::size_t largest_block_size = 64 * 1024;

} // namespace

struct TRowMaker::Block {
    explicit Block(std::size_t size) : storage(new char[size]), size(size) {}
    // Never moved once made: the rows are handed out while more are added.
    std::deque<TTableauAssociatif> rows;
    std::unique_ptr<char[]> storage;
    std::size_t size;
    std::size_t used = 0;
};

// Fields a, b, a give keys {a, b} and slots 0, 1, 0, so in make_row the second a overwrites the
// first.
TRowMaker::TRowMaker(const TDataSet& source) : next_block_size_(first_block_size) {
    auto names = std::make_shared<TTableauAssociatif::Keys>();
    for (int f = 0; f < source.FieldCount(); ++f) {
        auto name = source.FieldName(f);
        int slot = 0;
        while (slot < static_cast<int>(names->size()) && (*names)[slot] != name)
            ++slot;
        if (slot == static_cast<int>(names->size())) names->push_back(std::move(name));
        slot_of_field_.push_back(slot);
    }
    keys_ = std::move(names);
}

void TRowMaker::start_block(std::size_t row_size) {
    // A row larger than the planned size still fits, because the block takes the row's own size.
    const std::size_t size = std::max(next_block_size_, row_size);
    block_ = std::make_shared<Block>(size);
    next_block_size_ = std::min(2 * next_block_size_, largest_block_size);
}

TRow TRowMaker::make_row(const TDataSet& source) {
    values_.assign(keys_->size(), {});
    for (std::size_t f = 0; f < slot_of_field_.size(); ++f)
        values_[slot_of_field_[f]] = source.AsString(static_cast<int>(f));
    const std::size_t size = TTableauAssociatif::packed_size(values_);
    // A row of long texts (a description) has a buffer of its own rather than most of a block.
    if (size > largest_block_size / 4) return std::make_shared<TTableauAssociatif>(keys_, values_);
    // When the current block lacks room a new one starts; the old block's rest stays unused, and
    // the block lives on through its rows.
    if (!block_ || block_->size - block_->used < size) start_block(size);
    auto& row = block_->rows.emplace_back(keys_, values_, block_->storage.get() + block_->used);
    block_->used += size;
    // The row shares the block's reference count: the block lives while any of its rows does.
    return TRow(block_, &row);
}

// A one-off maker, so the row gets a block of its own of at least 1024 bytes.
TRow TLoadDataSet::AjouterEnreg(TDataSet& dataset) const {
    return TRowMaker(dataset).make_row(dataset);
}

TRow TLoadDataSet::AjouterEnreg(const TTableauAssociatif& dataset) const {
    auto row = std::make_shared<TTableauAssociatif>();
    for (int i = 0; i < dataset.GetCount(); ++i)
        row->AjoutElement(dataset.key_at(i), dataset.value_at(i));
    return row;
}

void TLoadDataSet::DestroyLines() {
    resultat.clear();
    ligne.reset();
}

// The cursor ends at 1, so the next Read returns the first row; an empty result reads as already
// at the end.
const TResultDataSet& TLoadDataSet::LoadDataSet(TDataSet& dataset) {
    DestroyLines();
    index = 0;
    dataset.Open();
    TRowMaker maker(dataset);
    while (!dataset.Eof()) {
        resultat.push_back(maker.make_row(dataset));
        dataset.Next();
    }
    dataset.Close();
    index = 1;
    return resultat;
}

TRow TLoadDataSet::Read() {
    // Before the first row or past the last, Read returns null and leaves the current row
    // unchanged.
    if (index < 1 || index > Count()) return nullptr;
    ligne = resultat[index - 1];
    ++index;
    return ligne;
}

std::string TLoadDataSet::Get(std::string_view cle) const {
    return ligne ? ligne->ObtenirValeur(cle) : std::string();
}

bool TLoadDataSet::Top() {
    return Position(1);
}

// True when p lies at or before the end; p below 1 also passes, but Read then returns null.
bool TLoadDataSet::Position(int p) {
    index = p;
    return !EndOf();
}

// On a match the cursor steps back one, so the matched row is current and also the next Read. With
// no match, or a column missing from the first row, the cursor stays moved.
bool TLoadDataSet::Position(std::string_view cle, std::string_view valeur) {
    Top();
    if (Count() == 0) return false;
    // Only the first row decides whether the column exists.
    if (!Read()->RechercheElem(cle)) return false;
    Top();
    bool found = false;
    while (!EndOf() && !found)
        found = Read()->ObtenirValeur(cle) == valeur;
    if (found) Position(index - 1);
    return found;
}

std::vector<std::string> TLoadDataSet::Column(std::string_view cle) {
    std::vector<std::string> values;
    values.reserve(resultat.size());
    Top();
    while (auto row = Read())
        values.push_back(row->ObtenirValeur(cle));
    return values;
}

double TLoadDataSet::SumColumn(std::string_view cle) {
    double sum = 0.0;
    Top();
    while (auto row = Read())
        sum += Conversion(row->ObtenirValeur(cle));
    return sum;
}

double TLoadDataSet::SumColumn(int p) {
    double sum = 0.0;
    Top();
    while (auto row = Read())
        sum += Conversion(row->ObtenirValeur(p));
    return sum;
}

// Pushes flux_add's own row pointers, so both datasets then hold the same rows; flux_add's cursor
// ends past its end.
void TLoadDataSet::AjouterDesLignes(TLoadDataSet& flux_add) {
    const int n = flux_add.Count();
    flux_add.Top();
    for (int i = 0; i < n; ++i)
        resultat.push_back(flux_add.Read());
}

void TLoadDataSet::AjouterDesLignes(const TTableauAssociatif& flux_add) {
    resultat.push_back(AjouterEnreg(flux_add));
}

// {"2", "x", "nom", "y"} puts x at position 2 and y under nom; an odd last element is dropped.
void TLoadDataSet::AjouterDesLignes(const std::vector<std::string>& flux_add) {
    TTableauAssociatif built;
    for (std::size_t k = 0; k + 1 < flux_add.size(); k += 2) {
        const auto& key = flux_add[k];
        const auto& value = flux_add[k + 1];
        if (int position; text_to_int32(key, position))
            built.AjoutElement(position, value);
        else
            built.AjoutElement(std::string_view(key), value);
    }
    AjouterDesLignes(built);
}

// Overwrites rows from indice on with flux_edit's remaining rows, stopping when either runs out;
// no row is added.
void TLoadDataSet::ModifierDesLignes(int indice, TLoadDataSet& flux_edit) {
    if (indice < 1) throw ListIndexError(indice - 1);
    Position(indice);
    for (int p = indice; p <= Count() && !flux_edit.EndOf(); ++p)
        resultat[p - 1] = flux_edit.Read();
}

void TLoadDataSet::SupprimerUneLigne(int indice) {
    if (indice < 1 || indice > Count()) throw ListIndexError(indice - 1);
    // Each Read leaves index two past the 0-based slot just read, so index - 3 is the slot before
    // it. Deleting row 2 of 4 moves rows 3 and 4 into slots 2 and 3, then drops the last.
    Position(indice + 1);
    while (auto row = Read())
        resultat[index - 3] = std::move(row);
    resultat.pop_back();
}

// keep_last may not exceed Count(); the new rows go in before the last keep_last rows, which stay
// at the end.
void TLoadDataSet::append_rows(std::vector<TRow>&& rows, int keep_last) {
    resultat.insert(resultat.end() - keep_last, std::make_move_iterator(rows.begin()),
                    std::make_move_iterator(rows.end()));
}

void TLoadDataSet::reorder(const std::vector<std::uint32_t>& order) {
    TResultDataSet sorted;
    // The rows are taken in no particular order: the ones a few places on are asked for ahead.
    constexpr std::size_t ahead = 16;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + ahead < order.size()) __builtin_prefetch(&resultat[order[k + ahead]]);
        // Each source row is moved out once, so order must name every position exactly once.
        sorted.push_back(std::move(resultat[order[k]]));
    }
    resultat = std::move(sorted);
}

double Conversion(std::string_view valeur) {
    double value = 0.0;
    return read_number(valeur, value) ? value : 0.0;
}
