#include "converters/page_maker/text_mode_font.h"

#include <zlib.h>

#include <cstring>

namespace {
// The whole file, through zlib, which reads plain files as they are.
bool read_maybe_gzipped(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  uint8_t chunk[16384];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  bool ok = got == 0;
  gzclose(file);
  if (!ok) error = "cannot read " + path + ": not a readable (gzip) file";
  return ok;
}

uint32_t little32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct psf_layout {
  size_t glyphs_at = 0, count = 0, bytes_each = 0, table_at = 0;
  int width = 0, height = 0;
  bool has_table = false, wide_table = false;  // PSF 1: UCS-2 entries; PSF 2: UTF-8
};

bool read_layout(const std::vector<uint8_t>& bytes, psf_layout& psf) {
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    psf = {4, bytes[2] & 1 ? 512u : 256u, bytes[3], 0, 8, bytes[3], (bytes[2] & 6) != 0, true};
  } else if (bytes.size() >= 32 && little32(bytes.data()) == 0x864ab572) {
    const uint8_t* h = bytes.data();
    psf = {little32(h + 8),
           little32(h + 16),
           little32(h + 20),
           0,
           static_cast<int>(little32(h + 28)),
           static_cast<int>(little32(h + 24)),
           (little32(h + 12) & 1) != 0,
           false};
  } else {
    return false;
  }
  psf.table_at = psf.glyphs_at + psf.count * psf.bytes_each;
  return true;
}

// The first code point of each glyph's entry in the Unicode table (-1: none).
bool first_code_points(const std::vector<uint8_t>& bytes, const psf_layout& psf,
                       std::vector<long>& first) {
  first.assign(psf.count, -1);
  size_t at = psf.table_at;
  for (size_t g = 0; g < psf.count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (at >= bytes.size()) return false;
      long code = 0;
      if (psf.wide_table) {
        if (at + 1 >= bytes.size()) return false;
        code = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        if (code == 0xffff) break;
        if (code == 0xfffe) {
          in_sequence = true;
          continue;
        }
      } else {
        uint8_t lead = bytes[at];
        if (lead == 0xff) {
          ++at;
          break;
        }
        if (lead == 0xfe) {
          ++at;
          in_sequence = true;
          continue;
        }
        int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
        code = more ? lead & (0x3f >> more) : lead;
        if (at + more >= bytes.size()) return false;
        for (int i = 1; i <= more; ++i) code = code << 6 | (bytes[at + i] & 0x3f);
        at += 1 + more;
      }
      if (!in_sequence && first[g] < 0) first[g] = code;
    }
  }
  return true;
}
}  // namespace

bool read_text_mode_font(const std::string& path, text_mode_font& font, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!read_maybe_gzipped(path, bytes, error)) return false;
  psf_layout psf;
  auto fault = [&](const std::string& what) {
    error = path + ": " + what;
    return false;
  };
  if (!read_layout(bytes, psf)) return fault("not a PSF console font");
  if (psf.width != 8)
    return fault("glyphs are " + std::to_string(psf.width) + " dots wide; the text mode's are 8");
  if (psf.height < 8 || psf.height > 32 || psf.bytes_each != static_cast<size_t>(psf.height))
    return fault("glyphs of " + std::to_string(psf.height) + " rows; wanted 8 to 32");
  if (psf.count < 256)
    return fault("only " + std::to_string(psf.count) + " glyphs; the text mode has 256");
  if (psf.table_at > bytes.size()) return fault("the file ends inside its glyphs");
  if (psf.has_table) {
    std::vector<long> first;
    if (!first_code_points(bytes, psf, first))
      return fault("the file ends inside its Unicode table");
    for (long code = 0x20; code < 0x7f; ++code)
      if (first[code] != code)
        return fault("glyph " + std::to_string(code) + " is not '" +
                     std::string(1, static_cast<char>(code)) +
                     "': not a font in the PC's own order");
  }
  font.height = psf.height;
  font.glyphs.assign(bytes.begin() + psf.glyphs_at,
                     bytes.begin() + psf.glyphs_at + 256 * psf.bytes_each);
  return true;
}

std::vector<uint8_t> text_font_sheet(const text_mode_font& font) {
  const int width = text_sheet_columns * text_cell_width, rows = 256 / text_sheet_columns;
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * rows * font.height, 0);
  for (int g = 0; g < 256; ++g) {
    bool joins = g >= 0xc0 && g <= 0xdf;
    int left = g % text_sheet_columns * text_cell_width, top = g / text_sheet_columns * font.height;
    for (int y = 0; y < font.height; ++y) {
      uint8_t bits = font.glyphs[g * font.height + y];
      uint8_t* row = &sheet[static_cast<size_t>(top + y) * width + left];
      for (int x = 0; x < 8; ++x) row[x] = bits >> (7 - x) & 1;
      row[8] = joins ? row[7] : 0;
    }
  }
  return sheet;
}
