#pragma once
// The facts the intro's song must have, whatever its music: its size and
// pattern count, its order list, which instruments it defines, which notes
// and effects it uses, and how long one pass plays.
#include <cstdint>
#include <vector>

#include "converters/score_compiler/diagnostics.h"
#include "converters/score_compiler/pass_walk.h"
#include "converters/score_compiler/score.h"

inline constexpr int song_patterns = 11;
inline constexpr int song_bytes = int{hsc_header_size} + song_patterns * pattern_size;  // 14259
inline constexpr int song_positions = 32;
inline constexpr uint8_t song_last_order_entry = 0x11;
inline constexpr int song_highest_note = 85;
inline constexpr int song_pass_rows = 1952;
inline constexpr int song_pass_ticks = 3954;
inline constexpr int song_loop_speed = 2;

// Returns false, with one complaint per broken fact.
bool check_song_facts(const score& song, const std::vector<uint8_t>& module,
                      const pass_summary& pass, diagnostics& problems);
