/*
 * Matches a food's two categories against fixed groups of category names and appends its name to
 * the text file of each matching list. A group tests either the main or the sub category: lists 2
 * to 4 split the vegetables by sub category, the others go by the main one. A file is read whole,
 * searched for the name and written back whole.
 */
#include "core/datamodule/QuickLists.h"

#include "core/basedata/Folders.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"

#include <QFileInfo>

namespace zelk {
namespace {

struct Group {
  bool bySubCategory;  // 类别2 instead of 类别1
  const char* const* values;
  int count;
};

const char* const kList1[] = {"谷类及制品", "薯类、淀粉及制品", "干豆类及制品", "小吃、甜饼", "速食食品"};
const char* const kList2[] = {"嫩茎、叶、花菜类", "水生蔬菜类", "野生蔬菜类"};
const char* const kList3[] = {"茄果、瓜菜类", "鲜豆类"};
const char* const kList4[] = {"根菜类", "葱蒜类", "薯芋类", "菌类", "藻类"};
const char* const kList5[] = {"水果类及制品", "坚果、种子类"};
const char* const kList6[] = {"畜肉类及制品", "禽肉类及制品"};
const char* const kList7[] = {"乳类及制品", "蛋类及制品", "鱼虾蟹贝类", "婴幼儿食品"};
const char* const kList8[] = {"饮料类", "含酒精饮料", "糖、蜜饯类", "油脂类", "调味品类", "药食两用食物及其它"};

// N is taken from the array itself, so count cannot drift from the values listed.
template <int N>
constexpr Group group(bool bySub, const char* const (&v)[N]) {
  return Group{bySub, v, N};
}

// The position picks the file: entry 0 belongs to QLr1.txt and entry 7 to QLr8.txt, so reordering
// the entries sends foods to other lists.
const Group kGroups[8] = {group(false, kList1), group(true, kList2), group(true, kList3),
                          group(true, kList4),  group(false, kList5), group(false, kList6),
                          group(false, kList7), group(false, kList8)};

}  // namespace

bool QuickListHolds(int list, const QString& category1, const QString& category2) {
  if (list < 1 || list > 8) return false;
  const Group& g = kGroups[list - 1];
  const QString& value = g.bySubCategory ? category2 : category1;
  for (int i = 0; i < g.count; ++i)
    if (value == QString::fromUtf8(g.values[i])) return true;
  return false;
}

void AddCandidateToQuickLists(const QString& appFolder, db::Table& candidates) {
  if (!candidates.isOpen() || candidates.isEmpty()) return;
  const QString name = candidates.field(QStringLiteral("Name")).asString();
  if (name.isEmpty()) return;
  const QString c1 = candidates.field(QStringLiteral("类别1")).asString();
  const QString c2 = candidates.field(QStringLiteral("类别2")).asString();
  for (int k = 1; k <= 8; ++k) {
    if (!QuickListHolds(k, c1, c2)) continue;
    const QString path =
        winpath::resolveIn(appFolder, folders::kSdbFile + QStringLiteral("QLr%1.txt").arg(k));
    QStringList lines;
    if (QFileInfo(path).isFile()) {
      // A file that exists but cannot be read must not pass for an empty one, or the write below
      // would put this single name in place of its lines.
      const auto read = gbk::readLines(path);
      if (!read) continue;
      lines = *read;
    }
    bool present = false;
    for (const QString& line : lines)
      if (line.compare(name, Qt::CaseInsensitive) == 0) present = true;
    if (present) continue;
    lines << name;
    gbk::writeLines(path, lines);
  }
}

}  // namespace zelk
