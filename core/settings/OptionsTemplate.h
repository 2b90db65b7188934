#pragma once
// The Options.ini that a new installation starts from. The application
// folder build step and the installer write it with this routine.
#include <QByteArray>
#include <QString>

namespace ini {
class IniCache;
}

namespace zelk {

// The template's bytes: GBK, CRLF, sections and keys in their fixed order.
QByteArray OptionsTemplateBytes();
// Writes the template to the path (through a temporary file); false when the
// file cannot be written.
bool writeOptionsTemplate(const QString& path);

// What the start found at the path of Options.ini.
enum class OptionsFileState {
  Good,
  Missing,
  // Empty, unreadable, a folder, or text without a single named section.
  Damaged,
};
struct OptionsFileCheck {
  OptionsFileState state = OptionsFileState::Good;
  // The template is in place now (not Good only).
  bool renewed = false;
  // The damaged file or folder was kept as <path>.bad.
  bool keptBad = false;
};
// A file that is missing or damaged is replaced with the template, the
// damaged one kept as <path>.bad; a good file is left as it is. Read through
// the run's cache, so the start parses the file only once.
OptionsFileCheck EnsureOptionsFile(ini::IniCache& cache, const QString& path);

}  // namespace zelk
