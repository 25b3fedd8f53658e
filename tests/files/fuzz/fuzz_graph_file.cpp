// The graph-file reader of the window, the one that reads from the file through its buffer,
// against the in-memory reader: the input is written to a file and read with buffers of
// several sizes (so that small inputs cross buffer boundaries and reach the direct block
// reads too); every read must give the memory reader's status and, when it keeps data, the
// same fields and blocks, compared through the bytes the writer makes of them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/graph_file.h"
#include "fuzz_support.h"
#include "numerics/errors.h"

namespace {

std::string scratch;

bool Kept(TGraphReadStatus status) {
  return status == TGraphReadStatus::ok || status == TGraphReadStatus::incorrectEnd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallSilentMessages();
  scratch = "/tmp/zw-fuzz-graph-file-" + std::to_string(::getpid()) + ".zwg";
  std::atexit([] { std::remove(scratch.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = Input(data, size);
  {
    std::FILE* f = std::fopen(scratch.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
  }
  int32_t stated = 3;
  if (size >= 19) std::memcpy(&stated, data + 15, 4);
  for (int32_t count : {stated, 2}) {
    TGraphFileData fromMemory;
    const TGraphReadStatus expected = ReadGraphBytes(bytes, count, fromMemory);
    const std::string kept = Kept(expected) ? GraphFileBytes(fromMemory) : "";
    for (std::size_t buffer : {std::size_t{1}, std::size_t{7}, std::size_t{64},
                               graphReadBufferBytes}) {
      TGraphFileData fromFile;
      TGraphReadStatus status;
      try {
        status = ReadGraphFile(scratch, count, fromFile, buffer);
      } catch (const TZWError&) {
        std::abort();  // the file is there and whole: no read of it may fail
      }
      if (status != expected) std::abort();
      if (Kept(status) && GraphFileBytes(fromFile) != kept) std::abort();
    }
  }
  return 0;
}
