#pragma once
// The day record window's side of the update check, the status-bar option
// panels and the information windows of the help menu.
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DataModule;
class FileCommands;
class MainStatusBar;
class MainToolbar;
class MealArea;
class OptionPanel;
class QDialog;
class QMenu;
class QTimer;
class QWidget;
class ResultsController;
class UpdateController;

namespace results {
class ResultsArea;
}
namespace zelk {
struct AppContext;
class MainWindowView;
class ProgressView;
}

class UpdateCommands : public QObject {
 public:
  // The panels and information windows run through runPanel and runInfo
  // (modally when empty); tests script them.
  UpdateCommands(zelk::AppContext& ctx, DataModule& dm, const zelk::MainWindowView& views,
                 ResultsController& results, FileCommands& files, QWidget* window,
                 MainToolbar* toolbar, MainStatusBar* status, MealArea* meals,
                 results::ResultsArea* area, QTimer* updateTimer,
                 const std::function<int(OptionPanel&)>& runPanel,
                 const std::function<int(QDialog&)>& runInfo);

  UpdateController* updates() const { return updates_; }
  // A click on status panel 0..3: the option panel of that setting slides
  // up out of the status bar (weight basis, diners, save mode, automatic
  // update).
  void showOptionPanel(int panel);
  // The drop-down of the toolbar's "帮助" button: N16 "售后服务", N21 (the
  // catering service, hidden), N41 "关于...", N55 "数据版本".
  QMenu* helpMenu() const { return helpMenu_; }

 private:
  void showAfterSales();
  void showCateringService();
  void showAbout();
  void showDataVersion();
  // The four option panels; a changed weight basis or diner count reselects
  // the meal that was pressed when the panel opened.
  void changeWeightBasis(const QString& meal);
  void changeDiners(const QString& meal);
  void changeSaveMode();
  void changeAutoUpdate();
  int runPanel(OptionPanel& panel);
  int runInfo(QDialog& window);
  // After a changed weight basis or diner count: the days recomputed, the
  // results refreshed, the remembered meal selected again, the day marked.
  void recomputeAfterPanel(const QList<int>& days, const QString& meal, zelk::ProgressView* bar);

  zelk::AppContext& ctx_;
  DataModule& dm_;
  const zelk::MainWindowView& views_;
  ResultsController& results_;
  FileCommands& files_;
  QWidget* window_;
  MealArea* meals_;
  results::ResultsArea* area_;
  const std::function<int(OptionPanel&)>& runOptionPanel_;
  const std::function<int(QDialog&)>& runInfoWindow_;
  UpdateController* updates_ = nullptr;
  QMenu* helpMenu_ = nullptr;
};
