// The page maker: the PC's text face read from a console font into 9-dot
// cells, and the page's template filled with the show's closing lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/closing_lines.h"
#include "converters/page_maker/page_template.h"
#include "converters/page_maker/text_mode_font.h"

namespace {
// A PSF 1 font of 256 glyphs of `height` rows, glyph g's rows all g; with a
// Unicode table giving glyph g the code point `code(g)`.
std::vector<uint8_t> psf1(
    int height, bool table, int (*code)(int) = [](int g) { return g; }) {
  std::vector<uint8_t> bytes = {0x36, 0x04, static_cast<uint8_t>(table ? 2 : 0),
                                static_cast<uint8_t>(height)};
  for (int g = 0; g < 256; ++g) bytes.insert(bytes.end(), height, static_cast<uint8_t>(g));
  if (table) {
    for (int g = 0; g < 256; ++g) {
      int c = code(g);
      bytes.insert(bytes.end(),
                   {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), 0xff, 0xff});
    }
  }
  return bytes;
}

// A PSF 2 font with a UTF-8 table, glyph g's rows all g.
std::vector<uint8_t> psf2(int width, int height, int count) {
  auto le32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> bytes;
  for (uint32_t v :
       {0x864ab572u, 0u, 32u, 1u, static_cast<uint32_t>(count), static_cast<uint32_t>(height),
        static_cast<uint32_t>(height), static_cast<uint32_t>(width)})
    le32(bytes, v);
  for (int g = 0; g < count; ++g) bytes.insert(bytes.end(), height, static_cast<uint8_t>(g));
  for (int g = 0; g < count; ++g) {
    if (g < 0x80)
      bytes.push_back(static_cast<uint8_t>(g));
    else
      bytes.insert(bytes.end(),
                   {static_cast<uint8_t>(0xc0 | g >> 6), static_cast<uint8_t>(0x80 | (g & 0x3f))});
    bytes.push_back(0xff);
  }
  return bytes;
}

class FontFile : public ::testing::Test {
 protected:
  std::string path = ::testing::TempDir() + "page_maker_font_" + std::to_string(getpid()) + ".psf";
  void TearDown() override { std::remove(path.c_str()); }
  void write(const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::string refusal(const std::vector<uint8_t>& bytes) {
    write(bytes);
    text_mode_font font;
    std::string error;
    EXPECT_FALSE(read_text_mode_font(path, font, error));
    return error;
  }
};

TEST_F(FontFile, ReadsBothFormsAndLaysOutNineDotCells) {
  for (const auto& bytes : {psf1(16, true), psf2(8, 14, 512)}) {
    write(bytes);
    text_mode_font font;
    std::string error;
    ASSERT_TRUE(read_text_mode_font(path, font, error)) << error;
    std::vector<uint8_t> sheet = text_font_sheet(font);
    const int width = 16 * text_cell_width;
    ASSERT_EQ(sheet.size(), static_cast<size_t>(width) * 16 * font.height);
    // Glyph 0x41 ('A', rows 0b01000001) in column 1, row 4 of the sheet.
    const uint8_t* row = &sheet[static_cast<size_t>(4 * font.height) * width + 1 * text_cell_width];
    EXPECT_EQ(std::vector<uint8_t>(row, row + 9),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 1, 0}));
    // Line drawing (0xC0 to 0xDF) repeats its eighth dot in the ninth; others leave it blank.
    auto ninth = [&](int g) {
      return sheet[static_cast<size_t>(g / 16 * font.height) * width + g % 16 * 9 + 8];
    };
    EXPECT_EQ(ninth(0xc1), 1);  // 0b11000001
    EXPECT_EQ(ninth(0xe1), 0);
    EXPECT_EQ(ninth(0xbf), 0);
  }
}

