#pragma once
// Where the parts of an HSC module lie. A module has no header and no count
// field: 128 instruments, a 51-entry order list, then the patterns.
#include <cstddef>
#include <cstdint>

#include "platform/opl2_registers.h"

inline constexpr size_t hsc_instrument_count = 128;
inline constexpr size_t hsc_instrument_size = 12;
inline constexpr size_t hsc_order_offset = hsc_instrument_count * hsc_instrument_size;  // 1536
inline constexpr size_t hsc_order_length = 51;
inline constexpr size_t hsc_header_size = hsc_order_offset + hsc_order_length;  // 1587

// Where each field of an instrument's 12-byte record lies. Each is a value of
// the chip register group of its kind (platform/opl2_registers.h), for the
// channel's operator or for the channel: character, level (through the fade),
// attack and decay, sustain and release, feedback and algorithm, wave select.
// The fine tune (the high four bits) is the player's own.
inline constexpr size_t hsc_record_carrier_character = 0;
inline constexpr size_t hsc_record_modulator_character = 1;
inline constexpr size_t hsc_record_carrier_level = 2;
inline constexpr size_t hsc_record_modulator_level = 3;
inline constexpr size_t hsc_record_carrier_attack_decay = 4;
inline constexpr size_t hsc_record_modulator_attack_decay = 5;
inline constexpr size_t hsc_record_carrier_sustain_release = 6;
inline constexpr size_t hsc_record_modulator_sustain_release = 7;
inline constexpr size_t hsc_record_feedback_connection = 8;
inline constexpr size_t hsc_record_carrier_wave = 9;
inline constexpr size_t hsc_record_modulator_wave = 10;
inline constexpr size_t hsc_record_fine_tune = 11;

// Whether the two operators are added (each heard) rather than one modulating the other.
constexpr bool hsc_record_additive(const uint8_t* record) {
  return opl2_get(opl2_algorithm, record[hsc_record_feedback_connection]) != 0;
}

// A record of zero bytes: an instrument the module leaves undefined, silent.
constexpr bool hsc_record_blank(const uint8_t* record) {
  for (size_t i = 0; i < hsc_instrument_size; ++i)
    if (record[i] != 0) return false;
  return true;
}

// What the player adds to the low byte of every F-number the channel plays,
// 0 to hsc_largest_fine_tune, in the high four bits of its byte.
inline constexpr int hsc_largest_fine_tune = 15;
constexpr uint8_t hsc_record_fine_tune_step(const uint8_t* record) {
  return static_cast<uint8_t>(record[hsc_record_fine_tune] >> 4);
}
constexpr uint8_t hsc_fine_tune_byte(int step) { return static_cast<uint8_t>(step << 4); }

// A pattern is 64 rows of one two-byte event (note, effect) per channel of the chip.
inline constexpr int hsc_channels = opl2_channels;
inline constexpr size_t hsc_pattern_rows = 64;
inline constexpr size_t hsc_event_size = 2;
inline constexpr size_t hsc_row_size = hsc_channels * hsc_event_size;        // 18
inline constexpr size_t hsc_pattern_size = hsc_pattern_rows * hsc_row_size;  // 1152

// An event's note: 1 to hsc_last_note a note to play, 12 to each of the chip's
// eight blocks; hsc_key_off_note a release; hsc_instrument_note an instrument
// change, the instrument's number in the low seven bits of the effect byte.
inline constexpr uint8_t hsc_last_note = 96;
inline constexpr uint8_t hsc_key_off_note = 0x7F;
inline constexpr uint8_t hsc_instrument_note = 0x80;

// Whether an event's note byte plays a note; the other bytes but the release
// and the instrument change (0x61-0x7E, 0x81-0xFF) would need a block above 7,
// and play none.
constexpr bool hsc_plays_note(uint8_t note) { return note >= 1 && note <= hsc_last_note; }

// The instrument an instrument change names; bit 7 of its effect byte is ignored.
constexpr int hsc_changed_instrument(uint8_t effect) { return effect & 0x7F; }

// An event's effect: the high four bits say what it does, the low four by how
// much (x). 0x00 nothing; 0x01 a break to the next position after the row;
// 0x1x and 0x2x a slide up and down by x + 1; 0xAx, 0xBx and 0xCx the
// carrier's, the modulator's or the channel's level (both operators' when
// they are added) to 4x; 0xFx, and every code not named here, a speed of x + 1
// ticks a row.
inline constexpr uint8_t hsc_no_effect = 0x00;
inline constexpr uint8_t hsc_effect_break = 0x01;
inline constexpr uint8_t hsc_effect_slide_up = 0x10;
inline constexpr uint8_t hsc_effect_slide_down = 0x20;
inline constexpr uint8_t hsc_effect_carrier_level = 0xA0;
inline constexpr uint8_t hsc_effect_modulator_level = 0xB0;
inline constexpr uint8_t hsc_effect_volume = 0xC0;
inline constexpr uint8_t hsc_effect_speed = 0xF0;

enum class hsc_effect_kind {
  none,
  pattern_break,
  slide_up,
  slide_down,
  carrier_level,
  modulator_level,
  volume,
  speed
};

constexpr hsc_effect_kind hsc_effect_kind_of(uint8_t effect) {
  if (effect == hsc_no_effect) return hsc_effect_kind::none;
  if (effect == hsc_effect_break) return hsc_effect_kind::pattern_break;
  switch (effect & 0xF0) {
    case hsc_effect_slide_up: return hsc_effect_kind::slide_up;
    case hsc_effect_slide_down: return hsc_effect_kind::slide_down;
    case hsc_effect_carrier_level: return hsc_effect_kind::carrier_level;
    case hsc_effect_modulator_level: return hsc_effect_kind::modulator_level;
    case hsc_effect_volume: return hsc_effect_kind::volume;
    default: return hsc_effect_kind::speed;
  }
}

constexpr int hsc_effect_amount(uint8_t effect) { return effect & 0x0F; }

// The level byte a level or volume effect sets.
constexpr uint8_t hsc_effect_level(uint8_t effect) {
  return static_cast<uint8_t>(4 * hsc_effect_amount(effect));
}

// Order entries below 0x80 name patterns, so no module needs more than 128.
inline constexpr size_t hsc_pattern_limit = 128;

// Whether an order entry sends play elsewhere rather than naming a pattern.
constexpr bool hsc_order_jump(uint8_t entry) { return entry >= 0x80; }

// An entry from 0x80 on is a jump to position entry - 0x80, which is then
// played as a pattern whatever it holds; a jump beyond position 48 goes to 0.
constexpr size_t hsc_jump_target(uint8_t entry) {
  size_t target = entry - 0x80u;
  return target <= 48 ? target : 0;
}

// The entry that ends a module's order list: a jump back to its start.
inline constexpr uint8_t hsc_order_end = 0xFF;

// Why a block of bytes cannot be played as a module, or nullptr when it can.
// A module that passes can never make the player read outside its bytes.
// The text stays valid until the next call on the same thread.
const char* hsc_module_fault(const uint8_t* bytes, size_t size);
