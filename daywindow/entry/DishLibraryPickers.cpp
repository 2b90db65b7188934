/*
 * Extends the dish library window with a panel that holds one ingredient picker at a time. Opening
 * a picker first asks the model whether the dish takes ingredients, then builds the picker around
 * a target that writes into the dish. After a successful pick the target calls back, the library
 * is marked as changed and the cursor moves to the amount cell. The replace flag is shared by the
 * ellipsis handler, the target that consumes it and the closing code that clears it.
 */
#include "daywindow/entry/DishLibraryPickers.h"

#include "core/datamodule/DataModule.h"
#include "core/dishes/DishLibraryFiles.h"
#include "daywindow/entry/EntryTargets.h"
#include "daywindow/entry/FoodPicker.h"
#include "daywindow/entry/QuickEntryGrid.h"
#include "libraries/FoodEditorWindow.h"
#include "platform/table/Table.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
constexpr int kPanelHeight = 240;
constexpr int kAmountEditDelayMs = 100;
}

DishLibraryWithPickers::DishLibraryWithPickers(zelk::AppContext& ctx, DataModule& dm,
                                               QWidget* parent)
    : DishLibraryWindow(ctx, dm, parent), dm_(dm) {
  auto* column = qobject_cast<QVBoxLayout*>(layout());
  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* name, const QString& caption, const QString& hint,
                          void (DishLibraryWithPickers::*run)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
  };
  button("FlatButton_SWIn", QStringLiteral("录入主料"), QStringLiteral("从食物成分库录入菜肴主料"),
         &DishLibraryWithPickers::FoodPickerClick);
  button("FlatButton_QSWIn", QStringLiteral("速录主料"), QStringLiteral("从快速窗口录入菜肴主料"),
         &DishLibraryWithPickers::QuickPickerClick);
  buttons->addStretch(1);
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("Panel_SWIN"));
  auto* inPanel = new QVBoxLayout(panel_);
  inPanel->setContentsMargins(0, 0, 0, 0);
  panel_->setFixedHeight(kPanelHeight);
  panel_->hide();
  if (column) {
    // Above the status bar.
    const int at = std::max(0, column->count() - 1);
    // With four items in the column, at is 3: the buttons take slot 3, the panel slot 4, and the
    // former last item moves to 5.
    column->insertLayout(at, buttons);
    column->insertWidget(at + 1, panel_);
  }
}

// The picker goes first, while the members its callbacks use still exist; deleting a null pointer
// does nothing.
DishLibraryWithPickers::~DishLibraryWithPickers() { delete picker_.data(); }

void DishLibraryWithPickers::FoodPickerClick() { showPicker(false); }

void DishLibraryWithPickers::QuickPickerClick() { showPicker(true); }

void DishLibraryWithPickers::ReplaceIngredientClick() {
  replacing_ = true;
  if (!picker_) showPicker(true);
}

void DishLibraryWithPickers::showPicker(bool quick) {
  if (!dm_.prompter().show(model().checkDishTakesIngredients())) {
    // A refusal leaves an open picker and its pending replacement alone. With no picker, no pick
    // can follow, so the request is dropped.
    if (!picker_) replacing_ = false;
    return;
  }
  const bool open = picker_ && (quick ? qobject_cast<QuickEntryGrid*>(picker_) != nullptr
                                      : qobject_cast<FoodPicker*>(picker_) != nullptr);
  if (open) return;
  ClosePickers();
  // Reading the flag also clears it, so one request replaces at most one ingredient.
  auto target = std::make_shared<IngredientTarget>(
      dm_, [this] { return std::exchange(replacing_, false); }, [this] { afterPick(); });
  QWidget* w = nullptr;
  if (quick) {
    auto* grid = new QuickEntryGrid(
        dm_, *target, QuickEntryGrid::Place::DishLibrary,
        [this](QDialog& d) {
          if (runModal)
            runModal(d);
          else
            d.exec();
        },
        panel_);
    connect(grid, &QuickEntryGrid::closeRequested, this, [this] { ClosePickers(); });
    w = grid;
  } else {
    auto* food = new FoodPicker(dm_, *target, FoodPicker::Place::DishLibrary, panel_);
    connect(food, &FoodPicker::closeRequested, this, [this] { ClosePickers(); });
    connect(food, &FoodPicker::editRequested, this, [this] {
      ClosePickers();
      QTimer::singleShot(0, this, [this] { OpenFoodEditor(dm_, this); });
    });
    w = food;
  }
  // The connection holds the shared pointer, so the target outlives this function and is released
  // with the picker's connections.
  connect(w, &QObject::destroyed, w, [target] {});
  panel_->layout()->addWidget(w);
  picker_ = w;
  panel_->show();
  w->show();
}

void DishLibraryWithPickers::ClosePickers() {
  replacing_ = false;
  if (QWidget* w = picker_) {
    // Cleared before the delayed deletion, so the picker counts as closed at once. The deletion is
    // delayed because the call may come from the picker's own signal.
    picker_ = nullptr;
    w->hide();
    w->deleteLater();
  }
  panel_->hide();
}

void DishLibraryWithPickers::afterPick() {
  files().state = zelk::DishLibraryState::Changed;
  // On to the amount of the ingredient just entered; its editor opens a
  // moment later, once the picker is done with the click or key.
  auto* grid = findChild<QTableView*>(QStringLiteral("DBGrid2"));
  const int row = model().ingredientRecordRow();
  if (!grid || !grid->model() || row < 0) return;
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(row, zelk::DishLibraryModel::kAmountColumn));
  // The grid is the timer's context, so the call is dropped if the grid is destroyed first.
  QTimer::singleShot(kAmountEditDelayMs, grid, [this, grid] {
    // Unless the user went on elsewhere meanwhile.
    const QModelIndex at = grid->currentIndex();
    if (at.isValid() && at.column() == zelk::DishLibraryModel::kAmountColumn &&
        at.row() == model().ingredientRecordRow())
      editIngredientCell(at.row(), at.column());
  });
}
