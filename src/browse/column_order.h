#pragma once

class TLoadDataSet;

// Sorts every row of a dataset by the value at a position: as dates when every value of that column reads as
// a date in the regional short date format, as numbers when every value reads as a number, otherwise as texts
// in the regional collation. Empty values come first; equal values keep their order.
void sort_rows_by_position(TLoadDataSet& dataset, int position, bool descending);
