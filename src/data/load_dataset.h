#pragma once

#include "dataset.h"
#include "nombre.h" // Conversion is read_number's lenient form: the readers of values have both
#include "tableau_associatif.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TRow = std::shared_ptr<TTableauAssociatif>;
// Rows are held by reference: two datasets may hold the same row, which lives while any of them does.
// A sequence in blocks rather than one array: a list of a million rows that grows while the window shows it
// never has to be moved whole to a larger array (tens of milliseconds each time, the window held meanwhile).
using TResultDataSet = std::deque<TRow>;

// Makes rows from the current record of a source: field names become keys in order, shared by every row
// made, and a repeated name keeps the position of its first field (the value of the last one wins, as an
// update by key would).
//
// A listing is a million rows: made one by one, each would cost two allocations and a reference count of
// its own, more than the client library's whole copy of the result. The rows are made instead in blocks
// that hold hundreds of them and their values side by side, and each row shares its block's reference
// count. A block lives while any of its rows does.
class TRowMaker {
public:
    explicit TRowMaker(const TDataSet& source);
    // One maker fills its blocks: two would write over each other's rows.
    TRowMaker(const TRowMaker&) = delete;
    TRowMaker& operator=(const TRowMaker&) = delete;
    TRow make_row(const TDataSet& source);

private:
    struct Block;
    void start_block(std::size_t row_size);

    std::shared_ptr<const TTableauAssociatif::Keys> keys_;
    std::vector<int> slot_of_field_;
    std::vector<std::string_view> values_;
    std::shared_ptr<Block> block_;
    // The size of the next block's values: small for the first, for a result of a few rows, then growing.
    std::size_t next_block_size_;
};

// An in-memory table of text rows with a 1-based cursor: the cursor designates the row that the next
// Read returns, and the current row is the one that the last Read returned.
class TLoadDataSet {
public:
    TLoadDataSet() = default;
    TLoadDataSet(const TLoadDataSet&) = delete;
    TLoadDataSet& operator=(const TLoadDataSet&) = delete;

    TRow AjouterEnreg(TDataSet& dataset) const;
    TRow AjouterEnreg(const TTableauAssociatif& dataset) const;
    void DestroyLines();
    const TResultDataSet& LoadDataSet(TDataSet& dataset);

    bool EndOf() const { return index > Count(); }
    int Count() const { return static_cast<int>(resultat.size()); }
    TRow Read();
    std::string Get(std::string_view cle) const;
    bool Top();
    bool Position(int p);
    bool Position(std::string_view cle, std::string_view valeur);
    std::vector<std::string> Column(std::string_view cle);
    double SumColumn(std::string_view cle);
    double SumColumn(int p);

    void AjouterDesLignes(TLoadDataSet& flux_add);
    void AjouterDesLignes(const TTableauAssociatif& flux_add);
    void AjouterDesLignes(const std::vector<std::string>& flux_add);
    void ModifierDesLignes(int indice, TLoadDataSet& flux_edit);
    void SupprimerUneLigne(int indice);

    // Appends rows made elsewhere (a listing read while it arrives), before the last `keep_last` rows.
    void append_rows(std::vector<TRow>&& rows, int keep_last = 0);

    // The cursor and the current row, as the operations above leave them.
    int cursor() const { return index; }
    const TRow& current() const { return ligne; }
    // The rows, for readers that go through them all without moving the cursor.
    const TResultDataSet& rows() const { return resultat; }
    // Puts the rows in the given order: position k receives the row that was at position order[k] (0-based,
    // every position once). The cursor stays where it is.
    void reorder(const std::vector<std::uint32_t>& order);

private:
    int index = 0;
    TRow ligne;
    TResultDataSet resultat;
};

// Reads a value text as a number in the regional format (read_number); 0.0 when it cannot be read.
double Conversion(std::string_view valeur);
