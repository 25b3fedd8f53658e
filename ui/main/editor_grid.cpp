/*
 * Switches off a table's own decoration and input handling through view properties alone, so its
 * cells and their contents stay as they were.
 */
#include "ui/main/editor_grid.h"

#include <QHeaderView>
#include <QTableWidget>

void PrepareEditorGrid(QTableWidget& grid) {
  grid.horizontalHeader()->hide();
  grid.verticalHeader()->hide();
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionMode(QAbstractItemView::NoSelection);
  grid.setFocusPolicy(Qt::NoFocus);
}
