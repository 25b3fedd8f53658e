// The main window's Export and Print commands: the export/print-mode dialog, then the text
// export or the printout of ZWData. Both are enabled only while the results are valid.

#include <QPrinter>
#include <memory>

#include "files/text_export.h"
#include "model/document.h"
#include "numerics/global.h"
#include "ui/main/export_print_mode_window.h"
#include "ui/main/main_chart.h"
#include "ui/main/main_window.h"
#include "ui/main/print_document.h"

namespace {

// The program creates the dialog at start; a main window without it (a test's) makes its own,
// which then serves every later use.
TFormEPMode& EPModeDialog(TFormMain* owner) {
  if (!FormEPMode) FormEPMode = new TFormEPMode(owner);
  return *FormEPMode;
}

}  // namespace

void TFormMain::ActionExportAccept(const QString& path) {
  TFormEPMode& dialog = EPModeDialog(this);
  if (dialog.Execute(false) != TFormEPMode::mrOk) return;
  ExportToFile(ZWData, path.toStdString(), dialog.mode);
}

void TFormMain::ActionPrintExecute() {
  // Asked first, so that without a printer nothing else happens.
  const std::unique_ptr<QPrinter> printer = CurrentPrinter();
  if (!printer) {
    ShowError("No printer is installed.", "Document NOT printed.");
    return;
  }
  TFormEPMode& dialog = EPModeDialog(this);
  if (dialog.Execute(true) != TFormEPMode::mrOk) return;
  PrintDocument(ZWData, dialog.mode, *ChartMain, *printer);
}
