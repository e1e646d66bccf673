#pragma once
// The OPL2 FM chip's registers and the fields each holds, as the chip lays
// them out: a few registers for the whole chip, groups of one register per
// channel (the group's base plus the channel, 0-8) and groups of one register
// per operator (the base plus the operator's offset). The fields keep the
// names the emulators give them.
#include <cstdint>

inline constexpr int opl2_channels = 9;

// A field of a register: `count` bits from bit `start` up.
struct opl2_field {
  int start, count;
};

constexpr int opl2_largest(opl2_field field) { return (1 << field.count) - 1; }

// The field's bits of a register value.
constexpr uint8_t opl2_mask(opl2_field field) {
  return static_cast<uint8_t>(opl2_largest(field) << field.start);
}

// A value (0 to opl2_largest) in the field's place; OR fields together for a register value.
constexpr uint8_t opl2_put(opl2_field field, int value) {
  return static_cast<uint8_t>((value & opl2_largest(field)) << field.start);
}

// The field's value in a register value.
constexpr int opl2_get(opl2_field field, uint8_t value) {
  return (value >> field.start) & opl2_largest(field);
}

// The whole chip's registers.
inline constexpr uint8_t opl2_reg_test = 0x01;
inline constexpr opl2_field opl2_waveform_enable{5, 1};  // lets the wave select registers act
inline constexpr uint8_t opl2_reg_csm_note_select = 0x08;
inline constexpr opl2_field opl2_note_select{6, 1};
inline constexpr uint8_t opl2_reg_rhythm = 0xBD;
inline constexpr opl2_field opl2_lfo_am_depth{7, 1};  // the deeper tremolo
inline constexpr opl2_field opl2_lfo_pm_depth{6, 1};  // the deeper vibrato
inline constexpr opl2_field opl2_rhythm_enable{5, 1};

// Channel registers: base + channel.
inline constexpr uint8_t opl2_reg_frequency_low = 0xA0;  // the F-number's low 8 bits
inline constexpr uint8_t opl2_reg_key_block_frequency = 0xB0;
inline constexpr opl2_field opl2_key_on{5, 1};
inline constexpr opl2_field opl2_block{2, 3};
inline constexpr opl2_field opl2_frequency_high{0, 2};  // the F-number's bits 8-9
inline constexpr uint8_t opl2_reg_feedback_algorithm = 0xC0;
inline constexpr opl2_field opl2_feedback{1, 3};
inline constexpr opl2_field opl2_algorithm{0, 1};  // 1: both operators heard, added

// Operator registers: base + operator offset.
inline constexpr uint8_t opl2_reg_character = 0x20;
inline constexpr opl2_field opl2_lfo_am_enable{7, 1};  // tremolo
inline constexpr opl2_field opl2_lfo_pm_enable{6, 1};  // vibrato
inline constexpr opl2_field opl2_eg_sustain{5, 1};     // holds the note until it is keyed off
inline constexpr opl2_field opl2_ksr{4, 1};            // key-scale rate
inline constexpr opl2_field opl2_multiple{0, 4};
inline constexpr uint8_t opl2_reg_level = 0x40;
inline constexpr opl2_field opl2_ksl{6, 2};          // key-scale level
inline constexpr opl2_field opl2_total_level{0, 6};  // attenuation: 63 the quietest
inline constexpr uint8_t opl2_reg_attack_decay = 0x60;
inline constexpr opl2_field opl2_attack_rate{4, 4};
inline constexpr opl2_field opl2_decay_rate{0, 4};
inline constexpr uint8_t opl2_reg_sustain_release = 0x80;
inline constexpr opl2_field opl2_sustain_level{4, 4};
inline constexpr opl2_field opl2_release_rate{0, 4};  // 15 the fastest
inline constexpr uint8_t opl2_reg_wave_select = 0xE0;
inline constexpr opl2_field opl2_waveform{0, 2};

// The offsets of a channel's two operators: three channels to each row of
// eight offsets, the carrier three after the modulator.
constexpr uint8_t opl2_modulator_offset(int channel) {
  return static_cast<uint8_t>(channel % 3 + 8 * (channel / 3));
}
constexpr uint8_t opl2_carrier_offset(int channel) {
  return static_cast<uint8_t>(opl2_modulator_offset(channel) + 3);
}

// A group's register for a channel or an operator offset.
constexpr uint8_t opl2_register(uint8_t base, int offset) {
  return static_cast<uint8_t>(base + offset);
}
