#pragma once
// The dietary-guideline documents of the application folder's XsznText
// folder and the pages that show them: the guidelines with their seven
// topic documents, the pagoda notes and the guidelines for specific groups.
#include "core/query/RtfReader.h"
#include "core/routines/Outcome.h"

#include <QString>

namespace query {

// "XsznText\Sszn01.rtf" (topic 0), "XsznText\Sszn01_1.rtf" .. "_7" (topics 1 to 7).
QString guidelineDocument(int topic = 0);
inline const QString kPagodaNotesDocument = QStringLiteral("XsznText\\Sszn02.rtf");
inline const QString kSpecificGroupsDocument = QStringLiteral("XsznText\\Sszn03.rtf");

// Whether the document (relative to the application folder given) is there.
bool documentExists(const QString& appFolder, const QString& relative);
// The document read; a missing or unreadable file gives the error naming it.
zelk::Result<RtfDocument> loadDocument(const QString& appFolder, const QString& relative);

}  // namespace query
