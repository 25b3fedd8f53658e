#pragma once
// Documents of earlier versions: the binary format of version 1.0 and the section-and-key
// text format (INI) of versions 3.1 and 4.0. Both are imported after an information box that
// tells the user the file will be converted; saving writes the current format. There is no
// writer for them.

#include <string>
#include <string_view>

#include "model/document.h"

// 0 when the document holds the converted content, 1 when the file could not be used (an
// error box was shown and the document is blank). A file that cannot be opened raises
// TZWError("Cannot find file\n" + the path and the system's reason). A file that starts with the product name (in any case) and
// its NUL is read as version 1.0, any other file as the text format.
int LoadOldVersion(const std::string& fileName, TZWData& document);

// The same on the file's bytes; fileName is used only in the texts of the boxes.
int LoadOldVersionBytes(TZWData& document, std::string_view bytes, const std::string& fileName);
// The two readers behind it.
int ImportBinaryVersion10(TZWData& document, std::string_view bytes, const std::string& fileName);
int ImportTextVersion(TZWData& document, std::string_view bytes, const std::string& fileName);
