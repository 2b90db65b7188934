#pragma once
// The installer's payload: every file of the built application folder and
// the installer's own texts, packed into one archive under their resource
// names, with the manifest that says where each one is installed.
#include "setup/Manifest.h"

#include <QString>

namespace setup {

inline const QString kPayloadArchive = QStringLiteral("ZelkorPayload");
inline const QString kPayloadResource = QStringLiteral(":/payload/ZelkorPayload");
inline const QString kManifestFile = QStringLiteral("Setup.log");
inline const QString kSetupIniFile = QStringLiteral("Setup.ini");
inline const QString kAgreementFile = QStringLiteral("用户授权协议.txt");
inline const QString kUninstallFile = QStringLiteral("Uninstall");

// Build step. appDir: the laid-out application folder (program, uninstaller,
// tables, lists); textsDir: Setup.ini, agreement.txt, History.txt and
// Readme.txt in UTF-8, installed as GBK. Writes outDir/ZelkorPayload and
// outDir/Setup.log.
bool BuildPayload(const QString& appDir, const QString& textsDir, const QString& outDir,
                  QString* error);

// The manifest of an application folder as BuildPayload lays it out.
Manifest ManifestForAppFolder(const QString& appDir);

// Restores the payload archive into the folder: one file per resource, named
// by its resource name in lower case. Gives the manifest read from it.
std::optional<Manifest> ExtractPayload(const QString& archivePath, const QString& folder,
                                       QString* error);

// The bytes the archive's files take once restored (-1: not an archive).
qint64 PayloadUnpackedSize(const QString& archivePath);

// The extracted file of a manifest entry.
QString PayloadFile(const QString& folder, const ManifestEntry& entry);

}  // namespace setup
