/*
 * Reads, writes and searches the file that names the sixteen dish categories, and works out the
 * button layout from it. A category is numbered 0 to 15 in the code but stored in sections 1 to
 * 16, so each access shifts by one. Readers build the path, parse the file through
 * ReadCategoryCaptions and get nullopt when it is missing, which they turn into a message or an
 * empty caption. Writers start from the same empty layout, so a file made here has its sixteen
 * sections even where captions are blank.
 */
#include "core/dishes/CategoryFile.h"

#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zelk {
namespace {

// Folder and name are joined as plain text, so the folder has to bring its trailing separator.
QString categoryFilePath(const QString& appFolder, const QString& folder) {
  return winpath::resolveIn(appFolder, folder + QStringLiteral("CyButton.lbs"));
}

// The empty layout's lines.
QStringList emptyLayout() {
  QStringList lines{QStringLiteral("[CYButton]"), QString()};
  for (int n = 1; n <= 16; ++n)
    lines << QStringLiteral("[%1]").arg(n) << QStringLiteral("Caption=");
  return lines;
}

bool createCategoryFileAt(const QString& path) { return gbk::writeLines(path, emptyLayout()); }

// The empty layout with captions from section 1 on, made in memory and
// written once: the bytes the empty file gets once each caption is set in
// it. A staged file is written plainly, without the save's sync.
bool writeCaptionsAt(const QString& path, const QStringList& captions, bool staged = false) {
  ini::IniDocument doc = ini::IniDocument::fromBytes(gbk::encodeLines(emptyLayout()));
  // The first caption goes to section 1. A shorter list leaves the later sections with the blank
  // caption of the empty layout.
  for (int i = 0; i < captions.size(); ++i)
    if (!doc.setValue(QString::number(i + 1), QStringLiteral("Caption"), captions[i])) return false;
  if (!staged) return doc.save(path);
  const QByteArray bytes = doc.toBytes();
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = f.write(bytes) == bytes.size();
  // Closed before the error is read, because QFile buffers and a failed flush may show only then.
  f.close();
  if (written && f.error() == QFileDevice::NoError) return true;
  // A partial file is removed, since readers test for the file's existence alone and would take it
  // for a complete one.
  QFile::remove(path);
  return false;
}

bool writeDefaultCategoryFileAt(const QString& path) {
  QStringList names;
  DefaultCategoryNames(names);
  return writeCaptionsAt(path, names);
}

// The old format is plain text with one name per line; the line's position is its number.
bool writeDefaultOldCategoryListAt(const QString& path) {
  QStringList names;
  DefaultCategoryNames(names);
  return gbk::writeLines(path, names);
}

}  // namespace

// Replaces what the list held. The ten names fill sections 1 to 10, so a default file leaves 11 to
// 16 blank, and 其它 is category 9.
void DefaultCategoryNames(QStringList& list) {
  list = {QStringLiteral("面点主食类"), QStringLiteral("荤菜类"), QStringLiteral("素菜类"),
          QStringLiteral("荤素菜类"),   QStringLiteral("冷菜类"), QStringLiteral("汤煲类"),
          QStringLiteral("特色菜"),     QStringLiteral("粥羹类"), QStringLiteral("药膳类"),
          QStringLiteral("其它")};
}

bool CreateCategoryFile(const QString& appFolder, const QString& folder) {
  return createCategoryFileAt(categoryFilePath(appFolder, folder));
}

bool WriteDefaultCategoryFile(const QString& appFolder, const QString& folder) {
  return writeDefaultCategoryFileAt(categoryFilePath(appFolder, folder));
}

bool WriteStagedCategoryFile(const QString& appFolder, const QString& folder,
                             const std::array<QString, 16>& captions) {
  return writeCaptionsAt(categoryFilePath(appFolder, folder), QStringList(captions.begin(), captions.end()),
                         true);
}

bool WriteDefaultOldCategoryList(const QString& appFolder, const QString& folder) {
  return writeDefaultOldCategoryListAt(
      winpath::resolveIn(appFolder, folder + QStringLiteral("CyLBID.lbs")));
}

