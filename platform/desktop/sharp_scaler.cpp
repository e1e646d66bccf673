#include "sharp_scaler.h"

#include <cstring>
#include <utility>

namespace {
constexpr int columns = 320;
constexpr int rows = 200;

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

void enlarge_row(const sharp_scaler& scaler, const uint8_t* indices, const uint32_t colours[256],
                 uint32_t* out) {
  for (int x = 0; x < scaler.width; ++x) {
    const scale_step& step = scaler.columns[x];
    uint32_t colour = colours[indices[step.source]];
    out[x] = step.weight == 256 ? colour : blend(colour, colours[indices[step.source + 1]], step.weight);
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
  scaler.rows = sharp_scale_steps(rows, height);
  scaler.upper_row.resize(width);
  scaler.lower_row.resize(width);
  return scaler;
}

void sharp_scale(sharp_scaler& scaler, const uint8_t* memory, const uint32_t colours[256],
                 void* out, int pitch) {
  int upper = -1, lower = -1;  // which picture rows the two buffers hold
  auto enlarged = [&](int row) -> const uint32_t* {
    if (row == upper) return scaler.upper_row.data();
    if (row == lower) return scaler.lower_row.data();
    // Rows are asked for in rising order: the older buffer is free.
    std::swap(scaler.upper_row, scaler.lower_row);
    upper = lower;
    lower = row;
    enlarge_row(scaler, memory + row * columns, colours, scaler.lower_row.data());
    return scaler.lower_row.data();
  };
  auto* line = static_cast<uint8_t*>(out);
  for (int y = 0; y < scaler.height; ++y, line += pitch) {
    const scale_step& step = scaler.rows[y];
    const uint32_t* first = enlarged(step.source);
    auto* target = reinterpret_cast<uint32_t*>(line);
    if (step.weight == 256) {
      std::memcpy(target, first, scaler.width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* second = enlarged(step.source + 1);
    first = enlarged(step.source);
    blend_rows(reinterpret_cast<const uint8_t*>(first), reinterpret_cast<const uint8_t*>(second),
               step.weight, reinterpret_cast<uint8_t*>(target), scaler.width * 4);
  }
}
