// The document view: what ShowInMainForm writes into the lists, the system parameters, the
// signal choice and the run parameters, with and without results.

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstring>

#include "ui_fixtures.h"

namespace {

// Collects the captions of all columns in order, hidden ones too, since a column of width 0 still
// counts in columnCount().
QStringList Header(QTreeWidget* list) {
  QStringList captions;
  for (int c = 0; c < list->columnCount(); ++c) captions << list->headerItem()->text(c);
  return captions;
}

QStringList ComboItems(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Results written by hand, so that every rule of the view can be reached.
TZWData HandCalculated() {
  TZWData d = AcetateDocument();
  d.pH = 4.75612;
  d.ionicStrength = 10.2;
  d.conductivity = 0.0834;
  d.resistivity = 11.99;
  d.bufferCapacity = 11.56789;
  // One eigenmobility per BGE constituent. The two values show the three fixed decimals of the
  // view: 0.001234 appears as 0.001 and -17.5 as -17.500.
  d.eigenmobilities = {0.001234, -17.5};
  d.eigenpeakTimes = {0, 12};
  d.bge[0].uEff = -21.2;
  d.bge[0].cForm = {10, 10};  // c(-1), c(0)
  d.bge[1].uEff = 51.9;
  d.bge[1].cForm = {0, 10};  // c(0), c(+1)
  d.analytes[0].uEff = 74.1;
  d.analytes[0].tMax = 2.5;
  d.analytes[0].emd = 0.0123;
  d.analytes[0].condSignal = 12345;
  d.analytes[0].uv = {1.5, -0.25};
  d.analytes[1].tMax = 0;
  d.electropherogram.points = {{0, 0}, {1, 0.5}, {2, 0}};
  return d;
}

}  // namespace

TEST_F(TMainWindowTest, AnEmptyDocumentHasTheFixedColumnsRowsAndSignals) {
  StartBlank();
  EXPECT_EQ(form->ListViewB->topLevelItemCount(), 0);
  EXPECT_EQ(form->ListViewA->topLevelItemCount(), 0);
  // Name, c and u_eff, nine concentrations c(-4) to c(+4), eight mobilities and eight pKa values:
  // 3 + 9 + 8 + 8 = 28. The analyte list has six leading columns and no concentrations: 6 + 8 + 8
  // = 22. The column indices used in these tests come from these sums.
  EXPECT_EQ(form->ListViewB->columnCount(), 28);
  EXPECT_EQ(form->ListViewA->columnCount(), 22);
  EXPECT_EQ(form->ValueListEditorSP->rowCount(), 7);
  // Without BGE constituents there is no indirect UV signal and no eigenmobility row, so only the
  // fixed entries remain.
  EXPECT_EQ(ComboItems(form->ComboBoxDisplay), QStringList({"Conductivity", "Direct"}));
  EXPECT_EQ(Header(form->ListViewB).mid(0, 12),
            QStringList({"Name", "c (mM)", "u_eff", "c(-4) (mM)", "c(-3) (mM)", "c(-2) (mM)",
                         "c(-1) (mM)", "c(0) (mM)", "c(+1) (mM)", "c(+2) (mM)", "c(+3) (mM)",
                         "c(+4) (mM)"}));
  // Charge 0 has a concentration column but no mobility column, so u(-1) is followed directly by
  // u(+1).
  EXPECT_EQ(Header(form->ListViewB).mid(12, 5),
            QStringList({"u(-4)", "u(-3)", "u(-2)", "u(-1)", "u(+1)"}));
  EXPECT_EQ(Header(form->ListViewB).last(), "pKa(+4)");
  EXPECT_EQ(Header(form->ListViewA).mid(0, 7),
            QStringList({"Name", "Amount", "u_eff", "t_max", "EMD", "Cond. signal", "u(-4)"}));
  EXPECT_GE(form->ListViewA->columnWidth(5), 70);  // at least; wider when its texts need it
  // A hidden column is recognised by its width of 0; it stays in the list, so the column indices
  // do not shift.
  EXPECT_EQ(form->ListViewA->columnWidth(6), 0);
  QStringList keys;
  for (int r = 0; r < 7; ++r) keys << form->ValueListEditorSP->item(r, 0)->text();
  EXPECT_EQ(keys, QStringList({"pH", "Ionic strength (mM)", "Conductivity (S/m)",
                               "Resistivity (Ohmm)", "Buffer capacity (mM)",
                               "EOF marker time (min)", "EOF mobility (1e-9 m2/V/s)"}));
}

TEST_F(TMainWindowTest, ABGEConstituentBringsAUVColumnASystemRowAndASignal) {
  StartBlank();
  ZWData = AcetateDocument();
  ZWData.AddBGE(BgeConstituent("Chloride", 1, 0, {79.1}, {-2}, 1));
  form->ShowDocument(false);
  // Three constituents now: 22 + 3 = 25 columns, 7 + 3 = 10 system rows and 2 + 3 = 5 signals.
  EXPECT_EQ(form->ListViewA->columnCount(), 25);
  EXPECT_EQ(Header(form->ListViewA).mid(6, 3),
            QStringList({"UV [Acetic acid]", "UV [Sodium]", "UV [Chloride]"}));
  EXPECT_GE(form->ListViewA->columnWidth(8), 62);
  EXPECT_EQ(form->ListViewA->columnWidth(9), 0);  // "u(-4)" follows the UV columns
  EXPECT_EQ(Header(form->ListViewA)[9], "u(-4)");
  ASSERT_EQ(form->ValueListEditorSP->rowCount(), 10);
  EXPECT_EQ(form->ValueListEditorSP->item(9, 0)->text(), "3. system eigenmobility");
  EXPECT_EQ(form->ComboBoxDisplay->count(), 5);
  EXPECT_EQ(form->ComboBoxDisplay->itemText(4), "Indirect UV - Chloride");

  // The index counts from 0, so 2 is the chloride just added. What it brought must go again
  // without disturbing the other two.
  ZWData.RemoveBGE(2);
  form->ShowDocument(false);
  EXPECT_EQ(form->ListViewA->columnCount(), 24);
  EXPECT_EQ(form->ValueListEditorSP->rowCount(), 9);
  EXPECT_EQ(form->ComboBoxDisplay->count(), 4);
  // The mobility columns keep their values in their new places.
  EXPECT_EQ(form->ListViewA->topLevelItem(0)->text(6 + 2 + 4), "76.200");   // u(+1)
  // Behind the six leading and two UV columns, 12 skips the eight mobilities and pKa(-4) to
  // pKa(-1).
  EXPECT_EQ(form->ListViewA->topLevelItem(0)->text(6 + 2 + 12), "16.000");  // pKa(+1)
}

TEST_F(TMainWindowTest, ResultsAreShownOnlyWhenCalculated) {
  StartBlank();
  ZWData = HandCalculated();
  form->ShowInMainForm(ZWData, false);
  // This item is read again after the second ShowInMainForm, so the test needs the view to keep
  // its rows while the constituents stay the same.
  QTreeWidgetItem* acetic = form->ListViewB->topLevelItem(0);
  EXPECT_EQ(acetic->text(0), "Acetic acid");
  EXPECT_EQ(acetic->text(1), "20.000");
  EXPECT_EQ(acetic->text(2), "");
  // Mobilities start at column 12 and pKa values at column 20, so charge -1 is found at 15 and 23.
  EXPECT_EQ(acetic->text(15), "42.400");  // u(-1), present for sorting whether or not calculated
  EXPECT_EQ(acetic->text(23), "4.756");   // pKa(-1)
  for (int column = 3; column < 12; ++column) EXPECT_EQ(form->ListViewB->columnWidth(column), 0);
  EXPECT_EQ(form->ListViewA->topLevelItem(0)->text(1), "L");
  EXPECT_EQ(form->ListViewA->topLevelItem(0)->text(3), "");
  for (int row = 0; row < 9; ++row) EXPECT_EQ(form->ValueListEditorSP->item(row, 1)->text(), "");

  form->ShowInMainForm(ZWData, true);
  EXPECT_EQ(acetic->text(2), "-21.200");
  EXPECT_EQ(acetic->text(6), "10.000");  // c(-1)
  EXPECT_EQ(acetic->text(7), "10.000");  // c(0)
  EXPECT_EQ(acetic->text(8), "");        // acetic acid has no +1 form
  EXPECT_EQ(form->ListViewB->topLevelItem(1)->text(8), "10.000");
  for (int column = 3; column < 12; ++column) {
    // A concentration column is opened as soon as one constituent has the form: acetic acid brings
    // -1 and 0, sodium 0 and +1.
    const bool shown = column >= 6 && column <= 8;  // c(-1), c(0), c(+1)
    if (shown)
      EXPECT_GE(form->ListViewB->columnWidth(column), 62) << column;
    else
      EXPECT_EQ(form->ListViewB->columnWidth(column), 0) << column;
  }
  QTreeWidgetItem* potassium = form->ListViewA->topLevelItem(0);
  EXPECT_EQ(potassium->text(2), "74.100");
  EXPECT_EQ(potassium->text(3), "2.500");
  EXPECT_EQ(potassium->text(4), "1.23e-02");
  EXPECT_EQ(potassium->text(5), "1.23e+04");
  EXPECT_EQ(potassium->text(6), "1.500");
  EXPECT_EQ(potassium->text(7), "-0.250");
  EXPECT_EQ(form->ListViewA->topLevelItem(1)->text(3), "N/A");  // a peak time of 0
  QStringList values;
  for (int row = 0; row < 9; ++row) values << form->ValueListEditorSP->item(row, 1)->text();
  // The notation belongs to the field, not to the size of the number: conductivity 0.0834 becomes
  // 8.34e-02, yet the smaller eigenmobility 0.001234 becomes 0.001.
  EXPECT_EQ(values, QStringList({"4.756", "10.200", "8.34e-02", "11.990", "11.568", "N/A", "0.000",
                                 "0.001", "-17.500"}));
}

TEST_F(TMainWindowTest, EOFRowsOfTheSystemParameters) {
  struct TCase {
    int eofMode;
    double eofMobility, eofMarkerTime;
    const char* markerTime;
    const char* mobility;
  };
  // Marker times of 0 and -3 both give N/A, and 4.25 is printed; the mobility is written in each
  // case, also when it is 0 or negative.
  const std::vector<TCase> cases = {
      {TZWData::eofNone, 0, 0, "N/A", "0.000"},
      {TZWData::eofMobilityGiven, 0, 0, "N/A", "0.000"},
      {TZWData::eofMobilityGiven, 30, 4.25, "4.250", "30.000"},
      {TZWData::eofMarkerTimeGiven, -12.5, -3, "N/A", "-12.500"},
  };
  StartBlank();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.markerTime);
    // Starts from a fresh document each time, so that no value of the case before carries over.
    ZWData = HandCalculated();
    ZWData.eofMode = static_cast<int8_t>(c.eofMode);
    ZWData.eofMobility = c.eofMobility;
    ZWData.eofMarkerTime = c.eofMarkerTime;
    form->ShowInMainForm(ZWData, true);
    EXPECT_EQ(form->ValueListEditorSP->item(5, 1)->text(), c.markerTime);
    EXPECT_EQ(form->ValueListEditorSP->item(6, 1)->text(), c.mobility);
  }
}

