/*
 * Loads Qt's own Chinese texts and installs them on the application, at most once.
 */
#include "daywindow/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zelk {

bool InstallQtChineseTranslations(QCoreApplication& app) {
  const QString name = QStringLiteral("zelk_qtbase_zh_CN");
  // The named child marks an earlier success. A translator that fails to load is deleted, so a
  // later call tries again.
  if (app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
  auto* qtbase = new QTranslator(&app);
  qtbase->setObjectName(name);
  if (!qtbase->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qtbase;
    return false;
  }
  return QCoreApplication::installTranslator(qtbase);
}

}  // namespace zelk
