// The micellar-parameters window: its defaults, TfmMic::ShowValues, the commit rules of its
// edits and keys, and its parameters, CMC choice and "Assume Mic charge in OnsFuoss" reaching
// the engine in a micellar calculation of the main document.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <limits>
#include <string>

#include "numerics/format.h"
#include "ui/main/micellar_window.h"
#include "ui/main/number_text.h"
#include "ui_fixtures.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

class MicellarWindowTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    mic = new TfmMic(form.get());  // a child of the main window, destroyed with it
    fmMic = mic;
    StartBlank();
  }

  const TMicellarParams& Params() const { return form->micellar; }
  std::string Shown(const QLineEdit* edit) const { return edit->text().toStdString(); }

  // Shows the window as the active one (not modal), as keys and focus changes need.
  void ShowActive() {
    mic->show();
    mic->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mic));
  }
  // Types `text` into `edit` as a user does, replacing what it shows, and leaves it with Tab.
  void Enter(QLineEdit* edit, const QString& text, bool leave = true) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
    if (leave) QTest::keyClick(edit, Qt::Key_Tab);
  }

  // A strong anionic detergent (20 mM) in a Tris buffer with chloride; potassium and lithium
  // as analytes.
  static TZWData DetergentDocument(bool correction) {
    TZWData d;
    d.Reset();
    d.isCorrection = correction;
    d.AddBGE(BgeConstituent("SDS", 1, 0, {25.0}, {-2.0}, 20));
    d.AddBGE(BgeConstituent("Tris", 0, 1, {29.5}, {8.076}, 30));
    d.AddBGE(BgeConstituent("Chloride", 1, 0, {79.1}, {-2.0}, 5));
    d.SetCounts(3, 2);
    d.analytes[0] = Make<TConstituentA>("Potassium", 0, 1, {76.2}, {16});
    d.analytes[1] = Make<TConstituentA>("Lithium", 0, 1, {40.1}, {16});
    for (TConstituentA& a : d.analytes.items) a.SetBGECount(3);
    return d;
  }
  // Calculates the detergent document in micellar mode as Calculate! does.
  void CalculateMicellar(bool correction) {
    form->cbMic->setChecked(true);
    ZWData = DetergentDocument(correction);
    form->ShowDocument(true);
    ASSERT_TRUE(ZWGlobal.ResultsValid) << (messages.boxes.empty() ? "" : BoxTexts().front());
  }

  TfmMic* mic = nullptr;
};

}  // namespace

TEST_F(MicellarWindowTest, OpensModallyAndShowsTheDefaultsBeforeAnyCalculation) {
  form->bnMic->click();
  EXPECT_EQ(dialogs.executed, std::vector<std::string>{"fmMic"});
  mic->show();
  EXPECT_EQ(Shown(mic->edUM), "42");
  EXPECT_EQ(Shown(mic->edCMC), "1.7");
  EXPECT_EQ(Shown(mic->edOM), "64");
  EXPECT_EQ(Shown(mic->edCH), "64");
  EXPECT_EQ(Shown(mic->edMicIS), "64");
  EXPECT_TRUE(mic->rbCMCNo->isChecked());
  EXPECT_FALSE(mic->cbMicIS->isChecked());
  EXPECT_EQ(mic->llIS->text(), "Last OnsFuoss IS:");
  EXPECT_EQ(mic->rbCMC12->toolTip(), "CMC(IS) for SD12S");
  EXPECT_EQ(mic->rbCMC10->toolTip(), "CMC(IS) for SD10S");
  EXPECT_EQ(mic->rbCMCNo->toolTip(), "Use CMC value");
}

// The constructor, and nothing else, writes the defaults into the main window's record.
TEST_F(MicellarWindowTest, TheConstructorWritesTheDefaults) {
  form->micellar = {1, 2, 3, 4, 5};
  auto* other = new TfmMic(form.get());
  EXPECT_EQ(Params().uM, 42.0);
  EXPECT_EQ(Params().cmc, 1.7);
  EXPECT_EQ(Params().omega, 64);
  EXPECT_EQ(Params().micelleCharge, 64.0);
  EXPECT_EQ(Params().onsFuossCharge, 64.0);
  delete other;
}

