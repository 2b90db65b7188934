#pragma once
// The rows of the build steps' plain CSV lists: the lines after the header
// split at commas (no quoting; the texts hold no comma), empty lines skipped.
#include <QString>
#include <QStringList>
#include <vector>

namespace buildsteps {

// False, with what failed, when the file cannot be read or a line has
// another number of columns.
bool ReadCsvRows(const QString& path, int columns, std::vector<QStringList>& rows, QString& error);

}  // namespace buildsteps
