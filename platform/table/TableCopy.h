#pragma once
// Whole-table work of the engine done in one statement instead of a post or
// a read per row: appending the rows of one table file to another as they
// are stored, and finding a row with a number outside its range. Callers
// keep their row-by-row path for the tables these decline.
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace db {

class Table;

// Which rows of `from` appendRowsAsStored takes: those whose field `keep`
// (a position in `from`, -1 for none) is neither null nor the empty text
// and whose field `match` (-1 for none) holds the text `matchText`; when
// `count` is not -1, the copy is declined unless that many rows are taken.
// `numbersHeld` says the caller found Table::numberFieldsHoldNumbers() of
// `from` true: its float fields are not looked at again.
struct RowsTaken {
  int keep = -1;
  int match = -1;
  QString matchText;
  int count = -1;
  bool numbersHeld = false;
};

// Appends to `to` the rows of `from`'s file in their stored order, each
// field pair (position in `from`, position in `to`) copied as stored, with
// one INSERT ... SELECT; the fields of `to` named by no pair stay empty.
// This is done only when it gives the rows a post of the same values would:
// both fields of every pair have the same type (string, memo, float,
// integer, boolean, blob or graphic), and no row taken holds a value that a
// post would change (text where a number belongs or the other way round,
// the empty text, text that may be wider than the target field, an integer
// beyond 32 bits, a boolean other than 0 and 1, an empty blob). `from` must
// be open without an index order; `to` open and not in a batch. Gives
// false, having written nothing, when it declined; engine errors are
// thrown.
bool appendRowsAsStored(Table& from, Table& to, const std::vector<std::pair<int, int>>& fields,
                        const RowsTaken& rows = {});

// What a caller knows already of the rows of a table it copies: nothing;
// that its float fields hold numbers (Table::numberFieldsHoldNumbers); or
// that every row is one a post would store as it is into the target
// (pagesHoldRowsAsStored of its file with the target's fields, TablePages.h).
enum class KnownRows { Nothing, NumbersHeld, AsStored };

// Appends to `to` the rows of `from` at the positions `viewRows` of its view,
// in the order given, each field pair copied as stored under the conditions
// of appendRowsAsStored (those `known` does not settle already). `from` must be open
// without an index order or a filter, so that its view is every row of its
// file; `to` open and not in a batch. The rows go over kRowsPerCopy at a
// time, one statement each, numbered on from the last row of `to` as posts
// number them, and `afterStatement` (when given) is told how many rows went
// over so far between the statements, while none is under way: a caller
// lets the window's events run there. Gives false, having written nothing, when it
// declined; engine errors are thrown.
inline constexpr size_t kRowsPerCopy = 512;
bool appendRowsInOrder(Table& from, Table& to, const std::vector<std::pair<int, int>>& fields,
                       const std::vector<int>& viewRows, KnownRows known = KnownRows::Nothing,
                       const std::function<void(size_t copied)>& afterStatement = {});

// A number range of one field (by position) of an open table.
struct FieldRange {
  int field = -1;
  double min = 0.0;
  double max = 0.0;
};

// Whether some row of the table's file taken as appendRowsAsStored takes
// rows (every row by default) holds, in one of the fields, a value other
// than a number within the field's range: a number below its min or above
// its max (an infinity among them), text or a blob; null is none. One
// statement, whatever the table's filter. Nothing when `rows.count` is not
// -1 and not the number of rows taken.
std::optional<bool> anyNumberOutside(Table& table, const std::vector<FieldRange>& ranges,
                                     const RowsTaken& rows = {});

// One pass over the number fields (integer, float, boolean) and the ranged
// fields of the open table's file: `numbersHeld` is what
// Table::numberFieldsHoldNumbers() gives, and `withinRanges` false when some
// row taken as `rows` says (its count aside; every row by default) holds, in
// one of the ranged fields, a value anyNumberOutside would find; `taken`
// counts the rows taken, for the caller to compare with a count of its own.
// withinRanges and taken mean nothing when numbersHeld is false: the scan
// stops at the first value that is not a number. A field position of `rows`
// beyond the table is thrown as an error.
struct NumberScan {
  bool numbersHeld = true;
  bool withinRanges = true;
  long long taken = 0;
};
NumberScan scanNumbers(Table& table, const std::vector<FieldRange>& ranges, const RowsTaken& rows = {});

// The text of one text field (by position) of every row of the open table's
// file, in stored order, whatever the table's filter: null and the empty
// text both as the empty text, a number as its text. One statement, without
// the view or its values; a position beyond the table is thrown as an error.
std::vector<QString> storedTexts(Table& table, int field);

}  // namespace db
