/*
 * Sets column widths to fit their text and remembers, per column, the last width the program gave.
 * A section whose size differs from that memory is taken as dragged by the user and is left alone
 * by later fits, unless its base is 0. Program changes must therefore go through SetWidth, not
 * straight to the header.
 */
#include "ui/main/list_columns.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <algorithm>

#include "numerics/global.h"

TColumnFit::TColumnFit(QAbstractItemView* view, QHeaderView* header)
    : view(view), header(header) {}

int& TColumnFit::ProgramWidth(int column) {
  CheckIndex(column, header->count());
  // Grows on demand, as columns may be added after construction.
  if (programWidths.size() < static_cast<std::size_t>(header->count()))
    programWidths.resize(static_cast<std::size_t>(header->count()), unknown);
  return programWidths[static_cast<std::size_t>(column)];
}

void TColumnFit::SetWidth(int column, int width) {
  ProgramWidth(column) = width;
  header->resizeSection(column, width);
}

void TColumnFit::SetUserWidth(int column, int width) {
  ProgramWidth(column) = user;
  header->resizeSection(column, width);
}

bool TColumnFit::UserWidth(int column) const {
  const std::size_t k = static_cast<std::size_t>(column);
  if (k >= programWidths.size() || programWidths[k] == unknown) return false;
  // With 80 remembered and 95 in the header, the width is the user's.
  return programWidths[k] == user || header->sectionSize(column) != programWidths[k];
}

void TColumnFit::Fit(int column, int base) {
  if (base == 0) {
    SetWidth(column, 0);
    return;
  }
  if (UserWidth(column)) {
    ProgramWidth(column) = user;
    return;
  }
  SetWidth(column, std::max(base, TextWidth(column)));
}

void TColumnFit::Fit(const std::vector<int>& bases) {
  for (std::size_t k = 0; k < bases.size(); ++k) Fit(static_cast<int>(k), bases[k]);
}

int TColumnFit::TextWidth(int column) const {
  // Both hints hold the style's margins around the text.
  const int cells = view->sizeHintForColumn(column);
  const int caption = header->isHidden() ? 0 : header->sectionSizeHint(column);
  return std::max(cells, caption);
}
