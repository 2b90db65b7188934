#pragma once
// Hands a file or link to the desktop, the way a double click in the file
// manager does. Needs the GUI, so only the window side calls it.
#include <QString>

namespace winpath {

// Lets the desktop open a file or link with its default program; an
// executable file is started with the parameters instead. True when handed on.
bool ShellOpen(const QString& fileOrLink, const QString& parameters = QString());

}  // namespace winpath
