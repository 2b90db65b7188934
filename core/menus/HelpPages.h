#pragma once
// The program's help: HTML pages in Help\ of the application folder, shown
// by the help window. F1 asks for the start page, the help menu for the
// guide and the quick start.
#include "core/routines/Outcome.h"

#include <QString>

namespace zelk::menus {

inline const QString kHelpStartPage = QStringLiteral("软件介绍1.html");
inline const QString kHelpGuidePage = QStringLiteral("操作指南.html");
inline const QString kHelpQuickStartPage = QStringLiteral("快速入门.html");
inline const QString kHelpBroken = QStringLiteral("帮助文件损坏！");

// The native path of a page of the application folder's Help\. Fails with
// "帮助文件损坏！" when the folder or the page is missing.
Result<QString> HelpPagePath(const QString& appFolder, const QString& page);

}  // namespace zelk::menus
