#pragma once
// A table file from outside read straight from its pages: one pass that
// proves the file whole (what SQLite's quick_check proves) and every row of
// its data table one that a post would store unchanged, at a fraction of
// what the same checks cost through SQL, where every value is decoded by
// the statement machine. Then the rows go over record by record.
#include "platform/table/FieldDef.h"
#include "platform/table/TableCopy.h"

#include <QString>

#include <optional>
#include <vector>

namespace db {

class Table;

// How every row must look. `target` is the layout the rows go into, field
// by field at the same positions as in the file: each stored value must be
// of the field's type as a post would store it (text no wider than the
// field, never the empty text; a whole number of 32 bits in an integer; 0
// or 1 in a boolean; a non-empty blob), a ranged field a number within its
// range or null, the fields `keep` non-null, the fields `empty` null, and
// no text field of `refused` the text given there (a value the caller's
// read would change).
struct RefusedText {
  int field = -1;
  QString text;
};
struct StoredRowRules {
  FieldDefs target;
  std::vector<FieldRange> ranges;
  std::vector<int> keep;
  std::vector<int> empty;
  std::vector<RefusedText> refused;
  // A text field whose longest stored text PagesSeen gives (-1 for none).
  int measured = -1;
};

// The number of rows of the closed table file at `filePath` when its pages
// show it whole (every page of it in one tree, every tree, page, cell and
// record well-formed, the rows in order) and every row follows the rules;
// nothing otherwise, also for whatever the reader does not know (a file
// with free pages, another text encoding, reserved bytes): the caller then
// takes its checked path, which tells a damaged file from a good one.
//
// `seen`, when given, tells whether the file holds what a file made anew
// for the target's fields (createTable, no index, no password) holds once
// appendRowsOfCheckedFile took those rows into it: the same schema and
// definitions word for word, and the rows numbered 1 on as the append
// numbers them. A copy of the file can then stand for that table.
//
// For the rules' `measured` field it gives the length in bytes of its
// longest text as stored (UTF-8), or -1 when some text of it is not
// well-formed UTF-8 (a read would change it).
struct PagesSeen {
  bool asAppended = false;
  long long longestMeasured = -1;
};
// And `records`, when given, takes every record as it lies, in stored
// order, and the texts of the fields it names; it is left empty when
// nothing is given.
struct StoredRecords {
  // Text fields (string or memo, by position) whose texts are kept.
  std::vector<int> textFields;
  // The fields the records were checked against (the rules' target).
  FieldDefs fields;
  // The file as it was read, which holds the records that lie in one
  // page; those spread over overflow pages are gathered in `spilled`.
  QByteArray file, spilled;
  struct Span {
    qsizetype from = 0;
    qsizetype length = 0;
    bool spilled = false;
  };
  std::vector<Span> spans;
  // textFields.size() texts a record, as a read gives them: null for null.
  std::vector<QString> texts;
  size_t size() const { return spans.size(); }
  // The record r as it lies.
  const char* record(size_t r) const {
    return (spans[r].spilled ? spilled.constData() : file.constData()) + spans[r].from;
  }
};
std::optional<long long> pagesHoldRowsAsStored(const QString& filePath, const StoredRowRules& rules,
                                               PagesSeen* seen = nullptr, StoredRecords* records = nullptr);

// The texts of the fields `texts.textFields` of every row of the table
// file at `filePath`, read off its pages as pagesHoldRowsAsStored reads
// them under `rules`, which every row must follow; the records themselves
// are not kept. Tables of the engine may hold the file open, none of them
// in a batch (each change they made is then in the file). The number of
// rows, or nothing where pagesHoldRowsAsStored gives nothing.
std::optional<long long> textsOfPages(const QString& filePath, const StoredRowRules& rules,
                                      StoredRecords& texts);

// Writes the records at the positions `order` (in that order) into the
// table file of `to`, closed, empty and made anew by createTable without an
// index for the fields the records were checked against, as the pages of a
// table that took them by appends in that order would hold them: the rows
// numbered 1 on. Each record goes over as it lies, so this gives the rows a
// post gives only for records pagesHoldRowsAsStored read under rules whose
// target is `to`'s fields. Gives false, having written nothing, when `to`
// is open or in use, holds rows or anything but its definitions, the file
// is one the page reader does not know, or a record would need an overflow
// page; a file that cannot be written is thrown as an error.
bool writeRecordsInOrder(const StoredRecords& records, const std::vector<int>& order, Table& to);

// Appends the rows of the closed table file at `fromPath`, whose pages
// pagesHoldRowsAsStored read (`rows` rows), to the table file of `to`
// (open or closed), empty and not in a batch, of the same fields at the
// same positions: each record goes over as it lies. Gives false, having written nothing, when `to` is not empty
// or another number of rows went over; engine errors are thrown.
bool appendRowsOfCheckedFile(const QString& fromPath, Table& to, long long rows);

}  // namespace db
