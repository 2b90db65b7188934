#pragma once
// The text pages of the dish library window: 做法, 特点, 口味, 食物属性 (性味,
// 功效) and 宜忌 (宜, 忌) on a page control, and the box "录入辅料" that the
// window puts under the ingredient grid. The boxes show the current dish's
// text row. A box is edited while the mouse is over it: the editing starts
// when the mouse comes over a box while none is being edited, and ends
// (posted and compared) when the mouse goes over the window's background,
// when the box loses the focus, before a save and at the start of a close.
#include "core/dishes/DishTexts.h"

#include <QPointer>
#include <QTabWidget>

#include <array>
#include <functional>
#include <optional>

class DishLibraryTables;
class DishLineEdit;
class DishTextEdit;
class QMenu;

class DishTextPages : public QTabWidget {
 public:
  DishTextPages(DishLibraryTables& lib, QWidget* parent);

  // The panel "录入辅料" with its note, placed by the window.
  QWidget* extrasPanel() const { return extrasPanel_; }
  // Widgets whose background ends the editing when the mouse is over it.
  void addBackground(QWidget* w);

  // Ends the editing of the box being edited: posts its text and compares
  // it with the text at the start. Gives whether it changed.
  bool finishEditing();
  bool editing() const { return editing_.editing(); }
  zelk::dishtexts::Box editedBox() const { return editing_.box(); }
  // Starts editing a box as the mouse coming over it does.
  bool beginEditing(zelk::dishtexts::Box box);
  // Shows the current text row in every box not being edited.
  void reload();
  // On the appended library's page the texts are only shown.
  void setReadOnlyPage(bool on);

  // The large editing window for a multi-line box, after ending the editing.
  void showLargeWindow(zelk::dishtexts::Box box);
  // "光标移到最末".
  void caretToEnd(zelk::dishtexts::Box box);

  QWidget* box(zelk::dishtexts::Box box) const;
  QString shownText(zelk::dishtexts::Box box) const;

  // The window's answers: a text changed (the library is changed), the
  // save command of the pop-up menu.
  std::function<void()> changed;
  std::function<void()> save;
  // The large window; a test replaces it (default: TForm_ShowTXT modally).
  std::function<void(zelk::dishtexts::Box)> openLargeWindow;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DishTextEdit* makeRich(zelk::dishtexts::Box box, const QString& hint);
  DishLineEdit* makeLine(zelk::dishtexts::Box box, const QString& hint);
  std::optional<zelk::dishtexts::Box> boxOf(QObject* o) const;
  bool overABox() const;
  void paintBoxes();
  void showMenu(zelk::dishtexts::Box box, const QPoint& at);
  void warnCut(int maxBytes);

  DishLibraryTables& lib_;
  zelk::dishtexts::TextEditing editing_;
  std::array<QWidget*, zelk::dishtexts::kBoxCount + 1> boxes_{};  // by box number
  QWidget* extrasPanel_ = nullptr;
  QList<QPointer<QWidget>> backgrounds_;
  bool readOnlyPage_ = false;
  // The caret of the multi-line box left last.
  zelk::dishtexts::Box caretBox_ = zelk::dishtexts::Box::Method;
  int caretLine_ = -1;
  int caretColumn_ = 0;
  bool reloading_ = false;
};
