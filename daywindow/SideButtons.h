#pragma once
// The side column of the day record window: the mode side bar
// ToolbarButton_Mode and the entry button box Panel_Box (the food and quick
// entry buttons, the summary and mode buttons, the end-summary button).
#include <QWidget>

class QToolButton;

class SideButtons : public QWidget {
  Q_OBJECT

 public:
  explicit SideButtons(QWidget* parent = nullptr);

  QToolButton* button(const QString& objectName) const;
  // Captions of the entry buttons and the side bar for the work mode.
  void showWorkMode(bool recipeMode);
  // The entry controls (hidden on the summary tab, where the end-summary
  // button shows instead).
  void showEntryControls(bool visible);

 signals:
  void modeBarClicked();

 private:
  QWidget* box_;
  QToolButton* modeBar_;
  QToolButton* endSummary_;
};
