// The document view: TFormMain::ShowDocument and the painting of a document into the window.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <cmath>
#include <vector>

#include "model/document.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_chart.h"
#include "ui/main/main_window.h"
#include "ui/main/number_text.h"
#include "ui/main/run_parameter_editor.h"

namespace {

constexpr int listCharges[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

QString Number(double x) { return QString::fromStdString(FormatNumber(x)); }
QString Fixed(double x) {
  return QString::fromStdString(FormatFixed(x, 3, NumberLocale().decimalSeparator));
}
QString Text(const std::string& text) { return QString::fromStdString(text); }

// The row at `index` of a list view, added with `cells` empty texts when missing.
QTreeWidgetItem* ListRow(QTreeWidget* list, int index, int cells) {
  if (QTreeWidgetItem* item = list->topLevelItem(index)) return item;
  auto* item = new QTreeWidgetItem(list, QStringList(QVector<QString>(cells)));
  return item;
}

void DeleteRowsFrom(QTreeWidget* list, int count) {
  while (list->topLevelItemCount() > count)
    delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
}

// The mobility and pKa cells of charge z = -4..-1, +1..+4 from column `first` on: empty for a
// charge that the constituent lacks.
void SetMobilityAndPKa(QTreeWidgetItem* item, int first, const TConstituent& c) {
  for (int k = 0; k < 8; ++k) {
    const int z = listCharges[k];
    const bool has = c.PositionOf(z) >= 0;
    item->setText(first + k, has ? Number(c.UOf(z)) : QString());
    item->setText(first + 8 + k, has ? Number(c.PKaOf(z)) : QString());
  }
}

// A cell of the system-parameter table, created when missing and drawn in the face colour.
void SetSPCell(QTableWidget* table, int row, int column, const QString& text) {
  QTableWidgetItem* item = table->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    table->setItem(row, column, item);
  }
  item->setFlags(Qt::ItemIsEnabled);
  item->setBackground(table->palette().color(QPalette::Button));
  item->setText(text);
}

}  // namespace

void TFormMain::ShowDocument(bool calculate) {
  bool valid = false;
  if (calculate) {
    try {
      valid = ZWData.Calculate();
    } catch (const std::exception& error) {
      // An engine error is a failed calculation: shown, and the inputs painted without results.
      ShowException(error);
    } catch (...) {
      ShowExceptionMessage("");
    }
  }
  ZWGlobal.ResultsValid = valid;

  QPointer<QWidget> focus = QApplication::focusWidget();
  if (focus && focus->window() != this) focus = nullptr;
  {
    struct TPaintTag {
      TRunParameterEditor* editor;
      explicit TPaintTag(TRunParameterEditor* e) : editor(e) { editor->tag = 1; }
      ~TPaintTag() { editor->tag = 0; }
    } paintTag(ValueListEditorRP);
    ValueListEditorRP->SetRow(0);
    // Ends any edit in progress without committing it.
    if (focus) focus->clearFocus();
    ShowInMainForm(ZWData, valid);

    ActionCalculate->setEnabled(!valid);
    ActionExport->setEnabled(valid);
    ActionPrint->setEnabled(valid);
  }
  // The focus goes back where the user put it (the row clicked, the list whose row was
  // removed), so that typing and the keys go on there without a second click. The repainted
  // editor shows the stored value, and entering a run-parameter row makes it current again.
  if (focus && focus->isVisible() && focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus)
    focus->setFocus(Qt::OtherFocusReason);
}

