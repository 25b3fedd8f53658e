#include "files/graph_file.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "files/byte_stream.h"
#include "files/document_file.h"
#include "files/document_records.h"
#include "files/file_access.h"
#include "numerics/binaryfile.h"
#include "numerics/errors.h"

static_assert(std::endian::native == std::endian::little,
              "the blocks of doubles are copied as they are");

namespace {

constexpr std::string_view identifier = "ZoneWright";
constexpr std::string_view versionText = "1.0";
constexpr std::string_view trailer = "EndOfFile";
// The version text is not examined, but a file whose version runs for kilobytes is no graph
// file; the bound keeps such a text from filling memory.
constexpr std::size_t versionLimit = 1024;
// Also serves as a key: ReadGraphFile compares a caught error's text with it to recognise a file
// that ended early. Rewording it here alone would let that error escape as an exception.
const char* const incorrectFileText = "Incorrect file.";

// Where the reader takes its bytes from: the whole file in memory (the fuzz target, tests) or
// the open file, so that a large scan is not held twice while it is read.
class TGraphSource {
 public:
  virtual ~TGraphSource() = default;
  virtual uint64_t Remaining() const = 0;
  // Exactly n bytes, or false (and nothing defined in `to`) when fewer are left.
  virtual bool Read(void* to, uint64_t n) = 0;
  // The bytes up to a NUL among the next `limit` bytes, the NUL consumed and nulFound set;
  // without a NUL there, those bytes (or as many as are left).
  std::string Bounded(std::size_t limit, bool& nulFound) {
    std::string text;
    nulFound = false;
    char c;
    // The limit counts the NUL as well: a text of 10 characters needs a limit of 11, because the
    // loop must run once more after the tenth character to take the NUL.
    while (text.size() < limit && Remaining() > 0 && Read(&c, 1)) {
      if (c == '\0') {
        nulFound = true;
        break;
      }
      text += c;
    }
    return text;
  }
};

class TMemorySource : public TGraphSource {
 public:
  explicit TMemorySource(std::string_view bytes) : data(bytes) {}
  uint64_t Remaining() const override { return data.size() - position; }
  bool Read(void* to, uint64_t n) override {
    if (n > Remaining()) return false;
    if (n > 0) std::memcpy(to, data.data() + position, n);
    position += n;
    return true;
  }

 private:
  std::string_view data;
  std::size_t position = 0;
};

// Small fields come from a buffer; blocks go straight from the file into the arrays.
class TFileSource : public TGraphSource {
 public:
  TFileSource(TFileHandle&& file, int64_t fileSize, std::size_t bufferBytes)
      : handle(std::move(file)), size(fileSize), buffer(std::max<std::size_t>(bufferBytes, 1)) {}
  uint64_t Remaining() const override {
    return static_cast<uint64_t>(size - position) + (end - next);
  }
  bool Read(void* to, uint64_t n) override {
    if (n > Remaining()) return false;
    auto* out = static_cast<char*>(to);
    const uint64_t buffered = std::min<uint64_t>(n, end - next);
    if (buffered > 0) std::memcpy(out, buffer.data() + next, buffered);
    next += buffered;
    out += buffered;
    n -= buffered;
    if (n >= buffer.size()) {
      ReadBlock(handle, out, static_cast<int64_t>(n), size, position);
    } else if (n > 0) {
      Fill();
      std::memcpy(out, buffer.data(), n);
      next = n;
    }
    return true;
  }

 private:
  void Fill() {
    const auto count = std::min<int64_t>(static_cast<int64_t>(buffer.size()), size - position);
    ReadBlock(handle, buffer.data(), count, size, position);
    next = 0;
    end = static_cast<std::size_t>(count);
  }

  TFileHandle handle;
  int64_t size;
  int64_t position = 0;
  std::vector<char> buffer;
  std::size_t next = 0, end = 0;
};

bool WholeAtLeastOne(double v) { return std::isfinite(v) && v >= 1 && v == std::floor(v); }
bool Concentration(double v) { return std::isfinite(v) && v >= 0; }

// The largest whole number of points a file can describe; anything larger cannot fit any file
// and is refused before the conversion to an integer.
constexpr double maxWhole = 9.0e15;

class TGraphParser {
 public:
  TGraphParser(TGraphSource& source, int32_t expectedCount) : in(source), expected(expectedCount) {}

