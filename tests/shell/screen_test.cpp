/*
 * Writes a word of seven letters and finds the cursor on column 8.
 */
#include "shell/console.h"

#include <gtest/gtest.h>

#include "tests/support/console_script.h"

TEST(ScreenTest, WriteTextLandsAtTheCursor) {
  StartConsoleScript();
  WriteText("Saluton");
  EXPECT_EQ(ScreenLine(1), "Saluton");
  EXPECT_EQ(CursorColumn(), 8);
}
