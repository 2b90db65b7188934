#pragma once
// TForm_OptionCYZL "设置菜肴总量": the reference weight the dishes are scaled
// to, in whole grams, kept as CYZL of [CYBase] in Options.ini.
#include "core/routines/Prompter.h"

#include <QDialog>

class QLineEdit;

namespace zelk {
struct AppContext;
}

class ReferenceWeightWindow : public QDialog {
 public:
  // Its refusal is shown through `prompter`.
  ReferenceWeightWindow(const zelk::AppContext& ctx, zelk::Prompter& prompter,
                        QWidget* parent = nullptr);

  QLineEdit* editBox() const { return edit_; }

  // "确定": a weight of at least 1 g is written and the dialog closes;
  // a smaller one is refused and the dialog stays.
  void OkClick();

 private:
  const zelk::AppContext& ctx_;
  zelk::Prompter& prompter_;
  QLineEdit* edit_;
};