TEST_F(MicellarWindowTest, LeavingAnEditStoresWhatConvertsAndShowsTheStoredValue) {
  ShowActive();
  struct TCase {
    QLineEdit* edit;
    QString typed;
    const char* shown;
  };
  // Each case starts from the defaults.
  const TCase cases[] = {
      {mic->edUM, "-42.5", "42.5"},  // magnitudes
      {mic->edCH, "-20", "20"},
      {mic->edMicIS, "-3,25", "3.25"},
      {mic->edCMC, "-1", "1.7"},  // a negative CMC is refused
      {mic->edCMC, "0", "0"},
      {mic->edOM, "0", "64"},  // omega must be positive
      {mic->edOM, "-3", "64"},
      {mic->edOM, "12", "12"},
      {mic->edOM, "1.5", "64"},  // omega is an integer
      {mic->edUM, "", "42"},     // nothing typed, nothing stored
      {mic->edUM, "abc", "42"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.edit->objectName().toStdString() + " '" + c.typed.toStdString() + "'");
    form->micellar = TMicellarParams();
    mic->ShowValues();
    Enter(c.edit, c.typed);
    EXPECT_FALSE(c.edit->hasFocus());
    EXPECT_EQ(Shown(c.edit), c.shown);
  }
  form->micellar = TMicellarParams();
  mic->ShowValues();
  Enter(mic->edUM, "-30");
  Enter(mic->edOM, "32");
  Enter(mic->edCH, "16");
  Enter(mic->edMicIS, "8");
  Enter(mic->edCMC, "2.5");
  EXPECT_EQ(Params().uM, 30.0);
  EXPECT_EQ(Params().omega, 32);
  EXPECT_EQ(Params().micelleCharge, 16.0);
  EXPECT_EQ(Params().onsFuossCharge, 8.0);
  EXPECT_EQ(Params().cmc, 2.5);
  EXPECT_EQ(&CalcSettings().Micellar(), &form->micellar);
}

TEST_F(MicellarWindowTest, BothDecimalSeparatorsInBothLocales) {
  ShowActive();
  for (char separator : {'.', ','}) {
    TScopedLocale locale(separator);
    for (const char* typed : {"1,5", "1.5"}) {
      SCOPED_TRACE(std::string(1, separator) + " " + typed);
      form->micellar.uM = 42;
      mic->ShowValues();
      Enter(mic->edUM, typed);
      EXPECT_EQ(Params().uM, 1.5);
      EXPECT_EQ(Shown(mic->edUM), std::string("1") + separator + "5");
    }
  }
}

// The CMC is shown with five significant digits; passing through the edit without typing
// keeps every digit of the stored value.
TEST_F(MicellarWindowTest, TheCMCIsShownRoundedAndKeptWhole) {
  ShowActive();
  Enter(mic->edCMC, "1.234567");
  EXPECT_EQ(Params().cmc, 1.234567);
  EXPECT_EQ(Shown(mic->edCMC), "1.2346");
  mic->edCMC->setFocus();
  QTest::keyClick(mic->edCMC, Qt::Key_Tab);
  EXPECT_EQ(Params().cmc, 1.234567);
  mic->edCMCExit();
  EXPECT_EQ(Params().cmc, 1.234567);
}

// Escape and Enter commit the edit and take the focus to Close; neither closes the window.
TEST_F(MicellarWindowTest, EscapeAndEnterCommitAndMoveTheFocusToClose) {
  ShowActive();
  for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    SCOPED_TRACE(key);
    form->micellar.uM = 42;
    mic->ShowValues();
    Enter(mic->edUM, "-7", false);
    QTest::keyClick(mic->edUM, Qt::Key(key));
    EXPECT_EQ(Params().uM, 7.0);
    EXPECT_EQ(Shown(mic->edUM), "7");
    EXPECT_TRUE(mic->bnClose->hasFocus());
    EXPECT_TRUE(mic->isVisible());
  }
  // Other keys are typed.
  mic->edOM->setFocus();
  mic->edOM->selectAll();
  QTest::keyClicks(mic->edOM, "9");
  EXPECT_EQ(Shown(mic->edOM), "9");
  QTest::mouseClick(mic->bnClose, Qt::LeftButton);
  EXPECT_FALSE(mic->isVisible());
  EXPECT_EQ(Params().omega, 9);  // Close took the focus: the edit was left
}

TEST_F(MicellarWindowTest, ShowingTheWindowShowsTheRecordAndFocusesClose) {
  form->micellar.cmc = 3.14159265;
  form->micellar.omega = 50;
  ShowActive();
  EXPECT_EQ(Shown(mic->edCMC), "3.1416");
  EXPECT_EQ(Shown(mic->edOM), "50");
  EXPECT_TRUE(mic->bnClose->hasFocus());
}

