#pragma once
// Commands of the dish library window that work on whole sets of dishes:
// the name search that marks dishes (CxBJ) and shows only those, the copy of
// the shown dishes of the appended library into a category of the working
// library, and clearing the working library.
#include "core/routines/Outcome.h"
#include "core/routines/Prompter.h"

#include <QString>

#include <functional>

class DishLibraryTables;

namespace zelk {

class DishLibraryFiles;

// Marks every dish of the library whose name contains the text (whole
// characters, letter case counts) with CxBJ "*" and clears the mark of every
// other. With a match the dish table shows the marked dishes only (true);
// without one it shows `category` again (false). An empty text is refused
// with "请输入食物名称！". `progress` hears each row done.
Result<bool> SearchDishByName(DishLibraryTables& lib, const QString& text, int category,
                              const std::function<void(int done, int count)>& progress = {});

// What to do with a dish whose name the target category already has.
enum class DuplicateAnswer { Skip, SkipAll, Cancel };  // 不追加, 自动追加, 取消
// Asks "  菜肴“<name>”已存在，点击下面按钮选择操作" with those three buttons.
DuplicateAnswer AskAboutDuplicate(Prompter& prompter, const QString& name);

// Copies the dishes the dish table shows (it is bound to the appended
// library) with their ingredient and text rows into category `target` of the
// working library in Working\. Dishes without a name are left out with all
// their rows; a dish whose name the category has is asked about (`ask`,
// AskAboutDuplicate through the data module's prompter by default) unless an earlier answer was
// 自动追加; 取消 stops and keeps the dishes copied so far. Gives the number of dishes copied.
// `progress` hears each shown dish done.
Result<int> AppendDishesToCategory(
    DishLibraryTables& lib, int target,
    const std::function<DuplicateAnswer(const QString& name)>& ask = {},
    const std::function<void(int done, int count)>& progress = {});

// "  <question>，继续吗？" when the library has dishes; on Yes (or with no
// dishes) empties the working dish, ingredient and text tables, reopens
// them and writes CyDBName empty. False when the answer was No.
Result<bool> ConfirmClearLibrary(DishLibraryFiles& files, DishLibraryTables& lib,
                                 const QString& question);

}  // namespace zelk
