#pragma once
// Stored names of the user food libraries: the code that marks a user food,
// the library file's member tables, the default library file and the
// Options.ini keys of the food composition editor.
#include <QString>

namespace zelk::foodlib {

// 编号 of every food the user keeps; any other non-empty code is built in.
inline const QString kUserFoodCode = QStringLiteral("20111");
// The scratch table written into a library file, and the member of files of
// older versions.
inline const QString kMemberTable = QStringLiteral("TempFoodb");
inline const QString kOldMemberTable = QStringLiteral("userfdb");
inline const QString kExtension = QStringLiteral("Cfk");
inline const QString kArchiveTitle = QStringLiteral("Zelkor 食物成分库文件");
// Relative to the application folder.
inline const QString kDefaultLibraryFile = QStringLiteral("UserFile\\用户食物成分库.Cfk");
// Scratch folder of an append-open.
inline const QString kAppendFolder = QStringLiteral("Temps\\");
// The component names, the engine's names in its messages, of the tables
// opened on the working food table and on a library file's member table.
inline const QString kWorkingTableComponent = QStringLiteral("DBTable_SWCF");
inline const QString kMemberTableComponent = QStringLiteral("DBTable_TempT");
// The installed food category table.
inline const QString kCategoryTable = QStringLiteral("SWLBLast.dat");

// Options.ini: the current library file, and the editor's grid columns.
inline const QString kPathSection = QStringLiteral("SWCFPath");
inline const QString kPathKey = QStringLiteral("path");
inline const QString kColumnSection = QStringLiteral("SwCf");
inline const QString kFrozenKey = QStringLiteral("GridFix");
inline QString columnKey(int position) { return QStringLiteral("yys") + QString::number(position); }

// Fields of the food composition tables that the editor and the import use.
inline const QString kCode = QStringLiteral("编号");
inline const QString kName = QStringLiteral("食物名称");
inline const QString kEdible = QStringLiteral("SBS");
inline const QString kMainCategory = QStringLiteral("类别1");
inline const QString kSubCategory = QStringLiteral("类别2");
inline const QString kPagodaCategory = QStringLiteral("类别3");

}  // namespace zelk::foodlib
