#pragma once
// Qt's own texts in Chinese: the file dialogs, the standard buttons of
// message boxes and input dialogs, and the editors' context menus speak as
// the rest of the program does.
class QCoreApplication;

namespace zelk {

// Loads Qt's Chinese translations ("qtbase_zh_CN" in Qt's translations
// folder) into the application, once. False when they are not installed:
// Qt's texts then stay in English.
bool InstallQtChineseTranslations(QCoreApplication& app);

}  // namespace zelk
