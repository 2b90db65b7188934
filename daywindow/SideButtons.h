#pragma once
// The side column of the day record window: the mode side bar
// ToolbarButton_Mode and the entry button box Panel_Box (the food and quick
// entry buttons, the summary and mode buttons, the end-summary button).
#include <QWidget>

class QColor;
class QPixmap;
class QToolButton;

class SideButtons : public QWidget {
  Q_OBJECT

 public:
  explicit SideButtons(QWidget* parent = nullptr);

  QToolButton* button(const QString& objectName) const;
  // Captions of the entry buttons Btn_LRsw and Btn_SLsw.
  void setEntryCaptions(const QString& entry, const QString& quick);
  void setEntryHint(const QString& hint);
  // The side bar ToolbarButton_Mode: its caption and its hint. Its font is
  // yellow while the mouse is over it and kModeBarColour otherwise.
  void setSideBarCaption(const QString& caption);
  void setSideBarHint(const QString& hint);
  static const QColor kModeBarColour;       // #D1FA74
  static const QColor kModeBarHoverColour;  // yellow
  // The mode button SpeedButton_Move: its hint, and its glyph from an image
  // file; a missing or unreadable file gets a plain drawn arrow pointing
  // left (recipe mode) or right.
  void setModeButton(const QString& hint, const QString& glyphPath, bool recipeMode);
  static QPixmap drawnModeGlyph(bool recipeMode);
  // The entry controls (hidden on the summary tab, where the end-summary
  // button shows instead).
  void showEntryControls(bool visible);

 signals:
  void modeBarClicked();
  void modeButtonClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setModeBarColour(const QColor& colour);

  QWidget* box_;
  QToolButton* modeBar_;
  QToolButton* endSummary_;
};
