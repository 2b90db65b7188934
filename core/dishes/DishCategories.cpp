/*
 * Works on the captions of the sixteen dish categories and on the number by which a dish refers to
 * one. CategoryEditor copies the captions from the category file into its boxes, remembers which
 * section each came from, and on apply maps the boxes back to those sections, so load has to run
 * before apply. Renaming a caption leaves the dishes alone, because they store the category number
 * and not the text. MoveDishToCategory goes from a caption to its number and rewrites the dish's
 * category and link key.
 */
#include "core/dishes/DishCategories.h"

#include "core/datamodule/DishLibraryTables.h"
#include "core/dishes/CategoryFile.h"
#include "core/tables/DayFields.h"
#include "core/routines/Attempt.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <QSet>

#include <utility>

namespace zelk {
namespace {

const QString kStillHasDishes = QStringLiteral(
    "此类别中尚有菜肴存在，类别名称不能为空！\r若想删除此类菜肴，须先全部删除此类菜肴中的食物，然后再删除类别名称。");

}  // namespace

bool CategoryHasDishes(const QString& appFolder, const QString& folder, int n) {
  db::Table t;
  t.bind(winpath::resolveIn(appFolder, folder), QStringLiteral("CYBaseM.dat"));
  return attemptOr(false, [&] {
    // A missing dish table means that no category has dishes.
    if (!t.exists()) return false;
    t.open();
    t.applyFilter(db::Filter::equals(dayfields::kCategory, QString::number(n)));
    return !t.isEmpty();
  });
}

Result<QStringList> CategoryCaptionsInOrder(const QString& appFolder, const QString& folder) {
  const auto captions = ReadCategoryCaptions(CategoryFilePath(appFolder, folder));
  if (!captions) return Outcome::warning(QStringLiteral("文件 CyButton.lbs 丢失  (Error: 0201)"));
  QStringList out;
  for (const QString& c : *captions)
    if (!c.isEmpty()) out << c;
  return out;
}

CategoryEditor::CategoryEditor(QString appFolder, QString folder, HasDishes hasDishes)
    : appFolder_(std::move(appFolder)),
      folder_(std::move(folder)),
      hasDishes_(std::move(hasDishes)) {
  // The default check captures this, so it works only while this editor lives at the same address.
  if (!hasDishes_) hasDishes_ = [this](int n) { return CategoryHasDishes(appFolder_, folder_, n); };
}

Outcome CategoryEditor::load() {
  boxes = {};
  loaded_ = {};
  section_ = {};
  const auto captions = ReadCategoryCaptions(CategoryFilePath(appFolder_, folder_));
  if (!captions) return Outcome::information(QStringLiteral("CyButton.lbs 文件丢失.[Error 003]"));
  // Gaps close up here: captions in sections 1, 2 and 4 fill boxes 0, 1 and 2, and section_
  // becomes 1, 2, 4, then zeros. apply needs that map to write box 2 back to section 4.
  int k = 0;
  for (int s = 0; s < 16; ++s) {
    const QString& c = (*captions)[size_t(s)];
    if (c.isEmpty()) continue;
    boxes[size_t(k)] = c;
    loaded_[size_t(k)] = c;
    section_[size_t(k)] = s + 1;
    ++k;
  }
  return {};
}

Outcome CategoryEditor::restoreDefaults() {
  QStringList defaults;
  DefaultCategoryNames(defaults);
  // Only the categories past the defaults would lose their caption. The check runs before the file
  // is replaced, so a refusal changes nothing.
  for (int n = defaults.size(); n < 16; ++n)
    if (hasDishes_(n)) return Outcome::information(kStillHasDishes);
  if (!WriteDefaultCategoryFile(appFolder_, folder_))
    return Outcome::error(QStringLiteral("CyButton.lbs 文件丢失.[Error 003]"));
  for (int n = 0; n < 16; ++n) boxes[size_t(n)] = n < defaults.size() ? defaults[n] : QString();
  defaultsWritten_ = true;
  return {};
}

Outcome CategoryEditor::apply() {
  if (defaultsWritten_) return {};
  const QString path = CategoryFilePath(appFolder_, folder_);
  const auto captions = ReadCategoryCaptions(path);
  if (!captions) return Outcome::information(QStringLiteral("CyButton.lbs 文件丢失.[Error 008]"));
  std::array<QString, 16> next = *captions;
  for (int k = 0; k < 16; ++k) {
    // Section 0 marks a box that was empty at load and gives s = -1; such boxes wait for the
    // second pass.
    const int s = section_[size_t(k)] - 1;
    if (s < 0) continue;
    const QString& text = boxes[size_t(k)];
    if (text.isEmpty() && hasDishes_(s)) {
      boxes[size_t(k)] = loaded_[size_t(k)];
      return Outcome::information(kStillHasDishes);
    }
    next[size_t(s)] = text;
  }
  // New captions are placed after the loaded ones, so a section emptied in the first pass can be
  // reused at once. With sections 1, 2 and 4 taken, a new caption gets index 2, that is section 3.
  for (int k = 0; k < 16; ++k) {
    if (section_[size_t(k)] != 0 || boxes[size_t(k)].isEmpty()) continue;
    int free = -1;
    for (int s = 0; s < 16 && free < 0; ++s)
      if (next[size_t(s)].isEmpty()) free = s;
    if (free < 0) return Outcome::information(QStringLiteral("菜肴类别已满16个，不能再添加。"));
    next[size_t(free)] = boxes[size_t(k)];
  }
  // Checked on the final sixteen captions, so swapping two names passes while one name in two
  // sections is refused.
  QSet<QString> seen;
  for (const QString& c : next) {
    if (c.isEmpty()) continue;
    if (seen.contains(c))
      return Outcome::information(QStringLiteral("类别名称“%1”已有，不能重复。").arg(c));
    seen.insert(c);
  }
  ini::IniCache cache;
  for (int s = 0; s < 16; ++s)
    if (next[size_t(s)] != (*captions)[size_t(s)] &&
        !cache.writeString(path, QString::number(s + 1), QStringLiteral("Caption"),
                           next[size_t(s)]))
      return Outcome::error(QStringLiteral("CyButton.lbs 文件丢失.[Error 002]"));
  return {};
}

Outcome MoveDishToCategory(DishLibraryTables& lib, const QString& appFolder, const QString& folder,
                           const QString& caption) {
  if (caption.isEmpty()) return Outcome::information(QStringLiteral("请先选择菜肴类别。"));
  db::Table& master = lib.dishes;
  if (!master.isOpen() || master.isEmpty()) return Outcome::cancelled();
  const Result<int> found = FindCategoryNumber(appFolder, folder, caption);
  if (!found) return found.outcome();
  const int n = found.value();
  if (n < 0) return Outcome::information(QStringLiteral("没有这个菜肴类别：") + caption);
  return attempt([&]() -> Outcome {
    const QString name = master.field(dayfields::kName).asString();
    if (name.isEmpty()) return Outcome::cancelled();
    if (master.field(dayfields::kCategory).asString() == QString::number(n))
      return Outcome::information(QStringLiteral("菜肴不能移动至同类别中"));
    db::TableFreeze freeze(master);
    master.checkBrowseMode();
    // The linked rows are renumbered first, while the dish row still carries its old category and
    // link.
    lib.relinkDishRows(n);
    master.edit();
    master.setValue(dayfields::kCategory, QString::number(n));
    // The link key is the category number followed by the name: 红烧肉 moved to category 3 gets 3红烧肉.
    master.setValue(dayfields::kLink, QString::number(n) + name);
    master.post();
    return {};
  });
}

}  // namespace zelk
