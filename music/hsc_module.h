#pragma once
// Where the parts of an HSC module lie. A module has no header and no count
// field: 128 instruments, a 51-entry order list, then the patterns.
#include <cstddef>
#include <cstdint>

inline constexpr size_t hsc_instrument_size = 12;
inline constexpr size_t hsc_order_offset = 128 * hsc_instrument_size;  // 1536
inline constexpr size_t hsc_order_length = 51;
inline constexpr size_t hsc_header_size = hsc_order_offset + hsc_order_length;  // 1587
inline constexpr size_t hsc_pattern_size = 64 * 9 * 2;  // 1152: 64 rows of 9 two-byte events

// Why a block of bytes cannot be played as a module, or nullptr when it can.
// A module that passes can never make the player read outside its bytes.
// The text stays valid until the next call on the same thread.
const char* hsc_module_fault(const uint8_t* bytes, size_t size);
