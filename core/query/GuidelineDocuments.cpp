/*
 * Names the guideline files, tests for them and reads them as RTF, with paths resolved against the
 * application folder.
 */
#include "core/query/GuidelineDocuments.h"

#include "platform/os/WinPath.h"

#include <QFile>
#include <QFileInfo>

namespace query {

// Topic 3 gives "Sszn01_3.rtf"; negative topics count as 0, and there is no upper check.
QString guidelineDocument(int topic) {
  if (topic <= 0) return QStringLiteral("XsznText\\Sszn01.rtf");
  return QStringLiteral("XsznText\\Sszn01_%1.rtf").arg(topic);
}

bool documentExists(const QString& appFolder, const QString& relative) {
  return QFileInfo(winpath::resolveIn(appFolder, relative)).isFile();
}

zelk::Result<RtfDocument> loadDocument(const QString& appFolder, const QString& relative) {
  const QString path = winpath::resolveIn(appFolder, relative);
  QFile file(path);
  // Tested before opening so that a missing file gives a warning and an unopenable one an error.
  if (!QFileInfo(path).isFile())
    return zelk::Outcome::warning(QStringLiteral("文件“%1”不存在，无法显示。").arg(relative));
  if (!file.open(QIODevice::ReadOnly))
    return zelk::Outcome::error(
        QStringLiteral("文件“%1”无法打开：%2").arg(relative, file.errorString()));
  return readRtf(file.readAll());
}

}  // namespace query
