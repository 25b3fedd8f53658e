/*
 * Tests the window that paints a 2D scan as a colour map, from filling its controls to saving the
 * picture. The tests run on hand-made results whose address reaches the window through TPlotLink,
 * so a test can assign new results in place and the window works on them at its next call.
 * FormActivate comes first to fill the controls, PLOTClick then paints, and a press and release
 * pair acts on the painted map. The base fixture records the message boxes and supplies the dialog
 * answers that the tests check against.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/colour_map.h"
#include "analysis/parameter_scan.h"
#include "ui/analysis/colour_map_window.h"
#include "ui_fixtures.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 2D result of N = 2 with 3 points and 2 layers: x = 10, 20, 30 in every layer, layers at 5
// and 7 mM; eigenvalue `complexOne` gets the values of the core's hand-computed map, the other
// eigenvalue stays real.
TScanResults Synthetic(int complexOne) {
  TScanResults r;
  r.count = 2;
  r.steps = 3;
  r.steps2 = 2;
  r.steps2Alloc = 2;
  r.dataReady = true;
  r.variable1 = 1;
  r.variable2 = 2;
  const auto arrays = [&](int layer) {
    // Index 0 is padding in the list of columns and in each column, so 3 points take 4 values and
    // point 2 sits at index 2.
    TScanArrays a(static_cast<std::size_t>(r.Quantities()) + 1, std::vector<double>(4, 0.0));
    a[4] = {0, 10, 20, 30};
    if (complexOne > 0) {
      // For N = 2 the real parts start at column 5 and the imaginary parts at column 7: complexOne
      // = 1 fills columns 5 and 7, 2 fills 6 and 8, and 0 leaves both eigenvalues real.
      a[static_cast<std::size_t>(4 + complexOne)] =
          layer == 1 ? std::vector<double>{0, -10, 0, 10} : std::vector<double>{0, 5, kNaN, 5};
      a[static_cast<std::size_t>(6 + complexOne)] =
          layer == 1 ? std::vector<double>{0, 0, 1, 4} : std::vector<double>{0, 2, 0, 1e-9};
    }
    return a;
  };
  r.results1D = arrays(1);
  // Layers count from 1 as well, hence the empty first entry here and the leading 0 in
  // layerValues.
  r.results2D = {{}, arrays(1), arrays(2)};
  r.layerValues = {0, 5, 7};
  return r;
}

class TPlotWindowTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    ZWData.Reset();
    // Variables 1 and 2 of the results are these two constituents in this order; their names
    // appear in the composition message.
    ZWData.AddBGE(BgeConstituent("Acid", 1, 0, {42.4}, {4.756}, 20));
    ZWData.AddBGE(BgeConstituent("Base", 0, 1, {29.5}, {8.076}, 3));
    results = Synthetic(1);
    plot = std::make_unique<TfmPlot>();
    TPlotLink link;
    // The link points at the fixture's member, so tests must assign to results and not put another
    // object in its place.
    link.results = &results;
    link.variable1 = [this] { return results.variable1; };
    link.variable2 = [this] { return results.variable2; };
    link.keepSteps = [this] { return keepSteps; };
    link.readEdits = [this] { ++readEdits; };
    link.updateControls = [this] { ++updates; };
    plot->SetLink(link);
  }
  void TearDown() override {
    // The window goes first, while what the base fixture set up still exists.
    plot.reset();
    TMainWindowTest::TearDown();
  }
  // QRgb carries alpha in its top byte and orders the channels differently from TColour.
  // Rebuilding the colour from its channels makes opaque black compare equal to 0.
  static TColour Pixel(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return MakeColour(qRed(p), qGreen(p), qBlue(p));
  }

  TScanResults results;
  std::unique_ptr<TfmPlot> plot;
  bool keepSteps = false;
  int readEdits = 0, updates = 0;
};

}  // namespace

TEST_F(TPlotWindowTest, ActivationPicksTheFirstComplexEigenvalue) {
  struct TCase {
    int complexOne;
    int item;
  };
  // The item is the eigenvalue's number less 1; with no complex eigenvalue the first item is
  // chosen. The count must stay 2 over repeated activations, so the list is refilled, not
  // extended.
  for (const TCase& c : std::vector<TCase>{{1, 0}, {2, 1}, {0, 0}}) {
    SCOPED_TRACE(c.complexOne);
    results = Synthetic(c.complexOne);
    plot->FormActivate();
    ASSERT_EQ(plot->cbGraph->count(), 2);
    EXPECT_EQ(plot->cbGraph->itemText(1), "2");
    EXPECT_EQ(plot->cbGraph->currentIndex(), c.item);
  }
  EXPECT_EQ(plot->edLo->text(), "0x0000FFFF");
  EXPECT_EQ(plot->edHi2->text(), "0x00EFEFEF");
}

TEST_F(TPlotWindowTest, PaintsOnePixelPerPoint) {
  plot->FormActivate();
  struct TCase {
    bool doubleSize;
    int width, height;
    int x, y;  // a pixel of point 2, layer 1: |Im| 1 of 0..4, w 0.25
  };
  // A frame of one pixel surrounds the map: 3 points and 2 layers give 5 x 4, or 2*3 + 2 = 8 by
  // 2*2 + 2 = 6 at double size, where point 2 of layer 1 covers x 3..4 and y 1..2.
  for (const TCase& c : std::vector<TCase>{{false, 5, 4, 2, 1}, {true, 8, 6, 4, 2}}) {
    SCOPED_TRACE(c.doubleSize);
    plot->cbDouble->setChecked(c.doubleSize);
    plot->PLOTClick();
    const QImage& map = plot->MapImage();
    ASSERT_EQ(map.width(), c.width);
    ASSERT_EQ(map.height(), c.height);
    // A quarter of the way from yellow to red: green falls from 255 by 0.25 * 255 to 191.
    EXPECT_EQ(Pixel(map, c.x, c.y), MakeColour(255, 191, 0));
    EXPECT_EQ(Pixel(map, 0, 0), 0u);
    EXPECT_EQ(plot->doubleUsed, c.doubleSize);
  }
  EXPECT_TRUE(messages.boxes.empty());

  for (bool ready : {false, true}) {
    results = Synthetic(1);
    results.dataReady = ready;
    if (ready) results.layerValues.pop_back();  // a 2D flag without every layer value
    messages.boxes.clear();
    plot->PLOTClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No Calculated Data!"});
  }
}

TEST_F(TPlotWindowTest, ClickShowsTheCompositionAndMarksThePixel) {
  TScopedLocale locale('.');
  plot->FormActivate();
  plot->PLOTClick();
  const TColour before = Pixel(plot->MapImage(), 1, 2);
  // Press and release on one pixel make a click. Pixel (1,2) is point 1 of layer 2: x = 10, layer
  // value 7, real part 5, imaginary part 2.
  plot->ImageMouseDown(1, 2);
  plot->ImageMouseUp(1, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Mouse-Click Composition\n\nAcid = 10 mM\n"
                                                 "Base = 7 mM\n\nReal Part = 5\n"
                                                 "Imaginary Part = 2"});
  EXPECT_EQ(Pixel(plot->MapImage(), 1, 2),
            MakeColour(255 - RedOf(before), 255 - GreenOf(before), 255 - BlueOf(before)));
  // The next click restores the mark; one on the frame does nothing.
  const TColour other = Pixel(plot->MapImage(), 3, 1);
  plot->ImageMouseDown(3, 1);
  plot->ImageMouseUp(3, 1);
  EXPECT_EQ(Pixel(plot->MapImage(), 1, 2), before);
  EXPECT_NE(Pixel(plot->MapImage(), 3, 1), other);
  plot->ImageMouseDown(0, 0);
  plot->ImageMouseUp(0, 0);
  EXPECT_NE(Pixel(plot->MapImage(), 3, 1), other);
  // One box for each of the two clicks inside the map, none for the frame.
  EXPECT_EQ(messages.boxes.size(), 2u);
}

TEST_F(TPlotWindowTest, DragTransfersTheRangesBack) {
  plot->FormActivate();
  plot->cbDouble->setChecked(true);
  plot->PLOTClick();
  struct TCase {
    const char* name;
    bool answer, keep;
    std::vector<double> edits;  // editFrom, editTo, editSteps, editFrom2, editTo2, editSteps2
  };
  // Double size: pixels (3,1) to (6,4) are points 2..3 of layers 1..2.
  const std::vector<TCase> cases = {
      {"No keeps everything", false, false, {0, 100, 100, 5, 5, 1}},
      {"Yes", true, false, {20, 30, 2, 5, 7, 2}},
      {"Yes, keeping the steps", true, true, {20, 30, 100, 5, 7, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An accepted drag overwrites these, so every case starts from the same values. The new step
    // count is the number of points covered: points 2..3 give 2.
    results.editFrom = 0, results.editTo = 100, results.editSteps = 100;
    results.editFrom2 = 5, results.editTo2 = 5, results.editSteps2 = 1;
    updates = 0;
    messages.confirmAnswer = c.answer;
    keepSteps = c.keep;
    plot->ImageMouseDown(3, 1);
    plot->ImageMouseUp(6, 4);
    EXPECT_EQ((std::vector<double>{results.editFrom, results.editTo, results.editSteps,
                                   results.editFrom2, results.editTo2, results.editSteps2}),
              c.edits);
    EXPECT_EQ(updates, c.answer ? 1 : 0);
    EXPECT_EQ(messages.boxes.back().text, "Tranfer Chosen Region (by Mouse) to Graph Window?");
  }
  // Toward the upper left, or from outside the map: no question.
  messages.boxes.clear();
  plot->ImageMouseDown(6, 4);
  plot->ImageMouseUp(3, 1);
  plot->ImageMouseDown(0, 0);
  plot->ImageMouseUp(6, 4);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(TPlotWindowTest, PalettesAndTheirEdits) {
  plot->FormActivate();
  const TColourPalette original = plot->palette;
  plot->Imaginary1Click();
  EXPECT_EQ(plot->palette.imLo, original.imHi);
  EXPECT_EQ(plot->edLo->text(), "0x000000FF");
  plot->Imaginary1Click();
  plot->Real1Click();
  plot->Real1Click();
  EXPECT_EQ(plot->palette.imLo, original.imLo);
  EXPECT_EQ(plot->palette.reHi, original.reHi);

  struct TCase {
    const char* text;
    TColour imLo;
  };
  // The cases build on each other: a refused text leaves the colour of the case before it.
  // 0x01000000 is one above the largest 24-bit colour, and plain decimal is accepted.
  for (const TCase& c : std::vector<TCase>{{"0x00123456", 0x123456}, {"abc", 0x123456},
                                           {"0x01000000", 0x123456}, {"255", 255}}) {
    plot->edLo->setText(c.text);
    plot->edKeyDown();
    EXPECT_EQ(plot->palette.imLo, c.imLo) << c.text;
  }
  // A decimal comma is read like a point.
  plot->edSetImColMax->setText("3,5");
  plot->edKeyDown();
  EXPECT_EQ(plot->imColourMax, 3.5);

  plot->chooseColour = [](TColour& c) {
    c = MakeColour(1, 2, 3);
    return true;
  };
  plot->bnHi2Click();
  EXPECT_EQ(plot->palette.reHi, MakeColour(1, 2, 3));
  // A chooser that returns false means cancelled, and the palette keeps its colour.
  plot->chooseColour = [](TColour&) { return false; };
  plot->bnHi2Click();
  EXPECT_EQ(plot->palette.reHi, MakeColour(1, 2, 3));
}

TEST_F(TPlotWindowTest, SavesTheMapAsBmp) {
  plot->FormActivate();
  plot->PLOTClick();
  plot->ImageMouseDown(2, 1);
  plot->ImageMouseUp(2, 1);  // marked: the saved map must not show the mark
  messages.boxes.clear();
  const QString path = QPath("maps/scan.bmp");
  dialogs.savePaths.push_back(path);
  plot->SaveBMP1Click();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text,
            "Create New Dir?\n" + QDir::toNativeSeparators(QPath("maps")).toStdString());
  QImage back;
  ASSERT_TRUE(back.load(path, "BMP"));
  // The map in the window is compared after saving, so it must have lost the mark too, not just
  // the file.
  const QImage& map = plot->MapImage();
  ASSERT_EQ(back.size(), map.size());
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) EXPECT_EQ(Pixel(back, x, y), Pixel(map, x, y));
  EXPECT_EQ(Pixel(back, 2, 1), MakeColour(255, 191, 0));
  // Nothing but the picture may be left in the new folder.
  EXPECT_EQ(QDir(QPath("maps")).entryList(QDir::Files), QStringList{"scan.bmp"});

  // A folder that cannot be written: a message, no file.
  messages.boxes.clear();
  // A directory already holds the target name, so no file can be created there.
  QDir().mkpath(QPath("blocked.bmp"));
  dialogs.savePaths.push_back(QPath("blocked.bmp"));
  plot->SaveBMP1Click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error: Can't create new file"});
}
