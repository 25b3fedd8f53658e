/*
 * Defines a named, titled widget, top-level even with a parent.
 */
#include "ui/analysis/fm_plot.h"

TfmPlot* fmPlot = nullptr;

TfmPlot::TfmPlot(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("fmPlot");
  setWindowTitle("Plot");
}
