/*
 * Stands in for the main window by turning most requests into short text entries appended to one
 * list, so a test can check both what was asked and in which order. State the logic reads back,
 * such as the geometry and the results height, sits in plain fields that the setters update and a
 * test may preset. Extra-meal switches, page titles, zooming and close requests leave no text
 * entry and are seen only through their own fields.
 */
#pragma once
// A main-window stand-in for the workspace and lifecycle tests: records the
// calls the logic makes of its widgets and keeps the window geometry; it is
// every part of the window itself.
#include "core/workspace/MainWindowView.h"
#include "daywindow/ExtraMealLook.h"
#include "daywindow/WindowLayout.h"
#include "daywindow/results/ResultsCaptions.h"

#include <QStringList>

struct RecordingWindowView : zelk::MainWindowView,
                             zelk::DayGridsView,
                             zelk::MealsView,
                             zelk::ResultsView,
                             zelk::SaveMenusView,
                             zelk::EntryWindowsView,
                             zelk::WindowFrameView {
  // The base receives six pointers to this same object, converted to the part each one serves. The
  // other bases and the fields are not constructed yet at that point, so the pointers can be
  // passed on but not called through.
  RecordingWindowView() : MainWindowView(Parts{this, this, this, this, this, this}) {}
  // Copying is barred because the part pointers handed to the base refer to this one object, not
  // to a copy.
  RecordingWindowView(const RecordingWindowView&) = delete;
  RecordingWindowView& operator=(const RecordingWindowView&) = delete;

  QStringList calls;
  QRect geometry{10, 20, 900, 700};
  int resultsHeight = 290;
  bool enlarged = false;
  bool entryWindowOpen = false;
  std::array<QString, 6> titles;
  // An extra-meal switch as the window words it.
  struct ShownSwitch : daywindow::ExtraMealLook {
    bool shown = false;
  };
  QList<ShownSwitch> switches;
  int closeRequests = 0;

  // Matches a whole entry, argument included: "tab:7" is found, "tab" alone is not.
  bool called(const QString& call) const { return calls.contains(call); }

  void bindGridsToDay() override { calls << QStringLiteral("bindDay"); }
  void bindGridsToSummary() override { calls << QStringLiteral("bindSummary"); }
  void selectTab(int tab) override { calls << QStringLiteral("tab:%1").arg(tab); }
  void startFocusTimer() override { calls << QStringLiteral("focusTimer"); }
  void focusEntryGrid() override { calls << QStringLiteral("focus"); }
  void selectMeal(const QString& meal) override { calls << QStringLiteral("meal:") + meal; }
  void setRecipeMode() override { calls << QStringLiteral("recipeMode"); }
  void setIngredientListMode() override { calls << QStringLiteral("listMode"); }
  void initWorkMode() override { calls << QStringLiteral("initWorkMode"); }
  void applyWorkMode() override { calls << QStringLiteral("applyWorkMode"); }
  void showEntryControls(bool visible) override {
    calls << QStringLiteral("entryControls:%1").arg(visible ? 1 : 0);
  }
  // Each call appends, so the newest state of a switch is the last matching element.
  void setExtraMealSwitch(const zelk::ExtraMealSwitch& s) override {
    ShownSwitch shown;
    // Assigns only the inherited look; the cast keeps the derived flag out of it, which is why the
    // next line sets that separately.
    static_cast<daywindow::ExtraMealLook&>(shown) = daywindow::LookOfSwitch(s);
    shown.shown = s.shown;
    switches << shown;
  }
  void applyLabelModeLayout() override { calls << QStringLiteral("labelLayout"); }
  void clearResultPanels() override { calls << QStringLiteral("clearResults"); }
  void clearCharts() override { calls << QStringLiteral("clearCharts"); }
  void showWholeDay(int) override { calls << QStringLiteral("wholeDay"); }
  void refreshResults(int days) override { calls << QStringLiteral("refresh:%1").arg(days); }
  void setPageTitles(int tab, bool labelMode) override {
    titles = results::PageTitles(zelk::TabCaption(labelMode, tab), tab == 7);
  }
  void zoomResults(bool enlarge) override {
    // Replaces whatever height was set before, and dropping the zoom gives 290, not the earlier
    // height.
    enlarged = enlarge;
    resultsHeight = enlarge ? 350 : 290;
  }
  bool resultsEnlarged() const override { return enlarged; }
  int resultsAreaHeight() const override { return resultsHeight; }
  void setResultsAreaHeight(int h) override {
    resultsHeight = h;
    calls << QStringLiteral("resultsHeight:%1").arg(h);
  }
  void enableSaveMenus(bool on) override { calls << QStringLiteral("saveMenus:%1").arg(on ? 1 : 0); }
  bool anyEntryWindowOpen() const override { return entryWindowOpen; }
  // Leaves entryWindowOpen as the test set it.
  void closeEntryWindows() override { calls << QStringLiteral("closeEntryWindows"); }
  // The window's own fit for a 1024 x 768 screen.
  zelk::WindowFit fitToScreen() override {
    const daywindow::MainWindowFit fit = daywindow::FitMainWindowToScreen(1024, 768);
    // Changes the size only; the top left corner stays, at 10,20 by default.
    geometry.setSize({fit.width, fit.height});
    calls << QStringLiteral("size:%1x%2").arg(fit.width).arg(fit.height);
    // Going through the setter adds a "resultsHeight:" entry right after the "size:" one.
    setResultsAreaHeight(fit.topPanelHeight);
    return {fit.warning};
  }
  QRect windowGeometry() const override { return geometry; }
  void setWindowGeometry(const QRect& g) override {
    geometry = g;
    // The default rectangle would read "geometry:10,20,900,700".
    calls << QStringLiteral("geometry:%1,%2,%3,%4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height());
  }
  void centerOnDesktop() override { calls << QStringLiteral("center"); }
  void setUpdateTimer(bool on) override { calls << QStringLiteral("updateTimer:%1").arg(on ? 1 : 0); }
  void closeWindow() override { ++closeRequests; }
};
