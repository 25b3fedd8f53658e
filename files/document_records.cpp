/*
 * Reads and writes the constituent records shared by documents and the database. The readers check
 * a count before sizing a list with it and stop at the first bad value, leaving what was read so
 * far in place, so a caller has to discard the object on false. The writers emit the fields in the
 * order the readers take them, so both sides must change together.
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
    case TReadOutcome::failed:
      break;
  }
  // Reached only when the read failed. Raising here means that a false result stands for a file
  // that is too large and nothing else.
  RaiseError("Cannot find file\n" + failure);
}

bool ReadRecordCount(TByteReader& reader, std::size_t minRecordBytes, int32_t& count,
                     int32_t maxCount) {
  // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 100
  // bytes left and a minimum of 17, a count of 5 passes and 6 is refused.
  return reader.Int32(count) && count >= 0 && count <= maxCount &&
         static_cast<std::size_t>(count) <= reader.Remaining() / minRecordBytes;
}

bool ReadConstituentRecord(TByteReader& reader, TConstituent& constituent) {
  std::string name;
  int32_t nNeg, nPos;
  if (!reader.Text(name) || !reader.Int32(nNeg) || !reader.Int32(nPos)) return false;
  // Checked before the setters run, because they size the arrays from these numbers.
  if (nNeg < 0 || nNeg > 4 || nPos < 0 || nPos > 4) return false;
  constituent.SetName(name);
  constituent.SetNNeg(nNeg);
  constituent.SetNPos(nPos);
  // All mobilities come before the first pKa: nNeg = 2 and nPos = 1 mean three of each, 48 bytes
  // together.
  for (int32_t p = 0; p < nNeg + nPos; ++p)
    if (!reader.FiniteDouble(At(constituent.u, p))) return false;
  for (int32_t p = 0; p < nNeg + nPos; ++p)
    if (!reader.FiniteDouble(At(constituent.pKa, p))) return false;
  return true;
}

bool ReadConstituentLists(TByteReader& reader, TZWData& document) {
  int32_t nBGE, nAnalytes;
  if (!ReadRecordCount(reader, minBGERecordBytes, nBGE, maxBGECount)) return false;
  document.SetCounts(nBGE, 0);
  for (int32_t i = 0; i < nBGE; ++i) {
    TConstituentB& b = document.bge[i];
    if (!ReadConstituentRecord(reader, b) || !reader.FiniteDouble(b.c)) return false;
  }
  if (!ReadRecordCount(reader, minAnalyteRecordBytes, nAnalytes, maxAnalyteCount))
    return false;
  // The analyte count follows the BGE records in the file, hence this second sizing. It repeats
  // nBGE unchanged, and the records read above must survive it.
  document.SetCounts(nBGE, nAnalytes);
  for (int32_t i = 0; i < nAnalytes; ++i) {
    TConstituentA& a = document.analytes[i];
    std::string amount;
    if (!ReadConstituentRecord(reader, a) || !reader.Text(amount)) return false;
    a.SetAmount(amount);
  }
  return true;
}

void WriteConstituentRecord(TByteWriter& writer, const TConstituent& constituent,
                            const std::string& failureText) {
  writer.Text(constituent.name, "The name", failureText);
  writer.Int32(constituent.nNeg);
  writer.Int32(constituent.nPos);
  const int32_t forms = constituent.nNeg + constituent.nPos;
  for (int32_t p = 0; p < forms; ++p) writer.Double(At(constituent.u, p));
  for (int32_t p = 0; p < forms; ++p) writer.Double(At(constituent.pKa, p));
}

void WriteConstituentLists(TByteWriter& writer, const TZWData& document,
                           const std::string& failureText) {
  writer.Int32(document.bge.Count());
  for (const TConstituentB& b : document.bge.items) {
    WriteConstituentRecord(writer, b, failureText);
    writer.Double(b.c);
  }
  writer.Int32(document.analytes.Count());
  for (const TConstituentA& a : document.analytes.items) {
    WriteConstituentRecord(writer, a, failureText);
    writer.Text(a.amount, "The amount of " + a.name, failureText);
  }
}
