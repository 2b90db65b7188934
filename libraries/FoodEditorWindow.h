#pragma once
// The food composition editor TForm_SWBase ("食物成分库管理窗口"): the
// category tree, the read-only grid of the working food table with its
// frozen name column, the collapsible edit box with its two value pages,
// search and the library file commands, over FoodEditorModel. Modal; made on
// demand and freed when it closes.
#include "core/foods/FoodEditorModel.h"
#include "core/routines/Prompter.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class DataModule;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QWheelEvent;
class QWidget;

class FoodGridModel;

class FoodEditorWindow : public QDialog {
 public:
  explicit FoodEditorWindow(DataModule& dm, QWidget* parent = nullptr);
  ~FoodEditorWindow() override;

  zelk::FoodEditorModel& model() { return *model_; }

  // Builds the working table and shows the first category (the window's
  // activation on being shown; tests call it directly).
  void FormActivate();

  // ---- commands, under their component names --------------------------------
  void N2Click();                             // 打开
  void N11Click();                            // 追加打开
  void N1_SaveClick();                        // 保存
  void N1_LSaveClick();                       // 另存为
  void N_AddNewClick();                       // 添加新食物
  void N_CopyAddClick();                      // 拷贝添加
  void Button_EditClick();                    // 修改 / 保存
  void Button_DeleteClick();                  // 删除, with the question
  void N_PopDeleteClick();                    // grid popup 删除, without
  void SpeedButton_AddClick();                // 添加食物
  void SpeedButton_PostClick();               // 保存数据
  void SpeedButton_CancelClick();             // 撤销当前操作
  void N_ClearUserClick();                    // 清除用户食物
  void N_GridFixClick();                      // 固定食物名称列
  void N_EditBoxClick();                      // 收回 / 展开编辑框
  void Button_FindClick();                    // 查找食物
  void N_FH1Click(int nutrient, int marker);  // a marker in a value field
  void TreeView1Click(QTreeWidgetItem* item);
  void StatusBar1Click();

  // ---- what the window shows -------------------------------------------------
  bool editBoxOpen() const;
  QString editButtonCaption() const;
  // The edit box's contents as a record.
  zelk::FoodRecord editedRecord() const;
  void setEditedName(const QString& name);
  QLineEdit* valueField(int position) const;  // 1 SBS, 2..39 the nutrients
  QCheckBox* columnBox(int position) const;   // 1..39
  QTableView* grid() const { return grid_; }
  QTableView* frozenGrid() const { return frozen_; }
  QTreeWidget* tree() const { return tree_; }
  bool nameColumnFrozen() const { return frozenOn_; }
  QProgressBar* progressBar() const { return progress_; }
  // The field Enter moves to from `from` in the edit box: the name, the
  // three category boxes, the first field of the visible value page, that
  // page's fields in order, and from its last field the name again.
  QWidget* nextEntryField(QWidget* from) const;

 protected:
  void showEvent(QShowEvent* e) override;
  // Every way of closing (the close button, Escape, 关闭) comes here: the
  // save question first, then the working table goes back to the day side.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  QWidget* buildLegend(QWidget* parent);
  void enterPressed(QWidget* from);
  bool wheelOverGrid(QWheelEvent* e);
  QWidget* buildEditBox();
  // False when the current food could not be read (its failure was shown).
  bool setEditBoxOpen(bool open);
  void toggleEditBox();
  void setEditing(bool editing);
  void showEditButton();
  // These three are false when the current food could not be read (its
  // failure was shown): the command that showed it ends there.
  bool rowChanged();
  bool loadRecord();
  bool applyReadOnly();
  void applyColumns();
  // The column boxes, the hidden columns and the frozen name column as set.
  void showGridColumns(const zelk::FoodGridColumns& columns);
  // The first value page, with no notice and no progress shown.
  void showFirstPage();
  void setFrozen(bool frozen);
  void syncGridToTable();
  void showFilePath();
  bool showFirstCategory();
  void showOutcome(const zelk::Outcome& o);
  void afterImport(const zelk::Result<zelk::LibraryImport>& r, zelk::LibraryMode mode);
  void mainCategoryEdited(const QString& main);
  std::optional<zelk::FoodRecord> pendingRecord() const;
  zelk::FoodEntry entry() const;
  // Checks every value box as the food is posted: the first that does not
  // hold a fitting value shows its message and keeps the focus.
  bool valueBoxesFit();
  bool valueBoxFits(int position);
  void refuseBox(const zelk::RefusedBox& refused);
  // The edit box's field of a widget (zelk::FoodEntryField, a box's
  // position; 0 for none) and back.
  int entryFieldOf(QWidget* w) const;
  QWidget* entryFieldWidget(int field) const;

  // ---- the commands behind the component names ----------------------------
  void activate();
  // The save question of the close and its save; false keeps the window open.
  bool closeConfirmed();
  // Posts the food being edited before a save or a new food; false when a
  // box refused.
  bool postPending();
  bool saveLibrary();
  void saveFoods();
  void saveFoodsAs();
  void openLibrary(zelk::LibraryMode mode);
  void addFood(bool openEditBox);
  void copyFood();
  void editOrSaveFood();  // 修改, or 保存 while editing
  void postFood();
  void cancelEdit();
  void deleteFood(bool ask);
  void clearUserFoods();
  void toggleFrozenNameColumn();
  void searchFoods();
  void setMarker(int nutrient, int marker);
  void showTreeNode(QTreeWidgetItem* item);
  void openLibraryFolder();

  zelk::Prompter& prompter_;  // the data module's
  std::unique_ptr<zelk::FoodEditorModel> model_;
  std::unique_ptr<FoodGridModel> gridModel_;
  bool activated_ = false;
  bool closing_ = false;
  bool loading_ = false;
  bool frozenOn_ = false;

  QTreeWidget* tree_ = nullptr;
  QLabel* rowLabel_ = nullptr;
  QTableView* grid_ = nullptr;
  QTableView* frozen_ = nullptr;
  QWidget* editBox_ = nullptr;
  QLabel* editTitle_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QComboBox* mainBox_ = nullptr;
  QComboBox* subBox_ = nullptr;
  QComboBox* pagodaBox_ = nullptr;
  QTabWidget* pages_ = nullptr;
  std::array<QLineEdit*, zelk::kFoodGridColumns> fields_{};
  std::array<QCheckBox*, zelk::kFoodGridColumns> boxes_{};
  QPushButton* editButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QList<QWidget*> userOnly_;  // enabled for user foods only
  QList<QAction*> userOnlyActions_;
  QAction* editBoxAction_ = nullptr;
  QAction* popupEditBoxAction_ = nullptr;
  QAction* fixAction_ = nullptr;
  QAction* popupFixAction_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
  QLabel* filePanel_ = nullptr;
  QLabel* infoPanel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QWidget* legend_ = nullptr;
};

// Opens the editor modally over the parent and frees it when it closes.
void OpenFoodEditor(DataModule& dm, QWidget* parent);
