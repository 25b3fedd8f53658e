/*
 * Shows a finished two-dimensional scan as a bitmap, with one colour palette for imaginary and one
 * for real parts. A shown window picks an eigenvalue and works out its colour ranges; a palette,
 * eigenvalue or maximum change refreshes the strips and ranges, but the bitmap changes only with
 * the next PLOT. PLOT turns the linked results, the current ranges and the palette into the map,
 * which the view draws and the mouse handlers index by pixel. A click marks one pixel and reports
 * its composition, while a drag to the right and down writes a new scan region into the linked
 * results and closes the dialog. The mark is drawn into the map itself, so it has to be undone
 * before the map is saved or marked again.
 */
#include "ui/analysis/colour_map_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>
#include <charconv>
#include <string>
#include <vector>

#include "analysis/parameter_scan.h"
#include "model/document.h"
#include "numerics/format.h"
#include "numerics/work.h"
#include "ui/main/main_dialogs.h"

TfmPlot* fmPlot = nullptr;

// The map at one screen pixel per bitmap pixel; reports presses and releases in bitmap pixels.
class TColourMapView : public QWidget {
 public:
  explicit TColourMapView(QWidget* parent) : QWidget(parent) { setObjectName("Image"); }
  std::function<void(int, int)> pressed, released;
  // Borrowed from the dialog, whose map member keeps its address when a new image is assigned, so
  // this is set once.
  const QImage* image = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image == nullptr || image->isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, *image);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Widget coordinates equal bitmap pixels because the image is drawn unscaled at the origin.
    // The mouse button is not checked, so each of them starts a click or drag.
    if (pressed) pressed(e->position().toPoint().x(), e->position().toPoint().y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (released) released(e->position().toPoint().x(), e->position().toPoint().y());
  }
};

namespace {

QColor QtColour(TColour c) {
  return QColor(static_cast<int>(RedOf(c)), static_cast<int>(GreenOf(c)),
                static_cast<int>(BlueOf(c)));
}

TColour ColourOf(QRgb rgb) {
  return MakeColour(static_cast<uint32_t>(qRed(rgb)), static_cast<uint32_t>(qGreen(rgb)),
                    static_cast<uint32_t>(qBlue(rgb)));
}

QString Text(double x) { return QString::fromStdString(FloatToStr(x)); }

// The eight digits are padded with zeros, so 255 reads 0x000000FF, a form that ReadColour takes
// back.
QString HexText(TColour c) { return QString::asprintf("0x%08X", c); }

// The colour edits show "0x" and eight hexadecimal digits; a decimal number is taken too.
bool ReadColour(const QString& text, TColour& colour) {
  // On failure the caller's colour stays untouched, which lets ReadEdits ignore the result.
  // "0x0000FF" and "255" both give 255, while "0xFFZ" fails because the parse must end at the last
  // character.
  const std::string t = text.trimmed().toStdString();
  uint32_t value = 0;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    const auto [end, ec] = std::from_chars(t.data() + 2, t.data() + t.size(), value, 16);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
  } else {
    int v = 0;
    if (!StrToIntSafe(t, v) || v < 0) return false;
    value = static_cast<uint32_t>(v);
  }
  // Three channels of eight bits fill 24 bits, so 0x01000000 is refused in both notations.
  if (value > 0xFFFFFF) return false;
  colour = value;
  return true;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr) label->setObjectName(name);
  label->adjustSize();
  label->move(x, y);
  return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& caption, int x, int y,
                   int width) {
  // The caption sits 17 pixels above the edit, so y is the top of the edit and not of the pair.
  NewLabel(parent, nullptr, caption, x, y - 17);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, width, 21);
  return edit;
}

QPushButton* NewDots(QWidget* parent, const char* name, int x, int y) {
  auto* b = new QPushButton("...", parent);
  b->setObjectName(name);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open a
  // colour dialog.
  b->setAutoDefault(false);
  b->setGeometry(x, y, 24, 21);
  return b;
}

// A palette group: strip, range labels, the two colour edits and their buttons.
struct TPaletteControls {
  QLabel *sample, *lo, *hi;
  QLineEdit *edLo, *edHi;
  QPushButton *bnLo, *bnHi;
};

