#pragma once
// The table of the intake page (Panel_YY): eight groups of four columns
// (nutrient, intake, reference intake, upper level) under their headers,
// painted by one widget rather than built of a panel per cell. Each cell
// keeps the component name of the panel it stands for, so the window, its
// tests and a search still find a figure by that name. It looks like the
// panels of the other pages (the colours of resultsStyleSheet()), shows a
// cell's hint as its tooltip and the note of a nutrient whose values are
// mostly missing when its caption is clicked.
#include "core/routines/Prompter.h"
#include "daywindow/results/Panels.h"

#include <QHash>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace results {

class IntakeTable : public QWidget {
  Q_OBJECT

 public:
  // The notes of its cells are shown through `prompter`.
  explicit IntakeTable(zelk::Prompter& prompter, QWidget* parent = nullptr);

  // The cells of a nutrient row (k as in nutrients::), by the figures shown.
  void setCaption(int k, const QString& text);
  void setFigures(int k, const QString& intake, const QString& intakeHint, const QString& reference,
                  const QString& upperLevel);
  // Row heights and font size of the zoom; the header row is top − 7 high.
  void applyZoom(const PageZoom& z);
  // The width the table has room for (0: any). A table wider than that is
  // laid out narrower: its headers wrapped as narrow as their lines allow
  // and smaller paddings, a caption's name over its unit where the row has
  // room for both, then at smaller fonts down to kSmallestFitFont, until it
  // fits; the rows keep their heights.
  void setRoom(int width);
  // The font the cells are drawn in.
  const QFont& cellFont() const { return cellFont_; }
  bool compact() const { return compact_; }

  // A cell by its component name ("FPanel_Y2", "Label_Y7", "FPanel_T0P4").
  bool hasCell(const QString& component) const { return byName_.contains(component); }
  QString text(const QString& component) const;
  QString toolTipOf(const QString& component) const;
  // Where the cell is drawn, in this widget's coordinates.
  QRect cellRect(const QString& component) const;
  // The lines a caption or value cell draws its text in.
  QStringList linesOf(const QString& component) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class Note { None, Gap, VitaminD, VitaminE };
  struct Cell {
    QString name;
    PanelKind kind = PanelKind::Value;
    int row = 0;
    int column = 0;
    QString text;
    QString toolTip;
    Note note = Note::None;
    int width = -1;  // the width its text asks for at the current font; -1 until measured
  };

  int addCell(const QString& name, PanelKind kind, int row, int column, const QString& text);
  void setCellText(int cell, const QString& text);
  int cellAt(const QPoint& pos) const;
  QRect rectOf(const Cell& c) const;
  // Column widths from the texts: a column is as wide as its widest cell,
  // a header of fixed width widened until its text fits its lines.
  void layoutCells();
  // The column widths at the cell font and the narrowness chosen.
  void measureCells();
  void useFont(bool compact, int pointSize);
  int padding(PanelKind kind) const;
  // A narrowed table draws a caption's name over its unit where the row has
  // room for two lines: the two lines, else the caption alone.
  QStringList captionLines(const QString& text) const;
  int headerWidth(const Cell& header, int base) const;
  // The width of a text at the table's font, and the text prepared for
  // drawing (wrapped to `wrap` when it is above 0): the table repeats few
  // texts, so each is laid out once per font.
  int textWidth(const QString& text) const;
  const QStaticText& prepared(const QString& text, int wrap) const;
  void forgetTexts();

  zelk::Prompter& prompter_;
  std::vector<Cell> cells_;
  QHash<QString, int> byName_;
  // Per nutrient: its caption, intake, reference and upper-level cells.
  struct RowCells {
    int name = -1, intake = -1, reference = -1, upperLevel = -1;
  };
  std::vector<RowCells> rows_;
  PageZoom zoom_;
  int room_ = 0;
  bool compact_ = false;
  QFont cellFont_;
  std::vector<int> columnX_;  // left edge of each column, and the right edge of the last
  std::vector<int> rowY_;     // top of each row, and the bottom of the last
  bool layoutDirty_ = true;
  mutable QHash<QString, int> widths_;
  mutable QHash<QString, QStaticText> texts_;
};

}  // namespace results
