#pragma once
// The dish category file CyButton.lbs: an INI text whose sections 1 to 16
// hold the captions of categories 0 to 15.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace zelk {

// The ten captions a new library starts with.
void DefaultCategoryNames(QStringList& list);

// Writes the empty layout ("[CYButton]", a blank line, then "[n]" and
// "Caption=" for n = 1 to 16) as folder + "CyButton.lbs", replacing any
// file there. Here and below the folder is relative to the application
// folder given.
bool CreateCategoryFile(const QString& appFolder, const QString& folder);

// The empty layout with the ten default captions in sections 1 to 10.
bool WriteDefaultCategoryFile(const QString& appFolder, const QString& folder);

// The empty layout with the sixteen captions in sections 1 to 16, written
// in one go: the file CreateCategoryFile gives once each caption is set in
// it. For a staging folder whose files are moved into place afterwards: the
// file is written plainly, not synced to the disk, and removed again when
// it could not be written whole.
bool WriteStagedCategoryFile(const QString& appFolder, const QString& folder,
                             const std::array<QString, 16>& captions);

// The old one-caption-per-line list CyLBID.lbs with the ten defaults.
bool WriteDefaultOldCategoryList(const QString& appFolder, const QString& folder);

// The captions of sections 1 to 16 of a category file (native path), empty
// where a section has none; nothing when the file is missing.
std::optional<std::array<QString, 16>> ReadCategoryCaptions(const QString& filePath);

// The category file a lookup reads: folder + prefix + "CyButton.lbs" (the
// folder relative to the application folder, prefix "" or "Temp"). Callers
// pass the working copy's folder while the dish library window is open and
// the stored library's otherwise, so every reader sees the same captions.
QString CategoryFilePath(const QString& appFolder, const QString& folder,
                         const QString& prefix = QString());

// The number (0..15) of the first category with exactly this caption, -1
// when none has it. Fails with "CyButton.lbs 文件丢失.[Error 001]" when the
// file is missing.
Result<int> FindCategoryNumber(const QString& appFolder, const QString& folder,
                               const QString& caption, const QString& prefix = QString());
// The caption of category n; empty when the file or the key is missing.
QString ReadCategoryCaption(const QString& appFolder, const QString& folder, int n,
                            const QString& prefix = QString());

// What the sixteen category buttons show: the non-empty captions in section
// order without gaps, and the page that grows a row at a time to hold them.
struct CategoryButtons {
  std::array<QString, 16> captions;
  int visible = 8;  // buttons 0..visible-1 are shown (at least 8)
  int pageHeight = 152;
  int gridTop = 208;
  int gridHeight = 364;
};
// From folder + prefix + "CyButton.lbs"; `appended` gives the appended
// page's starting layout. Fails with ".lbs 文件丢失.[Error 005]".
Result<CategoryButtons> LoadCategoryButtons(const QString& appFolder, const QString& folder,
                                            const QString& prefix, bool appended = false);

// The captions of an old list CyLBID.lbs (native path), one a line;
// nothing when it is missing.
std::optional<QStringList> ReadOldCategoryList(const QString& filePath);
// Writes the empty layout to targetFolder + "CyButton.lbs" and gives line i
// of the old list to section i + 1 (lines past 16 become further sections,
// which no lookup reads).
bool ConvertCategoryList(const QStringList& oldList, const QString& appFolder,
                         const QString& targetFolder);

}  // namespace zelk
