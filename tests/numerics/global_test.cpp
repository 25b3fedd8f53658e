/*
 * Checks the program-wide helpers: message boxes, index checks, number display and the application
 * state behind the window title. The recorders and TScopedLocale are never passed to the calls;
 * they take effect by being alive, so each must be constructed before the call it observes or
 * influences. Expected texts are compared in full, which makes wording and line breaks part of the
 * contract.
 */
#include "numerics/global.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "numerics/errors.h"
#include "support/recorders.h"

// An empty first text suppresses the box and returns 0, even when the second text is filled in.
TEST(MessageBoxes, EmptyMessageShowsNothing) {
  TRecordingMessages rec;
  EXPECT_EQ(ShowError("", "Calculation canceled."), 0);
  EXPECT_EQ(ShowWarning("", "x"), 0);
  EXPECT_EQ(ShowInformation("", ""), 0);
  EXPECT_TRUE(rec.boxes.empty());
}

// The box text is the first text, a line break and the second text. The break is added without
// looking at what is there: "c\n" and "d" give "c\n\nd", and an empty second text still leaves
// "a\n".
TEST(MessageBoxes, CaptionKindTextAndResult) {
  TRecordingMessages rec;
  EXPECT_EQ(ShowError("a", ""), 1);
  EXPECT_EQ(ShowWarning("b", "Document NOT saved."), 2);
  EXPECT_EQ(ShowInformation("c\n", "d"), 2);
  ASSERT_EQ(rec.boxes.size(), 3u);
  EXPECT_EQ(rec.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(rec.boxes[0].caption, "Error");
  EXPECT_EQ(rec.boxes[0].text, "a\n");
  EXPECT_EQ(rec.boxes[1].kind, TBoxKind::Warning);
  EXPECT_EQ(rec.boxes[1].caption, "Warning");
  EXPECT_EQ(rec.boxes[1].text, "b\nDocument NOT saved.");
  EXPECT_EQ(rec.boxes[2].kind, TBoxKind::Information);
  EXPECT_EQ(rec.boxes[2].caption, "Information");
  EXPECT_EQ(rec.boxes[2].text, "c\n\nd");
}

// An index is valid from 0 up to count - 1, so a count of 0 leaves no valid index, and index 3
// fails for count 3.
TEST(CheckIndex, ReturnsValidIndexAndRejectsOthers) {
  EXPECT_EQ(CheckIndex(5, INT_MAX), 5);
  EXPECT_EQ(CheckIndex(0, 1), 0);
  struct Case {
    int32_t index, count;
    const char* message;
  } cases[] = {
      {0, 0, "Internal error: ZWData: invalid index (0)"},
      {-1, INT_MAX, "Internal error: ZWData: invalid index (-1)"},
      {3, 3, "Internal error: ZWData: invalid index (3)"},
      {INT_MIN, 5, "Internal error: ZWData: invalid index (-2147483648)"},
  };
  for (const auto& c : cases) {
    try {
      CheckIndex(c.index, c.count);
      // Reached only when CheckIndex returned normally. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no exception for " << c.index;
    } catch (const TZWError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Zero and magnitudes from 0.1 to below 10000 print with three decimals, others in scientific form
// with two. Thus 9999.9994 stays fixed as 9999.999, while -0.0999 becomes -9.99e-02.
TEST(FormatNumber, Patterns) {
  struct Case {
    double x;
    const char* dot;
    const char* comma;
  } cases[] = {
      {12.3456, "12.346", "12,346"},  {0.05, "5.00e-02", "5,00e-02"},
      {12345, "1.23e+04", "1,23e+04"}, {-0.001, "-1.00e-03", "-1,00e-03"},
      {0, "0.000", "0,000"},           {0.1, "0.100", "0,100"},
      {9999.9994, "9999.999", "9999,999"}, {10000, "1.00e+04", "1,00e+04"},
      {-0.0999, "-9.99e-02", "-9,99e-02"}, {-12.3456, "-12.346", "-12,346"},
      {9.995e-5, "1.00e-04", "1,00e-04"},  {1e-300, "1.00e-300", "1,00e-300"},
      {-5, "-5.000", "-5,000"},            {NAN, "NAN", "NAN"},
  };
  for (const auto& c : cases) {
    {
      // The inner block ends this locale before the comma locale starts, so the two never overlap.
      TScopedLocale dot('.');
      EXPECT_EQ(FormatNumber(c.x), c.dot) << c.x;
    }
    TScopedLocale comma(',');
    EXPECT_EQ(FormatNumber(c.x), c.comma) << c.x;
  }
}

TEST(ApplicationState, StartValues) {
  TZWGlobal g;
  EXPECT_EQ(g.FileName, "Untitled");
  EXPECT_FALSE(g.Modified);
  EXPECT_FALSE(g.ResultsValid);
  EXPECT_TRUE(g.ManualCalculation);
}

// The title drops everything up to the last slash or backslash and then only the last extension:
// "/tmp/two.dots.zwd" gives "two.dots". FileName keeps the full path.
TEST(ApplicationState, SetFileNameRetitles) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"Untitled", "Untitled - Zonewright 5.4"},
      {"/home/chem/buffers/buffer.zwd", "buffer - Zonewright 5.4"},
      {"C:\\Data\\buffer.zwd", "buffer - Zonewright 5.4"},
      {"/tmp/noextension", "noextension - Zonewright 5.4"},
      {"/tmp/two.dots.zwd", "two.dots - Zonewright 5.4"},
  };
  TRecordingShell shell;
  TZWGlobal g;
  for (const auto& c : cases) {
    g.SetFileName(c.path);
    EXPECT_EQ(g.FileName, c.path);
    EXPECT_EQ(shell.titles.back(), c.title);
    EXPECT_EQ(ApplicationTitle(), c.title);
  }
}

TEST(ApplicationState, TitleVersionKeepsPointUnderCommaLocale) {
  TScopedLocale comma(',');
  TRecordingShell shell;
  TZWGlobal g;
  g.SetFileName("a.zwd");
  EXPECT_EQ(shell.titles.back(), "a - Zonewright 5.4");
  // Confirms that the comma locale was still in force, without which the title check above would
  // prove nothing.
  EXPECT_EQ(NumberLocale().decimalSeparator, ',');
}
