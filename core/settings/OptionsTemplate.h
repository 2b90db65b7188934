#pragma once
// The Options.ini that a new installation starts from. The application
// folder build step and the installer write it with this routine.
#include <QByteArray>
#include <QString>

namespace zelk {

// The template's bytes: GBK, CRLF, sections and keys in their fixed order.
QByteArray OptionsTemplateBytes();
// Writes the template to the path (through a temporary file); false when the
// file cannot be written.
bool writeOptionsTemplate(const QString& path);

}  // namespace zelk
