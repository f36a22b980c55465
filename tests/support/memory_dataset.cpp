/*
 * Reads the current record's field as text, an empty view standing for a NULL field.
 */
#include "memory_dataset.h"

std::string_view MemoryDataSet::AsString(int i) const {
    const auto& value = records_[current_][i];
    return value ? std::string_view(*value) : std::string_view();
}
