#pragma once
// One row of the dietary reference-intake table as values by column name,
// and the rows of the growth standard table; the table glue fills them
// (IntakeTables.h), tests build them by hand.
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace intake {

struct DriRowValues {
  int row = 0;   // record number 1..27
  QString age;   // the `Age` label of the row
  // Every column that holds a value, as the text the table shows for it
  // (numbers in their shortest form). Columns without a value are absent.
  QHash<QString, QString> texts;

  void set(const QString& column, double v);
  void setText(const QString& column, const QString& text);
  // The number of a column; nothing when it is empty or not a number.
  std::optional<double> get(const QString& column) const;
  QString text(const QString& column) const { return texts.value(column); }
};

struct GrowthRow {
  std::optional<int> girlAge;  // Age0
  std::optional<int> boyAge;   // Age1
  std::optional<double> height;
  std::optional<double> weight;
  std::optional<int> energy;
};

}  // namespace intake
