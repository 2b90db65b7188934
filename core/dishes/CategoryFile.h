#pragma once
// The dish category file CyButton.lbs: an INI text whose sections 1 to 16
// hold the captions of categories 0 to 15.
#include <QString>
#include <QStringList>

namespace zelk {

// The ten captions a new library starts with.
void DefaultCategoryNames(QStringList& list);

// Writes the empty layout ("[CYButton]", a blank line, then "[n]" and
// "Caption=" for n = 1 to 16) as folder + "CyButton.lbs", replacing any
// file there. The folder is relative to the application folder.
bool CreateCategoryFile(const QString& folder);

// The empty layout with the ten default captions in sections 1 to 10.
bool WriteDefaultCategoryFile(const QString& folder);

// The old one-caption-per-line list CyLBID.lbs with the ten defaults.
bool WriteDefaultOldCategoryList(const QString& folder);

}  // namespace zelk
