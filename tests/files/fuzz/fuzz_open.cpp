// The main window's whole open path: read the file into a document of its own, then validate
// it as the window does before it shows it. The text for the box must stay readable whatever
// the file holds, and a document that passes must save and read back unchanged.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallSilentMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZWData loaded;
  if (LoadDocumentBytes(loaded, Input(data, size), "fuzz.zwd") != 0) return 0;
  const std::string text = loaded.Validate(false, false);
  // Every kept line within its length (a cut line ends in a 3-byte ellipsis), and the count.
  const std::size_t maxBytes = (TZWData::validationLines + 1) * (TZWData::validationLineBytes + 4);
  if (text.size() > maxBytes) std::abort();
  if (text.empty()) CheckDocumentRoundTrip(loaded);
  return 0;
}
