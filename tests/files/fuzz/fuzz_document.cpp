// The document reader (version 1.1 and the hand-over to the importer).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallSilentMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZWData document;
  if (LoadDocumentBytes(document, Input(data, size), "fuzz.zwd") == 0) CheckDocumentRoundTrip(document);
  return 0;
}
