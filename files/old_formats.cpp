#include "files/old_formats.h"

#include <cmath>
#include <new>
#include <optional>

#include "files/byte_stream.h"
#include "files/cp1252.h"
#include "files/document_records.h"
#include "files/file_access.h"
#include "files/ini_file.h"
#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/services.h"

namespace {

int Refuse(TZWData& document, const std::string& message) {
  ShowError(message, "");
  document.Reset();
  return 1;
}

// The marker time that an older file's unset EOF value stands for, min.
constexpr double defaultMarkerTime = 30.0;

// ---- Binary version 1.0 ----------------------------------------------------------------

// Everything after the version, into a blank document. Version 1.0 has an EOF flag instead of
// a mode, no direct signal (its displayed signal k >= 1 is the indirect signal of BGE
// constituent k - 1) and no direct-signal axis. A marker time that is given but not positive
// has no meaning (the conversion into a mobility would divide by it), so the file is bad.
// Without the flag the value is unused: one that could not serve as a marker time becomes the
// default 30 min, as an unset marker time of the text formats does.
bool ReadVersion10Body(TByteReader& reader, TZWData& d) {
  uint8_t eofFlag, correction;
  int32_t signal;
  if (!reader.FiniteDouble(d.totalLength) || !reader.FiniteDouble(d.detectorLength) ||
      !reader.FiniteDouble(d.voltage))
    return false;
  if (!reader.Byte(eofFlag) || !reader.Double(d.eofValue)) return false;
  const bool markerTimeUsable = std::isfinite(d.eofValue) && d.eofValue > 0;
  if (eofFlag != 0 && !markerTimeUsable) return false;
  if (!markerTimeUsable) d.eofValue = defaultMarkerTime;
  d.eofMode = eofFlag != 0 ? TZWData::eofMarkerTimeGiven : TZWData::eofNone;
  if (!ReadConstituentLists(reader, d)) return false;
  if (!reader.Byte(correction) || correction > 1) return false;
  d.isCorrection = correction == 1;
  if (!reader.Int32(signal) || signal < 0 || signal > d.bge.Count()) return false;
  d.SetDisplaySignal(signal == 0 ? 0 : signal + 1);
  TChartScale& s = d.chartScale;
  if (!reader.FiniteDouble(s.timeStart) || !reader.FiniteDouble(s.timeEnd) ||
      !reader.FiniteDouble(s.condStart) || !reader.FiniteDouble(s.condEnd) ||
      !reader.FiniteDouble(s.uvStart) || !reader.FiniteDouble(s.uvEnd))
    return false;
  s.directStart = s.condStart;
  s.directEnd = s.condEnd;
  d.chartScaleRef = s;
  std::string trailer;
  if (!reader.Text(trailer)) return false;
  d.SetTrailerText(trailer);
  return true;
}

// ---- Text versions 3.1 and 4.0 ----------------------------------------------------------

// A rejection of the text format: the message that follows the path in the error box.
struct TRejection {
  const char* message;
};

[[noreturn]] void Reject(const char* message) { throw TRejection{message}; }

const char* const missingSection = "\nFile read error: missing section";

// Sections and keys a text document may hold: the most constituents (document_records.h) with
// up to 16 keys each (a constituent has at most 9), and the few sections of the run.
constexpr std::size_t maxIniEntries = 16 * (std::size_t{maxBGECount} + maxAnalyteCount + 16);

// Sets the decimal separator to '.' for its lifetime and restores the previous one.
class TDecimalPointScope {
 public:
  TDecimalPointScope() : saved(NumberLocale()) { SetNumberLocale({'.', saved.listSeparator}); }
  ~TDecimalPointScope() { SetNumberLocale(saved); }
  TDecimalPointScope(const TDecimalPointScope&) = delete;
  TDecimalPointScope& operator=(const TDecimalPointScope&) = delete;

 private:
  TNumberLocale saved;
};

// The file's text in UTF-8: Windows-1252 as the older program wrote it, or UTF-8 after a
// byte-order mark.
std::string IniText(std::string_view bytes) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (bytes.substr(0, bom.size()) == bom && IsValidUtf8(bytes.substr(bom.size())))
    return std::string(bytes.substr(bom.size()));
  return DecodeWindows1252(bytes);
}

std::string Numbered(const char* prefix, int64_t k) { return prefix + std::to_string(k); }

// Checks that the sections prefix1 .. prefix<n> exist and prefix<n+1> does not, before
// anything is allocated for them (a count beyond the sections present is never allocated).
void CheckNumberedSections(const TIniFile& ini, const char* prefix, int32_t n) {
  if (ini.SectionExists(Numbered(prefix, int64_t{n} + 1)))
    Reject("\nFile read error: wrong number of sections");
  for (int64_t k = 1; k <= n; ++k)
    if (!ini.SectionExists(Numbered(prefix, k))) Reject(missingSection);
}

