#pragma once
// A window's controls as its tests reach them: by the component name each one
// carries as its object name, the name a person reads in a message.
#include <QObject>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// The child named `name`; asking for one the window lacks fails the test here
// instead of somewhere after a null control.
template <typename W>
W* control(const QObject& window, const QString& name) {
  W* w = window.findChild<W*>(name);
  if (!w) ADD_FAILURE() << "no control named " << name.toStdString();
  return w;
}

template <typename W>
W* control(const QObject& window, const char* name) {
  return control<W>(window, QString::fromLatin1(name));
}

// One of a numbered row: ("RButton_CK", 4) is the control named RButton_CK4.
template <typename W>
W* control(const QObject& window, const char* prefix, int number) {
  return control<W>(window, QString::fromLatin1(prefix) + QString::number(number));
}

}  // namespace testsupport
