/*
 * Moves dish texts between edit boxes and the text table and holds them to the byte limit of their
 * box. A text has two forms: shown, with bare newlines, and stored, with CR LF; limits count
 * stored bytes. An editing session runs from begin to finish: begin makes sure the dish has a text
 * row and remembers its link and starting text, and finish writes to the row of that link even
 * when the table has moved to another dish meanwhile.
 */
#include "core/dishes/DishTexts.h"

#include "core/basedata/Folders.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/tables/DayFields.h"
#include "core/routines/Attempt.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace zelk::dishtexts {
namespace {

using dayfields::kLink;
const QString kMissingFile = QStringLiteral("文件不存在");
// An outside text bigger than this is no dish text.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Whether the text table is open on a row that can be edited.
bool onTextRow(db::Table& t) {
  // A row being inserted counts even while the table is otherwise empty. A null link means the row
  // belongs to no dish.
  return t.isOpen() && (!t.isEmpty() || t.state() == db::State::Insert) && !t.field(kLink).isNull();
}

// The shown text of the box in the current text row; empty without one.
QString textOfRow(DishLibraryTables& lib, Box box) {
  if (!onTextRow(lib.texts)) return {};
  return shownText(lib.texts.field(fieldOf(box)).asString());
}

// Bytes of one character of the shown form once stored.
int charBytes(const QString& s, int at, int* length) {
  *length = (s[at].isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate()) ? 2 : 1;
  // A newline is stored as CR LF and so takes two bytes.
  if (s[at] == QLatin1Char('\n')) return 2;
  if (s[at].unicode() < 0x80) return 1;
  return gbk::byteLength(s.mid(at, *length));
}

int codePoints(const QString& s) { return int(s.toUcs4().size()); }

}  // namespace

bool isMultiLine(Box box) { return int(box) >= 1 && int(box) <= 5; }

std::optional<Box> boxOfNumber(int number) {
  // The same range as in isMultiLine; the two have to change together.
  if (number < 1 || number > 5) return std::nullopt;
  return Box(number);
}

// These are column names of the text table. The conversion of old tables writes to the same names,
// so a change here also moves where converted texts land.
QString fieldOf(Box box) {
  switch (box) {
    case Box::Method: return QStringLiteral("做法");
    case Box::Features: return QStringLiteral("Field_特点");
    case Box::Properties: return QStringLiteral("性味");
    case Box::Extras: return QStringLiteral("Field_辅料");
    case Box::Effects: return QStringLiteral("Field_功效");
    case Box::Taste: return QStringLiteral("口味");
    case Box::Suitable: return QStringLiteral("宜");
    case Box::Avoid: return QStringLiteral("忌");
  }
  return {};
}

// The limit in stored bytes. 0 means no limit, so callers test for a width above 0 before they
// cut.
int widthOf(Box box) {
  switch (box) {
    case Box::Method: return 0;
    case Box::Features:
    case Box::Extras: return 200;
    case Box::Properties: return 50;
    case Box::Effects:
    case Box::Suitable:
    case Box::Avoid: return 100;
    case Box::Taste: return 30;
  }
  return 0;
}

QString storedText(const QString& shown) {
  QString s = shown;
  // Expects the shown form: a CR LF already in the text would come out as CR CR LF.
  s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return s;
}

