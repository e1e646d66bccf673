// The release's text art made into code page 437 bytes with CR LF line ends,
// the values filled in with what follows kept in its column, and every fault
// named by its line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "converters/text_art_converter/code_page_437.h"
#include "converters/text_art_converter/text_art.h"

namespace {
const text_values values = {{"version", "1.0.0"}, {"name", "abcdefghij"}, {"mail", "a@b.c"}};

std::string converted(const std::string& source, text_art_page page = {80, 0}) {
  std::string bytes, error;
  EXPECT_TRUE(make_text_art(source, values, page, bytes, error)) << error;
  return bytes;
}

TEST(TextArt, BoxAndBlockCharactersBecomeTheirBytesWithCrLfAndNoTrailingBlanks) {
  EXPECT_EQ(converted("╔═╗  \n║█║\r\n░▒▓·\n"),
            "\xC9\xCD\xBB\r\n\xBA\xDB\xBA\r\n\xB0\xB1\xB2\xFA\r\n");
}

TEST(TextArt, EveryPrintableByteHasOneCharacterOfItsOwn) {
  std::set<char32_t> seen;
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    char32_t c = code_page_437_character(static_cast<uint8_t>(byte));
    EXPECT_EQ(code_page_437_byte(c), byte);
    EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " repeats a character";
  }
  EXPECT_EQ(code_page_437_byte(U'\x7F'), -1);
  EXPECT_EQ(code_page_437_byte(U'\n'), -1);
}

TEST(TextArt, FieldsKeepWhatFollowsTheirGapInItsColumn) {
  struct Case {
    const char* source;
    const char* bytes;
  } cases[] = {
      {"| @version@      |", "| 1.0.0          |\r\n"},  // shorter: the gap widens
      {"| @name@         |", "| abcdefghij     |\r\n"},  // longer: the gap narrows
      {"@version@ + x  |", "1.0.0 + x      |\r\n"},      // the words before the gap move along
      {"see @name@, then", "see abcdefghij, then\r\n"},  // no gap: the line just grows
      {"@mail@ and @version@", "a@b.c and 1.0.0\r\n"},   // a value's own @ is not a field
      {"sysop@example.org @ x@", "sysop@example.org @ x@\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(converted(c.source), c.bytes) << c.source;
}

TEST(TextArt, FaultsAreNamedByTheirLine) {
  struct Case {
    std::string source;
    text_art_page page;
    const char* error;
  } cases[] = {
      {"fine\nit’s", {80, 0}, "line 2, column 3: \"’\" (U+2019) is not a printable character"},
      {"a\tb", {80, 0}, "line 1, column 2: (U+0009) is not a printable character"},
      {"☺", {80, 0}, "line 1, column 1: \"☺\" (U+263A) is not a printable character"},
      {"ok\n\xff", {80, 0}, "line 2: not UTF-8 text"},
      {"ok\n\xe2\x94", {80, 0}, "line 2: not UTF-8 text"},
      {std::string(81, 'x'), {80, 0}, "line 1 is 81 columns wide, more than 80"},
      {std::string(10, '\n') + "x", {45, 10}, "11 lines, more than 10"},
      {"x\n@nothing@", {80, 0}, "line 2: @nothing@ has no value"},
      {"| @name@  |", {80, 0}, "line 1: the value of @name@ (10 characters) is too long"},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(make_text_art(c.source, values, c.page, bytes, error)) << c.source;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
}  // namespace
