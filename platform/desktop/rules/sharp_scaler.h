#pragma once
// Enlarges the 320x200 picture to any size on the CPU, sharp: every output
// pixel takes the colour of the one picture pixel it lies on, and only those
// that straddle the seam between two are blended, by how much of each they
// cover. At whole factors nothing is blended; at others no picture pixel is
// drawn wider or taller than another by more than the blended seam.
#include <cstdint>
#include <vector>

struct scale_step {
  uint16_t source;  // the picture pixel at the output pixel's start
  uint16_t weight;  // its share of the output pixel, in 256ths; the rest is source + 1
};

// One step per output pixel along an axis of `source_size` picture pixels.
std::vector<scale_step> sharp_scale_steps(int source_size, int output_size);

struct sharp_scaler {
  int width = 0, height = 0;
  std::vector<scale_step> columns;
  int whole_factor = 0;  // columns per picture pixel when that is whole, else 0
  std::vector<scale_step> rows;
  std::vector<uint32_t> row_colours;    // one picture row through the colours
  std::vector<uint32_t> spare_rows[2];  // enlarged rows that no output row holds
};

sharp_scaler sharp_scaler_for(int width, int height);

// Writes scaler.width x scaler.height ARGB pixels, `pitch` bytes from row to
// row. With `changed_rows` (one flag per picture row), only the output rows
// that show a changed picture row are written; the others keep what they had.
void sharp_scale(sharp_scaler& scaler, const uint8_t* memory, const uint32_t colours[256],
                 void* out, int pitch, const uint8_t* changed_rows = nullptr);

// Whether sharp_scale writes output row `y` for these changed picture rows.
inline bool sharp_scale_writes_row(const sharp_scaler& scaler, int y, const uint8_t* changed_rows) {
  const scale_step& step = scaler.rows[y];
  return !changed_rows || changed_rows[step.source] ||
         (step.weight != 256 && changed_rows[step.source + 1]);
}
