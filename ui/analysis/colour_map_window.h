#pragma once
// The colour-map window "Plot" of two-dimensional scans: one pixel (or 2 x 2 block in double
// size) per scan point for the chosen eigenvalue, the imaginary and real palettes, the click
// that reports a composition, the drag rectangle that sends its ranges back to the scan
// window, and Save as BMP. The pixels come from the core (analysis/colour_map.h); the window
// shows them and keeps the palettes.
//
// It reads the scan window's results through a TPlotLink that the scan window sets before it
// shows this window modally. Every command is a public member named after its control and
// event.

#include <QDialog>
#include <QImage>
#include <functional>

#include "analysis/colour_map.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TColourMapView;
struct TScanResults;

// What the colour map needs of the scan window.
struct TPlotLink {
  TScanResults* results = nullptr;
  // The BGE constituents (1-based) chosen as variable 1 and 2 in the scan window, 0 for none.
  std::function<int()> variable1;
  std::function<int()> variable2;
  std::function<bool()> keepSteps;  // "Keep Steps (Plot Mouse Range)"
  std::function<void()> readEdits;
  std::function<void()> updateControls;
};

// The colour-map window of two-dimensional scans ("Plot").
class TfmPlot : public QDialog {
  Q_OBJECT

 public:
  explicit TfmPlot(QWidget* parent = nullptr);
  ~TfmPlot() override;

  void SetLink(const TPlotLink& link);

  void FormActivate();
  void PLOTClick();
  void cbGraphChange();
  void bnLoClick();
  void bnHiClick();
  void bnLo2Click();
  void bnHi2Click();
  void Imaginary1Click();
  void Real1Click();
  // Enter in one of the five edits.
  void edKeyDown();
  void cbSetImColMaxClick();
  void SaveBMP1Click();
  // Pixel coordinates of the map.
  void ImageMouseDown(int x, int y);
  void ImageMouseUp(int x, int y);
  void ExitClick();

  void ComputeColourRanges();
  void ShowPaletteSettings();
  void DrawPaletteSamples();
  void ReadEdits();
  void ShowClickComposition(int x, int y);
  void RestoreMarkedPixel();

  // The map as painted (with the marked pixel inverted), empty before the first PLOT.
  const QImage& MapImage() const { return map; }

  // Chooses a colour starting from `colour`; false when cancelled. Qt's colour dialog unless a
  // test replaces it.
  std::function<bool(TColour& colour)> chooseColour;

  // ---- state ----
  TColourPalette palette;  // imColourLo, imColourHi, reColourLo, reColourHi
  double imColourMax = 2.0;
  int markX = 0, markY = 0;
  TColour markColour = 0;
  int downX = 0, downY = 0;
  bool doubleUsed = false;
  TColourRanges ranges;  // imLo, imHi, reLo, reHi

  // ---- controls ----
  TColourMapView* Image = nullptr;
  QComboBox* cbGraph = nullptr;
  QCheckBox* cbDouble = nullptr;
  QLabel* Sample = nullptr;
  QLabel* Sample2 = nullptr;
  QLabel* llIm1 = nullptr;
  QLabel* llIm2 = nullptr;
  QLabel* llRe1 = nullptr;
  QLabel* llRe2 = nullptr;
  QLineEdit* edLo = nullptr;
  QLineEdit* edHi = nullptr;
  QLineEdit* edLo2 = nullptr;
  QLineEdit* edHi2 = nullptr;
  QPushButton* bnLo = nullptr;
  QPushButton* bnHi = nullptr;
  QPushButton* bnLo2 = nullptr;
  QPushButton* bnHi2 = nullptr;
  QCheckBox* cbSetImColMax = nullptr;
  QLineEdit* edSetImColMax = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Inner(int x, int y) const;
  TColourMapInput InputOf(int eigenvalue) const;
  void ChooseInto(TColour& colour);
  void ShowMap();

  TPlotLink link;
  QImage map;
};

// The window object of the program; null until created at start.
extern TfmPlot* fmPlot;
