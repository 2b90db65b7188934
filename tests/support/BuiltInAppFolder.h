#pragma once
// The application folder a window test starts in: the built-in tables and
// archives of this build laid out as the program's own folder.
#include "core/appfolder/AppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

inline ::testing::AssertionResult LayOutBuiltInAppFolder(const QString& folder) {
  QString error;
  if (zelk::LayOutAppFolder(buildDir() + QStringLiteral("/builtin"), buildDir() + QStringLiteral("/builtin/archives/"),
                            folder, &error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error.toStdString();
}

// A folder the build lays out beside the program (Help, ...), copied into
// the test's application folder as an installation has it.
inline void InstallBuiltFolder(const TempAppDir& app, const QString& folder) {
  const QDir built(buildDir() + QStringLiteral("/Zelkor/") + folder);
  const QString target = app.mkdir(folder);
  for (const QString& file : built.entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(built.filePath(file), QDir(target).filePath(file))) << file.toStdString();
}

}  // namespace testsupport
