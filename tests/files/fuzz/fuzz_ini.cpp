// The importer of text documents of versions 3.1 and 4.0.
#include "files/old_formats.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallSilentMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZWData document;
  if (ImportTextVersion(document, Input(data, size), "fuzz.zwd") == 0) CheckDocumentRoundTrip(document);
  return 0;
}
