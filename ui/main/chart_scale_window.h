#pragma once
// The chart-scale dialog: the user types the ranges of the main chart's axes.
// It edits the caller's copy of a chart-scale record: the time pair always, and
// of the signal pairs only the one chosen at Execute.

#include <QDialog>
#include <exception>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TChartWidget;
struct TChartScale;

// The chart-scale dialog ("Chart scale").
class TFormChartScale : public QDialog {
  Q_OBJECT

 public:
  // Modal results of Execute.
  enum : int { mrOk = 1, mrCancel = 2 };

  explicit TFormChartScale(QWidget* parent = nullptr);
  ~TFormChartScale() override;

  // Keeps `record`, `leftAxis` and `pair` (0 conductivity, 1 direct, 2 indirect
  // UV) for the time the dialog is open, shows the "Left axis" page first when
  // leftAxis, else "Bottom axis", and runs the dialog modally. The edits are
  // filled from `chart` (its axes as displayed).
  int Execute(TChartScale& record, bool leftAxis, int pair, const TChartWidget& chart);

  // Fills the four edits from the chart's bottom and left axes: "Minimum" the
  // axis start and "Maximum" the axis end (minimum and maximum, swapped for an
  // inverted axis), as "0.###".
  void FormActivate();
  // Converts the four edits with the locale's decimal separator into the record
  // (the time pair and the chosen signal pair) and closes with mrOk. A text
  // that is no number raises the conversion error of StrToFloat after the edits
  // before it were written.
  void BitBtnOKClick();

  // Where an exception of the OK button goes; with none set, ShowException. The
  // dialog stays open either way.
  using TExceptionDisplay = std::function<void(const std::exception&)>;
  static void SetExceptionDisplay(TExceptionDisplay display);

  QTabWidget* PageControlChartScale = nullptr;
  QWidget* TabSheetLeftAxis = nullptr;
  QWidget* TabSheetBottomAxis = nullptr;
  QLineEdit* EditLeftMax = nullptr;
  QLineEdit* EditLeftMin = nullptr;
  QLineEdit* EditBottomMin = nullptr;
  QLineEdit* EditBottomMax = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TChartScale* record = nullptr;
  bool leftAxis = false;
  int pair = 0;
  const TChartWidget* chart = nullptr;
};

// The dialog object of the program, created with the other windows at start;
// null until then.
extern TFormChartScale* FormChartScale;
