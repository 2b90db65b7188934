/*
 * Holds two fixed tables of UTF-8 literals and hands them out as Qt strings. One gives each main
 * category its sub-categories and is built into a tree on the first call, then shared for the rest
 * of the run; the other gives the starting sub-category and pagoda category of a new food. Both
 * tables name the same main categories, so a category added to one needs a row in the other.
 */
#include "core/foods/FoodCategories.h"

namespace zelk::foodcategories {

namespace {

// Only the ASCII bar separates, so "小米，黄米" stays one sub-category.
QStringList split(const char* text) { return QString::fromUtf8(text).split(QLatin1Char('|')); }

struct DefaultRow {
  const char* main;
  const char* sub;
  const char* pagoda;
};
// Each sub is the first one of its category in Tree(), except that 油脂类 takes 植物油 although 动物油脂
// comes first.
constexpr DefaultRow kDefaults[] = {
    {"谷类及制品", "小麦", "谷类"},
    {"薯类、淀粉及制品", "薯类", "薯类"},
    {"干豆类及制品", "大豆", "大豆类"},
    {"蔬菜类及其制品", "根菜类", "蔬菜类"},
    {"菌藻类", "菌类", "蔬菜类"},
    {"水果类及制品", "仁果类", "水果类"},
    {"坚果、种子类", "树坚果", "坚果类"},
    {"畜肉类及制品", "猪", "畜禽肉类"},
    {"禽肉类及制品", "鸡", "畜禽肉类"},
    {"乳类及制品", "液态乳", "奶类"},
    {"蛋类及制品", "鸡蛋", "蛋类"},
    {"鱼虾蟹贝类", "鱼", "鱼虾类"},
    {"婴幼儿食品", "婴幼儿配方乳品", "谷类"},
    {"小吃、甜饼", "小吃", "谷类"},
    {"速食食品", "方便食品", "谷类"},
    {"饮料类", "碳酸饮料", "(其他)"},
    {"含酒精饮料", "发酵酒", "(其他)"},
    {"糖、蜜饯类", "糖", "糖类"},
    {"油脂类", "植物油", "油脂类"},
    {"调味品类", "酱油", "(其他)"},
    {"药食两用食物及其它", "药食两用植物", "(其他)"},
};

}  // namespace

const std::vector<MainCategory>& Tree() {
  static const std::vector<MainCategory> tree = [] {
    struct Row {
      const char* main;
      const char* subs;
    };
    // The order differs from kDefaults: 糖、蜜饯类 stands before 饮料类 here and after 含酒精饮料 there.
    static const Row rows[] = {
        {"谷类及制品", "小麦|稻米|玉米|大麦|小米，黄米|其它谷类"},
        {"薯类、淀粉及制品", "薯类|淀粉类"},
        {"干豆类及制品", "大豆|绿豆|赤豆|芸豆|蚕豆|其它干豆"},
        {"蔬菜类及其制品",
         "根菜类|鲜豆类|茄果、瓜菜类|葱蒜类|嫩茎、叶、花菜类|水生蔬菜类|薯芋类|野生蔬菜类"},
        {"菌藻类", "菌类|藻类"},
        {"水果类及制品", "仁果类|核果类|浆果类|柑橘类|热带、亚热带水果|瓜果类"},
        {"坚果、种子类", "树坚果|种子"},
        {"畜肉类及制品", "猪|牛|羊|驴|马|其它畜肉"},
        {"禽肉类及制品", "鸡|鸭|鹅|火鸡|其它禽肉"},
        {"乳类及制品", "液态乳|奶粉|酸奶|奶酪|奶油|其它乳品"},
        {"蛋类及制品", "鸡蛋|鸭蛋|鹅蛋|鹌鹑蛋"},
        {"鱼虾蟹贝类", "鱼|虾|蟹|贝|其它水产"},
        {"婴幼儿食品", "婴幼儿配方乳品|婴幼儿补充谷物"},
        {"小吃、甜饼", "小吃|蛋糕、甜点"},
        {"速食食品", "方便食品|休闲食品"},
        {"糖、蜜饯类", "糖|糖果|蜜饯"},
        {"饮料类",
         "碳酸饮料|果汁及果汁饮料|蔬菜汁饮料|含乳饮料|植物蛋白饮料|茶叶及茶饮料|固体饮料|冰棒、冰激凌类|其它软饮料"},
        {"含酒精饮料", "发酵酒|蒸馏酒|露酒"},
        {"油脂类", "动物油脂|植物油"},
        {"调味品类", "酱油|醋|酱|腐乳|咸菜类|香辛料|盐、味精及其它"},
        {"药食两用食物及其它", "药食两用植物|其他"},
    };
    std::vector<MainCategory> out;
    for (const Row& r : rows) out.push_back({QString::fromUtf8(r.main), split(r.subs)});
    return out;
  }();
  return tree;
}

std::optional<Defaults> DefaultsOf(const QString& mainCategory) {
  for (const DefaultRow& r : kDefaults)
    if (mainCategory == QString::fromUtf8(r.main))
      return Defaults{QString::fromUtf8(r.sub), QString::fromUtf8(r.pagoda)};
  return std::nullopt;
}

QStringList MainCategoryChoices() {
  QStringList out;
  for (const DefaultRow& r : kDefaults) out << QString::fromUtf8(r.main);
  return out;
}

QStringList PagodaChoices() {
  // 杂豆类 and 盐类 can be chosen here, though no row of kDefaults gives them.
  return split(
      "谷类|薯类|杂豆类|蔬菜类|水果类|畜禽肉类|鱼虾类|大豆类|坚果类|蛋类|奶类|油脂类|盐类|糖类|(其他)");
}

}  // namespace zelk::foodcategories
