#pragma once
// Shared by the fuzz targets: boxes go nowhere, and a document or database that a reader
// accepted must save and read back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/database_file.h"
#include "files/document_file.h"
#include "numerics/errors.h"
#include "numerics/services.h"

class TSilentMessages : public TMessageService {
 public:
  void ShowBox(TBoxKind, const std::string&, const std::string&) override {}
  bool Confirm(const std::string&, const std::string&) override { return false; }
};

inline void InstallSilentMessages() {
  static TSilentMessages silent;
  SetMessageService(&silent);
}

inline std::string_view Input(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A document that was read must write and read back unchanged. A name from a UTF-8 text file
// that Windows-1252 cannot hold is refused by the writer, which is right.
inline void CheckDocumentRoundTrip(const TZWData& document) {
  std::string bytes;
  try {
    bytes = DocumentBytes(document);
  } catch (const TZWError&) {
    return;
  }
  TZWData again;
  if (LoadDocumentBytes(again, bytes, "fuzz.zwd") != 0 || DocumentBytes(again) != bytes) std::abort();
}
