#pragma once
// The constituent records and lists shared by the document file of version 1.1 and the binary
// document of version 1.0: name, nNeg, nPos, the mobilities and pKa values in the charge-index
// order, then the BGE constituent's concentration or the analyte's amount.
//
// The readers treat as a bad file (false): a file that ends inside a record, a count that is
// negative or larger than the bytes left could hold, a charge count outside 0..4 and a
// number that is NaN or infinite.

#include "files/byte_stream.h"
#include "model/constituent.h"
#include "model/document.h"

// The smallest number of bytes a record takes: an empty name (its NUL), two int32, and the
// concentration (8) or an empty amount (its NUL).
inline constexpr std::size_t minBGERecordBytes = 1 + 4 + 4 + 8;
inline constexpr std::size_t minAnalyteRecordBytes = 1 + 4 + 4 + 1;
inline constexpr std::size_t minDatabaseRecordBytes = 1 + 4 + 4;

// A count of records that the rest of the data can hold.
bool ReadRecordCount(TByteReader& reader, std::size_t minRecordBytes, int32_t& count);

// Name (trimmed by SetName), nNeg, nPos (through the virtual setters, which size the arrays),
// the mobilities and the pKa values.
bool ReadConstituentRecord(TByteReader& reader, TConstituent& constituent);
// nBGE and its records, nAnalytes and theirs, into a document that has no constituents yet.
bool ReadConstituentLists(TByteReader& reader, TZWData& document);

// The writers raise TZWError(failureText + "\n" + reason) for a text that the file cannot hold.
void WriteConstituentRecord(TByteWriter& writer, const TConstituent& constituent,
                            const std::string& failureText);
void WriteConstituentLists(TByteWriter& writer, const TZWData& document,
                           const std::string& failureText);
