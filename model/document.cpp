#include "model/document.h"

#include <utility>

#include "model/calculator.h"
#include "model/checked_access.h"
#include "numerics/global.h"

TZWData::TZWData(int32_t nBGE, int32_t nAnalytes) { SetCounts(nBGE, nAnalytes); }

void TZWData::SetCounts(int32_t nBGE, int32_t nAnalytes) {
  CheckCount(nBGE);
  CheckCount(nAnalytes);
  bge.Resize(nBGE);
  analytes.SetBGECount(nBGE);
  analytes.Resize(nAnalytes);
  eigenmobilities.resize(static_cast<std::size_t>(nBGE), 0.0);
  eigenpeakTimes.resize(static_cast<std::size_t>(nBGE), 0.0);
  if (static_cast<int64_t>(displaySignal) > static_cast<int64_t>(nBGE) + 1) SetDisplaySignal(0);
}

void TZWData::AddBGE(TConstituentB b) {
  SetCounts(bge.Count() + 1, analytes.Count());
  bge.items.back() = std::move(b);
}

void TZWData::RemoveBGE(int32_t i) {
  CheckIndex(i, bge.Count());
  // Every position is checked before the first change.
  for (const TConstituentA& analyte : analytes.items) CheckIndex(i, Length(analyte.uv));
  CheckIndex(i, Length(eigenmobilities));
  CheckIndex(i, Length(eigenpeakTimes));

  bge.items.erase(bge.items.begin() + i);
  for (TConstituentA& analyte : analytes.items) analyte.uv.erase(analyte.uv.begin() + i);
  analytes.nBGE = bge.Count();
  eigenmobilities.erase(eigenmobilities.begin() + i);
  eigenpeakTimes.erase(eigenpeakTimes.begin() + i);

  // The indirect UV signal of constituent k is 2 + k.
  const int64_t removedSignal = static_cast<int64_t>(i) + signalIndirectUV;
  if (displaySignal == removedSignal)
    SetDisplaySignal(signalConductivity);
  else if (displaySignal > removedSignal)
    SetDisplaySignal(displaySignal - 1);
}

void TZWData::RemoveAnalyte(int32_t i) {
  CheckIndex(i, analytes.Count());
  analytes.items.erase(analytes.items.begin() + i);
}

void TZWData::SetDisplaySignal(int32_t v) {
  displaySignal = v;
  chartScaleRef = chartScale;
}

void TZWData::Reset() {
  SetCounts(0, 0);
  isCorrection = true;
  totalLength = 80;
  detectorLength = 70;
  voltage = 20000;
  eofMode = eofNone;
  eofValue = 30;
  SetTrailerText("");
  SetDisplaySignal(signalConductivity);
  chartScale.SetDefault();
  chartScaleRef.SetDefault();
  ClearResults();
}

void TZWData::ClearResults() {
  for (TConstituentB& b : bge.items) {
    b.uEff = 0;
    for (double& c : b.cForm) c = 0;
  }
  for (TConstituentA& a : analytes.items) {
    a.uEff = 0;
    a.tMax = 0;
    a.condSignal = 0;
    a.emd = 0;
    for (double& v : a.uv) v = 0;
  }
  for (double& v : eigenmobilities) v = 0;
  for (double& v : eigenpeakTimes) v = 0;
  pH = 0;
  ionicStrength = 0;
  conductivity = 0;
  resistivity = 0;
  bufferCapacity = 0;
  eofMobility = 0;
  eofMarkerTime = 0;
  electropherogram.points.clear();
}

namespace {

// The first `bytes` bytes of a UTF-8 line, not ending inside a character.
std::string CutLine(const std::string& line, std::size_t bytes) {
  while (bytes > 0 && (static_cast<unsigned char>(line[bytes]) & 0xC0) == 0x80) --bytes;
  return line.substr(0, bytes) + "\u2026";
}

// A validation text as a message box can show it: a document of thousands of constituents,
// or one with a name of megabytes, would otherwise fill the screen many times over.
std::string Readable(const std::string& text) {
  std::string shown;
  std::size_t lines = 0, more = 0, start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t length = end - start;
    const std::size_t lineStart = start;
    start = end + 1;
    if (lines == TZWData::validationLines) {
      if (length > 0) ++more;
      continue;
    }
    ++lines;
    const std::string line = text.substr(lineStart, length);
    shown += line.size() > TZWData::validationLineBytes
                 ? CutLine(line, TZWData::validationLineBytes)
                 : line;
    if (end < text.size()) shown += '\n';
  }
  if (more > 0) shown += "\u2026 and " + std::to_string(more) + " more\n";
  return shown;
}

}  // namespace

std::string TZWData::Validate(bool checkResults, bool checkDatabase) const {
  // Negated comparisons, so that a NaN fails the check it takes part in.
  std::string text;
  if (!(totalLength > 0)) text += "Total capillary length must be positive.\n";
  if (!(detectorLength > 0)) text += "Capillary length to detector must be positive.\n";
  if (!(totalLength >= detectorLength))
    text += "Capillary length to detector must be less or equal to total capillary length.\n";
  if (!(voltage > 0 || voltage < 0)) text += "Voltage must be non-zero.\n";
  if (eofMode == eofMarkerTimeGiven && !(eofValue > 0))
    text += "EOF marker time must be positive.\n";
  text += bge.Validate(checkResults, checkDatabase);
  text += analytes.Validate(checkResults, checkDatabase);
  if (checkResults) {
    if (!(ionicStrength >= 0)) text += "Ionic strength must be positive.\n";
    if (!(conductivity >= 0)) text += "Conductivity must be positive.\n";
    if (!(resistivity >= 0)) text += "Resistivity must be positive.\n";
    if (!(bufferCapacity >= 0)) text += "Buffer capacity must be positive.\n";
  }
  return Readable(text);
}

bool TZWData::Calculate() {
  static const std::string canceled = "Calculation canceled.";
  ClearResults();
  if (ShowError(Validate(false, false), canceled) != 0) return false;
  // The inputs are valid now, so this text holds only the database mismatches; a constituent
  // without a namesake in the database passes.
  if (ShowWarning(Validate(false, true), canceled) != 0) return false;
  int calculated;
  try {
    calculated = RunDocumentCalculator(*this, true);
  } catch (...) {
    // Whatever the engine wrote before it failed is no result.
    ZWGlobal.ResultsValid = false;
    throw;
  }
  if (calculated == 0) return false;
  return ShowError(Validate(true, true), canceled) == 0;
}

// The document first, then the database, in this unit so that their order is fixed; they are
// destroyed in the reverse order.
TZWData ZWData(0, 0);
TDBC DBC(0);
