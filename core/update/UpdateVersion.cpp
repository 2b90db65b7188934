#include "core/update/UpdateVersion.h"

#include "core/routines/UnitsAndText.h"

#include <QRegularExpression>

#ifndef ZELK_VERSION
#error "ZELK_VERSION is set by the build from the project version"
#endif

namespace zelk::update {

QString OwnDottedVersion() { return ProgramVersionOf(QStringLiteral(ZELK_VERSION)).dotted; }

std::optional<qint64> VersionCodeOf(const QString& dotted) {
  bool ok = false;
  const qint64 code = ProgramVersionOf(dotted).packed.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return code;
}

qint64 OwnVersionCode() { return VersionCodeOf(QStringLiteral(ZELK_VERSION)).value_or(0); }

QString TextBetweenDelimiters(QChar delimiter, const QString& text) {
  const qsizetype first = text.indexOf(delimiter);
  if (first < 0) return QString();
  const qsizetype second = text.indexOf(delimiter, first + 1);
  if (second < 0) return QString();
  return text.mid(first + 1, second - first - 1);
}

namespace {

const QRegularExpression& unixLine() {
  // Type and permissions, then links, owner, group and size in any count
  // of fields, the date (month, day, time or year) and the name.
  static const QRegularExpression re(QStringLiteral("^([-dlbcps])[-rwxsStTl+.@]{9}\\S*\\s"));
  return re;
}

const QRegularExpression& dosLine() {
  static const QRegularExpression re(
      QStringLiteral("^\\d{2}-\\d{2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}\\s*(?:[AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+(.*)$"));
  return re;
}

}  // namespace

QString ListingFileName(const QString& line) {
  const QRegularExpressionMatch perms = unixLine().match(line);
  if (perms.hasMatch()) {
    if (perms.captured(1) == QLatin1String("d")) return QString();
    // Links, owner, group (some servers leave it out) and size come before
    // the date; the first month-day-time triple after a size is the date,
    // so whatever the owner or group fields hold, the name is what follows.
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 3; i + 3 < fields.size() && i <= 6; ++i) {
      static const QRegularExpression month(QStringLiteral("^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)$"));
      static const QRegularExpression day(QStringLiteral("^\\d{1,2}$"));
      static const QRegularExpression timeOrYear(QStringLiteral("^(\\d{1,2}:\\d{2}|\\d{4})$"));
      static const QRegularExpression size(QStringLiteral("^\\d+$"));
      if (!month.match(fields[i]).hasMatch() || !day.match(fields[i + 1]).hasMatch() ||
          !timeOrYear.match(fields[i + 2]).hasMatch() || !size.match(fields[i - 1]).hasMatch())
        continue;
      // The name is what follows the time field, spaces inside it kept.
      qsizetype at = 0;
      for (int f = 0; f <= i + 2; ++f) {
        at = line.indexOf(fields[f], at);
        at += fields[f].size();
      }
      QString name = line.mid(at);
      while (name.startsWith(QLatin1Char(' '))) name.remove(0, 1);
      if (perms.captured(1) == QLatin1String("l")) name = name.section(QStringLiteral(" -> "), 0, 0);
      return name;
    }
    return QString();
  }
  const QRegularExpressionMatch dos = dosLine().match(line);
  if (dos.hasMatch()) return dos.captured(1) == QLatin1String("<DIR>") ? QString() : dos.captured(2);
  return line.trimmed();
}

std::optional<qint64> ListedUpdateVersion(const QStringList& lines) {
  QString kept;
  bool found = false;
  for (const QString& line : lines) {
    const QString name = ListingFileName(line);
    if (!name.contains(QLatin1String(".txt"))) continue;
    found = true;
    kept = TextBetweenDelimiters(QLatin1Char('_'), name);
  }
  if (!found) return std::nullopt;
  bool ok = false;
  const qint64 code = kept.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return code;
}

}  // namespace zelk::update
