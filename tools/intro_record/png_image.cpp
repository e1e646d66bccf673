/*
 * Turns the indexed pixels of VGA memory into a PNG without going through full colour: the colour
 * table becomes the palette and scaling repeats the indices. save_frame_png adds a file that takes
 * its final name only on commit.
 */
#include "tools/intro_record/png_image.h"

#include <vector>

#include "tools/common/output_file.h"
#include "tools/common/png_writer.h"

bool write_frame_png(std::FILE* file, const uint8_t* memory, const uint8_t* colours,
                     frame_scale scale) {
  uint8_t rgb[vga_colour_table_size];
  colour_table_to_rgb(colours, rgb);
  // The picture refers to this buffer, so it must outlive write_png.
  std::vector<uint8_t> indices;
  scale_indices(memory, scale, indices);
  // Flat colour areas compress well without filters, and quickly.
  png_picture picture{scaled_width(scale), scaled_height(scale), rgb, indices.data(), true};
  return write_png(file, picture);
}

bool save_frame_png(const std::string& path, const uint8_t* memory, const uint8_t* colours,
                    frame_scale scale, std::string& error) {
  output_file file;
  if (!file.open(path)) {
    error = file.problem();
    return false;
  }
  if (!write_frame_png(file.stream(), memory, colours, scale)) {
    error = "cannot write " + path;
    return false;
  }
  if (!file.commit()) {
    error = file.problem();
    return false;
  }
  return true;
}
