#pragma once
// Lays a score out as the module's bytes: the instrument table, the order
// list and the patterns at their fixed offsets.
#include <cstdint>
#include <vector>

#include "converters/score_compiler/diagnostics.h"
#include "converters/score_compiler/score.h"

inline constexpr int order_offset = int{hsc_order_offset};
inline constexpr int patterns_offset = int{hsc_header_size};

// The number of patterns when they are numbered 0 to N-1 without a gap;
// otherwise -1, with a complaint.
int pattern_count(const score& song, diagnostics& problems);

// Returns false, with complaints, when the score cannot be laid out.
bool build_module(const score& song, std::vector<uint8_t>& module, diagnostics& problems);