TEST_F(TMainWindowTest, RunParameterRowsShowTheDocument) {
  StartBlank();
  ZWData = AcetateDocument();
  // The signed voltage is split over two rows: -12345.5 gives the polarity Negative and the
  // magnitude 12345.5.
  ZWData.voltage = -12345.5;
  ZWData.eofMode = TZWData::eofMobilityGiven;
  ZWData.eofValue = 0.1;
  // A third has no finite decimal form and so shows the limit of 15 significant digits; at that
  // precision 0.1 still prints as 0.1.
  ZWData.totalLength = 1.0 / 3;
  form->ShowDocument(false);
  EXPECT_EQ(RP()->Value(2), "Negative");
  EXPECT_EQ(RP()->Value(3), "12345.5");
  EXPECT_EQ(RP()->Value(0), "0.333333333333333");
  EXPECT_EQ(RP()->Key(5), "EOF mobility (1e-9 m2/V/s)");
  EXPECT_EQ(RP()->Value(5), "0.1");
  ZWData.eofMode = TZWData::eofMarkerTimeGiven;
  form->ShowDocument(false);
  EXPECT_EQ(RP()->Key(5), "EOF marker time (min)");
  EXPECT_TRUE(RP()->Editor(5)->isEnabled());
  // eofValue still holds 0.1 here, so the blank row 5 comes from the mode alone.
  ZWData.eofMode = TZWData::eofNone;
  form->ShowDocument(false);
  EXPECT_EQ(RP()->Key(5), "");
  EXPECT_EQ(RP()->Value(5), "");
  EXPECT_FALSE(RP()->Editor(5)->isEnabled());
}

TEST_F(TMainWindowTest, ARefusedCalculationRepaintsTheInputsWithoutResults) {
  Load(AcetateDocument());
  form->ActionCalculate->trigger();
  ASSERT_TRUE(ZWGlobal.ResultsValid);
  // This name makes the calculation that ShowDocument(true) asks for refuse the document. The
  // results of the run before must then vanish, while the new name is still painted.
  ZWData.bge[1].SetName("NONE");
  form->ShowDocument(true);
  ASSERT_EQ(messages.boxes.size(), 1u);
  const std::string& text = messages.boxes[0].text;
  EXPECT_EQ(text.substr(text.size() - std::strlen("Calculation canceled.")),
            "Calculation canceled.");
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(form->ActionCalculate->isEnabled());
  EXPECT_FALSE(form->ActionExport->isEnabled());
  EXPECT_EQ(form->ListViewB->topLevelItem(1)->text(0), "NONE");
  EXPECT_EQ(form->ListViewB->topLevelItem(0)->text(2), "");
  EXPECT_EQ(form->ValueListEditorSP->item(0, 1)->text(), "");
}
