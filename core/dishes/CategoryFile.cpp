#include "core/dishes/CategoryFile.h"

#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/text/Gbk.h"

namespace zelk {
namespace {

QString categoryFilePath(const QString& folder) {
  return winpath::resolve(folder + QStringLiteral("CyButton.lbs"));
}

}  // namespace

void DefaultCategoryNames(QStringList& list) {
  list = {QStringLiteral("面点主食类"), QStringLiteral("荤菜类"), QStringLiteral("素菜类"),
          QStringLiteral("荤素菜类"),   QStringLiteral("冷菜类"), QStringLiteral("汤煲类"),
          QStringLiteral("特色菜"),     QStringLiteral("粥羹类"), QStringLiteral("药膳类"),
          QStringLiteral("其它")};
}

bool CreateCategoryFile(const QString& folder) {
  QStringList lines{QStringLiteral("[CYButton]"), QString()};
  for (int n = 1; n <= 16; ++n) lines << QStringLiteral("[%1]").arg(n) << QStringLiteral("Caption=");
  return gbk::writeLines(categoryFilePath(folder), lines);
}

bool WriteDefaultCategoryFile(const QString& folder) {
  if (!CreateCategoryFile(folder)) return false;
  QStringList names;
  DefaultCategoryNames(names);
  const QString path = categoryFilePath(folder);
  for (int i = 0; i < names.size(); ++i)
    if (!ini::writeString(path, QString::number(i + 1), QStringLiteral("Caption"), names[i]))
      return false;
  return true;
}

bool WriteDefaultOldCategoryList(const QString& folder) {
  QStringList names;
  DefaultCategoryNames(names);
  return gbk::writeLines(winpath::resolve(folder + QStringLiteral("CyLBID.lbs")), names);
}

}  // namespace zelk
