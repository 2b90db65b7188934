#pragma once
// The application folder a window test starts in: the built-in tables and
// archives of this build laid out as the program's own folder.
#include "core/basedata/AppFolder.h"
#include "tests/support/TempAppDir.h"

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

}  // namespace testsupport
