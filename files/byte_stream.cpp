/*
 * Reads and writes the binary fields of the files by copying their bytes unchanged, which the
 * assertion on byte order permits. The reader moves a position through bytes it does not own, so
 * the caller must keep them alive. The writer appends to its own string and checks a value before
 * appending it, so a refused one leaves the bytes as they were.
 */
#include "files/byte_stream.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "files/cp1252.h"
#include "numerics/errors.h"

static_assert(std::endian::native == std::endian::little,
              "the file fields are little-endian and copied as they are");

bool TByteReader::Byte(uint8_t& value) {
  if (Remaining() < 1) return false;
  value = static_cast<uint8_t>(data[position++]);
  return true;
}

bool TByteReader::Int32(int32_t& value) {
  if (Remaining() < 4) return false;
  // Copied with memcpy because a field can start at any offset, aligned or not.
  std::memcpy(&value, data.data() + position, 4);
  position += 4;
  return true;
}

bool TByteReader::Double(double& value) {
  if (Remaining() < 8) return false;
  std::memcpy(&value, data.data() + position, 8);
  position += 8;
  return true;
}

// A NaN or infinity returns false, but its 8 bytes are already consumed and value is overwritten.
bool TByteReader::FiniteDouble(double& value) { return Double(value) && std::isfinite(value); }

bool TByteReader::Text(std::string& value) {
  const std::size_t end = data.find('\0', position);
  if (end == std::string_view::npos) return false;
  value = DecodeWindows1252(data.substr(position, end - position));
  position = end + 1;
  return true;
}

std::string TByteReader::Magic(std::size_t limit) {
  // substr shortens the reach to the bytes left. With limit 4 and the bytes A, B, NUL, C, the
  // result is "AB" and the position advances by 3, leaving C unread.
  const std::string_view reach = data.substr(position, limit);
  const std::size_t end = reach.find('\0');
  if (end == std::string_view::npos) {
    position += reach.size();
    return std::string(reach);
  }
  position += end + 1;
  return std::string(reach.substr(0, end));
}

void TByteWriter::Int32(int32_t value) {
  char b[4];
  std::memcpy(b, &value, 4);
  bytes.append(b, 4);
}

void TByteWriter::Double(double value) {
  char b[8];
  std::memcpy(b, &value, 8);
  bytes.append(b, 8);
}

void TByteWriter::FiniteDouble(double value, const std::string& what,
                               const std::string& failureText) {
  if (!std::isfinite(value))
    RaiseError(failureText + "\n" + what + " is not a finite number, which cannot be stored.");
  Double(value);
}

std::string UnstorableTextMessage(const std::string& value, const std::string& what) {
  std::string encoded;
  // A NUL gets its own sentence, ahead of the encoding check.
  if (value.find('\0') != std::string::npos)
    return what + " contains a NUL character, which cannot be stored.";
  if (!EncodeWindows1252(value, encoded))
    return what + " '" + (IsValidUtf8(value) ? value : std::string("?")) +
           "' contains characters that cannot be stored in the file (Windows-1252).";
  return {};
}

void TByteWriter::Text(const std::string& value, const std::string& what,
                       const std::string& failureText) {
  std::string encoded;
  if (!EncodeWindows1252(value, encoded) || value.find('\0') != std::string::npos)
    RaiseError(failureText + "\n" + UnstorableTextMessage(value, what));
  bytes += encoded;
  bytes += '\0';
}

bool IsProductMagic(std::string_view magic) {
  if (magic.size() != productMagic.size()) return false;
  for (std::size_t i = 0; i < magic.size(); ++i) {
    char c = magic[i];
    // Folds only ASCII letters, independent of the locale; productMagic must therefore stay in
    // upper case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != productMagic[i]) return false;
  }
  return true;
}
