#pragma once
// The pick list "查询结果": the candidate list DBTable_CX after a typed name
// matched several foods (or dishes), for the day window and the dish library
// window alike. The chosen row is entered for the
// candidate target held in the data module's flags.pickListTarget, and the
// day tables are put back on the context's dishRecNo / foodRecNo. While
// the list is open the amount-change recalculation rests; closing without a
// choice lets it run again.
#include <QDialog>

class QPushButton;
class QTableView;
class DataModule;

class PickList : public QDialog {
  Q_OBJECT

 public:
  explicit PickList(DataModule& dm, QWidget* parent = nullptr);
  ~PickList() override;

  QTableView* grid() const { return grid_; }
  QPushButton* pickButton() const { return pick_; }
  QPushButton* cancelButton() const { return cancel_; }
  bool picked() const { return picked_; }

  // Enters the candidate list's current row and closes the list.
  void PickCandidate();
  void fcImageBtn1Click() { PickCandidate(); }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  DataModule& dm_;
  QTableView* grid_;
  QPushButton* pick_;
  QPushButton* cancel_;
  bool picked_ = false;
};