// The conductivity sum has the detergent term (ud - m) CMC + m cd with m = uM q / omega: with
// the equilibrium unchanged, a change of uM changes the conductivity by
// F dm (cd - CMC) 1e-9 S/m.
TEST_F(MicellarWindowTest, TheMicelleMobilityReachesTheConductivity) {
  ShowActive();
  CalculateMicellar(true);
  const double kappa42 = ZWData.conductivity;
  const double pH42 = ZWData.pH;
  Enter(mic->edUM, "-30");
  CalculateMicellar(true);
  const double dm = (42.0 - 30.0) * 64 / 64;
  const double expected = 96485 * dm * (20 - 1.7) * 1e-9;
  EXPECT_EQ(ZWData.pH, pH42);
  EXPECT_LT(std::fabs((kappa42 - ZWData.conductivity) - expected), 64 * kEps * kappa42);
  EXPECT_EQ(Params().cmc, 1.7);  // the user's value stays
}

// CMC(IS) of the chosen fit is stored and shown; the user's value is kept otherwise.
TEST_F(MicellarWindowTest, TheCMCChoiceReachesTheEngineAndTheWindowShowsTheResult) {
  struct TCase {
    QRadioButton* radio;
    TCMCChoice choice;
    double cmc0, a, exponent;  // CMC = cmc0 ((a cmc0 + 1) / (a I + 1))^exponent
  };
  const TCase cases[] = {
      {mic->rbCMC12, TCMCChoice::sd12s, 8.2, 0.40312, 0.76477},
      {mic->rbCMC10, TCMCChoice::sd10s, 33.0, 0.03923, 0.88077},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.radio->objectName().toStdString());
    form->micellar.cmc = 1.7;
    c.radio->setChecked(true);
    EXPECT_EQ(CalcSettings().CMCChoice(), c.choice);
    CalculateMicellar(false);
    const double I = ZWData.ionicStrength;
    const double expected = c.cmc0 * std::pow((c.a * c.cmc0 + 1) / (c.a * I + 1), c.exponent);
    EXPECT_LT(std::fabs(Params().cmc - expected), 16 * kEps * expected);
    EXPECT_EQ(Shown(mic->edCMC), RoundDToStr(Params().cmc, 5));
    EXPECT_NE(Params().cmc, 1.7);
  }
  mic->rbCMCNo->setChecked(true);
  EXPECT_EQ(CalcSettings().CMCChoice(), TCMCChoice::userValue);
  form->micellar.cmc = 2.5;
  CalculateMicellar(false);
  EXPECT_EQ(Params().cmc, 2.5);
}

// Without the ionic-strength correction the equilibrium does not depend on the ionic strength,
// so the box changes it by exactly the micellar term: (cmc - d + q^2 (d - cmc) / omega) / 2.
TEST_F(MicellarWindowTest, MicChargeInOnsFuossReachesTheIonicStrength) {
  ShowActive();
  Enter(mic->edMicIS, "20");
  CalculateMicellar(false);
  const double plain = ZWData.ionicStrength;
  const double d = ZWData.bge[0].cForm[0];  // the detergent anion, charge -1
  EXPECT_EQ(mic->llIS->text(), "Last OnsFuoss IS:");

  mic->cbMicIS->setChecked(true);
  EXPECT_TRUE(CalcSettings().MicellarChargeInOnsFuoss());
  CalculateMicellar(false);
  const double cmc = 1.7, q = 20, omega = 64;
  const double expected = plain + (cmc - d + q * q * (d - cmc) / omega) / 2;
  EXPECT_EQ(ZWData.bge[0].cForm[0], d);
  EXPECT_LT(std::fabs(ZWData.ionicStrength - expected), 64 * kEps * expected);
  EXPECT_EQ(mic->llIS->text(), "Last OnsFuoss IS:");  // no Onsager-Fuoss correction ran

  // With the correction the Onsager-Fuoss terms name the ionic strength they used: that of
  // the last activity pass.
  CalculateMicellar(true);
  const std::string caption = mic->llIS->text().toStdString();
  const std::string head = "Last OnsFuoss IS: ";
  ASSERT_EQ(caption.substr(0, head.size()), head);
  double shown = 0;
  ASSERT_TRUE(TextToFloat(caption.substr(head.size()), '.', shown)) << caption;
  EXPECT_LT(std::fabs(shown - ZWData.ionicStrength), 1e-9 * ZWData.ionicStrength) << caption;
}

TEST_F(MicellarWindowTest, WithoutTheWindowTheEngineReadsTheDefaults) {
  mic->rbCMC12->setChecked(true);
  mic->cbMicIS->setChecked(true);
  delete mic;
  mic = nullptr;
  EXPECT_EQ(fmMic, nullptr);
  EXPECT_EQ(CalcSettings().CMCChoice(), TCMCChoice::userValue);
  EXPECT_FALSE(CalcSettings().MicellarChargeInOnsFuoss());
  CalcSettings().SetLastOnsFuossIS("Last OnsFuoss IS: 1");
  CalcSettings().RefreshMicellar();
}
