#pragma once
// A results block of its own for the calculations of a copy. The analysis tools recalculate
// or evaluate copies of the document; each such run writes the calculation results, which
// belong to the main document (the amplitudes window, "Matrix M" and "DELTA Matrix" read
// them). While a TOwnResultsScope lives, the installed settings are a wrapper that forwards
// everything to the previous settings except the results, which are its own. Where the tool
// hands control back to the window (progress, events, callbacks), the previous settings are
// put back for that time, so that whatever the user calculates meanwhile lands in the main
// results, and the copy's runs cannot resize the arrays that the next evaluation writes.

#include <functional>
#include <utility>

#include "engine/run_control.h"
#include "engine/settings.h"

class TOwnResultsScope {
 public:
  TOwnResultsScope();
  ~TOwnResultsScope();
  TOwnResultsScope(const TOwnResultsScope&) = delete;
  TOwnResultsScope& operator=(const TOwnResultsScope&) = delete;

  // The copy's results, which the installed settings return while the scope lives.
  TCalcResults& Results() { return own.results; }
  // The settings installed before the scope (the main results among them).
  TCalcSettings& Base() { return base; }

  // Runs `action` with the previous settings installed, and the own block again afterwards
  // (also on an exception).
  template <class F>
  decltype(auto) WithBase(F&& action) {
    const TPause pause(*this);
    return std::forward<F>(action)();
  }

 private:
  class TOwnResults : public TCalcSettings {
   public:
    explicit TOwnResults(TCalcSettings& base) : base(base) {}
    bool MicellarMode() const override { return base.MicellarMode(); }
    TCalcResults& Results() override { return results; }
    TReportSink& Report() override { return base.Report(); }
    bool AlwaysClear() const override { return base.AlwaysClear(); }
    const TMicellarParams& Micellar() const override { return base.Micellar(); }
    TCMCChoice CMCChoice() const override { return base.CMCChoice(); }
    bool MicellarChargeInOnsFuoss() const override { return base.MicellarChargeInOnsFuoss(); }
    void SetCMC(double cmc) override { base.SetCMC(cmc); }
    void SetLastOnsFuossIS(const std::string& caption) override {
      base.SetLastOnsFuossIS(caption);
    }
    void RefreshMicellar() override { base.RefreshMicellar(); }
    bool UseHvlR() const override { return base.UseHvlR(); }
    int Digits() const override { return base.Digits(); }
    int ComplexationMode() const override { return base.ComplexationMode(); }
    bool ComplexationISCorrection() const override { return base.ComplexationISCorrection(); }

    TCalcSettings& base;
    TCalcResults results;
  };
  class TPause {
   public:
    explicit TPause(TOwnResultsScope& scope);
    ~TPause();
    TPause(const TPause&) = delete;
    TPause& operator=(const TPause&) = delete;

   private:
    TOwnResultsScope& scope;
  };

  TCalcSettings& base;
  TOwnResults own;
};

// The run control of a tool inside a TOwnResultsScope: the window's control runs with the
// previous settings installed.
class TBaseSettingsRunControl : public TRunControl {
 public:
  TBaseSettingsRunControl(TOwnResultsScope& scope, TRunControl& control)
      : scope(scope), control(control) {}
  bool AfterPoint(double fractionDone) override {
    return scope.WithBase([&] { return control.AfterPoint(fractionDone); });
  }

 private:
  TOwnResultsScope& scope;
  TRunControl& control;
};

// `callback` (may be empty) wrapped to run with the previous settings installed.
template <class... Args>
std::function<void(Args...)> WithBaseSettings(TOwnResultsScope& scope,
                                              const std::function<void(Args...)>& callback) {
  if (!callback) return {};
  return [&scope, &callback](Args... args) { scope.WithBase([&] { callback(args...); }); };
}
