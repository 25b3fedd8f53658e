#include "ui/main/report_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <string>

#include "numerics/format.h"
#include "numerics/work.h"
#include "ui/chart_widget.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_window.h"

TfmMemo* fmMemo = nullptr;

// The lines of meOut are its text blocks. An empty document has no block to show that an empty
// line was appended to it, so that case is remembered: the report's separator ("if the text
// already has lines") must see it.
class TfmMemo::TMemoReport : public TReportSink {
 public:
  explicit TMemoReport(QPlainTextEdit& memo) : memo(memo) {
    QObject::connect(&memo, &QPlainTextEdit::textChanged, &memo, [this] {
      if (this->memo.document()->isEmpty()) emptyLineAppended = false;
    });
  }

  void Append(const std::string& line) override {
    QScrollBar* bar = memo.verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(memo.document());
    cursor.movePosition(QTextCursor::End);
    if (HasLines()) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(line));
    if (memo.document()->isEmpty()) emptyLineAppended = true;
    if (atEnd) bar->setValue(bar->maximum());
  }
  void Clear() override {
    // "Always Clear" clears before every equilibrium solve; a scan must not pay for resetting
    // an empty document thousands of times.
    if (!HasLines()) return;
    memo.clear();
    emptyLineAppended = false;
  }
  bool HasLines() const override { return emptyLineAppended || !memo.document()->isEmpty(); }

 private:
  QPlainTextEdit& memo;
  bool emptyLineAppended = false;
};

namespace {

QPushButton* NewButton(const char* name, const QString& caption, int width, int height) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  // The form's sizes as the least: the platform's font may need more.
  button->setMinimumSize(width, height);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TfmMemo::TfmMemo(TFormMain* form) : QWidget(form, Qt::Window), form(form) {
  setObjectName("fmMemo");
  setWindowTitle("Memo");

  meOut = new QPlainTextEdit;
  meOut->setObjectName("meOut");
  meOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  meOut->setMinimumSize(100, 60);
  report = std::make_unique<TMemoReport>(*meOut);

  Chart = new TChartWidget;
  Chart->setObjectName("Chart");
  Chart->SetTitle("Imaginary part vs. pH");
  Chart->SetLegendVisible(false);
  sr_graph = Chart->AddSeries(TChartWidget::TSeriesKind::Bubble);
  Chart->SetSeriesColor(sr_graph, Qt::red);
  Chart->SetAxisAutomatic(TChartWidget::TAxis::Bottom, true);
  Chart->SetAxisAutomatic(TChartWidget::TAxis::Left, true);
  Chart->hide();

  bnClear = NewButton("bnClear", "Clear", 33, 25);
  cbAlwaysClear = new QCheckBox("Always Clear");
  cbAlwaysClear->setObjectName("cbAlwaysClear");
  cbAlwaysClear->setChecked(true);
  BitBtn1 = NewButton("BitBtn1", "Copy", 33, 25);
  bnStop = NewButton("bnStop", "STOP", 33, 25);
  bnStop->hide();
  Button1 = NewButton("Button1", "Button1", 75, 25);
  bnGraph = NewButton("bnGraph", "Memo/Graph", 75, 17);
  bnClose = NewButton("bnClose", "Close", 59, 17);

  // The chart lies exactly over the text (one grid cell), so that it covers it when shown.
  auto* area = new QGridLayout;
  area->addWidget(meOut, 0, 0);
  area->addWidget(Chart, 0, 0);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(bnClear);
  buttons->addWidget(cbAlwaysClear);
  buttons->addWidget(BitBtn1);
  buttons->addSpacing(40);
  buttons->addWidget(bnStop);
  buttons->addWidget(Button1);
  buttons->addWidget(bnGraph);
  buttons->addStretch(1);
  buttons->addWidget(bnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 7, 6);
  layout->addLayout(area, 1);
  layout->addLayout(buttons);
  resize(696, 480);
  move(207, 142);

  auto click = [this](QPushButton* button, void (TfmMemo::*handler)()) {
    connect(button, &QPushButton::clicked, this, Guarded(this, handler));
  };
  click(bnClear, &TfmMemo::bnClearClick);
  click(BitBtn1, &TfmMemo::BitBtn1Click);
  click(bnStop, &TfmMemo::bnStopClick);
  click(Button1, &TfmMemo::Button1Click);
  click(bnGraph, &TfmMemo::bnGraphClick);
  click(bnClose, &TfmMemo::bnCloseClick);
  connect(Chart, &TChartWidget::seriesPointClicked, this, [this](int series, int index) {
    if (series == sr_graph) RunGuarded([&] { sr_graphClick(index); });
  });
}

TfmMemo::~TfmMemo() {
  if (fmMemo == this) fmMemo = nullptr;
}

TReportSink& TfmMemo::Report() { return *report; }

void TfmMemo::bnClearClick() { report->Clear(); }

void TfmMemo::BitBtn1Click() {
  meOut->selectAll();
  QApplication::clipboard()->setText(meOut->toPlainText());
}

void TfmMemo::bnStopClick() { form->stopRequested = true; }

void TfmMemo::bnGraphClick() { Chart->setVisible(Chart->isHidden()); }

void TfmMemo::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunGuarded([this] { FormShow(); });
}

void TfmMemo::FormShow() {
  if (Chart->isHidden()) meOut->setFocus();
}

void TfmMemo::bnCloseClick() { close(); }

void TfmMemo::sr_graphClick(int index) {
  PlainMessage("Imaginary part: " + FloatToStr(Chart->PointY(sr_graph, index)) +
               "\npH: " + FloatToStr(Chart->PointX(sr_graph, index)) +
               "\nDatapoint: " + std::to_string(index));
}

void TfmMemo::Button1Click() {
  std::string line = "[";
  for (int i = 1; i <= 100; ++i) {
    // i × 0.1 as a product, not i / 10: some of these carry rounding digits, which the
    // 15-digit text drops.
    const double x = i * 0.1;
    if (i > 1) line += ", ";
    line += "[" + FloatToStr(x) + "," + FloatToStr(Erfc(x)) + "]";
  }
  line += "]";
  report->Append(line);
}

void TfmMemo::AddScanPoint(double pH, double imaginaryPart) {
  Chart->AddPoint(sr_graph, pH, imaginaryPart, 0.005);
}