// Name, charge, mobilities and pKa values of section `section` into c. A charge c of -3..3
// gives the charge states -1..c or +1..c; mobility<j> and pKa<j> belong to the form of
// charge magnitude j.
void ReadTextConstituent(const TIniFile& ini, const std::string& section, bool neutralAllowed,
                         TConstituent& c) {
  const std::optional<std::string> name = ini.ReadString(section, "name");
  // A NUL inside a name could never be saved again.
  if (!name || name->find('\0') != std::string::npos) Reject("\nFile read error: wrong name");
  c.SetName(*name);
  const std::optional<int> charge = ini.ReadInteger(section, "charge");
  if (!charge || *charge < -3 || *charge > 3 || (*charge == 0 && !neutralAllowed))
    Reject("\nFile read error: wrong charge");
  c.SetNNeg(*charge < 0 ? -*charge : 0);
  c.SetNPos(*charge > 0 ? *charge : 0);
  bool mobilityMissing = false, pKaMissing = false;
  const int magnitude = *charge < 0 ? -*charge : *charge;
  for (int j = 1; j <= magnitude; ++j) {
    const int32_t z = *charge < 0 ? -j : j;
    const std::optional<double> u = ini.ReadFloat(section, "mobility" + std::to_string(j));
    const std::optional<double> pKa = ini.ReadFloat(section, "pKa" + std::to_string(j));
    if (u) c.UOf(z) = *u; else mobilityMissing = true;
    if (pKa) c.PKaOf(z) = *pKa; else pKaMissing = true;
  }
  if (mobilityMissing) Reject("\nFile read error: wrong mobility");
  if (pKaMissing) Reject("\nFile read error: wrong pKa");
}

void ImportText(const TIniFile& ini, const std::string& fileName, TZWData& d) {
  if (!ini.SectionExists("general"))
    Reject("\nFile read error: Non-Zonewright document, non-supported version or missing section");
  if (ini.ReadString("general", "program").value_or("") != "Zonewright")
    Reject("\nFile is not Zonewright Document");
  const std::optional<double> version = ini.ReadFloat("general", "version");
  if (!version) Reject("\nInvalid version, file cannot be used");
  if (*version != 3.1 && *version != 4.0)
    Reject("\nNon-supported Zonewright document version. Only existing versions 3.1 and higher "
           "are supported.");

  const std::string n = FileNameOf(fileName);
  const std::string v = FormatFixed(*version, 1, '.');
  const std::string p = FormatFixed(5.4, 1, '.');
  ShowInformation("'" + n + "' was created in Zonewright " + v +
                      " and will be transfered for further use in Zonewright " + p +
                      "\n\nNote: If you want to keep the old version of '" + n +
                      "' for further use in Zonewright " + v + ", make a backup of '" + n +
                      "' before you save it in this session.",
                  "");

  if (!ini.SectionExists("additional")) Reject(missingSection);
  const auto total = ini.ReadFloat("additional", "totcaplen");
  const auto detector = ini.ReadFloat("additional", "detcaplen");
  const int caMode = ini.ReadInteger("general", "camode").value_or(1);
  const int detElectrode = ini.ReadInteger("additional", "detelectrode").value_or(caMode);
  const auto voltage = ini.ReadFloat("additional", "voltage");
  const int eof = ini.ReadInteger("additional", "electroosmoticflow").value_or(0);
  const auto markerTime = ini.ReadFloat("additional", "eofmarkertime");
  if (!total || !detector || !voltage || !markerTime)
    Reject("\nFile read error: Wrong run parameter");
  d.totalLength = *total;
  d.detectorLength = *detector;
  d.voltage = detElectrode != 0 ? std::fabs(*voltage) : -std::fabs(*voltage);
  d.eofMode = eof != 0 ? TZWData::eofMarkerTimeGiven : TZWData::eofNone;
  d.eofValue = *markerTime == 0 ? defaultMarkerTime : *markerTime;

  if (!ini.SectionExists("eggraph")) Reject(missingSection);
  const auto xMin = ini.ReadFloat("eggraph", "xmin"), xMax = ini.ReadFloat("eggraph", "xmax");
  const auto leftMin = ini.ReadFloat("eggraph", "yleftmin");
  const auto leftMax = ini.ReadFloat("eggraph", "yleftmax");
  const auto rightMin = ini.ReadFloat("eggraph", "yrightmin");
  const auto rightMax = ini.ReadFloat("eggraph", "yrightmax");
  if (!xMin || !xMax || !leftMin || !leftMax || !rightMin || !rightMax)
    Reject("\nFile read error: Wrong chart parameter");
  d.chartScale = TChartScale(*xMin, *xMax, *leftMin, *leftMax, *leftMin, *leftMax, *rightMin,
                             *rightMax);

  if (!ini.SectionExists("bge")) Reject(missingSection);
  const std::optional<int> nBGE = ini.ReadInteger("bge", "ions");
  if (!nBGE || *nBGE > maxBGECount) Reject("\nFile read error: Wrong BGE constituents count");
  if (*nBGE < 0) d.SetCounts(*nBGE, 0);  // raises the index error: an invalid file
  CheckNumberedSections(ini, "bge", *nBGE);
  d.SetCounts(*nBGE, 0);
  for (int32_t k = 1; k <= *nBGE; ++k) {
    const std::string section = Numbered("bge", k);
    TConstituentB& b = d.bge[k - 1];
    ReadTextConstituent(ini, section, true, b);
    const std::optional<double> c = ini.ReadFloat(section, "concentration");
    if (!c) Reject("\nFile read error: wrong concentration");
    b.c = *c;
  }
  // "NONE" is the name of a constituent that was never set. Removed in one pass: no analyte
  // is read yet, so only the list and the eigen vectors (SetCounts) follow the removal.
  std::erase_if(d.bge.items, [](const TConstituentB& b) { return b.name == "NONE"; });
  d.SetCounts(d.bge.Count(), 0);

  if (!ini.SectionExists("analytes")) Reject(missingSection);
  const std::optional<int> nAnalytes = ini.ReadInteger("analytes", "ions");
  if (!nAnalytes || *nAnalytes > maxAnalyteCount)
    Reject("\nFile read error: Wrong analytes count");
  if (*nAnalytes < 0) d.SetCounts(d.bge.Count(), *nAnalytes);  // raises the index error
  CheckNumberedSections(ini, "analyte", *nAnalytes);
  d.SetCounts(d.bge.Count(), *nAnalytes);
  for (int32_t k = 1; k <= *nAnalytes; ++k) {
    TConstituentA& a = d.analytes[k - 1];
    ReadTextConstituent(ini, Numbered("analyte", k), false, a);
    a.SetAmount("M");
  }

  d.isCorrection = *version == 4.0;
  d.SetDisplaySignal(TZWData::signalConductivity);  // also chartScaleRef := chartScale
  d.SetTrailerText("");
}

}  // namespace