// The seven object names are taken by position: strip, low label, high label, bottom edit and its
// button, top edit and its button. Reordering an array in the constructor would give the controls
// each other's names.
TPaletteControls NewPalette(QWidget* parent, const QString& title, int x,
                            const char* const names[7]) {
  auto* group = new QGroupBox(title, parent);
  group->setGeometry(x, 4, 280, 124);
  TPaletteControls c{};
  c.sample = new QLabel(group);
  c.sample->setObjectName(names[0]);
  c.sample->setGeometry(10, 22, 260, 18);
  // The bevels that mark the strip's ends.
  for (int at : {9, 270}) {
    auto* bevel = new QFrame(group);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setGeometry(at, 40, 2, 6);
  }
  c.lo = NewLabel(group, names[1], "", 10, 46);
  c.hi = NewLabel(group, names[2], "", 200, 46);
  c.edLo = NewEdit(group, names[3], "Bottom", 10, 92, 96);
  c.bnLo = NewDots(group, names[4], 108, 92);
  c.edHi = NewEdit(group, names[5], "Top", 144, 92, 96);
  c.bnHi = NewDots(group, names[6], 242, 92);
  return c;
}

// Used both for the fixed control area and for the window height in PLOTClick, so that the two
// stay in step.
constexpr int controlsHeight = 176;

}  // namespace

TfmPlot::TfmPlot(QWidget* parent) : QDialog(parent) {
  setObjectName("fmPlot");
  setWindowTitle("Plot");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(674, 469);
  setMinimumSize(674, 469);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* menu = new QMenuBar(this);
  menu->setObjectName("MainMenu1");
  layout->setMenuBar(menu);
  menu->addAction("PLOT", this, &TfmPlot::PLOTClick)->setObjectName("PLOT");
  menu->addAction("SaveBMP", this, &TfmPlot::SaveBMP1Click)->setObjectName("SaveBMP1");
  QMenu* reverse = menu->addMenu("ReverseColors");
  reverse->addAction("Imaginary", this, &TfmPlot::Imaginary1Click)->setObjectName("Imaginary1");
  reverse->addAction("Real", this, &TfmPlot::Real1Click)->setObjectName("Real1");
  menu->addAction("||")->setEnabled(false);
  menu->addAction("Exit", this, &TfmPlot::ExitClick)->setObjectName("Exit");

  auto* controls = new QWidget(this);
  controls->setFixedHeight(controlsHeight);
  layout->addWidget(controls);
  NewLabel(controls, nullptr, "EigenMobility", 8, 8);
  cbGraph = new QComboBox(controls);
  cbGraph->setObjectName("cbGraph");
  cbGraph->setGeometry(8, 26, 64, 22);
  cbDouble = new QCheckBox("Double Size", controls);
  cbDouble->setObjectName("cbDouble");
  cbDouble->adjustSize();
  cbDouble->move(8, 60);

  static const char* const imNames[7] = {"Sample", "llIm1", "llIm2", "edLo", "bnLo", "edHi", "bnHi"};
  static const char* const reNames[7] = {"Sample2", "llRe1", "llRe2", "edLo2", "bnLo2", "edHi2",
                                         "bnHi2"};
  const TPaletteControls im = NewPalette(controls, "Set Color Palette for Imaginary Parts", 96, imNames);
  const TPaletteControls re = NewPalette(controls, "Set Color Palette for Real Parts", 386, reNames);
  Sample = im.sample;
  llIm1 = im.lo;
  llIm2 = im.hi;
  edLo = im.edLo;
  edHi = im.edHi;
  bnLo = im.bnLo;
  bnHi = im.bnHi;
  Sample2 = re.sample;
  llRe1 = re.lo;
  llRe2 = re.hi;
  edLo2 = re.edLo;
  edHi2 = re.edHi;
  bnLo2 = re.bnLo;
  bnHi2 = re.bnHi;

  cbSetImColMax = new QCheckBox("Activate Set Im Color Max.", controls);
  cbSetImColMax->setObjectName("cbSetImColMax");
  cbSetImColMax->adjustSize();
  cbSetImColMax->move(96, 148);
  NewLabel(controls, nullptr, "Set Imag. Plot  Color Maximum", 386, 150);
  edSetImColMax = new QLineEdit(controls);
  edSetImColMax->setObjectName("edSetImColMax");
  edSetImColMax->setGeometry(570, 146, 90, 21);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image = new TColourMapView(scroll);
  // The view reads the map through this pointer at each paint; after a change to the pixels it
  // only needs update().
  Image->image = &map;
  Image->pressed = [this](int x, int y) { ImageMouseDown(x, y); };
  Image->released = [this](int x, int y) { ImageMouseUp(x, y); };
  Image->hide();
  scroll->setWidget(Image);
  layout->addWidget(scroll, 1);

  // This signal also fires when code changes the index, which is why FormActivate blocks it while
  // it refills the list.
  connect(cbGraph, &QComboBox::currentIndexChanged, this, [this] { cbGraphChange(); });
  connect(bnLo, &QPushButton::clicked, this, &TfmPlot::bnLoClick);
  connect(bnHi, &QPushButton::clicked, this, &TfmPlot::bnHiClick);
  connect(bnLo2, &QPushButton::clicked, this, &TfmPlot::bnLo2Click);
  connect(bnHi2, &QPushButton::clicked, this, &TfmPlot::bnHi2Click);
  // The clicked signal comes from the user's action only; setChecked from code does not run the
  // handler.
  connect(cbSetImColMax, &QCheckBox::clicked, this, &TfmPlot::cbSetImColMaxClick);
  for (QLineEdit* edit : {edLo, edHi, edLo2, edHi2, edSetImColMax}) edit->installEventFilter(this);

  chooseColour = [this](TColour& colour) {
    const QColor chosen = QColorDialog::getColor(QtColour(colour), this);
    if (!chosen.isValid()) return false;
    colour = MakeColour(static_cast<uint32_t>(chosen.red()), static_cast<uint32_t>(chosen.green()),
                        static_cast<uint32_t>(chosen.blue()));
    return true;
  };
  // No map exists yet, so the pixel restoring inside this call does nothing. The strips and range
  // labels are filled later, by FormActivate at the first show.
  ShowPaletteSettings();
}

