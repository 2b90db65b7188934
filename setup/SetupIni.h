#pragma once
// The installer's settings file Setup.ini (GBK): caption, version serial,
// folder name and defaults. The installer reads it from its scratch copy,
// the uninstaller from the installed folder.
#include <QString>
#include <optional>

namespace setup {

struct SetupIni {
  QString caption;       // [Form] Caption
  QString serial;        // [Form] Serial, 8 digits, two per version part
  QString version;       // [Form] Version
  QString agreementTitle;  // [Form] SQXY
  QString desktopLink;   // [Form] desKtopLink, the desktop entry's file name
  QString dirName;       // [SetupDir] DirName
  QString setupPath;     // [SetupDir] SetupPath (may begin with "~/")
  QString programFile;   // [Run] FileName
  QString sizeMb;        // [Run] RJSize
  QString publisher;     // [Uninstall] Publisher
  QString webAddress;    // [Uninstall] URLInfoAbout

  static SetupIni read(const QString& path);
};

// "02070312" gives "2.7.3.12"; a serial that is not eight digits has no
// dotted form.
std::optional<QString> DottedVersion(const QString& serial);

// The serial as a number, when it is one (digits only).
std::optional<qint64> SerialNumber(const QString& serial);

// "~/x" with the user's home folder put in; other paths stay.
QString ExpandHome(const QString& path);

}  // namespace setup
