#pragma once
// The constituent records and lists shared by the document file of version 1.1 and the binary
// document of version 1.0: name, nNeg, nPos, the mobilities and pKa values in the charge-index
// order, then the BGE constituent's concentration or the analyte's amount.
//
// The readers treat as a bad file (false): a file that ends inside a record, a count that is
// negative, larger than the bytes left could hold or above the document's limit, a charge count outside 0..4 and a
// number that is NaN or infinite.

#include <cstdint>
#include <string>

#include "files/byte_stream.h"
#include "model/constituent.h"
#include "model/document.h"

// The most constituents a document may hold. Every analyte keeps one UV value per BGE
// constituent, so the counts bound the work a file causes only together: 1000 BGE
// constituents and 10 000 analytes, far above any real electrolyte and sample, need at most
// 10 million UV values (80 MB). A file with more is refused before anything is allocated.
inline constexpr int32_t maxBGECount = 1000;
inline constexpr int32_t maxAnalyteCount = 10000;

// The largest document file that is read: the most constituents with every charge state and
// long names take about 3 MB in either format. The largest file that passes takes at most
// about 210 MB to open (its bytes, the names in UTF-8, the document and the window's copy).
inline constexpr std::size_t maxDocumentFileBytes = std::size_t{12} << 20;

// The bytes of a document file of at most maxDocumentFileBytes; false for a larger one.
// Raises TZWError("Cannot find file\n" + the path and the reason) when it cannot be read.
bool ReadDocumentFile(const std::string& path, std::string& bytes);

// The smallest number of bytes a record takes: an empty name (its NUL), two int32, and the
// concentration (8) or an empty amount (its NUL).
inline constexpr std::size_t minBGERecordBytes = 1 + 4 + 4 + 8;
inline constexpr std::size_t minAnalyteRecordBytes = 1 + 4 + 4 + 1;
inline constexpr std::size_t minDatabaseRecordBytes = 1 + 4 + 4;

// A count of records that the rest of the data can hold, and at most maxCount.
bool ReadRecordCount(TByteReader& reader, std::size_t minRecordBytes, int32_t& count,
                     int32_t maxCount = INT32_MAX);

// Name (trimmed by SetName), nNeg, nPos (through the virtual setters, which size the arrays),
// the mobilities and the pKa values.
bool ReadConstituentRecord(TByteReader& reader, TConstituent& constituent);
// nBGE and its records, nAnalytes and theirs, into a document that has no constituents yet.
bool ReadConstituentLists(TByteReader& reader, TZWData& document);

// The writers raise TZWError(failureText + "\n" + a sentence naming the field) for whatever
// the readers above would refuse: a text the file cannot hold, a number that is not finite, a
// charge count outside 0..4 or a count above the document's limit.
void WriteConstituentRecord(TByteWriter& writer, const TConstituent& constituent,
                            const std::string& failureText);
void WriteConstituentLists(TByteWriter& writer, const TZWData& document,
                           const std::string& failureText);

// Raises as the writers do when the bytes written exceed maxDocumentFileBytes, which the
// readers refuse to read; `what` names the file's content ("The document").
void CheckFileSize(const TByteWriter& writer, const std::string& what,
                   const std::string& failureText);