int ImportBinaryVersion10(TZWData& document, std::string_view bytes, const std::string& fileName) {
  TByteReader reader(bytes);
  if (!IsProductMagic(reader.Magic(productMagic.size() + 1)))
    return Refuse(document, "Invalid file");
  double version;
  if (!reader.Double(version)) return Refuse(document, "Invalid file");
  if (version != 1.0)
    return Refuse(document,
                  "File was created in a non-supported version of Zonewright.\n"
                  "File cannot be opened.");
  const std::string n = FileNameOf(fileName);
  ShowInformation("'" + n + "' is an older version file and will be converted to new format.\n\n"
                  "Note: If you want to keep '" + n +
                      "' in the older format for further use in the older Zonewright, make a "
                      "backup of '" + n + "' before you save it in this session.",
                  "");
  TZWData read;
  read.Reset();
  bool ok;
  try {
    ok = ReadVersion10Body(reader, read);
  } catch (const TZWError&) {
    ok = false;
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) return Refuse(document, "Invalid file");
  document = std::move(read);
  return 0;
}

int ImportTextVersion(TZWData& document, std::string_view bytes, const std::string& fileName) {
  TZWData read;
  read.Reset();
  std::string error;
  {
    TDecimalPointScope decimalPoint;
    try {
      ImportText(TIniFile(IniText(bytes), maxIniEntries), fileName, read);
    } catch (const TRejection& rejection) {
      error = fileName + rejection.message;
    } catch (const std::exception&) {
      error = "Invalid file";
    }
  }
  if (!error.empty()) return Refuse(document, error);
  document = std::move(read);
  return 0;
}

int LoadOldVersionBytes(TZWData& document, std::string_view bytes, const std::string& fileName) {
  TByteReader reader(bytes);
  if (IsProductMagic(reader.Magic(productMagic.size() + 1)))
    return ImportBinaryVersion10(document, bytes, fileName);
  return ImportTextVersion(document, bytes, fileName);
}

int LoadOldVersion(const std::string& fileName, TZWData& document) {
  std::string bytes;
  if (!ReadDocumentFile(fileName, bytes)) return Refuse(document, "Invalid file");
  return LoadOldVersionBytes(document, bytes, fileName);
}
