#pragma once
// The day tabs TabControl1 over the two day grids: the dish grid DBGrid_M in
// its panel Panel_GL (recipe mode only) and the food grid DBGrid1. The grids
// show the data module's models of the current tab.
#include <QModelIndex>
#include <QString>
#include <QWidget>
#include <array>

class QTabBar;
class QTableView;

namespace db {
class TableModel;
}

class DayGrids : public QWidget {
  Q_OBJECT

 public:
  explicit DayGrids(QWidget* parent = nullptr);

  QTabBar* tabs() const { return tabs_; }
  QTableView* dishGrid() const { return dishGrid_; }
  QTableView* foodGrid() const { return foodGrid_; }

  // " 周日" .. " 周六" and the hidden "汇总", or the one tab "产品名称".
  void setTabCaptions(bool labelMode);
  void showSummaryTab(bool shown);
  void selectTab(int tab);

  void bind(db::TableModel& dishes, db::TableModel& foods);
  void setDishPanelVisible(bool visible);
  void setFoodNameColumnsEditable(bool editable);
  bool foodNameColumnsEditable() const { return foodNamesEditable_; }
  // Closes every open cell editor of both grids without writing it.
  void closeEditors();
  void setFoodNameTitle(const QString& title);

 signals:
  // The user picked a tab.
  void tabPicked(int tab);
  // The current cell of the food grid moved (to another row or column).
  void foodCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

 private:
  QTabBar* tabs_;
  QWidget* dishPanel_;
  QTableView* dishGrid_;
  QTableView* foodGrid_;
  bool foodNamesEditable_ = true;
  QString foodNameTitle_;  // the work mode's title of column 0
  bool selecting_ = false;
  std::array<QMetaObject::Connection, 3> dishLinks_;
  std::array<QMetaObject::Connection, 3> foodLinks_;
};
