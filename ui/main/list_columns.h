#pragma once
// Column widths of the lists and tables that the program fills: after every fill each shown
// column is widened to its header's and its widest cell's text in the font in use, since the
// pixel widths of the layout were chosen for another font. A width that the user has dragged
// stays as the user left it.

#include <vector>

class QAbstractItemView;
class QHeaderView;

class TColumnFit {
 public:
  TColumnFit() = default;
  // `header` is the view's horizontal header; a hidden header adds nothing to the widths.
  TColumnFit(QAbstractItemView* view, QHeaderView* header);

  // The width set by the program; it does not count as the user's.
  void SetWidth(int column, int width);
  // The user's width, kept by Fit; for a column that moves to another position.
  void SetUserWidth(int column, int width);
  // True when the column's width is not the last one the program gave it.
  bool UserWidth(int column) const;

  // `base` 0 hides the column. Otherwise the column gets max(base, TextWidth), unless the user
  // has chosen its width.
  void Fit(int column, int base);
  // Fit of every column with its own base width.
  void Fit(const std::vector<int>& bases);

  // The width that shows the header text and every cell's text of the column whole.
  int TextWidth(int column) const;

 private:
  static constexpr int unknown = -1;
  static constexpr int user = -2;
  int& ProgramWidth(int column);

  QAbstractItemView* view = nullptr;
  QHeaderView* header = nullptr;
  std::vector<int> programWidths;  // per column: the program's last width, unknown or user
};
