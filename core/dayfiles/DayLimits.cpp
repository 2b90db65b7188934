/*
 * Builds the Chinese limit texts from the header's constants, so a changed limit changes its
 * message too.
 */
#include "core/dayfiles/DayLimits.h"

namespace zelk::daylimits {

namespace {
// Integer division drops any remainder: 201326592 bytes give "192 MB", and a limit below 1 MB
// would read "0 MB".
QString megabytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB"); }
}  // namespace

QString rowsLimitText() { return QStringLiteral("每个表最多%1行").arg(kMaxTableRows); }
QString tableBytesLimitText() { return QStringLiteral("每个表最多") + megabytes(kMaxTableBytes); }
QString settingsBytesLimitText() {
  return QStringLiteral("设置文件最多%1 KB").arg(kMaxSettingsBytes / 1024);
}
QString fileBytesLimitText() { return QStringLiteral("全部数据最多") + megabytes(kMaxFileBytes); }

QString beyondLimitMessage(const QString& what, const QString& limit) {
  return what + QStringLiteral("超过了数据文件的上限（") + limit + QStringLiteral("）。");
}

}  // namespace zelk::daylimits
