#pragma once
// The eight quick-entry lists SdbFile\QLr1.txt .. QLr8.txt as the quick
// entry windows see them: read whole into the columns of one grid, a line
// deleted, and a food added to its group's list by the group rule. Text is
// GBK with CR LF after every line; the order of the lines is the order shown.
//
// A list file that is missing is reported and created empty; whatever
// needed it goes on with the empty list.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

#include <array>

namespace zelk::quicklists {

inline constexpr int kCount = 8;
// Rows a grid of the lists shows at least.
inline constexpr int kMinRows = 20;

// "QLr<list>.txt" and its path below the application folder (list 1..8).
QString FileName(int list);
QString RelativePath(int list);
// The group's name in messages: "[谷薯豆类]" ...
QString GroupName(int list);
// What is said of a missing file.
QString MissingFileMessage(int list);

// Names compared as the lists compare them: the decoded text, ASCII letters
// folded, every other character as it is.
bool SameName(const QString& a, const QString& b);

struct Lists {
  std::array<QStringList, kCount> columns;  // lines as the files hold them
  std::array<bool, kCount> missing{};       // the file was not there
  int rowCount = kMinRows;                  // longest list, at least kMinRows
};

// Reads every list file of the application folder given; a missing one is
// created empty. Touches nothing but the files, so it may run off the
// window thread. The list files below are those of the folder given too.
Lists Read(const QString& appFolder);
// The messages for the files Read found missing, in list order.
Outcome MissingFiles(const Lists& lists);
// The longest list, at least kMinRows.
int GridRowCounts(const Lists& lists);

// Deletes line `row` (0-based) of the list and rewrites the file whole; a
// row past the end changes nothing.
Outcome DeleteLine(const QString& appFolder, int list, int row);

// The group rule: the lists whose group holds a food of these categories,
// in list order; the first that lacks the name gets it appended. A list that
// holds it already is passed over, unless `addingToLists` (the user adds to
// the quick lists): then the warning "“<name>”在[<group>]中已经存在！" ends the
// add. A food of no group goes nowhere. Gives the list added to (0: none).
Result<int> UpdateQuickEntryList(const QString& appFolder, const QString& name,
                                 const QString& category1, const QString& category2,
                                 bool addingToLists);

}  // namespace zelk::quicklists
