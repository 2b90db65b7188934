/*
 * Keeps a fixed choice of food names for each of eight quick lists as one string split at "|", and
 * filters it against a food composition table. StarterListsFromTable reads the table into a hash
 * from food name to its two categories, wraps the hash in a lookup and runs StarterList once per
 * list. StarterList keeps a name when the lookup knows it and QuickListHolds accepts its
 * categories for that list, so the order within a list is that of the strings.
 */
#include "core/entry/StarterQuickLists.h"

#include "core/datamodule/QuickLists.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"

#include <QFileInfo>
#include <QHash>

#include <array>

namespace zelk::quicklists {
namespace {

// Our choice of everyday foods, group by group.
const char* const kStarter[8] = {
    // 谷薯豆类
    "小麦粉（标准粉）|挂面（标准粉）|面条（生，代表值）|馒头（代表值）|花卷|粳米（标一）|籼米（标一）|"
    "糯米［江米］|黑米|小米|玉米（鲜）|玉米面（黄）|燕麦|荞麦|马铃薯［土豆、洋芋］|甘薯（红心）［山芋、红薯］|"
    "粉丝|黄豆［大豆］|豆腐（代表值）|豆腐干（代表值）|豆浆|腐竹|绿豆（干）|赤小豆（干）［小豆，红小豆］",
    // 嫩茎叶花菜
    "大白菜（代表值）|小白菜［青菜］|油菜|娃娃菜|圆白菜，卷心菜|西兰花［绿菜花］|菠菜（鲜）［赤根菜］|"
    "芹菜茎|生菜［叶用莴苣］|油麦菜|莴笋（鲜）［莴苣］|香菜（鲜）［芫荽］|茴香（鲜）［小茴香］|"
    "苋菜（绿，鲜）|竹笋（鲜）|百合（鲜）|藕［莲藕］|茭白（鲜）［茭笋，茭粑］|水芹菜",
    // 茄果瓜菜
    "番茄［西红柿］|茄子（代表值）|辣椒（青、尖）|彩椒|黄瓜（鲜）［胡瓜］|冬瓜|丝瓜|西葫芦|南瓜（栗面）|"
    "豆角|四季豆（菜豆）|荷兰豆|豇豆|毛豆（鲜）［青豆，菜用大豆］|黄豆芽|绿豆芽|豌豆苗",
    // 根茎菌藻
    "白萝卜（鲜）［莱菔］|胡萝卜|青萝卜|大葱|洋葱（鲜）［葱头］|大蒜（白皮，鲜）［蒜头］|蒜薹（圆）|韭菜|"
    "姜（鲜）［黄姜］|山药（鲜）［薯蓣，大薯］|芋头［芋艿、毛芋］|香菇（鲜）［香蕈，冬菇］|"
    "金针菇（鲜）［智力菇］|平菇［糙皮侧耳，青蘑］|木耳（水发）［黑木耳，云耳］|海带（鲜）［江白菜］|紫菜（干）",
    // 干鲜果品
    "苹果（代表值）|梨（代表值）|桃（代表值）|葡萄（代表值）|橙|柚［文旦］|西瓜（代表值）|"
    "草莓［洋莓，凤阳草莓］|中华猕猴桃［毛叶猕猴桃］|枣（鲜）|芒果［抹猛果，望果］|荔枝|"
    "花生仁（生）|核桃（干）［胡桃］|栗子（鲜）［板栗］|葵花子（炒，咸）|芝麻子（黑）",
    // 畜禽肉
    "猪肉（瘦）|猪肉（里脊）|猪肉（后臀尖）|猪小排（良杂猪）|猪蹄|猪肝|"
    "牛肉（腹部肉）［牛腩］|牛肉（后腿）|羊肉（后腿）|鸡（代表值）|鸡胸脯肉|鸡腿|鸡翅|鸭（代表值）|鹅",
    // 蛋奶水产
    "纯牛奶（代表值，全脂）|酸奶（代表值，全脂）|全脂奶粉（代表值）|奶酪［干酪］|鸡蛋（代表值）|鸭蛋|鹌鹑蛋|"
    "草鱼|鲤鱼［鲤拐子］|鲫鱼［喜头鱼、海附鱼］|带鱼［白带鱼、刀鱼］|黄鱼（小黄花鱼）|鲈鱼［鲈花］|"
    "对虾|河虾|虾皮|河蟹|蛤蜊（代表值）",
    // 油糖调味品及其他
    "花生油|豆油|菜籽油［青油］|玉米油|葵花子油|橄榄油|芝麻油［香油］|色拉油|猪油（炼）|辣椒油",
};

}  // namespace

QStringList StarterList(int list, const CategoriesOf& categoriesOf) {
  // Calling an empty std::function throws, so a lookup without a target gives an empty list, just
  // as a number outside 1..8 does.
  if (list < 1 || list > 8 || !categoriesOf) return {};
  QStringList lines;
  for (const QString& name : QString::fromUtf8(kStarter[list - 1]).split(QLatin1Char('|'))) {
    const auto categories = categoriesOf(name);
    if (categories && QuickListHolds(list, categories->first, categories->second) &&
        !lines.contains(name))
      lines << name;
  }
  return lines;
}

std::array<QStringList, 8> StarterListsFromTable(const QString& tablePath) {
  std::array<QStringList, 8> lists;
  QHash<QString, std::pair<QString, QString>> foods;
  bool usable = false;
  // Two flags are needed: a missing column leaves the lambda by a plain return, which is no error,
  // while a read failing midway leaves foods partly filled. usable is set after the last row, so a
  // half-read table gives eight empty lists instead of shortened ones.
  const bool read = attempted([&] {
    db::Table table;
    const QFileInfo file(tablePath);
    table.bind(file.absolutePath(), file.fileName());
    table.open();
    const int name = table.fieldIndex(QStringLiteral("食物名称"));
    const int c1 = table.fieldIndex(QStringLiteral("类别1"));
    const int c2 = table.fieldIndex(QStringLiteral("类别2"));
    if (name < 0 || c1 < 0 || c2 < 0) return;
    for (int row = 0; row < table.recordCount(); ++row) {
      const QString n = table.valueAt(row, name).toString();
      // The first row of a repeated name decides its categories.
      if (!foods.contains(n))
        foods.insert(n, {table.valueAt(row, c1).toString(), table.valueAt(row, c2).toString()});
    }
    usable = true;
  });
  if (!read || !usable) return lists;
  // The lookup holds foods by reference, so it must not outlive this function.
  const CategoriesOf lookup =
      [&foods](const QString& n) -> std::optional<std::pair<QString, QString>> {
    const auto it = foods.constFind(n);
    if (it == foods.constEnd()) return std::nullopt;
    return *it;
  };
  for (int k = 1; k <= 8; ++k) lists[size_t(k - 1)] = StarterList(k, lookup);
  return lists;
}

}  // namespace zelk::quicklists
