/*
 * Checks the two text layers beneath the file readers: conversion between Windows-1252 bytes and
 * UTF-8, and lookup of keys in INI text. Decoding accepts any byte, while encoding reports failure
 * for text that the code page cannot hold or that is malformed UTF-8. The INI tests build a
 * TIniFile from a string and query it by section and key; a missing key or a number that does not
 * convert gives no value instead of a default.
 */
#include <gtest/gtest.h>

#include "files/cp1252.h"
#include "files/ini_file.h"

namespace {

TEST(Windows1252, EveryByteRoundTrips) {
  std::string all;
  // Starts at 0, so an embedded NUL has to survive both directions too.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = DecodeWindows1252(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  std::string back;
  ASSERT_TRUE(EncodeWindows1252(utf8, back));
  EXPECT_EQ(back, all);
}

TEST(Windows1252, MapsTheCodePagesCharacters) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"\x80", "\xE2\x82\xAC"},   // euro sign
      {"\x8A", "\xC5\xA0"},       // S with caron
      {"\x96", "\xE2\x80\x93"},   // en dash
      {"\x9F", "\xC5\xB8"},       // Y with diaeresis
      {"\x81", "\xC2\x81"},       // undefined: the C1 control of the same value
      {"\xA0", "\xC2\xA0"},
      {"\xB5", "\xC2\xB5"},       // micro sign
      {"\xE9", "\xC3\xA9"},
      {"\xFF", "\xC3\xBF"},
      {"abc", "abc"},
  };
  // Each pair is checked both ways, so a character must encode to exactly the byte it was decoded
  // from.
  for (const auto& [bytes, utf8] : pairs) {
    EXPECT_EQ(DecodeWindows1252(bytes), utf8);
    std::string encoded;
    ASSERT_TRUE(EncodeWindows1252(utf8, encoded)) << utf8;
    EXPECT_EQ(encoded, bytes);
  }
}

TEST(Windows1252, RefusesWhatItCannotHoldAndBrokenUtf8) {
  for (const std::string& text : {
           // Well-formed UTF-8 alone is not enough: the first four entries are valid characters
           // without a byte in the code page, the rest are malformed sequences.
           std::string("\xCE\xA9"),           // Greek capital omega
           std::string("\xC2\x80"),           // U+0080: byte 0x80 is the euro sign
           std::string("\xE2\x88\x9A"),       // square root
           std::string("\xF0\x9F\x98\x80"),   // outside the BMP
           std::string("\xC3"),               // truncated
           std::string("\xC0\xAF"),           // overlong
           std::string("\xED\xA0\x80"),       // surrogate
           std::string("\xF4\x90\x80\x80"),   // past U+10FFFF
           std::string("\x80"),               // continuation byte alone
       }) {
    std::string bytes;
    EXPECT_FALSE(EncodeWindows1252(text, bytes));
  }
  // The boundaries of validity: U+D800, the first surrogate, is refused, and U+10FFFF, the last
  // code point, is accepted.
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
}

TEST(IniFile, FollowsTheUsualRules) {
  // The text mixes CR LF, a lone CR and LF as line ends. General appears twice and program three
  // times.
  const TIniFile ini(
      "key=before any section\r\n"
      "[ General ]\r\n"
      "  Program = Zonewright  \r\n"
      "; comment=ignored\r\n"
      "program=second\r"
      "empty=\n"
      "no equals sign\n"
      "path=a=b\n"
      "[BGE1]\n"
      "Name=x\n"
      "[general]\n"
      "version=4.0\n"
      "program=third");
  EXPECT_TRUE(ini.SectionExists("general"));
  EXPECT_TRUE(ini.SectionExists("bge1"));
  EXPECT_FALSE(ini.SectionExists("bge"));
  // The reopened [general] merges with the first one, so two sections remain and version is found
  // in it.
  EXPECT_EQ(ini.SectionCount(), 2u);
  // The first of the duplicate keys wins, across the reopened section as well, with the blanks
  // around its value removed.
  EXPECT_EQ(ini.ReadString("GENERAL", "program"), "Zonewright");
  EXPECT_EQ(ini.ReadString("general", "empty"), "");
  // Only the first equals sign separates key from value.
  EXPECT_EQ(ini.ReadString("general", "path"), "a=b");
  EXPECT_EQ(ini.ReadString("general", "version"), "4.0");
  EXPECT_FALSE(ini.ReadString("general", "comment"));
  // A key ahead of the first section header does not belong to the section that follows.
  EXPECT_FALSE(ini.ReadString("general", "key"));
  EXPECT_FALSE(ini.ReadString("missing", "key"));
  EXPECT_EQ(ini.ReadString("bge1", "NAME"), "x");
}

TEST(IniFile, NumbersUseADotAndMustConvertWhole) {
  // 1e400 exceeds the range of a double, and 2147483648 is one more than the largest 32-bit
  // integer.
  const TIniFile ini("[s]\na=1.5\nb=1,5\nc=nan\nd=1e400\ne= -2 \nf=1.0\ng=\nh=2147483648\n");
  EXPECT_EQ(ini.ReadFloat("s", "a"), 1.5);
  EXPECT_FALSE(ini.ReadFloat("s", "b"));
  EXPECT_FALSE(ini.ReadFloat("s", "c"));
  EXPECT_FALSE(ini.ReadFloat("s", "d"));
  EXPECT_EQ(ini.ReadInteger("s", "e"), -2);
  // 1.0 is refused as an integer although its value is whole, because the conversion has to
  // consume the entire text.
  EXPECT_FALSE(ini.ReadInteger("s", "f"));
  EXPECT_FALSE(ini.ReadInteger("s", "g"));
  EXPECT_FALSE(ini.ReadInteger("s", "h"));
  EXPECT_FALSE(ini.ReadFloat("s", "missing"));
}

}  // namespace
