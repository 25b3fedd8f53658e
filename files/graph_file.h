#pragma once
// The graph file (".zwg"): the parameter-scan window's settings, flags, interval report, result
// arrays, last maximisation and layer values; little-endian fields without padding, texts
// ending in a NUL. A graph file never stands alone: its companion document has the same path
// with the extension ".zwd".
//
// With N the number of BGE constituents, Q = 2N + 4 quantities, P = steps points and
// L = steps2 layers, the arrays are flat here: results1D holds quantity k (1..Q), point i
// (1..P) at [(k - 1) P + i - 1]; results2D holds layer l (1..L) as a block of Q P values at
// [(l - 1) Q P]. An empty vector is a block the file does not hold.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

struct TGraphFileData {
  int32_t count = 0;  // N
  double constPH = 7.0;
  double constConductivity = 0.1;
  double constIonicStrength = 10.0;
  // The three "Set Constant" boxes and "Enable 2nd Variable".
  bool setConductivity = false;
  bool setIonicStrength = false;
  bool setPH = false;
  bool enable2D = false;
  double from = 0, to = 100, steps = 100;
  double from2 = 5, to2 = 5, steps2 = 1;
  double steps2Alloc = 0;
  bool dataReady = false;
  bool imaginaryFound = false;
  double intervalStart = 0, intervalEnd = 0, intervalWidth = 0;
  double imMax = 0, imMaxPos = 0;
  double multiplier = 0.02;  // written; a reader fills it, the window does not take it over
  int32_t imMaxVariable = 0;
  bool testAll = true;
  int32_t variable1 = 0, variable2 = 0;
  int32_t graphItem = -1;  // selected item of the quantity list, -1 for none
  int32_t layerItem = -1;  // selected item of the layer list, -1 for none
  std::vector<double> results1D;
  std::vector<double> results2D;
  std::vector<double> searchConc;   // N concentrations, mM
  std::vector<double> layerValues;  // L concentrations, mM
};

enum class TGraphReadStatus {
  ok,
  cannotOpen,       // "Cannot Open ZWG File"
  wrongIdentifier,  // "Incorrect ZWG Identifier"
  countsDiffer,     // "Number of Constituents in ZWD and ZWG Files Are Different!"
  incorrectFile,    // "Incorrect file."
  incorrectEnd,     // "Incorrect End of File!": every block was read and is kept
};

// The window's text of a status ("" for ok).
std::string GraphReadMessage(TGraphReadStatus status);

// The file's bytes. Raises TZWError (internal error) when a present block does not have the
// size that count, steps and steps2 give it, or steps/steps2 are not whole numbers >= 1.
std::string GraphFileBytes(const TGraphFileData& data);

// Reads a graph file for a companion with expectedCount BGE constituents. `data` is written
// only when the result is ok or incorrectEnd, and then holds every field as stored except
// dataReady, which is set only when the blocks a display needs are present: the 1D block,
// and for a 2D file also the 2D block and the layer values.
// A file is incorrect when it ends inside a field, when steps or steps2 is not a finite whole
// number >= 1, a range bound is not finite, a block would be larger than the bytes left, a
// concentration (x, layer values, the maximisation's composition) is negative or not finite,
// variable1 or imMaxVariable lie outside 1..N, variable2 outside 1..N (0 allowed in a 1D
// file, where it is not used), the quantity item outside -1..2N+4, or, with layer values,
// the layer item outside -1..L-1.
TGraphReadStatus ReadGraphBytes(std::string_view bytes, int32_t expectedCount,
                                TGraphFileData& data);
// The same from a file: small fields through a buffer of `bufferBytes` (at least 1), blocks
// of at least that size straight into the arrays. A read error of the system raises
// TZWError("Error: Can't read from file").
inline constexpr std::size_t graphReadBufferBytes = 65536;
TGraphReadStatus ReadGraphFile(const std::string& path, int32_t expectedCount,
                               TGraphFileData& data,
                               std::size_t bufferBytes = graphReadBufferBytes);

// Writes the graph file through a temporary file renamed over it; false on failure, any
// existing file then unchanged.
bool WriteGraphFile(const std::string& path, const TGraphFileData& data);

// The companion document of a graph file: its path with the extension replaced by ".zwd"
// (added when it has none).
std::string CompanionPath(const std::string& graphPath);

enum class TGraphSaveStatus {
  ok,
  cannotReadDocument,  // an existing document could not be read back: nothing was written
  cannotCreateGraph,   // the graph file could not be created
  cannotWriteGraph,    // its bytes could not be written
};

// Saves the document at documentPath, then the graph file, each through a temporary file.
// An existing document that cannot be read back (to be put back on failure) gives
// cannotReadDocument before anything is written. A document that cannot be written raises
// TZWError("Cannot create file"...) before the graph file is touched. A graph file that cannot
// be created or written puts the document's previous content back, or removes what this save
// created (a new document, or the file at a dangling link's target). On failure `failure` is
// the detail line: the path and the system's reason.
TGraphSaveStatus SaveGraphAndDocument(const std::string& graphPath, const TGraphFileData& data,
                                      const std::string& documentPath, const TZWData& document,
                                      std::string& failure);
// The window's text of a failed save: "Error: Can't read from file", "Error: Can't create
// new file" or "Error: Can't write to file", a line break and the detail line.
std::string GraphSaveMessage(TGraphSaveStatus status, const std::string& failure);

// Backups: "ZW_Graph" + four digits + ".zwg" in a folder "BackUp".
inline constexpr int maxBackupNumber = 9999;
std::string BackupFileName(const std::string& folder, int number);
// The first number 1..9999 whose backup does not exist in the folder, 0 when all do; without
// `exists`, a number is taken when its graph file or its companion exists.
int NextBackupNumber(const std::string& folder,
                     const std::function<bool(const std::string&)>& exists);
int NextBackupNumber(const std::string& folder);
// The folder "BackUp" beside the program when it is (or can be made) writable, else the one in
// the user's data folder (created with its parents); "" when neither can be used.
// `usable` creates a folder when needed and says whether files can be written there.
std::string ChooseBackupFolder(const std::string& programFolder, const std::string& userFolder,
                               const std::function<bool(const std::string&)>& usable);
std::string ChooseBackupFolder(const std::string& programFolder, const std::string& userFolder);
// The message when every backup number is taken; it names the folder.
std::string NoFreeBackupMessage(const std::string& folder);
