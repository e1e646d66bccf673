#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "assets/picture_block.h"
#include "assets/settings.h"
#include "converters/common/indexed_png.h"
#include "tests/art/art_fixture.h"
#include "tools/common/png_writer.h"

using namespace art_test;
namespace fs = std::filesystem;

namespace {
const fs::path sources = ART_SOURCES;

indexed_image real_title() {
  indexed_image image;
  std::string error;
  EXPECT_TRUE(read_indexed_png((sources / "picture/title.png").string(), image, error)) << error;
  return image;
}

void put(indexed_image& image, int x, int y, uint8_t index) { image.pixels[y * 320 + x] = index; }

// The first pixel of the given index in the given rows.
uint8_t* find_pixel(indexed_image& image, uint8_t index, int first_row) {
  return &*std::find(image.pixels.begin() + first_row * 320, image.pixels.end(), index);
}

std::string remove_block(std::string text, const std::string& label, int rows) {
  size_t at = text.find("\n" + label + "\n");
  size_t end = at + 1;
  for (int i = 0; i <= rows; ++i) end = text.find('\n', end) + 1;
  return text.erase(at + 1, end - at - 1);
}

// Where row `row`, column `column` of a block's art begins in the text.
size_t art_position(const std::string& text, const std::string& label, int row, int column) {
  size_t at = text.find("\n" + label + "\n") + label.size() + 2;
  for (int i = 0; i < row; ++i) at = text.find('\n', at) + 1;
  return at + column;
}

std::vector<uint8_t> generated_bytes(const fs::path& path) {
  std::string text = read_file(path);
  std::vector<uint8_t> bytes;
  for (size_t i = text.find('{') + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    unsigned value = 0;
    while (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

struct picture_sources {
  indexed_image title = real_title();
  std::string glyphs = read_file(sources / "picture/number_glyphs.txt");
  std::string number = "(555) 010-4477";
};

// The picture as a PNG with the palette it has, however many entries that is.
void write_title(const fs::path& path, const indexed_image& image) {
  png_picture picture{image.width, image.height, image.palette.data(), image.pixels.data()};
  picture.palette_entries = static_cast<int>(image.palette.size() / 3);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  bool written = write_png(file, picture);
  EXPECT_TRUE(std::fclose(file) == 0 && written) << path;
}

run_result convert_picture(const picture_sources& source, const fs::path& dir) {
  write_title(dir / "title.png", source.title);
  write_file(dir / "number_glyphs.txt", source.glyphs);
  return run(quoted(PICTURE_CONVERTER) + " " + quoted(dir / "title.png") + " " +
                 quoted(dir / "number_glyphs.txt") + " '" + source.number + "' " +
                 quoted(dir / "out.cpp"),
             dir);
}

void expect_nothing_written(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name != "out.cpp" && name.find(".part") == std::string::npos)
        << "left behind: " << name;
  }
}

struct picture_refusal {
  const char* fault;
  std::function<void(picture_sources&)> damage;
  const char* message;
};

const picture_refusal picture_refusals[] = {
    {"lettering in the message band", [](picture_sources& s) { put(s.title, 12, 95, 47); },
     "title.png: pixel (12, 95) is index 47, but rows 88-103 must hold only the background index "
     "32"},
    {"lettering in the number's rows", [](picture_sources& s) { put(s.title, 160, 170, 62); },
     "pixel (160, 170) is index 62, but rows 157-177 must hold only the background index 32"},
    {"lettering above the name", [](picture_sources& s) { put(s.title, 3, 2, 54); },
     "rows 0-6 must hold only"},
    {"a ball shade", [](picture_sources& s) { put(s.title, 150, 40, 17); },
     "pixel (150, 40) is index 17, but indices 15-22 are the balls' shades"},
    {"a message colour", [](picture_sources& s) { put(s.title, 0, 0, 2); },
     "indices 0-3 are the message lines'"},
    {"an index outside the six", [](picture_sources& s) { *find_pixel(s.title, 47, 7) = 50; },
     "is index 50, but the picture uses only 32 (background) and 47, 54, 62, 102, 134"},
    {"a colour left unused",
     [](picture_sources& s) {
       std::replace(s.title.pixels.begin(), s.title.pixels.end(), 134, 102);
       s.glyphs.replace(s.glyphs.find("colour s 134"), 12, "colour s 102");
     },
     "index 134 is not used"},
    {"no operators' line",
     [](picture_sources& s) {
       std::fill(s.title.pixels.begin() + 181 * 320, s.title.pixels.end(), 32);
     },
     "rows 181-197 hold only background"},
    {"a coloured entry among the black", [](picture_sources& s) { s.title.palette[3 * 5] = 255; },
     "palette entry 5 is (255, 0, 0), but entries 0-32 must be black"},
    {"a black entry among the colours",
     [](picture_sources& s) { std::fill_n(s.title.palette.begin() + 3 * 200, 3, 0); },
     "palette entry 200 is black, but entries 33-255 must hold colours"},
    {"a component between two levels",
     [](picture_sources& s) { s.title.palette[3 * 40 + 1] = 100; },
     "palette entry 40 has green 100, which is no 6-bit level"},
    {"a trimmed palette", [](picture_sources& s) { s.title.palette.resize(3 * 140); },
     "has a palette of 140 entries, expected all 256"},
    {"a missing digit",
     [](picture_sources& s) { s.glyphs = remove_block(s.glyphs, "glyph 7", 21); },
     "number_glyphs.txt: no glyph for '7'"},
    {"a ragged glyph",
     [](picture_sources& s) { s.glyphs.erase(art_position(s.glyphs, "glyph 5", 4, 0), 1); },
     "glyph '5', row 4:"},
    {"an unnamed colour",
     [](picture_sources& s) { s.glyphs[art_position(s.glyphs, "glyph 1", 3, 2)] = '?'; },
     "glyph '1', row 3, column 2: '?' is not a colour"},
    {"a number of another form", [](picture_sources& s) { s.number = "555-010-4477"; },
     "\"555-010-4477\" is not of the form (555) 010-4477"},
    {"a number wider than the BBS block",
     [](picture_sources& s) {
       for (int row = 0; row < 21; ++row)
         s.glyphs.insert(art_position(s.glyphs, "glyph 0", row, 0), 8, '.');
       s.number = "(000) 000-0000";
     },
     "pixels wide in its glyphs, wider than the BBS block above it"},
};

TEST(PictureConverter, RefusesABrokenSourceNamingTheFaultAndWritesNothing) {
  for (const picture_refusal& refusal : picture_refusals) {
    SCOPED_TRACE(refusal.fault);
    fs::path dir = scratch("picture_refusal");
    picture_sources source;
    refusal.damage(source);
    run_result result = convert_picture(source, dir);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.errors.find(refusal.message), std::string::npos) << result.errors;
    expect_nothing_written(dir);
  }
}

TEST(PictureConverter, TheBuiltNumberIsTheOnlyDifferenceBetweenTwoNumbers) {
  fs::path dir = scratch("picture_numbers");
  picture_sources source;
  source.number = dial_in_number;
  ASSERT_EQ(convert_picture(source, dir).status, 0);
  std::vector<uint8_t> configured = generated_bytes(dir / "out.cpp");
  ASSERT_EQ(configured.size(), size_t(picture_block_size));
  EXPECT_TRUE(std::equal(configured.begin(), configured.end(), picture_block))
      << "the compiled-in picture is not the conversion of its sources";

  source.number = "(987) 654-3210";
  ASSERT_EQ(convert_picture(source, dir).status, 0);
  std::vector<uint8_t> other = generated_bytes(dir / "out.cpp");
  ASSERT_EQ(other.size(), size_t(picture_block_size));
  for (int y = 0; y < 200; ++y) {
    bool same = std::equal(other.begin() + 768 + y * 320, other.begin() + 768 + (y + 1) * 320,
                           configured.begin() + 768 + y * 320);
    bool number_row = y >= 157 && y <= 177;
    if (number_row && y >= 160 && y <= 172) {
      EXPECT_FALSE(same) << "row " << y << " kept the old number";
    }
    if (!number_row) {
      EXPECT_TRUE(same) << "row " << y << " changed with the number";
    }
  }
  EXPECT_TRUE(std::equal(other.begin(), other.begin() + 768, configured.begin()));
}

TEST(PictureConverter, PaletteComesBackAsTheSixBitLevelsItWasSavedFrom) {
  indexed_image title = real_title();
  for (int i = 0; i < 768; ++i)
    ASSERT_EQ((picture_block[i] * 255 + 31) / 63, title.palette[i]) << "palette byte " << i;
}

struct font_refusal {
  const char* fault;
  std::function<void(std::string&)> damage;
  const char* message;
};

void ink(std::string& font, const char* label, int row, int column) {
  font[art_position(font, label, row, column)] = '#';
}

void clear_row(std::string& font, const char* label, int row) {
  std::fill_n(font.begin() + art_position(font, label, row, 0), 16, '.');
}

const font_refusal font_refusals[] = {
    {"ink in column 14", [](std::string& f) { ink(f, "glyph A", 3, 14); },
     "glyph 'A' (cell 0), row 3, column 14: ink outside columns 0-13"},
    {"ink in a blank cell", [](std::string& f) { ink(f, "glyph $", 5, 5); },
     "glyph '$' (cell 37), row 5, column 5: ink, but this cell must stay blank"},
    {"a J of full height", [](std::string& f) { ink(f, "glyph J", 15, 4); },
     "glyph 'J' (cell 9), row 15, column 4: ink outside rows 0-14"},
    {"a letter short of the bottom row", [](std::string& f) { clear_row(f, "glyph L", 15); },
     "glyph 'L' (cell 11) spans rows 0-14, but must reach from row 0 to row 15"},
    {"a full stop above its rows", [](std::string& f) { ink(f, "glyph .", 11, 4); },
     "ink outside rows 12-15 (the full stop)"},
    {"a hyphen below its rows", [](std::string& f) { ink(f, "glyph -", 9, 4); },
     "ink outside rows 6-8 (the hyphen)"},
    {"an empty glyph",
     [](std::string& f) {
       for (int r = 0; r < 16; ++r) clear_row(f, "glyph !", r);
     },
     "glyph '!' (cell 36) is empty"},
    {"glyphs out of order",
     [](std::string& f) {
       size_t b = f.find("\nglyph B\n"), c = f.find("\nglyph C\n");
       f[b + 7] = 'C';
       f[c + 7] = 'B';
     },
     "expected \"glyph B\" (cell 1"},
    {"a short glyph", [](std::string& f) { f.erase(art_position(f, "glyph Q", 15, 0), 17); },
     "glyph 'Q' (cell 16) has 15 rows, expected 16"},
    {"a stray character", [](std::string& f) { f[art_position(f, "glyph Z", 2, 15)] = 'x'; },
     "glyph 'Z' (cell 25), row 2, column 15: 'x' is neither ink '#' nor blank '.'"},
};

TEST(FontConverter, RefusesABrokenSourceNamingTheFaultAndWritesNothing) {
  const std::string real_font = read_file(sources / "font/font.txt");
  for (const font_refusal& refusal : font_refusals) {
    SCOPED_TRACE(refusal.fault);
    fs::path dir = scratch("font_refusal");
    std::string font = real_font;
    refusal.damage(font);
    write_file(dir / "font.txt", font);
    run_result result =
        run(quoted(FONT_CONVERTER) + " " + quoted(dir / "font.txt") + " " + quoted(dir / "out.cpp"),
            dir);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.errors.find(refusal.message), std::string::npos) << result.errors;
    expect_nothing_written(dir);
  }
}
}  // namespace
