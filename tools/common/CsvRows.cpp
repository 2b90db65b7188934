/*
 * Reads a list file one line at a time and appends the split rows to the caller's vector; rows
 * read before a bad line stay there.
 */
#include "tools/common/CsvRows.h"

#include <QFile>
#include <QTextStream>

namespace buildsteps {

bool ReadCsvRows(const QString& path, int columns, std::vector<QStringList>& rows, QString& error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    error = QStringLiteral("cannot read ") + path;
    return false;
  }
  QTextStream in(&f);
  in.readLine();  // the header
  int line = 1;
  while (!in.atEnd()) {
    const QString text = in.readLine();
    // Counted before blank lines are skipped, so an error names the line's place in the file.
    ++line;
    if (text.trimmed().isEmpty()) continue;
    const QStringList cols = text.split(QLatin1Char(','));
    if (cols.size() != columns) {
      error = QStringLiteral("%1 line %2: %3 columns expected").arg(path).arg(line).arg(columns);
      return false;
    }
    rows.push_back(cols);
  }
  return true;
}

}  // namespace buildsteps
