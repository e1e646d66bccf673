#pragma once
// Where the parts of an HSC module lie. A module has no header and no count
// field: 128 instruments, a 51-entry order list, then the patterns.
#include <cstddef>
#include <cstdint>

inline constexpr size_t hsc_instrument_count = 128;
inline constexpr size_t hsc_instrument_size = 12;
inline constexpr size_t hsc_order_offset = hsc_instrument_count * hsc_instrument_size;  // 1536
inline constexpr size_t hsc_order_length = 51;
inline constexpr size_t hsc_header_size = hsc_order_offset + hsc_order_length;  // 1587

// A pattern is 64 rows of one two-byte event (note, effect) per channel.
inline constexpr int hsc_channels = 9;
inline constexpr size_t hsc_pattern_rows = 64;
inline constexpr size_t hsc_event_size = 2;
inline constexpr size_t hsc_row_size = hsc_channels * hsc_event_size;        // 18
inline constexpr size_t hsc_pattern_size = hsc_pattern_rows * hsc_row_size;  // 1152

// Order entries below 0x80 name patterns, so no module needs more than 128.
inline constexpr size_t hsc_pattern_limit = 128;

// Why a block of bytes cannot be played as a module, or nullptr when it can.
// A module that passes can never make the player read outside its bytes.
// The text stays valid until the next call on the same thread.
const char* hsc_module_fault(const uint8_t* bytes, size_t size);