  TGraphReadStatus Parse(TGraphFileData& out) {
    bool nul = false;
    const std::string id = in.Bounded(identifier.size() + 1, nul);
    if (!nul || id != identifier) {
      // A file that ends inside the identifier is short, not foreign.
      const std::string full = std::string(identifier) + '\0';
      // "ZoneW" at the end of the file is a cut identifier and gives incorrectFile, as does an
      // empty file; "ZoneX" gives wrongIdentifier. A wrong text that does end in a NUL is foreign
      // too.
      const bool cut = !nul && in.Remaining() == 0 && full.compare(0, id.size(), id) == 0;
      return cut ? TGraphReadStatus::incorrectFile : TGraphReadStatus::wrongIdentifier;
    }
    in.Bounded(versionLimit, nul);
    if (!nul) return TGraphReadStatus::incorrectFile;

    // The fields go into a local record, so each early return, and an exception from the source,
    // leaves the caller's data as it was.
    TGraphFileData d;
    if (!Int(d.count)) return TGraphReadStatus::incorrectFile;
    // Tested before the range check, so a file with a zero or negative count reports countsDiffer
    // unless the caller expected that very number.
    if (d.count != expected) return TGraphReadStatus::countsDiffer;
    if (d.count < 1) return TGraphReadStatus::incorrectFile;
    const bool fieldsRead =
        Real(d.constPH) && Real(d.constConductivity) && Real(d.constIonicStrength) &&
        Flag(d.setConductivity) && Flag(d.setIonicStrength) && Flag(d.setPH) &&
        Flag(d.enable2D) && Real(d.from) && Real(d.to) && Real(d.steps) && Real(d.from2) &&
        Real(d.to2) && Real(d.steps2) && Real(d.steps2Alloc) && Flag(d.dataReady) &&
        Flag(d.imaginaryFound) && Real(d.intervalStart) && Real(d.intervalEnd) &&
        Real(d.intervalWidth) && Real(d.imMax) && Real(d.imMaxPos) && Real(d.multiplier) &&
        Int(d.imMaxVariable) && Flag(d.testAll) && Int(d.variable1) && Int(d.variable2) &&
        Int(d.graphItem) && Int(d.layerItem);
    if (!fieldsRead) return TGraphReadStatus::incorrectFile;
    // Must come before the casts below: converting a NaN, an infinity or a value beyond the
    // integer's range is undefined behaviour.
    if (!WholeAtLeastOne(d.steps) || !WholeAtLeastOne(d.steps2) || d.steps > maxWhole ||
        d.steps2 > maxWhole)
      return TGraphReadStatus::incorrectFile;
    for (double v : {d.from, d.to, d.from2, d.to2})
      if (!std::isfinite(v)) return TGraphReadStatus::incorrectFile;

    // Widened before the multiplication, because 2N + 4 can exceed 32 bits for a large count.
    // Three constituents give q = 10.
    const uint64_t q = 2 * static_cast<uint64_t>(d.count) + 4;
    const auto p = static_cast<uint64_t>(d.steps);
    const auto l = static_cast<uint64_t>(d.steps2);
    // Each count is compared with what is left before it is multiplied, so no product can
    // overflow and nothing is allocated that the file cannot fill.
    const auto fitsLayers = [&](uint64_t layers) {
      // With q = 10, p = 100 and 16000 bytes left there are 2000 values: p <= 200 holds, and
      // layers may be at most 2000 / 1000 = 2. The first test proves that q * p is at most
      // `values`, so the product in the second cannot overflow; swapping them would lose that.
      // Neither divisor can be zero, as q is at least 6 and p at least 1.
      const uint64_t values = in.Remaining() / 8;
      return p <= values / q && layers <= values / (q * p);
    };
    bool present = false;
    if (!Flag(present)) return TGraphReadStatus::incorrectFile;
    if (present && (!fitsLayers(1) || !Doubles(d.results1D, q * p)))
      return TGraphReadStatus::incorrectFile;
    if (!Flag(present)) return TGraphReadStatus::incorrectFile;
    if (present && (!fitsLayers(l) || !Doubles(d.results2D, l * q * p)))
      return TGraphReadStatus::incorrectFile;
    if (!Flag(present)) return TGraphReadStatus::incorrectFile;
    if (present && !Doubles(d.searchConc, static_cast<uint64_t>(d.count)))
      return TGraphReadStatus::incorrectFile;
    if (!Flag(present)) return TGraphReadStatus::incorrectFile;
    if (present && !Doubles(d.layerValues, l)) return TGraphReadStatus::incorrectFile;

    if (!Consistent(d, q, p)) return TGraphReadStatus::incorrectFile;

    const std::string end = in.Bounded(trailer.size() + 1, nul);
    const bool trailerRead = nul && end == trailer;
    d.dataReady = d.dataReady && !d.results1D.empty() &&
                  (!d.enable2D || (!d.results2D.empty() && !d.layerValues.empty()));
    out = std::move(d);
    return trailerRead ? TGraphReadStatus::ok : TGraphReadStatus::incorrectEnd;
  }