void TFormMain::ShowInMainForm(const TZWData& data, bool calculated) {
  // Run parameters.
  static const QString eofItems[3] = {"No EOF", "Marker time", "Mobility"};
  static const QString eofValueKeys[3] = {"", "EOF marker time (min)",
                                          "EOF mobility (1e-9 m2/V/s)"};
  TRunParameterEditor* rp = ValueListEditorRP;
  rp->SetKey(0, "Total capillary length (cm)");
  rp->SetKey(1, "Capillary length to detector (cm)");
  rp->SetKey(2, "Polarity (at injection site)");
  rp->SetKey(3, "Driving voltage (V)");
  rp->SetKey(4, "EOF");
  const int eofMode = CheckIndex(data.eofMode, 3);
  rp->SetValue(0, FloatText(data.totalLength));
  rp->SetValue(1, FloatText(data.detectorLength));
  rp->SetValue(2, data.voltage < 0 ? "Negative" : "Positive");
  rp->SetValue(3, FloatText(std::fabs(data.voltage)));
  rp->SetValue(4, eofItems[eofMode]);
  rp->SetKey(5, eofValueKeys[eofMode]);
  rp->SetValue(5, eofMode == TZWData::eofNone ? QString() : FloatText(data.eofValue));
  rp->RefreshRowStates();

  // BGE constituents: name, c, u_eff, the form concentrations c(-4)..c(+4), mobilities, pKa.
  const int nBGE = data.bge.Count();
  for (int i = 0; i < nBGE; ++i) {
    const TConstituentB& b = data.bge[i];
    QTreeWidgetItem* item = ListRow(ListViewB, i, 28);
    item->setText(0, Text(b.name));
    item->setText(1, Number(b.c));
    item->setText(2, calculated ? Number(b.uEff) : QString());
    for (int z = -4; z <= 4; ++z) {
      const int column = 7 + z;
      const bool shown = calculated && -b.nNeg <= z && z <= b.nPos;
      item->setText(column, shown ? Number(b.CFormOf(z)) : QString());
      item->setTextAlignment(column, right);
    }
    SetMobilityAndPKa(item, 12, b);
  }
  DeleteRowsFrom(ListViewB, nBGE);
  {
    // A form-concentration column shows only when some constituent has a value in it; the
    // mobility and pKa columns are there for sorting only.
    std::vector<int> widths = {150, 62, 62};
    for (int column = 3; column < 12; ++column) {
      bool used = false;
      for (int i = 0; i < ListViewB->topLevelItemCount() && !used; ++i)
        used = !ListViewB->topLevelItem(i)->text(column).isEmpty();
      widths.push_back(used ? 62 : 0);
    }
    widths.resize(28, 0);
    columnsB.Fit(widths);
  }

  // Analytes: six fixed columns, one UV column per BGE constituent, mobilities and pKa.
  const int columns = 22 + nBGE;
  if (ListViewA->columnCount() != columns) {
    const int oldUV = ListViewA->columnCount() - 22;
    std::vector<int> widths;
    std::vector<bool> userWidths;
    for (int k = 0; k < std::min(oldUV, nBGE); ++k) {
      widths.push_back(ListViewA->columnWidth(6 + k));
      userWidths.push_back(columnsA.UserWidth(6 + k));
    }
    QStringList captions;
    for (int column = 0; column < 6; ++column) captions << ListViewA->headerItem()->text(column);
    for (int k = 0; k < nBGE; ++k) captions << QString();
    for (int column = ListViewA->columnCount() - 16; column < ListViewA->columnCount(); ++column)
      captions << ListViewA->headerItem()->text(column);
    ListViewA->setColumnCount(columns);
    ListViewA->setHeaderLabels(captions);
    for (int k = 0; k < nBGE; ++k) {
      const std::size_t kept = static_cast<std::size_t>(k);
      if (kept < widths.size() && userWidths[kept])
        columnsA.SetUserWidth(6 + k, widths[kept]);
      else
        columnsA.SetWidth(6 + k, kept < widths.size() ? widths[kept] : 62);
      ListViewA->headerItem()->setTextAlignment(6 + k, right);
    }
    for (int column = columns - 16; column < columns; ++column) columnsA.SetWidth(column, 0);
  }
  for (int k = 0; k < nBGE; ++k)
    ListViewA->headerItem()->setText(6 + k, "UV [" + Text(data.bge[k].name) + "]");
  const int nAnalytes = data.analytes.Count();
  for (int i = 0; i < nAnalytes; ++i) {
    const TConstituentA& a = data.analytes[i];
    QTreeWidgetItem* item = ListRow(ListViewA, i, columns);
    item->setText(0, Text(a.name));
    item->setText(1, Text(a.amount));
    item->setText(2, calculated ? Number(a.uEff) : QString());
    item->setText(3, calculated ? (a.tMax > 0 ? Number(a.tMax) : QString("N/A")) : QString());
    item->setText(4, calculated ? Number(a.emd) : QString());
    item->setText(5, calculated ? Number(a.condSignal) : QString());
    for (int k = 0; k < nBGE; ++k) {
      const QString uv = calculated ? Number(a.uv[static_cast<std::size_t>(
                                          CheckIndex(k, static_cast<int32_t>(a.uv.size())))])
                                    : QString();
      item->setText(6 + k, uv);
      item->setTextAlignment(6 + k, right);
    }
    SetMobilityAndPKa(item, 6 + nBGE, a);
  }
  DeleteRowsFrom(ListViewA, nAnalytes);
  {
    std::vector<int> widths = {150, 62, 62, 62, 62, 70};
    widths.resize(static_cast<std::size_t>(6 + nBGE), 62);
    widths.resize(static_cast<std::size_t>(columns), 0);
    columnsA.Fit(widths);
  }

  // System parameters.
  QTableWidget* sp = ValueListEditorSP;
  SetSPCell(sp, 0, 1, calculated ? Number(data.pH) : QString());
  SetSPCell(sp, 1, 1, calculated ? Number(data.ionicStrength) : QString());
  SetSPCell(sp, 2, 1, calculated ? Number(data.conductivity) : QString());
  SetSPCell(sp, 3, 1, calculated ? Number(data.resistivity) : QString());
  SetSPCell(sp, 4, 1, calculated ? Fixed(data.bufferCapacity) : QString());
  QString markerTime, eofMobility;
  if (calculated) {
    if (eofMode != TZWData::eofNone) {
      markerTime = data.eofMobility != 0 && data.eofMarkerTime > 0 ? Fixed(data.eofMarkerTime)
                                                                   : QString("N/A");
      eofMobility = Fixed(data.eofMobility);
    } else {
      markerTime = "N/A";
      eofMobility = Fixed(0);
    }
  }
  SetSPCell(sp, 5, 1, markerTime);
  SetSPCell(sp, 6, 1, eofMobility);
  sp->setRowCount(7 + nBGE);
  for (int row = 0; row < 7; ++row) SetSPCell(sp, row, 0, sp->item(row, 0)->text());
  for (int k = 1; k <= nBGE; ++k) {
    SetSPCell(sp, 6 + k, 0, QString::number(k) + ". system eigenmobility");
    const QString value = calculated
                              ? Fixed(data.eigenmobilities[static_cast<std::size_t>(CheckIndex(
                                    k - 1, static_cast<int32_t>(data.eigenmobilities.size())))])
                              : QString();
    SetSPCell(sp, 6 + k, 1, value);
  }
  // The keys' column fits the longest key; the values take the rest.
  columnsSP.Fit(0, ValueListEditorRP->columnWidth(0));

  // The signal choice and the ionic-strength box.
  for (int k = 0; k < nBGE; ++k) {
    const QString caption = "Indirect UV - " + Text(data.bge[k].name);
    if (2 + k < ComboBoxDisplay->count())
      ComboBoxDisplay->setItemText(2 + k, caption);
    else
      ComboBoxDisplay->addItem(caption);
  }
  while (ComboBoxDisplay->count() > 2 + nBGE)
    ComboBoxDisplay->removeItem(ComboBoxDisplay->count() - 1);
  CheckBoxISCorrection->setChecked(data.isCorrection);
  const int signal = data.GetDisplaySignal();
  ComboBoxDisplay->setCurrentIndex(signal >= 0 && signal < ComboBoxDisplay->count() ? signal : -1);

  // The chart's series, then the stored chart scale.
  ChartMain->ShowSeries(data, calculated);
}

void TFormMain::StoreChartScale() { ChartMain->StoreChartScale(); }
void TFormMain::ApplyChartScale() { ChartMain->ApplyChartScale(); }
