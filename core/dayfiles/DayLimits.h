#pragma once
// The size limits of a day or week file, in one place: opening enforces
// them, and saving, appending a file to a day and the workbook import
// respect them, so that whatever the program writes it opens again. An
// input beyond them is refused before anything is changed, with a message
// that names the limit.
#include <QString>
#include <QtGlobal>

namespace zelk::daylimits {

// Rows of one day table (its dishes or its foods): a busy canteen's week
// stays far below.
inline constexpr int kMaxTableRows = 100000;
// Bytes of one table member: a table of kMaxTableRows rows with every text
// field filled to its width stays below.
inline constexpr qint64 kMaxTableBytes = 192LL * 1024 * 1024;
// One settings file of a day.
inline constexpr qint64 kMaxSettingsBytes = 256 * 1024;
// All members of a file together (a week holds eight days).
inline constexpr qint64 kMaxFileBytes = 768LL * 1024 * 1024;
// The member list.
inline constexpr qint64 kMaxListBytes = 512 * 1024;

// The limits as the messages name them: "每个表最多100000行",
// "每个表最多192 MB", "设置文件最多256 KB",
// "全部数据最多768 MB".
QString rowsLimitText();
QString tableBytesLimitText();
QString settingsBytesLimitText();
QString fileBytesLimitText();

// A day file or an import refused for a limit: "<what>超过了数据文件的上限（<limit>）。"
QString beyondLimitMessage(const QString& what, const QString& limit);

// True when a day of this many dish and food rows fits kMaxTableRows.
inline bool rowsFit(qsizetype dishes, qsizetype foods) {
  return dishes <= kMaxTableRows && foods <= kMaxTableRows;
}

}  // namespace zelk::daylimits
