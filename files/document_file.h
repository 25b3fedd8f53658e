#pragma once
// The document file (".zwd"), format version 1.1: run parameters, EOF setting, the BGE
// constituents and analytes, the ionic-strength switch, the displayed signal, the chart scale
// and the trailing text, little-endian without padding, texts in Windows-1252 ending in a NUL.
// No result is stored. Files of older versions go to the importer (files/old_formats.h).

#include <string>
#include <string_view>

#include "model/document.h"

// Writes the document into the file, replacing it (TZWData::SaveToFile; files/file_access.h
// says how links and write-protected files are treated). Raises TZWError("Cannot create
// file\n" + the path and the system's reason) when the file cannot be written, and "Cannot
// create file" followed by a line naming the field for anything LoadDocument would refuse
// (a text the file cannot hold, a number that is not finite, a count or a mode out of its
// range, a file too large), so that every file it writes opens again. The document and any
// existing file are unchanged when it raises.
void SaveDocument(const TZWData& document, const std::string& fileName);

// Reads the file into the document (TZWData::LoadFromFile): 0 when the document now holds the
// file's content, 1 when the file could not be used, after an error box; the document is
// then blank (TZWData::Reset). A file that cannot be opened raises TZWError("Cannot find
// file\n" + the path and the system's reason) and leaves the document untouched; a file
// larger than any document (maxDocumentFileBytes) is an invalid file and is not read. The
// document takes the file's content only when the whole file was read. A file that holds
// more constituents than a document may (files/document_records.h), or whose reading runs
// out of memory, is an invalid file too.
int LoadDocument(TZWData& document, const std::string& fileName);

// The bytes SaveDocument writes; raises as SaveDocument does for what the file cannot hold.
std::string DocumentBytes(const TZWData& document);
// What LoadDocument does with the file's bytes; fileName is used only in the importer's texts.
int LoadDocumentBytes(TZWData& document, std::string_view bytes, const std::string& fileName);

// The current format version.
inline constexpr double documentVersion = 1.1;
