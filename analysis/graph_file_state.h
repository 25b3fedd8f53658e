#pragma once
// The scan window's state in and out of the graph file's plain data (files/graph_file.h):
// TScanResults' 1-based arrays become the file's flat blocks and back. Qt-free; the window
// adds the states of its boxes and lists.

#include "analysis/parameter_scan.h"
#include "files/graph_file.h"

// What the graph file holds of the window besides TScanResults.
struct TGraphWindowState {
  bool setConductivity = false, setIonicStrength = false, setPH = false;
  bool enable2D = false;   // "Enable 2nd Variable"
  int32_t graphItem = -1;  // selected items of the quantity and layer lists, -1 for none
  int32_t layerItem = -1;
};

// The file's data of the results: a block for every array that is present whole (the 1D
// arrays, all layers with their values, the maximisation's composition).
TGraphFileData GraphFileOf(const TScanResults& results, const TGraphWindowState& window);

// Replaces the results by a file that the reader accepted: the arrays are built for the
// file's P points and L layers (steps2Alloc := L when it holds layers), the typed values take
// the run values, the window's multiplier and the results' threshold stay. dataReady is the
// reader's. bufferCapacity tells whether array 5 of a 1D file holds the buffer capacity.
void TakeGraphFile(TGraphFileData&& file, TScanResults& results, TGraphWindowState& window,
                   bool bufferCapacity);
