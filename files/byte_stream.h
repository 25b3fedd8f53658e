#pragma once
// Little-endian fields without padding, as the document, the older binary document and the
// database files store them. The reader works on the whole file in memory and never reads
// past its end: every read reports whether the field was there.

#include <cstdint>
#include <string>
#include <string_view>

class TByteReader {
 public:
  explicit TByteReader(std::string_view bytes) : data(bytes) {}

  std::size_t Position() const { return position; }
  std::size_t Remaining() const { return data.size() - position; }

  bool Byte(uint8_t& value);
  bool Int32(int32_t& value);
  bool Double(double& value);
  // A double that is also finite.
  bool FiniteDouble(double& value);
  // The bytes up to a NUL, which is consumed; false (and nothing consumed) when the data end
  // before a NUL. The text is converted from Windows-1252 to UTF-8.
  bool Text(std::string& value);
  // The bytes up to a NUL among the next `limit` bytes, the NUL consumed; without a NUL there,
  // those bytes (or as many as are left). Used for the magic, which a foreign file need not
  // end within reach.
  std::string Magic(std::size_t limit);

 private:
  std::string_view data;
  std::size_t position = 0;
};

class TByteWriter {
 public:
  void Byte(uint8_t value) { bytes += static_cast<char>(value); }
  void Int32(int32_t value);
  void Double(double value);
  // A double that the readers accept: a NaN or an infinity raises TZWError(failureText + "\n"
  // + a sentence naming `what`), since a file holding one could not be opened again.
  void FiniteDouble(double value, const std::string& what, const std::string& failureText);
  // The text in Windows-1252 and one NUL. A text that is not UTF-8, that holds a character
  // the code page lacks, or that holds a NUL (which would end it early in the file) raises
  // TZWError(failureText + "\n" + a sentence naming `what` and the text).
  void Text(const std::string& value, const std::string& what, const std::string& failureText);
  // Raw bytes, as they are.
  void Raw(std::string_view value) { bytes.append(value); }

  const std::string& Bytes() const { return bytes; }

 private:
  std::string bytes;
};

// The sentence that refuses a text that the files cannot hold (not UTF-8, a character that
// Windows-1252 lacks, or a NUL), naming it as `what` ("The name"); empty for a text that can be
// stored. The writers raise it after their failure text; the dialogs show it where a name is
// typed, so that nothing is accepted that could not be saved.
std::string UnstorableTextMessage(const std::string& value, const std::string& what);

// The product name upper-cased; the magic of the document and database files.
inline constexpr std::string_view productMagic = "ZONEWRIGHT";
// The magic as read, compared with the product name without regard to case.
bool IsProductMagic(std::string_view magic);
