#include "platform/desktop/rules/sharp_scaler.h"

#include <cstring>

#include "platform/vga.h"

namespace {
constexpr int columns = vga_columns;
constexpr int rows = vga_rows;

// Blends two ARGB colours, `weight` 256ths of the first, two channels at a time.
uint32_t blend(uint32_t first, uint32_t second, uint32_t weight) {
  uint32_t rest = 256 - weight;
  uint32_t red_blue = ((first & 0x00FF00FFu) * weight + (second & 0x00FF00FFu) * rest) >> 8;
  uint32_t alpha_green = ((first >> 8 & 0x00FF00FFu) * weight + (second >> 8 & 0x00FF00FFu) * rest);
  return (red_blue & 0x00FF00FFu) | (alpha_green & 0xFF00FF00u);
}

// The same blend over whole rows, byte by byte, which compilers turn into vector code.
void blend_rows(const uint8_t* first, const uint8_t* second, uint32_t weight, uint8_t* out,
                int bytes) {
  uint32_t rest = 256 - weight;
  for (int i = 0; i < bytes; ++i)
    out[i] = static_cast<uint8_t>((first[i] * weight + second[i] * rest) >> 8);
}

template <int factor>
void repeat_each(const uint32_t* colours, uint32_t* out) {
  for (int x = 0; x < columns; ++x)
    for (int i = 0; i < factor; ++i) out[x * factor + i] = colours[x];
}

void enlarge_row(sharp_scaler& scaler, const uint8_t* indices, const uint32_t colours[256],
                 uint32_t* out) {
  uint32_t* row = scaler.row_colours.data();
  for (int x = 0; x < columns; ++x) row[x] = colours[indices[x]];
  switch (scaler.whole_factor) {
    case 1: std::memcpy(out, row, columns * sizeof(uint32_t)); return;
    case 2: repeat_each<2>(row, out); return;
    case 3: repeat_each<3>(row, out); return;
    case 4: repeat_each<4>(row, out); return;
    case 5: repeat_each<5>(row, out); return;
    case 6: repeat_each<6>(row, out); return;
    default: break;
  }
  const scale_step* steps = scaler.columns.data();
  for (int x = 0, width = scaler.width; x < width; ++x) {
    uint32_t colour = row[steps[x].source];
    out[x] =
        steps[x].weight == 256 ? colour : blend(colour, row[steps[x].source + 1], steps[x].weight);
  }
}
}  // namespace

std::vector<scale_step> sharp_scale_steps(int source_size, int output_size) {
  std::vector<scale_step> steps(output_size);
  for (int i = 0; i < output_size; ++i) {
    // Output pixel i spans [i, i + 1) output units; picture pixel a ends at (a + 1) * N / S.
    int64_t start = int64_t{i} * source_size;  // in units of 1 / output_size picture pixels
    auto a = static_cast<int>(start / output_size);
    int64_t seam = int64_t{a + 1} * output_size;  // in units of 1 / source_size output pixels
    int64_t covered = seam - start;               // of output pixel i by picture pixel a, likewise
    steps[i].source = static_cast<uint16_t>(a);
    steps[i].weight = 256;
    if (covered < source_size && a + 1 < source_size)
      steps[i].weight = static_cast<uint16_t>((covered * 256 + source_size / 2) / source_size);
  }
  return steps;
}

sharp_scaler sharp_scaler_for(int width, int height) {
  sharp_scaler scaler;
  scaler.width = width;
  scaler.height = height;
  scaler.columns = sharp_scale_steps(columns, width);
  scaler.whole_factor = width % columns == 0 ? width / columns : 0;
  scaler.rows = sharp_scale_steps(rows, height);
  scaler.row_colours.resize(columns);
  for (auto& spare : scaler.spare_rows) spare.resize(width);
  return scaler;
}

void sharp_scale(sharp_scaler& scaler, const uint8_t* memory, const uint32_t colours[256],
                 void* out, int pitch, const uint8_t* changed_rows) {
  // The last two picture rows enlarged, by parity, and where each lies: in an
  // output row already written, or in a spare. Rows are asked for in rising
  // order, and only a row and the next are ever needed together.
  int held[2] = {-1, -1};
  const uint32_t* held_at[2] = {nullptr, nullptr};
  auto enlarged = [&](int row, uint32_t* into) -> const uint32_t* {
    int slot = row & 1;
    if (held[slot] == row) return held_at[slot];
    if (!into) into = scaler.spare_rows[slot].data();
    enlarge_row(scaler, memory + row * columns, colours, into);
    held[slot] = row;
    held_at[slot] = into;
    return into;
  };
  const size_t row_bytes = scaler.width * sizeof(uint32_t);
  auto* line = static_cast<uint8_t*>(out);
  for (int y = 0; y < scaler.height; ++y, line += pitch) {
    if (!sharp_scale_writes_row(scaler, y, changed_rows)) continue;
    const scale_step& step = scaler.rows[y];
    auto* target = reinterpret_cast<uint32_t*>(line);
    if (step.weight == 256) {
      const uint32_t* first = enlarged(step.source, target);
      if (first != target) std::memcpy(target, first, row_bytes);
      continue;
    }
    const uint32_t* first = enlarged(step.source, nullptr);
    const uint32_t* second = enlarged(step.source + 1, nullptr);
    blend_rows(reinterpret_cast<const uint8_t*>(first), reinterpret_cast<const uint8_t*>(second),
               step.weight, reinterpret_cast<uint8_t*>(target), scaler.width * 4);
  }
}
