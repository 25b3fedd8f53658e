// The graph-file reader, for the constituent count the file states (and one other), and the
// writer on what it accepted: whatever the reader gives, the writer writes and the reader
// reads back with the same blocks.
#include <cstring>

#include "files/graph_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallSilentMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = Input(data, size);
  int32_t stated = 3;
  if (size >= 19) std::memcpy(&stated, data + 15, 4);
  for (int32_t count : {stated, 2}) {
    TGraphFileData graph;
    const TGraphReadStatus status = ReadGraphBytes(bytes, count, graph);
    if (status != TGraphReadStatus::ok) continue;
    // The writer must take every state the reader gives; the reader again must give it back.
    TGraphFileData again;
    if (ReadGraphBytes(GraphFileBytes(graph), count, again) != TGraphReadStatus::ok) std::abort();
    if (again.results1D.size() != graph.results1D.size() ||
        again.results2D.size() != graph.results2D.size() || again.dataReady != graph.dataReady)
      std::abort();
  }
  return 0;
}
