/*
 * Checks the row number that zelk::DriRowNumber derives from an age, two flag texts and a stage
 * text, and which input wins when several are set.
 */
#include "core/basedata/DriRow.h"

#include <gtest/gtest.h>

TEST(DriRowNumber, FollowsTheAgeBands) {
  struct Case { double age; int row; };
  const Case cases[] = {{0, 1},   {0.3, 1},  {0.5, 2},  {0.9, 2},  {1, 3},    {1.5, 3},
                        {6, 8},   {17, 19},  {18, 20},  {18.5, 20}, {30, 20},  {49.9, 20},
                        {50, 21}, {64, 21},  {65, 22},  {79, 22},  {80, 23},  {85, 23}};
  for (const Case& c : cases)
    EXPECT_EQ(zelk::DriRowNumber(c.age, {}, {}, {}), c.row) << "age " << c.age;
}

TEST(DriRowNumber, StagesAndLactation) {
  const QString yes = QStringLiteral("√");
  EXPECT_EQ(zelk::DriRowNumber(30, yes, {}, QStringLiteral("早期")), 24);
  EXPECT_EQ(zelk::DriRowNumber(30, yes, {}, QStringLiteral("中期")), 25);
  EXPECT_EQ(zelk::DriRowNumber(30, yes, {}, QStringLiteral("晚期")), 26);
  // A flag without a stage falls back to the age: 30 gives row 20.
  EXPECT_EQ(zelk::DriRowNumber(30, yes, {}, QString()), 20);
  EXPECT_EQ(zelk::DriRowNumber(8, {}, yes, {}), 27);
  // The third argument outranks both the stage and the age.
  EXPECT_EQ(zelk::DriRowNumber(30, yes, yes, QStringLiteral("早期")), 27);
}