 private:
  bool Int(int32_t& v) { return in.Read(&v, 4); }
  bool Real(double& v) { return in.Read(&v, 8); }
  // Any byte other than 0 is a set flag.
  bool Flag(bool& v) {
    uint8_t b = 0;
    if (!in.Read(&b, 1)) return false;
    v = b != 0;
    return true;
  }
  bool Doubles(std::vector<double>& v, uint64_t n) {
    // Dividing what is left, instead of multiplying n, keeps the test free of overflow, and it has
    // to precede the resize so that a false count allocates nothing.
    if (n > in.Remaining() / 8) return false;
    v.resize(static_cast<std::size_t>(n));
    return in.Read(v.data(), 8 * n);
  }

  // The indices and concentrations that the window and the document take from the file.
  static bool Consistent(const TGraphFileData& d, uint64_t q, uint64_t p) {
    const int32_t n = d.count;
    const auto inList = [n](int32_t v) { return v >= 1 && v <= n; };
    if (!inList(d.variable1) || !inList(d.imMaxVariable)) return false;
    if (!inList(d.variable2) && (d.enable2D || d.variable2 != 0)) return false;
    if (d.graphItem < -1 || d.graphItem > 2 * static_cast<int64_t>(n) + 4) return false;
    if (!d.layerValues.empty() &&
        (d.layerItem < -1 || static_cast<int64_t>(d.layerItem) >=
                                 static_cast<int64_t>(d.layerValues.size())))
      return false;
    // x is quantity 4 of every layer.
    const auto xOk = [&](const std::vector<double>& block) {
      // Quantity 4 starts after three rows of p values, and layers lie q * p apart: with p = 100
      // and q = 10 the ranges tested are 300 to 399, 1300 to 1399 and so on. The 1D block is
      // simply a single layer, and an empty block passes because the loop does not run.
      for (std::size_t start = 3 * p; start < block.size(); start += q * p)
        if (!std::all_of(block.begin() + static_cast<std::ptrdiff_t>(start),
                         block.begin() + static_cast<std::ptrdiff_t>(start + p), Concentration))
          return false;
      return true;
    };
    return xOk(d.results1D) && xOk(d.results2D) &&
           std::all_of(d.searchConc.begin(), d.searchConc.end(), Concentration) &&
           std::all_of(d.layerValues.begin(), d.layerValues.end(), Concentration);
  }

  TGraphSource& in;
  int32_t expected;
};

void AppendDoubles(TByteWriter& w, const std::vector<double>& v) {
  w.Raw(std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double)));
}

[[noreturn]] void Internal(const std::string& what) {
  RaiseError("Internal error: GraphFileBytes: " + what);
}

}  // namespace

std::string GraphReadMessage(TGraphReadStatus status) {
  switch (status) {
    case TGraphReadStatus::ok: return "";
    case TGraphReadStatus::cannotOpen: return "Cannot Open ZWG File";
    case TGraphReadStatus::wrongIdentifier: return "Incorrect ZWG Identifier";
    case TGraphReadStatus::countsDiffer:
      return "Number of Constituents in ZWD and ZWG Files Are Different!";
    case TGraphReadStatus::incorrectFile: return incorrectFileText;
    case TGraphReadStatus::incorrectEnd: return "Incorrect End of File!";
  }
  return "";
}

