#pragma once
// The working food composition table in Temp_\ that the day side uses.
class DataModule;

namespace zelk {

// Builds the working food composition table in Temp_\ from the food data
// carried in the program, sets the context's foodTableFile and opens the table as
// DBTable_SWCF. The user foods of a food library file are merged by the food
// library code, which replaces this step when it is present.
void BuildWorkingFoodTable(DataModule& dm);

}  // namespace zelk
