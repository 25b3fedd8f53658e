// The windows' test program: one application object on the offscreen platform for every test.

#include <gtest/gtest.h>

#include <exception>
#include <string_view>

#include "engine/calculate_document.h"
#include "ui/main/application.h"
#include "ui/main/chart_scale_window.h"
#include "ui/main/exception_display.h"

int main(int argc, char** argv) {
  // Listing the tests (as the build does to register them) needs no windows.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--gtest_list_tests") {
      ::testing::InitGoogleTest(&argc, argv);
      return RUN_ALL_TESTS();
    }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program's application object, so that its exception guard is part of every test.
  TZWApplication application(argc, argv);
  QApplication::setApplicationName("Zonewright");
  InstallDocumentCalculator();
  TFormChartScale::SetExceptionDisplay([](const std::exception& e) { ShowException(e); });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
