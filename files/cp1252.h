#pragma once
// Texts in files are stored in the Windows single-byte code page 1252; the program holds them
// in UTF-8. The conversion is a bijection between the 256 bytes and 256 code points: the
// printable characters of the code page, and for the five bytes that it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) the C1 control of the same value, as Windows maps them.

#include <string>
#include <string_view>

// The UTF-8 text of the code-page bytes; never fails (every byte has a character).
std::string DecodeWindows1252(std::string_view bytes);

// The code-page bytes of a UTF-8 text. False, with `bytes` unspecified, when the text is not
// valid UTF-8 or holds a character that the code page has no byte for.
bool EncodeWindows1252(std::string_view utf8, std::string& bytes);

// True when the text is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
