/*
 * Defines a dialog whose constructor sets just name and title.
 */
#include "ui/analysis/fm_graph.h"

TfmGraph* fmGraph = nullptr;

TfmGraph::TfmGraph(QWidget* parent) : QDialog(parent) {
  setObjectName("fmGraph");
  setWindowTitle("Graph");
}