TfmPlot::~TfmPlot() = default;

// The link is copied, but its results pointer is borrowed, so the results must outlive the use of
// this window.
void TfmPlot::SetLink(const TPlotLink& newLink) { link = newLink; }

void TfmPlot::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

bool TfmPlot::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      edKeyDown();
      return true;  // Enter must not press the dialog's default button
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Leaves out the outermost pixel on each side: a map 10 wide accepts x from 1 to 8. Coordinate 0
// can therefore stand for "no mark" and "no press", and a null map accepts nothing.
bool TfmPlot::Inner(int x, int y) const {
  return !map.isNull() && x > 0 && y > 0 && x < map.width() - 1 && y < map.height() - 1;
}

// Collects one pointer per layer to the real and imaginary columns of eigenvalue e, counted from
// 1. With count 3 and e 2 these are columns 6 and 9. Element 0 of each column is skipped, as
// points count from 1. The pointers refer to the results' own storage, so the returned input must
// be used before the results change. Missing results or an e out of range give an empty input.
TColourMapInput TfmPlot::InputOf(int e) const {
  TColourMapInput in;
  const TScanResults* r = link.results;
  if (r == nullptr || !r->Has2D() || e < 1 || e > r->count) return in;
  in.points = r->Points();
  for (int64_t l = 1; l <= r->Layers(); ++l) {
    in.re.push_back(r->results2D[static_cast<std::size_t>(l)][static_cast<std::size_t>(4 + e)].data() + 1);
    in.im.push_back(
        r->results2D[static_cast<std::size_t>(l)][static_cast<std::size_t>(r->count + 4 + e)].data() + 1);
  }
  return in;
}

void TfmPlot::ComputeColourRanges() {
  // An empty list has index -1, which becomes eigenvalue 0 and hence an empty input.
  ranges = ::ComputeColourRanges(InputOf(cbGraph->currentIndex() + 1), cbSetImColMax->isChecked(),
                                 imColourMax);
}