std::string GraphFileBytes(const TGraphFileData& d) {
  if (d.count < 1) Internal("no constituents");
  const std::size_t q = 2 * static_cast<std::size_t>(d.count) + 4;
  // The steps are examined just where a present block's size depends on them: results1D needs
  // steps, layerValues needs steps2 and results2D needs both.
  const bool usesP = !d.results1D.empty() || !d.results2D.empty();
  const bool usesL = !d.results2D.empty() || !d.layerValues.empty();
  if ((usesP && !WholeAtLeastOne(d.steps)) || (usesL && !WholeAtLeastOne(d.steps2)))
    Internal("steps are not whole numbers");
  // The zero stands in for an unchecked value that might not convert. It decides nothing, since
  // each size test below first asks whether its block is present.
  const auto p = usesP ? static_cast<std::size_t>(d.steps) : 0;
  const auto l = usesL ? static_cast<std::size_t>(d.steps2) : 0;
  if ((!d.results1D.empty() && d.results1D.size() != q * p) ||
      (!d.results2D.empty() && d.results2D.size() != l * q * p) ||
      (!d.searchConc.empty() && d.searchConc.size() != static_cast<std::size_t>(d.count)) ||
      (!d.layerValues.empty() && d.layerValues.size() != l))
    Internal("a block does not have the size of the scan");

  TByteWriter w;
  w.Raw(identifier);
  w.Byte(0);
  w.Raw(versionText);
  w.Byte(0);
  w.Int32(d.count);
  for (double v : {d.constPH, d.constConductivity, d.constIonicStrength}) w.Double(v);
  for (bool f : {d.setConductivity, d.setIonicStrength, d.setPH, d.enable2D}) w.Byte(f ? 1 : 0);
  for (double v : {d.from, d.to, d.steps, d.from2, d.to2, d.steps2, d.steps2Alloc}) w.Double(v);
  w.Byte(d.dataReady ? 1 : 0);
  w.Byte(d.imaginaryFound ? 1 : 0);
  for (double v : {d.intervalStart, d.intervalEnd, d.intervalWidth, d.imMax, d.imMaxPos,
                   d.multiplier})
    w.Double(v);
  w.Int32(d.imMaxVariable);
  w.Byte(d.testAll ? 1 : 0);
  for (int32_t v : {d.variable1, d.variable2, d.graphItem, d.layerItem}) w.Int32(v);
  // An absent block is a single zero byte. A record without blocks therefore takes 188 bytes: 19
  // through the count, 155 of settings, 4 of these flags and 10 for the trailer.
  for (const std::vector<double>* block : {&d.results1D, &d.results2D, &d.searchConc,
                                           &d.layerValues}) {
    w.Byte(block->empty() ? 0 : 1);
    AppendDoubles(w, *block);
  }
  w.Raw(trailer);
  w.Byte(0);
  return w.Bytes();
}

TGraphReadStatus ReadGraphBytes(std::string_view bytes, int32_t expectedCount,
                                TGraphFileData& data) {
  TMemorySource source(bytes);
  return TGraphParser(source, expectedCount).Parse(data);
}

TGraphReadStatus ReadGraphFile(const std::string& path, int32_t expectedCount,
                               TGraphFileData& data, std::size_t bufferBytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return TGraphReadStatus::cannotOpen;
  TFileHandle handle = TFileHandle::OpenRead(path);
  if (!handle.Valid()) return TGraphReadStatus::cannotOpen;
  const int64_t size = handle.Size();
  if (size < 0) return TGraphReadStatus::cannotOpen;
  TFileSource source(std::move(handle), size, bufferBytes);
  try {
    return TGraphParser(source, expectedCount).Parse(data);
  } catch (const TZWError& e) {
    // The file became shorter while it was read.
    if (std::string_view(e.what()) == incorrectFileText) return TGraphReadStatus::incorrectFile;
    throw;
  }
}

bool WriteGraphFile(const std::string& path, const TGraphFileData& data) {
  return WriteFileReplacing(path, GraphFileBytes(data));
}

std::string CompanionPath(const std::string& graphPath) {
  std::filesystem::path p(graphPath);
  p.replace_extension(".zwd");
  return p.string();
}