QString shownText(const QString& stored) {
  QString s = stored;
  // CR LF has to go first; replacing single CRs before it would turn one line break into two.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

int storedBytes(const QString& shown) {
  int bytes = 0;
  // charBytes sets n to 1 or 2 units, so a surrogate pair is passed in one step. The letter a, a
  // newline and 中 make 1 + 2 + 2 = 5 bytes.
  for (int i = 0, n = 0; i < shown.size(); i += n) bytes += charBytes(shown, i, &n);
  return bytes;
}

QString fitShown(const QString& shown, int maxBytes) {
  int bytes = 0;
  int i = 0;
  for (int n = 0; i < shown.size(); i += n) {
    const int b = charBytes(shown, i, &n);
    // Stops at the first character that does not fit, even if a later one would: 中文 with a limit
    // of 3 gives 中, 2 bytes.
    if (bytes + b > maxBytes) break;
    bytes += b;
  }
  return shown.left(i);
}

FittedEdit fitEdit(const QString& before, const QString& after, int maxBytes) {
  // What the edit put in: between the part both texts start with and the
  // part both end with.
  int prefix = 0;
  // Both scans are bounded by the shorter text so that start and end cannot overlap. From aa to
  // aaa the prefix is 2, the suffix 0, and the insertion is one a.
  const int shorter = int(std::min(before.size(), after.size()));
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  // Never split a surrogate pair between the kept start and the insertion.
  if (prefix > 0 && after[prefix - 1].isHighSurrogate()) --prefix;
  int suffix = 0;
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  // A kept end that would start in the middle of a surrogate pair gives that half back to the
  // insertion.
  if (suffix > 0 && after[after.size() - suffix].isLowSurrogate()) --suffix;
  const QString start = after.left(prefix);
  const QString end = after.right(suffix);
  const QString inserted = after.mid(prefix, after.size() - prefix - suffix);

  FittedEdit out;
  if (maxBytes <= 0 || storedBytes(after) <= maxBytes) {
    out.text = after;
    out.caret = prefix + int(inserted.size());
    return out;
  }
  // The kept start and end are paid for first and the insertion gets the rest. With 28 ASCII
  // characters, 5 more pasted in and a limit of 30, the budget is 2, so two of the five stay.
  const int budget = maxBytes - storedBytes(start) - storedBytes(end);
  const QString kept = budget > 0 ? fitShown(inserted, budget) : QString();
  out.text = start + kept + end;
  out.caret = prefix + int(kept.size());
  if (storedBytes(out.text) > maxBytes) {
    // The text was too long before the edit (stored by an older version).
    out.text = fitShown(out.text, maxBytes);
    // The second cut may end before the caret, which must not point past the text.
    out.caret = std::min(out.caret, int(out.text.size()));
  }
  out.cut = true;
  // A single typed character that does not fit is dropped with cut set but no warning; a longer
  // insertion warns. A surrogate pair counts as one character.
  out.warn = codePoints(inserted) > 1;
  return out;
}

QString cutWarning(int maxBytes) {
  // Counts two bytes for a Chinese character: a limit of 200 is announced as 100 characters or 200
  // bytes.
  return QStringLiteral("此处最多可记录%1个汉字（%2个字符），超出的部分已截去。")
      .arg(maxBytes / 2)
      .arg(maxBytes);
}

QString largeWindowHeader(Box box) {
  switch (box) {
    case Box::Method: return QStringLiteral("菜肴做法");
    case Box::Features: return QStringLiteral("菜肴特点");
    case Box::Properties: return QStringLiteral("性味");
    case Box::Extras: return QStringLiteral("辅料名称");
    case Box::Effects: return QStringLiteral("功效");
    default: return {};
  }
}

Result<QString> ReadTextFile(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return Outcome::error(kMissingFile);
  if (info.size() > kMaxFileBytes)
    return Outcome::error(QStringLiteral("文件“%1”太大，不是菜肴文字。").arg(info.fileName()));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return Outcome::error(QStringLiteral("文件“%1”不能读取。").arg(info.fileName()));
  QByteArray bytes = f.read(kMaxFileBytes + 1);
  QString text;
  // A UTF-8 byte order mark selects UTF-8 and is dropped from the text; anything else is decoded
  // as GBK.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    text = QString::fromUtf8(bytes.mid(3));
  else
    text = gbk::decode(bytes);
  return shownText(text);
}

Result<QString> ReadTextFileForBox(const QString& path, Box box) {
  Result<QString> read = ReadTextFile(path);
  const int width = widthOf(box);
  if (!read || width <= 0 || storedBytes(read.value()) <= width) return read;
  // Too long a text is not a failure: the result carries the cut text together with a warning.
  return {fitShown(read.value(), width), Outcome().notice(FailureKind::Warning, cutWarning(width))};
}

// ---- the text row -----------------------------------------------------------------

Result<bool> hasTextRow(DishLibraryTables& lib) {
  return attempt([&] { return onTextRow(lib.texts); });
}

Result<QString> currentText(DishLibraryTables& lib, Box box) {
  return attempt([&] { return textOfRow(lib, box); });
}

Result<ShownTexts> ReadShownTexts(DishLibraryTables& lib) {
  return attempt([&] {
    ShownTexts shown;
    db::Table& m = lib.dishes;
    // Taken from the dish table, while the texts come from the text table. A dish without a text
    // row gives true here and empty texts.
    shown.hasDish = m.isOpen() && !m.isEmpty() && !m.field(kLink).asString().isEmpty();
    for (int i = 1; i <= kBoxCount; ++i) shown.texts[size_t(i)] = textOfRow(lib, Box(i));
    return shown;
  });
}

Outcome WriteText(DishLibraryTables& lib, Box box, const QString& shown) {
  const Result<bool> row = hasTextRow(lib);
  if (!row) return row.outcome();
  if (!row.value()) return Outcome::warning(QStringLiteral("当前没有菜肴，文字未保存。"));
  db::Table& t = lib.texts;
  const int width = widthOf(box);
  QString fitted = shown;
  Outcome out;
  if (width > 0 && storedBytes(shown) > width) {
    fitted = fitShown(shown, width);
    out.notice(FailureKind::Warning, cutWarning(width));
  }
  const QString stored = storedText(fitted);
  const Outcome saved = attempt([&] {
    // An edit or insert already open is posted even when this text is unchanged, so the row does
    // not stay in edit state.
    if (t.field(fieldOf(box)).asString() != stored || editing(t)) {
      if (!editing(t)) t.edit();
      t.setValue(fieldOf(box), stored);
      t.post();
    }
  });
  if (!saved) {
    // A failed post would otherwise leave the table in edit state with the rejected text.
    if (editing(t)) t.cancel();
    return Outcome::error(QStringLiteral("菜肴文字未能保存。\n") + saved.failure().text);
  }
  return out;
}

Result<bool> EnsureTextRow(DishLibraryTables& lib) {
  db::Table& t = lib.texts;
  db::Table& m = lib.dishes;
  const Result<QString> link =
      attempt([&] { return m.isOpen() && !m.isEmpty() ? m.field(kLink).asString() : QString(); });
  if (!link) return link.outcome();
  if (link.value().isEmpty()) return false;
  const Result<bool> ready = attempt([&] {
    if (!t.isOpen()) {
      // A table without a name is bound to the working library. If its file does not exist, the
      // answer is false and none is created.
      if (t.tableName().isEmpty()) t.bind(folders::kWorking, QStringLiteral("CYBaseT.dat"));
      if (!t.exists()) return false;
      t.open();
    }
    // The filter is set again only if it is not already the one for this dish.
    if (!t.filtered() || t.filter() != db::Filter::equals(kLink, link.value()))
      t.applyFilter(db::Filter::equals(kLink, link.value()));
    // No row under the link yet: one is added with just the link, ready to take texts.
    if (t.isEmpty()) {
      t.append();
      t.setValue(kLink, link.value());
      t.post();
    }
    return true;
  });
  if (!ready) {
    // A half-made row is cancelled, and the failure is answered with false like a missing row.
    if (t.isOpen() && editing(t)) t.cancel();
    return false;
  }
  if (!ready.value()) return false;
  return hasTextRow(lib);
}

Result<bool> TextEditing::begin(Box box) {
  // During a running session a further begin changes nothing: box, link and starting text stay
  // those of the first.
  if (editing_) return true;
  const Result<bool> row = EnsureTextRow(lib_);
  if (!row || !row.value()) return row;
  const Result<std::pair<QString, QString>> start =
      attempt([&] { return std::pair(lib_.texts.field(kLink).asString(), textOfRow(lib_, box)); });
  if (!start) return start.outcome();
  // Set after the last step that can fail, so a failed begin leaves no session open.
  editing_ = true;
  box_ = box;
  link_ = start.value().first;
  startText_ = start.value().second;
  return true;
}

Result<bool> TextEditing::onItsRow() const {
  return attempt(
      [&] { return onTextRow(lib_.texts) && lib_.texts.field(kLink).asString() == link_; });
}

Outcome TextEditing::finish(const QString& shown, bool* changed) {
  if (changed) *changed = false;
  if (!editing_) return {};
  // Cleared before anything is written: the session ends even if saving fails, and a second finish
  // does nothing.
  editing_ = false;
  db::Table& t = lib_.texts;
  const Result<bool> same = onItsRow();
  if (!same) return same.outcome();
  if (same.value()) {
    Outcome written = WriteText(lib_, box_, shown);
    // The change is judged by what the row holds after writing, so a text cut back to its starting
    // form counts as unchanged.
    const Result<QString> now = currentText(lib_, box_);
    if (!now) return now.outcome();
    if (changed) *changed = now.value() != startText_;
    return written;
  }
  // The text table moved on to another dish under the box: the text still
  // goes to the dish it was typed for.
  if (!t.isOpen()) return {};
  const Outcome written = attempt([&] {
    // A separate table finds the old dish's row, so the filter and position of the shown table
    // stay where they are.
    db::Table own(QString(), t.session());
    own.bind(t.databaseName(), t.tableName());
    own.open();
    own.applyFilter(db::Filter::equals(kLink, link_));
    // If the row is gone, nothing is written and changed stays false.
    if (own.isEmpty()) return Outcome();
    const int width = widthOf(box_);
    const QString fitted = width > 0 ? fitShown(shown, width) : shown;
    own.edit();
    own.setValue(fieldOf(box_), storedText(fitted));
    own.post();
    if (changed) *changed = fitted != startText_;
    t.refresh();
    if (fitted != shown) return Outcome().notice(FailureKind::Warning, cutWarning(width));
    return Outcome();
  });
  if (!written)
    return Outcome::error(QStringLiteral("菜肴文字未能保存。\n") + written.failure().text);
  return written;
}

}  // namespace zelk::dishtexts
