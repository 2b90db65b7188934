#pragma once
// The texts of a dish (one row of the text table, linked to the dish by
// 关联): which field each text box of the dish library window edits and how
// many GBK bytes it holds, how an edit is kept inside that width, the
// editing session of one box (begin, post and compare), and what the large
// editing window reads and writes. Texts are stored as plain text with CRLF
// line ends; the boxes show them with bare line feeds.
#include "core/routines/Outcome.h"

#include <QString>

#include <array>
#include <optional>

class DishLibraryTables;

namespace zelk::dishtexts {

// The eight boxes. The first five are the multi-line ones, numbered as the
// large editing window knows them.
enum class Box {
  Method = 1,      // 做法
  Features = 2,    // Field_特点
  Properties = 3,  // 性味
  Extras = 4,      // Field_辅料
  Effects = 5,     // Field_功效
  Taste = 6,       // 口味
  Suitable = 7,    // 宜
  Avoid = 8,       // 忌
};
constexpr int kBoxCount = 8;

bool isMultiLine(Box box);
// The box of a large-window number 1..5; nothing for any other number.
std::optional<Box> boxOfNumber(int number);
// The field of the text table the box shows.
QString fieldOf(Box box);
// Its width in GBK bytes of the stored text; 0 for the memo without limit.
int widthOf(Box box);

// The stored form of a shown text (line feeds become CRLF) and back (CRLF
// and lone CR become line feeds).
QString storedText(const QString& shown);
QString shownText(const QString& stored);
// GBK bytes of the shown text once stored (a line feed counts two).
int storedBytes(const QString& shown);
// The longest start of the shown text whose stored form fits in maxBytes,
// never cut inside a character (a surrogate pair stays whole).
QString fitShown(const QString& shown, int maxBytes);

// An edit of a box, kept inside the width: the characters the edit put in
// are cut at the end until the whole text fits, the rest of the text stays.
// Typing a character that does not fit leaves the text as it was (input
// stops); a longer insertion (a paste, a text put in by the input method)
// that had to be cut says so.
struct FittedEdit {
  QString text;
  int caret = 0;      // after what was kept of the insertion
  bool cut = false;   // something of the edit was left out
  bool warn = false;  // a multi-character insertion was cut
};
FittedEdit fitEdit(const QString& before, const QString& after, int maxBytes);
// What a box says when an insertion or an opened file had to be cut.
QString cutWarning(int maxBytes);

// The large editing window's header for a box of number 1..5: "菜肴做法",
// "菜肴特点", "性味", "辅料名称", "功效".
QString largeWindowHeader(Box box);

// An outside text file for the large window: GBK, or UTF-8 when it starts
// with its byte-order mark; the shown form. "文件不存在" (an error) when there
// is no such file; files beyond a few megabytes are refused.
Result<QString> ReadTextFile(const QString& path);
// The same, cut to what the box holds, with the cut warning as a notice.
Result<QString> ReadTextFileForBox(const QString& path, Box box);

// ---- the text row of the current dish ---------------------------------------

// The stored text of the box in the current text row, shown form; empty
// when there is no row.
Result<QString> currentText(DishLibraryTables& lib, Box box);
// Whether the text table is open on a row that can be edited.
Result<bool> hasTextRow(DishLibraryTables& lib);
// What the boxes show of the current dish: whether there is a dish with a
// link key to type for, and the text of each box (by its number).
struct ShownTexts {
  bool hasDish = false;
  std::array<QString, kBoxCount + 1> texts;
};
Result<ShownTexts> ReadShownTexts(DishLibraryTables& lib);
// Makes the current dish's text row the text table's current one: reopens
// the table when it was closed (an open that failed to restore leaves it
// so) and adds the row when the dish has none. False when there is no dish
// with a link key, or the table cannot be opened; the current dish that
// cannot be read is the failure.
Result<bool> EnsureTextRow(DishLibraryTables& lib);
// Writes the shown text into the box's field of the current text row and
// posts it. The text is fitted first (the engine would cut silently); a text
// that had to be cut comes back with the warning as a notice.
Outcome WriteText(DishLibraryTables& lib, Box box, const QString& shown);

// The editing of one box at a time: begun when the mouse comes over a box
// while no box is being edited, finished (posted and compared) when the
// mouse goes over the window's background, when the box loses the focus, at
// the start of a save and at the start of every close.
class TextEditing {
 public:
  explicit TextEditing(DishLibraryTables& lib) : lib_(lib) {}

  bool editing() const { return editing_; }
  Box box() const { return box_; }
  const QString& link() const { return link_; }
  // Remembers the box's stored text (EnsureTextRow first). False when no
  // text row can be edited (no dish, a dish without a link key).
  Result<bool> begin(Box box);
  // Whether the text table is still on the row of the dish the text is
  // typed for.
  Result<bool> onItsRow() const;
  // Posts the box's shown text and compares it with the text at the start.
  // The outcome carries a cut's warning; `changed` tells whether the text
  // differs, which makes the library changed.
  Outcome finish(const QString& shown, bool* changed);
  // Ends the editing without writing (the row went away under it).
  void drop() { editing_ = false; }

 private:
  DishLibraryTables& lib_;
  bool editing_ = false;
  Box box_ = Box::Method;
  QString link_;  // the dish the text is typed for
  QString startText_;
};

}  // namespace zelk::dishtexts