TEST_F(FontFile, RefusesWhatIsNotAPcTextFace) {
  struct refused {
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<uint8_t> cut = psf1(16, false);
  cut.resize(1000);
  const refused cases[] = {
      {{'h', 'e', 'l', 'l', 'o'}, "not a PSF console font"},
      {psf2(9, 16, 256), "9 dots wide"},
      {psf2(8, 16, 128), "only 128 glyphs"},
      {psf1(6, false), "6 rows"},
      {cut, "ends inside its glyphs"},
      {psf1(16, true, [](int g) { return g == 'A' ? 'B' : g; }), "glyph 65 is not 'A'"},
  };
  for (const refused& c : cases) {
    std::string error = refusal(c.bytes);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

TEST(PageTemplate, FillsTheClosingLinesEscapedAndNamesAMissingValue) {
  page_values values = closing_line_values();
  EXPECT_EQ(values["advert_line"], std::string(closing_advert) + dial_in_number);
  EXPECT_EQ(values["credit_line"], closing_credit);
  EXPECT_EQ(values["contact_line"], std::string(closing_contact) + contact_address);
  values["file"] = "a<b>&\"c'";
  std::string filled, error;
  ASSERT_TRUE(
      fill_page_template("<p>@credit_line@</p> mail x@example.org @file@@", values, filled, error))
      << error;
  EXPECT_EQ(filled, std::string("<p>") + closing_credit +
                        "</p> mail x@example.org a&lt;b&gt;&amp;&quot;c&#39;@");
  EXPECT_FALSE(fill_page_template("a @nothing_here@ b", values, filled, error));
  EXPECT_NE(error.find("@nothing_here@"), std::string::npos) << error;
}

TEST(PageTemplate, KeepsALineMarkedWithANameOnlyWhereItHasAValue) {
  page_values values;
  values["address"] = "https://example.org/w/";
  values["none"] = "";
  std::string filled, error;
  ASSERT_TRUE(fill_page_template(
      "a\n@?address@<m c=\"@address@p.png\">\n@?none@<m c=\"@none@\">\nb @?none@\n", values, filled,
      error))
      << error;
  EXPECT_EQ(filled, "a\n<m c=\"https://example.org/w/p.png\">\nb @?none@\n");
  EXPECT_FALSE(fill_page_template("@?unknown@x\n", values, filled, error));
  EXPECT_NE(error.find("@?unknown@"), std::string::npos) << error;
}

// Every @name@ or @?name@ the template uses.
std::vector<std::string> template_names(const std::string& page) {
  std::vector<std::string> names;
  for (size_t at = page.find('@'); at != std::string::npos; at = page.find('@', at + 1)) {
    size_t first = at + 1 + (page.compare(at + 1, 1, "?") == 0);
    size_t last = first;
    while (last < page.size() &&
           (std::islower(static_cast<unsigned char>(page[last])) || page[last] == '_'))
      ++last;
    if (last > first && last < page.size() && page[last] == '@') {
      names.push_back(page.substr(first, last - first));
      at = last;
    }
  }
  return names;
}

// "key address" for each preview meta tag of the page, in order.
std::vector<std::string> preview_metas(const std::string& page) {
  std::vector<std::string> found;
  for (size_t at = page.find("<meta "); at != std::string::npos; at = page.find("<meta ", at + 1)) {
    for (const char* key : {"og:url", "og:image", "twitter:image"}) {
      for (const char* attribute : {"property", "name"}) {
        std::string opening = std::string("<meta ") + attribute + "=\"" + key + "\" content=\"";
        if (page.compare(at, opening.size(), opening) != 0) continue;
        size_t content = at + opening.size();
        found.push_back(std::string(key) + " " +
                        page.substr(content, page.find('"', content) - content));
      }
    }
  }
  return found;
}

// The page's link preview: a preview service wants whole addresses, so the
// page names its picture and itself only where the build was told where the
// page lives, and never by a relative address.
TEST(PageTemplate, NamesThePreviewByItsWholeAddressOrNotAtAll) {
  std::ifstream file(INTRO_PAGE_TEMPLATE);
  std::stringstream read;
  read << file.rdbuf();
  const std::string page = read.str();
  ASSERT_FALSE(page.empty()) << INTRO_PAGE_TEMPLATE;
  page_values values;
  for (const std::string& name : template_names(page)) values[name] = "x";
  for (std::string address : {"https://example.org/walruses/", ""}) {
    values["page_address"] = address;
    std::string filled, error;
    ASSERT_TRUE(fill_page_template(page, values, filled, error)) << error;
    std::vector<std::string> named = preview_metas(filled);
    if (address.empty()) {
      EXPECT_TRUE(named.empty()) << named.front();
    } else {
      EXPECT_EQ(named, (std::vector<std::string>{"og:url " + address,
                                                 "og:image " + address + "preview.png",
                                                 "twitter:image " + address + "preview.png"}));
    }
  }
}
}  // namespace
