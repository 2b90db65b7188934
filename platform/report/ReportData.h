#pragma once
// The rows a report's detail band prints: a count and the text of a named
// field in a row. Reports over the program's tables implement it; RowsData
// holds rows given directly.
#include <QList>
#include <QString>
#include <QStringList>

namespace report {

class ReportData {
 public:
  virtual ~ReportData() = default;
  virtual int rowCount() const = 0;
  virtual QString text(int row, const QString& field) const = 0;
};

class RowsData : public ReportData {
 public:
  explicit RowsData(QStringList fields) : fields_(std::move(fields)) {}
  void addRow(const QStringList& values) { rows_.append(values); }
  int rowCount() const override { return int(rows_.size()); }
  QString text(int row, const QString& field) const override {
    const qsizetype column = fields_.indexOf(field);
    if (row < 0 || row >= rows_.size() || column < 0) return QString();
    return rows_[row].value(column);
  }

 private:
  QStringList fields_;
  QList<QStringList> rows_;
};

}  // namespace report
