/*
 * Converts a document to the bytes of the current format and back, and connects both directions to
 * the disk. DocumentBytes and ReadVersion11Body mirror each other field by field, so a change to
 * the order or width of a field has to be made in both. Loading parses into a fresh document and
 * moves it over the caller's only on success. Data with another magic or an earlier version is
 * handed whole to LoadOldVersionBytes.
 */
#include "files/document_file.h"

#include <new>

#include "files/byte_stream.h"
#include "files/document_records.h"
#include "files/file_access.h"
#include "files/old_formats.h"
#include "numerics/errors.h"
#include "numerics/global.h"

namespace {

const char* const cannotCreate = "Cannot create file";

// The && chain evaluates left to right, so the order of the operands is the order in the file; it
// must match the scale table in DocumentBytes.
bool ReadChartScale(TByteReader& reader, TChartScale& s) {
  return reader.FiniteDouble(s.timeStart) && reader.FiniteDouble(s.timeEnd) &&
         reader.FiniteDouble(s.condStart) && reader.FiniteDouble(s.condEnd) &&
         reader.FiniteDouble(s.directStart) && reader.FiniteDouble(s.directEnd) &&
         reader.FiniteDouble(s.uvStart) && reader.FiniteDouble(s.uvEnd);
}

// Everything after the version, into a blank document. The EOF mode, the switch byte and the
// displayed signal are checked against their ranges because the calculation and the chart
// index by them.
bool ReadVersion11Body(TByteReader& reader, TZWData& d) {
  int32_t eofMode, signal;
  uint8_t correction;
  if (!reader.FiniteDouble(d.totalLength) || !reader.FiniteDouble(d.detectorLength) ||
      !reader.FiniteDouble(d.voltage))
    return false;
  // The range is tested on the full 32 bits, before the narrowing below: a stored 256 would
  // otherwise become 0 and pass as a valid mode.
  if (!reader.Int32(eofMode) || eofMode < TZWData::eofNone || eofMode > TZWData::eofMobilityGiven)
    return false;
  d.eofMode = static_cast<int8_t>(eofMode);
  if (!reader.FiniteDouble(d.eofValue)) return false;
  if (!ReadConstituentLists(reader, d)) return false;
  if (!reader.Byte(correction) || correction > 1) return false;
  d.isCorrection = correction == 1;
  // The upper bound depends on the BGE count, so this check can only follow ReadConstituentLists.
  // With 3 BGE constituents the signals 0 to 4 are accepted.
  if (!reader.Int32(signal) || signal < 0 || signal > d.bge.Count() + 1) return false;
  d.SetDisplaySignal(signal);
  TChartScale scale;
  if (!ReadChartScale(reader, scale)) return false;
  // The file holds one scale, and both members start from it; DocumentBytes stores chartScale
  // alone.
  d.chartScale = scale;
  d.chartScaleRef = scale;
  std::string trailer;
  if (!reader.Text(trailer)) return false;
  d.SetTrailerText(trailer);
  return true;
}

// Returns the 1 that the load functions report for an unusable file, so callers can return its
// result directly.
int Refuse(TZWData& document, const std::string& message) {
  ShowError(message, "");
  document.Reset();
  return 1;
}

// Refuses, as the writers of the records do, the two ranged fields the reader checks.
void CheckRanges(const TZWData& d) {
  if (d.eofMode < TZWData::eofNone || d.eofMode > TZWData::eofMobilityGiven)
    RaiseError(std::string(cannotCreate) + "\nThe EOF mode (" + std::to_string(d.eofMode) +
               ") is not 0, 1 or 2, which cannot be stored.");
  const int32_t signal = d.GetDisplaySignal();
  if (signal < 0 || signal > d.bge.Count() + 1)
    RaiseError(std::string(cannotCreate) + "\nThe displayed signal (" + std::to_string(signal) +
               ") names no signal of the document, which cannot be stored.");
}

}  // namespace

std::string DocumentBytes(const TZWData& d) {
  // Runs before the first byte is written, because the plain Int32 calls below take their values
  // without a check.
  CheckRanges(d);
  TByteWriter w;
  w.Raw(productMagic);
  w.Byte(0);
  w.Double(documentVersion);
  w.FiniteDouble(d.totalLength, "The total capillary length", cannotCreate);
  w.FiniteDouble(d.detectorLength, "The capillary length to detector", cannotCreate);
  w.FiniteDouble(d.voltage, "The voltage", cannotCreate);
  w.Int32(d.eofMode);  // the 8-bit mode, sign-extended
  w.FiniteDouble(d.eofValue, "The EOF value", cannotCreate);
  WriteConstituentLists(w, d, cannotCreate);
  w.Byte(d.isCorrection ? 1 : 0);
  w.Int32(d.GetDisplaySignal());
  const TChartScale& s = d.chartScale;
  const std::pair<double, const char*> scale[] = {
      {s.timeStart, "time axis start"},          {s.timeEnd, "time axis end"},
      {s.condStart, "conductivity axis start"},  {s.condEnd, "conductivity axis end"},
      {s.directStart, "direct UV axis start"},   {s.directEnd, "direct UV axis end"},
      {s.uvStart, "indirect UV axis start"},     {s.uvEnd, "indirect UV axis end"}};
  for (const auto& [value, what] : scale)
    w.FiniteDouble(value, std::string("The chart's ") + what, cannotCreate);
  w.Text(d.trailerText, "The trailing text", cannotCreate);
  CheckFileSize(w, "The document", cannotCreate);
  return w.Bytes();
}

void SaveDocument(const TZWData& document, const std::string& fileName) {
  // The argument is evaluated before the call, so a field that cannot be stored raises while the
  // existing file is still untouched.
  ReplaceFileOrRaise(fileName, DocumentBytes(document), cannotCreate);
}

int LoadDocumentBytes(TZWData& document, std::string_view bytes, const std::string& fileName) {
  TByteReader reader(bytes);
  if (IsProductMagic(reader.Magic(productMagic.size() + 1))) {
    double version;
    if (!reader.Double(version)) return Refuse(document, "Invalid file");
    if (version > documentVersion)
      return Refuse(document,
                    "The document was created in a newer version of Zonewright.\n"
                    "Get the lastest version of Zonewright to open it.");
    // Exact comparison is enough although 1.1 has no exact binary form: DocumentBytes stores this
    // same double constant.
    if (version == documentVersion) {
      // Parsing into a local keeps a half-read body out of the caller's document, even when a list
      // operation throws midway.
      TZWData read;
      read.Reset();
      bool ok;
      try {
        ok = ReadVersion11Body(reader, read);
      } catch (const TZWError&) {
        ok = false;  // a list operation refused a value: the file is bad all the same
      } catch (const std::bad_alloc&) {
        ok = false;  // so is a file that needs more memory than there is
      }
      if (!ok) return Refuse(document, "Invalid file");
      document = std::move(read);
      return 0;
    }
  }
  // Another magic, an older version or a version that is not a number.
  return LoadOldVersionBytes(document, bytes, fileName);
}

int LoadDocument(TZWData& document, const std::string& fileName) {
  std::string bytes;
  // False means the file is too large, which blanks the document. A file that cannot be read
  // raises out of ReadDocumentFile instead and so never reaches Refuse.
  if (!ReadDocumentFile(fileName, bytes)) return Refuse(document, "Invalid file");
  return LoadDocumentBytes(document, bytes, fileName);
}
