/*
 * Lets the user type the ranges of a chart's time axis and of one signal axis, and stores them in
 * a record owned by the caller. Execute keeps pointers to the record and the chart while the modal
 * dialog runs; showing the window fills the edits from the chart, and OK reads them back into the
 * record. Outside Execute both pointers are null, and then filling and OK do nothing. An exception
 * from OK is caught in the click slot and goes to a display that all instances share.
 */
#include "ui/main/chart_scale_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "model/chart_scale.h"
#include "ui/chart_widget.h"
#include "ui/main/dialog_buttons.h"
#include "ui/main/exception_display.h"
#include "ui/main/number_text.h"

TFormChartScale* FormChartScale = nullptr;

namespace {

// The static inside the function is built on first use, so it exists whenever SetExceptionDisplay
// is called. The setter assigns through the returned reference.
TFormChartScale::TExceptionDisplay& ExceptionDisplay() {
  static TFormChartScale::TExceptionDisplay display;
  return display;
}

// Takes two grid rows, the caption at `row` and the edit below it, so a second pair in the same
// column starts at row + 2: the left page fills rows 0 to 3 and gives row 4 the spare height.
QLineEdit* AddEdit(QGridLayout* grid, int row, int column, const QString& caption,
                   const char* name) {
  auto* label = new QLabel(caption);
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  label->setBuddy(edit);
  grid->addWidget(label, row, column);
  grid->addWidget(edit, row + 1, column);
  return edit;
}

double EditValue(const QLineEdit* edit) { return StrToFloat(edit->text()); }

}  // namespace

TFormChartScale::TFormChartScale(QWidget* parent) : QDialog(parent) {
  setObjectName("FormChartScale");
  setWindowTitle("Chart scale");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  PageControlChartScale = new QTabWidget;
  PageControlChartScale->setObjectName("PageControlChartScale");
  TabSheetLeftAxis = new QWidget;
  TabSheetLeftAxis->setObjectName("TabSheetLeftAxis");
  auto* leftGrid = new QGridLayout(TabSheetLeftAxis);
  EditLeftMax = AddEdit(leftGrid, 0, 0, "Maximum", "EditLeftMax");
  EditLeftMin = AddEdit(leftGrid, 2, 0, "Minimum", "EditLeftMin");
  leftGrid->setRowStretch(4, 1);
  TabSheetBottomAxis = new QWidget;
  TabSheetBottomAxis->setObjectName("TabSheetBottomAxis");
  auto* bottomGrid = new QGridLayout(TabSheetBottomAxis);
  EditBottomMin = AddEdit(bottomGrid, 0, 0, "Minimum", "EditBottomMin");
  EditBottomMax = AddEdit(bottomGrid, 0, 1, "Maximum", "EditBottomMax");
  bottomGrid->setRowStretch(2, 1);
  PageControlChartScale->addTab(TabSheetLeftAxis, "Left axis");
  PageControlChartScale->addTab(TabSheetBottomAxis, "Bottom axis");
  PageControlChartScale->setMinimumSize(149, 133);

  QHBoxLayout* buttons = OkCancelRow(BitBtnOK, BitBtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 7);
  layout->addWidget(PageControlChartScale);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A slot must not let an exception into the event loop: hand it to the
  // exception display.
  connect(BitBtnOK, &QPushButton::clicked, this, [this] {
    try {
      BitBtnOKClick();
    } catch (const std::exception& e) {
      if (ExceptionDisplay())
        ExceptionDisplay()(e);
      else
        ShowException(e);
    }
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Clears the global only when it points to this object, so destroying another instance leaves it
// alone.
TFormChartScale::~TFormChartScale() {
  if (FormChartScale == this) FormChartScale = nullptr;
}

void TFormChartScale::SetExceptionDisplay(TExceptionDisplay display) {
  ExceptionDisplay() = std::move(display);
}

int TFormChartScale::Execute(TChartScale& scale, bool left, int signalPair,
                             const TChartWidget& source) {
  // Set before exec(), because showing the dialog runs FormActivate, which reads `chart`.
  record = &scale;
  leftAxis = left;
  pair = signalPair;
  chart = &source;
  PageControlChartScale->setCurrentWidget(leftAxis ? TabSheetLeftAxis : TabSheetBottomAxis);
  const int result = exec();
  record = nullptr;
  chart = nullptr;
  // Escape and the title bar close with QDialog's own 0, which becomes mrCancel (2) here.
  return result == mrOk ? mrOk : mrCancel;
}

void TFormChartScale::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TFormChartScale::FormActivate() {
  if (!chart) return;
  auto fill = [this](TChartWidget::TAxis axis, QLineEdit* minimumEdit, QLineEdit* maximumEdit) {
    const bool inverted = chart->AxisInverted(axis);
    // For an inverted axis with minimum 0 and maximum 10, start is 10 and end is 0, so "Minimum"
    // shows 10. OK writes the same order back, and the record keeps its direction.
    const double start = inverted ? chart->AxisMaximum(axis) : chart->AxisMinimum(axis);
    const double end = inverted ? chart->AxisMinimum(axis) : chart->AxisMaximum(axis);
    minimumEdit->setText(ChartNumberText(start, "0.###"));
    maximumEdit->setText(ChartNumberText(end, "0.###"));
  };
  fill(TChartWidget::TAxis::Bottom, EditBottomMin, EditBottomMax);
  fill(TChartWidget::TAxis::Left, EditLeftMin, EditLeftMax);
}

void TFormChartScale::BitBtnOKClick() {
  if (!record) return;
  record->timeStart = EditValue(EditBottomMin);
  record->timeEnd = EditValue(EditBottomMax);
  // References, so that the assignments below write into the record itself. A pair other than 0 or
  // 1 selects the UV fields.
  double& start = pair == 0 ? record->condStart : pair == 1 ? record->directStart : record->uvStart;
  double& end = pair == 0 ? record->condEnd : pair == 1 ? record->directEnd : record->uvEnd;
  start = EditValue(EditLeftMin);
  end = EditValue(EditLeftMax);
  done(mrOk);
}
