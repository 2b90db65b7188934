#pragma once
// The working food composition table in Temp_\ that the day side uses.
#include <QString>

namespace zelk {

struct AppContext;
class Archive;
class FoodTables;

// Restores the base-data archive of the application folder's SdbFile\ into
// its Temp_\; without its food composition table unless `withFoodTable`
// (the start leaves that one to BuildWorkingFoodTable, which puts the
// carried table there). True when every member restored.
bool RestoreBaseDataArchive(const QString& appFolder, Archive& archive, bool withFoodTable);

// Builds the working food composition table in Temp_\ from the food data
// carried in the program, sets the context's foodTableFile and opens the table as
// DBTable_SWCF; when the carried data cannot be extracted, the food table of
// the base-data archive serves instead. The user foods of a food library
// file are merged by the food library code, which replaces this step when it
// is present.
void BuildWorkingFoodTable(AppContext& ctx, FoodTables& foods);

}  // namespace zelk
