#pragma once
// Test stand-ins for the services the GUI provides: they record every box and title and
// answer questions as the test says. Install one per test with its scope guard.

#include <string>
#include <vector>

#include "numerics/services.h"

struct TRecordedBox {
  TBoxKind kind;
  std::string caption;
  std::string text;
};

class TRecordingMessages : public TMessageService {
 public:
  TRecordingMessages() { SetMessageService(this); }
  ~TRecordingMessages() override { SetMessageService(nullptr); }
  TRecordingMessages(const TRecordingMessages&) = delete;
  TRecordingMessages& operator=(const TRecordingMessages&) = delete;

  void ShowBox(TBoxKind kind, const std::string& caption, const std::string& text) override;
  bool Confirm(const std::string& caption, const std::string& text) override;

  std::vector<TRecordedBox> boxes;  // confirmations too, with kind Plain and their caption
  bool confirmAnswer = true;
};

class TRecordingShell : public TAppShell {
 public:
  TRecordingShell() { SetAppShell(this); }
  ~TRecordingShell() override { SetAppShell(nullptr); }
  TRecordingShell(const TRecordingShell&) = delete;
  TRecordingShell& operator=(const TRecordingShell&) = delete;
  void SetTitle(const std::string& title) override { titles.push_back(title); }
  std::vector<std::string> titles;
};

// Sets the regional decimal separator for the scope, with the list separator that the core's
// rule gives it (NumberLocaleFor), and restores the previous format.
class TScopedLocale {
 public:
  explicit TScopedLocale(char decimalSeparator) : saved(NumberLocale()) {
    SetNumberLocale(NumberLocaleFor(decimalSeparator));
  }
  ~TScopedLocale() { SetNumberLocale(saved); }
  TScopedLocale(const TScopedLocale&) = delete;
  TScopedLocale& operator=(const TScopedLocale&) = delete;

 private:
  TNumberLocale saved;
};
