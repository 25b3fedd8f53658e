// The database reader.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallSilentMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDBC database;
  if (!LoadDatabaseBytes(database, Input(data, size))) return 0;
  // The rewritten bytes, not the input, are the reference: reading them and writing once more must
  // give them again, or the run aborts.
  const std::string bytes = DatabaseBytes(database);
  TDBC again;
  if (!LoadDatabaseBytes(again, bytes) || DatabaseBytes(again) != bytes) std::abort();
  return 0;
}
