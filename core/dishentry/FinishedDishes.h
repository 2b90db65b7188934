#pragma once
// The finished-dish entry: browsing the stored dish library by category or
// by a part of the name and copying the chosen dish into the current meal
// at its actual total or scaled to the set total. Two windows use it, the
// one embedded in the day window's entry panel and the modal one of the
// dish grid's ellipsis button; what differs between them is a policy
// value, the logic is this one class.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class DataModule;

namespace zelk {

class DishLibraryFiles;
class ProgressView;

struct FinishedDishPolicy {
  bool checkBeforeEntry = false;        // the entry check before every entry
  bool fixedButtonCategories = true;    // else looked up by caption at each press
  bool releaseButtonsOnSearch = false;
  bool forgetRenameOnOpen = false;
  QString missingCategoryFile;
  QString emptySearch;
  QString noHit;
  QString zeroTotal;

  static const FinishedDishPolicy& embedded();
  static const FinishedDishPolicy& modal();
};

inline const QString kDuplicateInWholeDay =
    QStringLiteral("已有相同的菜肴名称，不能重复录入！\r可点击另一个餐别按钮再录入试试。");
QString DuplicateInMealMessage(const QString& meal);
// A set total the dish cannot be scaled to.
inline const QString kSetTotalRefused = QStringLiteral("设定总量必须大于零。");

class FinishedDishes {
 public:
  static constexpr int kAllCategories = 16;

  struct Button {
    QString caption;
    int category = -1;  // the section's category, fixed at load
    bool visible = false;
  };

  // Four values of the shown dish per set total, and its own totals; a
  // value the dish lacks stays unset.
  struct Nutrients {
    std::array<std::optional<double>, 4> perSetTotal;
    std::array<std::optional<double>, 4> dish;
    // The dish's total is not above 0: each value it has reads a plain 0
    // per set total.
    bool withoutTotal = false;
  };

  FinishedDishes(DataModule& dm, const FinishedDishPolicy& policy);
  ~FinishedDishes();
  FinishedDishes(const FinishedDishes&) = delete;
  FinishedDishes& operator=(const FinishedDishes&) = delete;

  const FinishedDishPolicy& policy() const { return policy_; }

  // Opening: the category, the set total, the working copy, the index, the
  // buttons, the list of the category and its first dish, the weight basis.
  // The messages met (a missing category file) come back; an error of the
  // table engine is the failure, the only one it gives.
  Outcome open();
  // Closes the index and the dish library tables.
  void close();

  const std::array<Button, 16>& buttons() const { return buttons_; }
  int pressedButton() const { return pressed_; }  // -1: none
  int category() const;
  QString categoryCaption() const;
  int count() const { return int(names_.size()); }
  const QStringList& names() const { return names_; }

  // A category button (kAllCategories for "全部"). An error of the table
  // engine is the failure of these and of showDish.
  Outcome pressButton(int button);
  Outcome pressAll();
  // The dishes whose name holds the text; the no-hit or empty-text
  // messages come back (a notice and a warning), an error of the table
  // engine as an error.
  Outcome search(const QString& text);

  Outcome showDish(const QString& name);
  const QString& shownName() const { return shownName_; }
  double shownTotal() const { return shownTotal_; }
  const Nutrients& nutrients() const { return nutrients_; }

  int setTotal() const { return setTotal_; }
  void setSetTotal(int grams) { setTotal_ = grams; }
  bool actualBasis() const { return actualBasis_; }
  void setActualBasis(bool actual);

  // Enters the dish into the current meal: true when it went in. The
  // refusals come back in `outcome`, an error of the table engine too.
  struct Entry {
    bool entered = false;
    bool checked = true;  // false: the entry check refused (it spoke itself)
    // The entry ran to its end: the dish went in, or was refused as one the
    // meal already has. A window that closes after an entry closes then.
    bool ended = false;
    Outcome outcome;
  };
  Entry enterDish(const QString& name, ProgressView* bar);

 private:
  // The steps above, which let the engine's errors out.
  Outcome openTables();
  void pressCategory(int button);
  Outcome searchNames(const QString& text);
  void showDishRows(const QString& name);
  Entry enterDishRows(const QString& name, ProgressView* bar);
  void loadButtons(Outcome& messages);
  void fillCategory(int category);
  void computeNutrients();

  DataModule& dm_;
  const FinishedDishPolicy& policy_;
  std::unique_ptr<DishLibraryFiles> files_;
  std::array<Button, 16> buttons_;
  int pressed_ = -1;
  QStringList names_;
  QString shownName_;
  double shownTotal_ = 0.0;
  Nutrients nutrients_;
  int setTotal_ = 100;
  bool actualBasis_ = true;
  bool open_ = false;
};

}  // namespace zelk