// A missing file gives nullopt, which callers must keep apart from a file whose captions are
// blank. Section 1 lands at index 0.
std::optional<std::array<QString, 16>> ReadCategoryCaptions(const QString& filePath) {
  if (!QFileInfo(filePath).isFile()) return std::nullopt;
  // The sixteen captions come from one parse of the file.
  ini::IniCache cache;
  std::array<QString, 16> out;
  for (int n = 1; n <= 16; ++n)
    out[size_t(n - 1)] = cache.readString(filePath, QString::number(n), QStringLiteral("Caption"));
  return out;
}

QString CategoryFilePath(const QString& appFolder, const QString& folder, const QString& prefix) {
  return winpath::resolveIn(appFolder, folder + prefix + QStringLiteral("CyButton.lbs"));
}

// The comparison is exact and the first match wins, so of two sections with one caption the lower
// is found. A missing file is a failure, an unknown caption the value -1; callers test for both.
Result<int> FindCategoryNumber(const QString& appFolder, const QString& folder,
                               const QString& caption, const QString& prefix) {
  const auto captions = ReadCategoryCaptions(CategoryFilePath(appFolder, folder, prefix));
  if (!captions) return Outcome::information(QStringLiteral("CyButton.lbs 文件丢失.[Error 001]"));
  for (int i = 0; i < 16; ++i)
    if ((*captions)[size_t(i)] == caption) return i;
  return -1;
}

// A number out of range and a missing file both read as an empty caption.
QString ReadCategoryCaption(const QString& appFolder, const QString& folder, int n,
                            const QString& prefix) {
  if (n < 0 || n > 15) return {};
  const auto captions = ReadCategoryCaptions(CategoryFilePath(appFolder, folder, prefix));
  return captions ? (*captions)[size_t(n)] : QString();
}

Result<CategoryButtons> LoadCategoryButtons(const QString& appFolder, const QString& folder,
                                            const QString& prefix, bool appended) {
  CategoryButtons b;
  if (appended) {
    b.pageHeight = 127;
    b.gridTop = 181;
    b.gridHeight = 391;
  }
  const auto captions = ReadCategoryCaptions(CategoryFilePath(appFolder, folder, prefix));
  if (!captions) return Outcome::information(QStringLiteral(".lbs 文件丢失.[Error 005]"));
  // Another row of buttons as the k-th caption arrives.
  struct Growth {
    // k counts from 0, so 7 is the eighth caption.
    int k, page, down, shrink;
  };
  constexpr Growth kGrowth[] = {
      {7, 24, 22, 19}, {9, 20, 20, 19}, {11, 20, 20, 19}, {13, 22, 24, 38}};
  int k = 0;
  // Blank sections are skipped, so a button's position is not its category; the category has to be
  // found again by caption. With ten captions in the appended layout, the steps at 7 and 9 apply:
  // page height 127 + 24 + 20 = 171, grid top 181 + 22 + 20 = 223, grid height 391 - 19 - 19 =
  // 353.
  for (const QString& caption : *captions) {
    if (caption.isEmpty()) continue;
    b.captions[size_t(k)] = caption;
    for (const Growth& g : kGrowth) {
      if (g.k != k) continue;
      b.pageHeight += g.page;
      b.gridTop += g.down;
      b.gridHeight -= g.shrink;
    }
    ++k;
  }
  // At least eight buttons show, so three captions leave five blank ones.
  b.visible = std::max(8, k);
  return b;
}

std::optional<QStringList> ReadOldCategoryList(const QString& filePath) {
  if (!QFileInfo(filePath).isFile()) return std::nullopt;
  return gbk::readLines(filePath);
}

// Writes the empty layout first and then sets one caption at a time: the third line goes to
// section 3, which is category 2. A failed write stops there and leaves the captions set so far in
// the file.
bool ConvertCategoryList(const QStringList& oldList, const QString& appFolder,
                         const QString& targetFolder) {
  if (!CreateCategoryFile(appFolder, targetFolder)) return false;
  const QString path = categoryFilePath(appFolder, targetFolder);
  ini::IniCache cache;
  for (int i = 0; i < oldList.size(); ++i)
    if (!cache.writeString(path, QString::number(i + 1), QStringLiteral("Caption"), oldList[i]))
      return false;
  return true;
}

}  // namespace zelk
