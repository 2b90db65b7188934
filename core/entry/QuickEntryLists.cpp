/*
 * Keeps eight text files of food names and treats the files themselves as the state: deleting and
 * adding read a list afresh, change it in memory and write it back whole. All reading goes through
 * readList, which creates an absent file, so the flag it sets at that moment is the only sign that
 * the file was not there. Read stores these flags in Lists, from which MissingFiles can make its
 * messages later, while the other operations put the notice straight into their outcome.
 */
#include "core/entry/QuickEntryLists.h"

#include "core/basedata/Folders.h"
#include "core/datamodule/QuickLists.h"
#include "platform/os/WinPath.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zelk::quicklists {
namespace {

const char* const kGroupNames[kCount] = {"[谷薯豆类]",   "[嫩茎叶花菜类]",      "[茄果瓜菜类]",
                                         "[根茎菌藻类]", "[干鲜果品类]",        "[畜禽肉类]",
                                         "[水产蛋奶类]", "[油糖调味品及其他类]"};
// Lists 1, 5 and 8 say the file was lost, the others that it was not found.
const bool kSaysLost[kCount] = {true, false, false, false, true, false, false, true};

QString pathOf(const QString& appFolder, int list) {
  return winpath::resolveIn(appFolder, RelativePath(list));
}

// 'A' (65) becomes 'a' (97), while full-width and accented letters pass through unchanged. One
// character always gives one, which lets SameName reject unequal lengths first.
QChar folded(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

// The lines of a list; a missing file is created empty first.
std::optional<QStringList> readList(const QString& appFolder, int list, bool* missing) {
  const QString path = pathOf(appFolder, list);
  *missing = !QFileInfo(path).isFile();
  if (*missing) {
    QFile file(path);
    // A file that cannot be created gives no list while the missing flag stays true, so a caller
    // can report both the missing file and the read error.
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    return QStringList();
  }
  return gbk::readLines(path);
}

}  // namespace

QString FileName(int list) { return QStringLiteral("QLr%1.txt").arg(list); }

QString RelativePath(int list) { return folders::kSdbFile + FileName(list); }

QString GroupName(int list) {
  return list >= 1 && list <= kCount ? QString::fromUtf8(kGroupNames[list - 1]) : QString();
}

QString MissingFileMessage(int list) {
  if (list < 1 || list > kCount) return {};
  return QStringLiteral("文件") + FileName(list) +
         (kSaysLost[list - 1] ? QStringLiteral("丢失!") : QStringLiteral("没发现!"));
}

bool SameName(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

Lists Read(const QString& appFolder) {
  Lists lists;
  for (int k = 1; k <= kCount; ++k) {
    bool missing = false;
    const std::optional<QStringList> lines = readList(appFolder, k, &missing);
    lists.missing[size_t(k - 1)] = missing;
    if (lines) lists.columns[size_t(k - 1)] = *lines;
  }
  lists.rowCount = GridRowCounts(lists);
  return lists;
}

Outcome MissingFiles(const Lists& lists) {
  Outcome out;
  for (int k = 1; k <= kCount; ++k)
    if (lists.missing[size_t(k - 1)]) out.notice(FailureKind::Information, MissingFileMessage(k));
  return out;
}

int GridRowCounts(const Lists& lists) {
  // With a longest list of 27 lines the grid gets 27 rows; with a longest list of 5 it gets 20.
  int rows = kMinRows;
  for (const QStringList& column : lists.columns) rows = std::max(rows, int(column.size()));
  return rows;
}

Outcome DeleteLine(const QString& appFolder, int list, int row) {
  if (list < 1 || list > kCount) return {};
  bool missing = false;
  const std::optional<QStringList> read = readList(appFolder, list, &missing);
  Outcome out;
  if (missing) out.notice(FailureKind::Information, MissingFileMessage(list));
  if (!read)
    return out.fail({FailureKind::Error,
                     QStringLiteral("读取文件") + FileName(list) + QStringLiteral("错误"),
                     {}});
  QStringList lines = *read;
  // A list just created has no lines, so any row number ends here with only the missing-file
  // notice.
  if (row < 0 || row >= lines.size()) return out;
  // The row counts the lines as just read from the file, so a caller's earlier copy must still
  // match the file for the intended line to go.
  lines.removeAt(row);
  if (!gbk::writeLines(pathOf(appFolder, list), lines))
    return out.fail({FailureKind::Error,
                     QStringLiteral("写入文件") + FileName(list) + QStringLiteral("错误"),
                     {}});
  return out;
}

Result<int> UpdateQuickEntryList(const QString& appFolder, const QString& name,
                                 const QString& category1, const QString& category2,
                                 bool addingToLists) {
  Outcome out;
  if (name.isEmpty()) return Result<int>(0, out);
  for (int k = 1; k <= kCount; ++k) {
    // Suppose lists 3 and 5 hold the categories and list 3 already has the name. Without
    // addingToLists the loop goes on, appends the name to list 5 and gives 5; with it, the warning
    // for list 3 ends the loop and the result is 0.
    if (!QuickListHolds(k, category1, category2)) continue;
    bool missing = false;
    const std::optional<QStringList> read = readList(appFolder, k, &missing);
    if (missing) out.notice(FailureKind::Information, MissingFileMessage(k));
    if (!read) {
      // A read or write failure ends the whole update, so later lists are not tried; missing-file
      // notices gathered so far go back with the failure.
      out.fail({FailureKind::Error,
                QStringLiteral("读取文件") + FileName(k) + QStringLiteral("错误"),
                {}});
      return out;
    }
    const bool present = std::any_of(read->begin(), read->end(),
                                     [&](const QString& line) { return SameName(line, name); });
    if (!present) {
      if (!gbk::writeLines(pathOf(appFolder, k), *read + QStringList{name})) {
        out.fail({FailureKind::Error,
                  QStringLiteral("写入文件") + FileName(k) + QStringLiteral("错误"),
                  {}});
        return out;
      }
      return Result<int>(k, out);
    }
    if (addingToLists) {
      out.notice(FailureKind::Warning, QStringLiteral("“") + name + QStringLiteral("”在") +
                                           GroupName(k) + QStringLiteral("中已经存在！"));
      return Result<int>(0, out);
    }
  }
  return Result<int>(0, out);
}

}  // namespace zelk::quicklists
