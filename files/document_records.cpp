/*
 * Reads and writes constituent records and the two lists built from them, with limits that agree
 * on both sides. The readers return false at the first bad value and may leave their target partly
 * filled, so callers parse into an object they can discard. The writers raise with a sentence that
 * names the field. Counts are checked before anything is sized by them, and charge counts before
 * anything is indexed by them.
 */
#include "files/document_records.h"

#include "files/file_access.h"
#include "model/checked_access.h"
#include "numerics/errors.h"

bool ReadDocumentFile(const std::string& path, std::string& bytes) {
  std::string failure;
  switch (ReadFileBytes(path, bytes, maxDocumentFileBytes, failure)) {
    case TReadOutcome::read:
      return true;
    case TReadOutcome::tooLarge:
      return false;
    // Leaves the switch for the RaiseError below, so this outcome ends in an exception and not in
    // a return value.
    case TReadOutcome::failed:
      break;
  }
  RaiseError("Cannot find file\n" + failure);
}

bool ReadRecordCount(TByteReader& reader, std::size_t minRecordBytes, int32_t& count,
                     int32_t maxCount) {
  // Dividing the bytes left avoids a product that could overflow. With 100 bytes left and 17 per
  // record, a count of 5 passes and 6 is refused. The test for a negative count has to precede the
  // cast to an unsigned type.
  return reader.Int32(count) && count >= 0 && count <= maxCount &&
         static_cast<std::size_t>(count) <= reader.Remaining() / minRecordBytes;
}

bool ReadConstituentRecord(TByteReader& reader, TConstituent& constituent) {
  std::string name;
  int32_t nNeg, nPos;
  if (!reader.Text(name) || !reader.Int32(nNeg) || !reader.Int32(nPos)) return false;
  // Must come before the setters, which size the arrays by these counts; it also keeps the loops
  // below to at most 8 entries.
  if (nNeg < 0 || nNeg > 4 || nPos < 0 || nPos > 4) return false;
  constituent.SetName(name);
  constituent.SetNNeg(nNeg);
  constituent.SetNPos(nPos);
  // The values are stored as two runs, not in pairs: with nNeg 2 and nPos 1, three mobilities come
  // first and then three pKa values.
  for (int32_t p = 0; p < nNeg + nPos; ++p)
    if (!reader.FiniteDouble(At(constituent.u, p))) return false;
  for (int32_t p = 0; p < nNeg + nPos; ++p)
    if (!reader.FiniteDouble(At(constituent.pKa, p))) return false;
  return true;
}

bool ReadConstituentLists(TByteReader& reader, TZWData& document) {
  int32_t nBGE, nAnalytes;
  if (!ReadRecordCount(reader, minBGERecordBytes, nBGE, maxBGECount)) return false;
  // The analyte count stands behind the BGE records in the file, so the BGE list is sized alone
  // first.
  document.SetCounts(nBGE, 0);
  for (int32_t i = 0; i < nBGE; ++i) {
    TConstituentB& b = document.bge[i];
    if (!ReadConstituentRecord(reader, b) || !reader.FiniteDouble(b.c)) return false;
  }
  // Measured against what is left after the BGE records, so the two lists cannot both claim the
  // same bytes.
  if (!ReadRecordCount(reader, minAnalyteRecordBytes, nAnalytes, maxAnalyteCount))
    return false;
  // Repeats nBGE because the BGE records just read have to survive this second sizing.
  document.SetCounts(nBGE, nAnalytes);
  for (int32_t i = 0; i < nAnalytes; ++i) {
    TConstituentA& a = document.analytes[i];
    std::string amount;
    if (!ReadConstituentRecord(reader, a) || !reader.Text(amount)) return false;
    a.SetAmount(amount);
  }
  return true;
}

namespace {

void CheckChargeStateCount(int32_t n, const std::string& what, const std::string& failureText) {
  if (n < 0 || n > 4)
    RaiseError(failureText + "\n" + what + " (" + std::to_string(n) +
               ") is outside 0 to 4, which cannot be stored.");
}

void CheckRecordCount(int32_t n, int32_t maxCount, const std::string& what,
                      const std::string& failureText) {
  if (n > maxCount)
    RaiseError(failureText + "\n" + what + " (" + std::to_string(n) + ") is above " +
               std::to_string(maxCount) + ", more than the file may hold.");
}

}  // namespace

void WriteConstituentRecord(TByteWriter& writer, const TConstituent& constituent,
                            const std::string& failureText) {
  const std::string& name = constituent.name;
  writer.Text(name, "The name", failureText);
  // Both counts are checked before forms is computed, since the loops below index u and pKa up to
  // that sum.
  CheckChargeStateCount(constituent.nNeg, "The number of negative charge states of " + name,
                        failureText);
  CheckChargeStateCount(constituent.nPos, "The number of positive charge states of " + name,
                        failureText);
  writer.Int32(constituent.nNeg);
  writer.Int32(constituent.nPos);
  const int32_t forms = constituent.nNeg + constituent.nPos;
  for (int32_t p = 0; p < forms; ++p)
    writer.FiniteDouble(At(constituent.u, p),
                        "The mobility of " + name + " (charge " +
                            SignedCharge(constituent.ChargeAt(p)) + ")",
                        failureText);
  for (int32_t p = 0; p < forms; ++p)
    writer.FiniteDouble(At(constituent.pKa, p),
                        "The pKa of " + name + " (charge " +
                            SignedCharge(constituent.ChargeAt(p)) + ")",
                        failureText);
}

void WriteConstituentLists(TByteWriter& writer, const TZWData& document,
                           const std::string& failureText) {
  // Both limits are tested before the first count is written: 1000 BGE constituents pass and 1001
  // raise.
  CheckRecordCount(document.bge.Count(), maxBGECount, "The number of BGE constituents",
                   failureText);
  CheckRecordCount(document.analytes.Count(), maxAnalyteCount, "The number of analytes",
                   failureText);
  writer.Int32(document.bge.Count());
  for (const TConstituentB& b : document.bge.items) {
    WriteConstituentRecord(writer, b, failureText);
    // The concentration follows the shared part of the record, where ReadConstituentLists expects
    // it; the analyte's amount takes the same place below.
    writer.FiniteDouble(b.c, "The concentration of " + b.name, failureText);
  }
  writer.Int32(document.analytes.Count());
  for (const TConstituentA& a : document.analytes.items) {
    WriteConstituentRecord(writer, a, failureText);
    writer.Text(a.amount, "The amount of " + a.name, failureText);
  }
}

void CheckFileSize(const TByteWriter& writer, const std::string& what,
                   const std::string& failureText) {
  const std::size_t size = writer.Bytes().size();
  // A size equal to the limit passes, as in ReadFileBytes, which refuses only a larger file.
  if (size > maxDocumentFileBytes)
    RaiseError(failureText + "\n" + what + " would take " + std::to_string(size) +
               " bytes, more than the " + std::to_string(maxDocumentFileBytes) +
               " bytes that are read back.");
}
