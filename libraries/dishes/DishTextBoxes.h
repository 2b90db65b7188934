#pragma once
// Text boxes that hold at most a field's width of GBK bytes: typing stops at
// the width, a longer paste (or a text an input method commits) is cut at a
// character boundary and the box says so through `cutWarned`.
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

class DishTextEdit : public QPlainTextEdit {
 public:
  explicit DishTextEdit(int maxBytes, QWidget* parent = nullptr);

  // A text put in by the program: shown as it is, not counted as an edit.
  void setShownText(const QString& text);
  int maxBytes() const { return maxBytes_; }
  // Heard after the user changed the text (already fitted).
  std::function<void()> edited;
  // Heard when a paste or an opened text had to be cut.
  std::function<void(int maxBytes)> cutWarned;

  // Margins of the text inside the box.
  void setTextMargins(int left, int top, int right, int bottom) {
    setViewportMargins(left, top, right, bottom);
  }

 protected:
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void fit();

  int maxBytes_;
  QString last_;
  bool fitting_ = false;
};

class DishLineEdit : public QLineEdit {
 public:
  explicit DishLineEdit(int maxBytes, QWidget* parent = nullptr);

  void setShownText(const QString& text);
  std::function<void()> edited;
  std::function<void(int maxBytes)> cutWarned;

 private:
  void fit(const QString& now);

  int maxBytes_;
  QString last_;
};
