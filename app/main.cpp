// Zonewright: creates the application and its windows, then runs the message loop.

#include <QStringList>
#include <exception>

#include "engine/calculate_document.h"
#include "numerics/services.h"
#include "ui/analysis/amplitudes_window.h"
#include "ui/analysis/buffer_capacity_window.h"
#include "ui/analysis/colour_map_window.h"
#include "ui/analysis/complexation_window.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/main/add_edit_window.h"
#include "ui/main/application.h"
#include "ui/main/chart_scale_window.h"
#include "ui/main/database_window.h"
#include "ui/main/exception_display.h"
#include "ui/main/export_print_mode_window.h"
#include "ui/main/main_window.h"
#include "ui/main/micellar_window.h"
#include "ui/main/qt_services.h"
#include "ui/main/report_window.h"

int main(int argc, char** argv) {
  TZWApplication application(argc, argv);
  QApplication::setApplicationName("Zonewright");

  TQtMessageService messages;
  TQtAppShell shell;
  SetMessageService(&messages);
  SetAppShell(&shell);
  SetNumberLocale(SystemNumberLocale());
  TFormChartScale::SetExceptionDisplay([](const std::exception& e) { ShowException(e); });
  InstallDocumentCalculator();
  SetApplicationTitle("Zonewright");

  int result = 0;
  RunGuarded([&] {
    // The windows in their fixed order; nothing that the main window's creation starts may
    // calculate, because the engine reads settings that the later windows hold.
    FormMain = new TFormMain;
    messages.SetOwner(FormMain);
    shell.SetMainWindow(FormMain);
    FormMain->FormCreate(QApplication::arguments().mid(1));
    FormAddEdit = new TFormAddEdit(FormMain);
    FormDBPick = new TFormDBPick(FormMain);
    FormChartScale = new TFormChartScale(FormMain);
    FormEPMode = new TFormEPMode(FormMain);
    fmAmp = new TfmAmp(FormMain);
    fmMic = new TfmMic(FormMain);
    fmMemo = new TfmMemo(FormMain);
    fmGraph = new TfmGraph(FormMain);
    fmPlot = new TfmPlot(FormMain);
    fmBC = new TfmBC(FormMain);
    fmComplex = new TfmComplex(FormMain);
    FormMain->showMaximized();
    result = QApplication::exec();
  });
  // The other windows are children of the main window and go with it.
  delete FormMain;
  SetAppShell(nullptr);
  SetMessageService(nullptr);
  return result;
}