TGraphSaveStatus SaveGraphAndDocument(const std::string& graphPath, const TGraphFileData& data,
                                      const std::string& documentPath, const TZWData& document,
                                      std::string& failure) {
  namespace fs = std::filesystem;
  const std::string graphBytes = GraphFileBytes(data);
  std::error_code ec;
  // A document (or a link's target) that exists must be read back first, or a failed graph
  // file could not put it back; so one that cannot be read is refused before anything is
  // written. A dangling link has nothing to keep: its target is created and, on failure,
  // removed again, the link itself staying.
  const bool documentExists = fs::exists(fs::status(documentPath, ec));
  const bool isLink = fs::is_symlink(fs::symlink_status(documentPath, ec));
  std::string previous;
  if (documentExists) {
    switch (ReadFileBytes(documentPath, previous, maxDocumentFileBytes, failure)) {
      case TReadOutcome::read: break;
      case TReadOutcome::tooLarge:
        failure = documentPath + ": larger than any document";
        return TGraphSaveStatus::cannotReadDocument;
      case TReadOutcome::failed: return TGraphSaveStatus::cannotReadDocument;
    }
  }
  SaveDocument(document, documentPath);  // raises before touching the file
  const TWriteOutcome written = ReplaceFile(graphPath, graphBytes, failure);
  if (written == TWriteOutcome::written) return TGraphSaveStatus::ok;
  if (documentExists) {
    WriteFileReplacing(documentPath, previous);
  } else {
    // What this save created: the file itself, or the file at the dangling link's target.
    const fs::path created = isLink ? fs::canonical(documentPath, ec) : fs::path(documentPath);
    if (!created.empty()) fs::remove(created, ec);
  }
  return written == TWriteOutcome::cannotCreate ? TGraphSaveStatus::cannotCreateGraph
                                                : TGraphSaveStatus::cannotWriteGraph;
}

std::string GraphSaveMessage(TGraphSaveStatus status, const std::string& failure) {
  switch (status) {
    case TGraphSaveStatus::ok: return "";
    case TGraphSaveStatus::cannotReadDocument:
      return "Error: Can't read from file\n" + failure;
    case TGraphSaveStatus::cannotCreateGraph:
      return "Error: Can't create new file\n" + failure;
    case TGraphSaveStatus::cannotWriteGraph: return "Error: Can't write to file\n" + failure;
  }
  return "";
}

std::string BackupFileName(const std::string& folder, int number) {
  std::string digits = std::to_string(number);
  // 7 becomes "0007". The test is needed because the subtraction is unsigned and would wrap round
  // for a number of five digits.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return folder + "/ZW_Graph" + digits + ".zwg";
}

int NextBackupNumber(const std::string& folder,
                     const std::function<bool(const std::string&)>& exists) {
  // Gives the lowest gap, not the number after the highest: with 1, 2 and 4 taken the result is 3.
  for (int n = 1; n <= maxBackupNumber; ++n)
    if (!exists(BackupFileName(folder, n))) return n;
  return 0;
}

int NextBackupNumber(const std::string& folder) {
  // A backup is a pair: a number is free only when neither its graph file nor its companion
  // exists, so that a backup never replaces a document left from another.
  return NextBackupNumber(folder, [](const std::string& path) {
    std::error_code ec;
    namespace fs = std::filesystem;
    return fs::exists(fs::symlink_status(path, ec)) ||
           fs::exists(fs::symlink_status(CompanionPath(path), ec));
  });
}

std::string ChooseBackupFolder(const std::string& programFolder, const std::string& userFolder,
                               const std::function<bool(const std::string&)>& usable) {
  const std::string beside = programFolder + "/BackUp";
  // The order matters because `usable` may create the folder it is asked about; the user's folder
  // is not tried, and so not created, when the first one serves.
  if (usable(beside)) return beside;
  // Without this test an empty user folder would turn into "/BackUp" at the root of the file
  // system.
  if (userFolder.empty()) return "";
  const std::string own = userFolder + "/BackUp";
  return usable(own) ? own : "";
}

std::string ChooseBackupFolder(const std::string& programFolder, const std::string& userFolder) {
  return ChooseBackupFolder(programFolder, userFolder, [](const std::string& folder) {
    std::error_code ec;
    // The result is left to the two tests that follow, as they decide whether the folder can be
    // used. Creating a file in a folder takes both write and search permission, hence W_OK and
    // X_OK together.
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
  });
}

std::string NoFreeBackupMessage(const std::string& folder) {
  // The 9999 is plain text here and has to follow maxBackupNumber if that changes.
  return "Program Was Unable to Find Free ID - Cannot Run More Than 9999 Applications.\n"
         "Try to Delete Unused Backup Files at " +
         folder + "...";
}
