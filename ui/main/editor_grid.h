#pragma once
// The two-column editor grids (run parameters, add/edit constituent) look alike.

class QTableWidget;

// No headers, no scroll bars, no selection, no editing through the table: the editors placed
// in the cells take the input and the focus.
void PrepareEditorGrid(QTableWidget& grid);