void TfmPlot::FormActivate() {
  Image->hide();
  const int n = link.results != nullptr ? link.results->count : 0;
  // Without the blocker, each clear, add and selection below could run cbGraphChange on a
  // half-filled list.
  const QSignalBlocker block(cbGraph);
  cbGraph->clear();
  for (int e = 1; e <= n; ++e) cbGraph->addItem(QString::number(e));
  bool found = false;
  // Stops at the first eigenvalue whose upper imaginary limit is above zero. If there is none, the
  // first eigenvalue is selected, and DrawPaletteSamples then replaces the ranges left over from
  // the last one tried.
  for (int e = 1; e <= n && !found; ++e) {
    cbGraph->setCurrentIndex(e - 1);
    ComputeColourRanges();
    found = ranges.imHi > 0;
  }
  if (!found && n > 0) cbGraph->setCurrentIndex(0);
  ShowPaletteSettings();
  DrawPaletteSamples();
}

// Rewrites the edits from the stored values, so text that was refused or not yet entered is
// replaced by the value in force. It also takes the mark off the map.
void TfmPlot::ShowPaletteSettings() {
  const std::pair<QLineEdit*, TColour> edits[] = {{edLo, palette.imLo},
                                                  {edHi, palette.imHi},
                                                  {edLo2, palette.reLo},
                                                  {edHi2, palette.reHi}};
  for (const auto& [edit, colour] : edits) {
    edit->setText(HexText(colour));
    const TColour text = ContrastColor(colour);
    edit->setStyleSheet(QString("QLineEdit { background-color: %1; color: %2; }")
                            .arg(QtColour(colour).name(), QtColour(text).name()));
  }
  edSetImColMax->setText(Text(imColourMax));
  RestoreMarkedPixel();
}

void TfmPlot::DrawPaletteSamples() {
  const auto strip = [](QLabel* sample, TColour lo, TColour hi) {
    const int w = std::max(1, sample->width()), h = std::max(1, sample->height());
    QImage image(w, h, QImage::Format_RGB32);
    for (int col = 0; col < w; ++col) {
      // The fraction runs from 0 to just below 1: on a strip 260 wide the last column blends at
      // 259/260.
      const TColour c = Blend(lo, hi, static_cast<double>(col) / w);
      for (int row = 0; row < h; ++row) image.setPixel(col, row, QtColour(c).rgb());
    }
    sample->setPixmap(QPixmap::fromImage(image));
  };
  strip(Sample, palette.imLo, palette.imHi);
  strip(Sample2, palette.reLo, palette.reHi);
  // PLOTClick uses the stored ranges without computing them, so a change of eigenvalue or maximum
  // has to pass through here first.
  ComputeColourRanges();
  const auto place = [](QLabel* lo, QLabel* hi, QLabel* sample, double a, double b) {
    lo->setText(Text(RoundD(a, 6)));
    lo->adjustSize();
    hi->setText(Text(RoundD(b, 6)));
    hi->adjustSize();
    // Keeps the label's right end at the strip's end whatever its text: with the strip's right
    // edge at 269, a label 40 wide moves to x = 227.
    hi->move(sample->geometry().right() - 2 - hi->width(), hi->y());
  };
  place(llIm1, llIm2, Sample, ranges.imLo, ranges.imHi);
  place(llRe1, llRe2, Sample2, ranges.reLo, ranges.reHi);
}

// Each field is taken separately; one that cannot be read keeps its former value.
void TfmPlot::ReadEdits() {
  ReadColour(edLo->text(), palette.imLo);
  ReadColour(edHi->text(), palette.imHi);
  ReadColour(edLo2->text(), palette.reLo);
  ReadColour(edHi2->text(), palette.reHi);
  double v = 0;
  if (StrToFloatSafe(edSetImColMax->text().toStdString(), v)) imColourMax = v;
}

void TfmPlot::cbGraphChange() { DrawPaletteSamples(); }

void TfmPlot::ChooseInto(TColour& colour) {
  // The chooser works on a copy, so a cancelled choice leaves the palette as it was.
  TColour chosen = colour;
  if (chooseColour && chooseColour(chosen)) colour = chosen;
  ShowPaletteSettings();
  DrawPaletteSamples();
}

