#pragma once
// Runs a Python script, for the tests that read or write a workbook with an
// independent reader (openpyxl).
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// The script's standard output; a failed run fails the test.
inline QByteArray python(const char* script, const QStringList& arguments) {
  // The system's Python, which python3-openpyxl installs into.
  const QString program = QFile::exists(QStringLiteral("/usr/bin/python3"))
                              ? QStringLiteral("/usr/bin/python3")
                              : QStringLiteral("python3");
  QProcess p;
  p.start(program, QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
    return QByteArray();
  }
  return p.readAllStandardOutput();
}

}  // namespace testsupport
