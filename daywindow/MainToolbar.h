#pragma once
// The toolbar Panel15 of the day record window: the drop-down buttons of the
// file, operations, library, query, print, settings and help menus, and the
// quit and update buttons. The menus hang on the buttons by name.
#include <QHash>
#include <QWidget>

class QToolButton;

class MainToolbar : public QWidget {
  Q_OBJECT

 public:
  explicit MainToolbar(QWidget* parent = nullptr);

  // "PopupMenu_File", "PopupMenu_js", "PopupMenu_CYK", "PopupMenu_cx",
  // "PopupMenu_Print", "PopupMenu_sz", "PopupMenu_Hehp", "ToolbarButton_Quit",
  // "ToolButton_UpData".
  QToolButton* button(const QString& name) const { return buttons_.value(name); }

 signals:
  void quitClicked();
  void updateClicked();

 private:
  QHash<QString, QToolButton*> buttons_;
};