void TfmPlot::bnLoClick() { ChooseInto(palette.imLo); }
void TfmPlot::bnHiClick() { ChooseInto(palette.imHi); }
void TfmPlot::bnLo2Click() { ChooseInto(palette.reLo); }
void TfmPlot::bnHi2Click() { ChooseInto(palette.reHi); }

void TfmPlot::Imaginary1Click() {
  std::swap(palette.imLo, palette.imHi);
  ShowPaletteSettings();
  DrawPaletteSamples();
}

void TfmPlot::Real1Click() {
  std::swap(palette.reLo, palette.reHi);
  ShowPaletteSettings();
  DrawPaletteSamples();
}

void TfmPlot::edKeyDown() {
  // Reading must come first because ShowPaletteSettings overwrites the edits, and the ranges drawn
  // next depend on the new maximum.
  ReadEdits();
  DrawPaletteSamples();
  ShowPaletteSettings();
}

void TfmPlot::cbSetImColMaxClick() {
  // The maximum's edit is not read here: a number typed without Enter is replaced by the stored
  // one.
  DrawPaletteSamples();
  ShowPaletteSettings();
}

void TfmPlot::ShowMap() {
  // The view must have exactly the map's size for mouse positions to be map pixels and for the
  // scroll area to reach all of it.
  Image->setFixedSize(map.size());
  Image->show();
  Image->update();
}

void TfmPlot::PLOTClick() {
  const TScanResults* r = link.results;
  // Without every layer of a 2D scan there is nothing to paint.
  if (r == nullptr || !r->dataReady || !r->Has2D()) {
    WarningMessage("No Calculated Data!");
    return;
  }
  if (cbGraph->currentIndex() < 0) return;
  const bool doubleSize = cbDouble->isChecked();
  const TColourMapImage pixels = ColourMapPixels(InputOf(cbGraph->currentIndex() + 1), ranges,
                                                 palette, r->imThreshold, doubleSize);
  // The rows are packed without padding, so the line length is passed: 101 pixels take 303 bytes,
  // where QImage would otherwise assume 304. The copy is needed because the image only wraps the
  // local pixel buffer, which is freed on return.
  map = QImage(pixels.rgb.data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height),
               static_cast<qsizetype>(3 * pixels.width), QImage::Format_RGB888)
            .copy();
  // A mark or a mouse-down of the previous map means nothing on this one.
  markX = markY = downX = downY = 0;
  ShowMap();
  // The window grows to fit a larger map but does not shrink for a smaller one.
  resize(std::max(width(), map.width() + 9), std::max(height(), map.height() + controlsHeight + 7));
  // Later clicks and drags convert pixels with the size that was painted, even if the check box
  // has changed since.
  doubleUsed = doubleSize;
}

void TfmPlot::ImageMouseDown(int x, int y) {
  // A press outside the map forgets the last one, so that no later release drags from it.
  const bool inner = Inner(x, y);
  downX = inner ? x : 0;
  downY = inner ? y : 0;
}

void TfmPlot::ImageMouseUp(int x, int y) {
  if (!Inner(x, y)) return;
  // Press and release on the same pixel count as a click; anything else is a drag.
  if (x == downX && y == downY) {
    ShowClickComposition(x, y);
    return;
  }
  // A drag must run right and down, so that from is not above to. After a press at (20, 30), a
  // release at (40, 30) is accepted and one at (15, 50) is ignored.
  if (!Inner(downX, downY) || x < downX || y < downY) return;
  TScanResults* r = link.results;
  if (r == nullptr || !r->dataReady || !r->Has2D()) return;
  if (!ConfirmMessage("Tranfer Chosen Region (by Mouse) to Graph Window?")) return;
  // Called before the limits are stored, so the region's values are written last.
  if (link.readEdits) link.readEdits();
  std::vector<const double*> xOf;
  for (int64_t l = 1; l <= r->Layers(); ++l)
    xOf.push_back(r->results2D[static_cast<std::size_t>(l)][4].data() + 1);
  // Element 0 is dropped, so this list counts from 0 as the column pointers above do.
  const std::vector<double> layers(r->layerValues.begin() + 1, r->layerValues.end());
  const bool keep = link.keepSteps && link.keepSteps();
  const TTransferredRegion region = TransferRegion(downX, downY, x, y, doubleUsed, keep, xOf, layers);
  r->editFrom = region.from;
  r->editTo = region.to;
  r->editFrom2 = region.from2;
  r->editTo2 = region.to2;
  // Otherwise the step counts in the results stay as they are.
  if (region.stepsChanged) {
    r->editSteps = region.steps;
    r->editSteps2 = region.steps2;
  }
  // Closes the dialog before the scan window's controls are updated; accept() returns at once, so
  // the callback still runs.
  accept();
  if (link.updateControls) link.updateControls();
}

