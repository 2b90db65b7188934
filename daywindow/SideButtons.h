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
  // Captions of the entry buttons Btn_LRsw and Btn_SLsw.
  void setEntryCaptions(const QString& entry, const QString& quick);
  void setEntryHint(const QString& hint);
  // The side bar ToolbarButton_Mode.
  void setSideBarCaption(const QString& caption);
  // The mode button SpeedButton_Move: its hint, and its glyph from an image
  // file (a missing or unreadable file leaves the picture as it was).
  void setModeButton(const QString& hint, const QString& glyphPath);
  // The entry controls (hidden on the summary tab, where the end-summary
  // button shows instead).
  void showEntryControls(bool visible);

 signals:
  void modeBarClicked();
  void modeButtonClicked();

 private:
  QWidget* box_;
  QToolButton* modeBar_;
  QToolButton* endSummary_;
};