void TfmPlot::ShowClickComposition(int x, int y) {
  // The old mark goes first. On a second click at the same pixel, the inverted colour would
  // otherwise be saved as the true one.
  RestoreMarkedPixel();
  if (!Inner(x, y)) return;
  markX = x;
  markY = y;
  markColour = ColourOf(map.pixel(x, y));
  // Each channel is mirrored, so (255, 200, 0) becomes (0, 55, 255).
  map.setPixel(x, y, qRgb(255 - static_cast<int>(RedOf(markColour)),
                          255 - static_cast<int>(GreenOf(markColour)),
                          255 - static_cast<int>(BlueOf(markColour))));
  Image->update();
  const TScanResults* r = link.results;
  if (r == nullptr || !r->dataReady || !r->Has2D()) return;
  const int64_t point = PointOfPixel(x, doubleUsed), layer = PointOfPixel(y, doubleUsed);
  // A pixel beyond the last point or layer keeps its mark but gets no message.
  if (point > r->Points() || layer > r->Layers()) return;
  const TScanArrays& a = r->results2D[static_cast<std::size_t>(layer)];
  const auto at = [&](int k) { return a[static_cast<std::size_t>(k)][static_cast<std::size_t>(point)]; };
  const int v1 = link.variable1 ? link.variable1() : 0;
  const int v2 = link.variable2 ? link.variable2() : 0;
  std::vector<std::string> names;
  std::vector<double> conc;
  for (int i = 1; i <= r->count && i <= ZWData.bge.Count(); ++i) {
    names.push_back(ZWData.bge[i - 1].name);
    // Variable 1 takes its value from column 4 of the point, variable 2 from the layer, and the
    // others their present concentration in the document. A variable number of 0 matches no
    // constituent, since i starts at 1; if both numbers are equal, variable 1 wins.
    conc.push_back(i == v1   ? at(4)
                   : i == v2 ? r->layerValues[static_cast<std::size_t>(layer)]
                             : ZWData.bge[i - 1].c);
  }
  const int e = cbGraph->currentIndex() + 1;
  PlainMessage(ClickCompositionText(names, conc, at(4 + e), at(r->count + 4 + e)));
}

// Safe to repeat: the mark's position is kept, and writing the same colour again changes nothing.
// Before the first click the position is (0, 0), which Inner refuses.
void TfmPlot::RestoreMarkedPixel() {
  if (!Inner(markX, markY)) return;
  map.setPixel(markX, markY, QtColour(markColour).rgb());
  Image->update();
}

void TfmPlot::SaveBMP1Click() {
  // Otherwise the inverted pixel would be written to the file.
  RestoreMarkedPixel();
  if (map.isNull()) {
    WarningMessage("No Calculated Data!");
    return;
  }
  const QString path = MainDialogs().SaveFileName(this, {"SaveBMP", "bmp", "Bitmap (*.bmp)"});
  if (path.isEmpty()) return;
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir(folder).exists()) {
    if (!ConfirmMessage("Create New Dir?\n" + QDir::toNativeSeparators(folder).toStdString()))
      return;
    // The result is not checked here; if the folder could not be made, opening the file fails
    // below and gives the warning.
    QDir().mkpath(folder);
  }
  // Written beside the target and renamed over it, so a failure leaves an older file whole.
  QSaveFile file(path);
  // The steps run in order and stop at the first failure. Without a commit, QSaveFile discards
  // what was written.
  if (!file.open(QIODevice::WriteOnly) || !map.save(&file, "BMP") || !file.commit())
    WarningMessage("Error: Can't create new file");
}

void TfmPlot::ExitClick() { reject(); }
