#pragma once
// Playback of an HSC module on an OPL2 chip, one timer tick at a time. The
// engine knows no machine: every register write goes through the function it
// is given, so the same engine drives a real chip, an emulator or a recorder.
#include <cstdint>

#include "music/hsc_module.h"
#include "platform/opl2_registers.h"

// A channel's frequency word is what its two frequency registers hold, the
// key-on, block and F-number's high bits above the F-number's low byte.
inline constexpr uint16_t hsc_key_on_bit = opl2_mask(opl2_key_on) << 8;

// The frequency word a note from 1 to hsc_last_note plays: its semitone's
// F-number with the key-on bit, the block (12 semitones each) in bits 10-12.
inline constexpr uint16_t hsc_semitone_frequency[12] = {8555, 8577, 8600, 8624, 8650, 8677,
                                                        8706, 8736, 8769, 8803, 8839, 8878};
constexpr uint16_t hsc_note_frequency(uint8_t note) {
  int n = note - 1;
  return static_cast<uint16_t>((n / 12) * 1024 + hsc_semitone_frequency[n % 12]);
}

using hsc_chip_write = void (*)(uint8_t reg, uint8_t value);

struct hsc_channel {
  int16_t instrument;     // -1 before the first load
  uint16_t frequency;     // F-number bits 0-9, block bits 10-12, key-on bit 13
  uint8_t fine_tune;      // added to the low byte at every frequency write
  uint8_t carrier_level;  // level bytes in the module's coding
  uint8_t modulator_level;
  bool frequency_due;  // the chip's frequency registers are out of date
  bool carrier_level_due;
  bool modulator_level_due;
  // Slides so far that carried out of the F-number's low byte or borrowed
  // from it, so that the pitch jumped: for a score's checks, not for playing.
  uint16_t wrapped_slides;
};

// The fade lowers every heard level to the quietest in this many steps, one a tick.
inline constexpr uint8_t hsc_fade_steps = 63;

struct hsc_playback {
  const uint8_t* module;
  hsc_chip_write write;
  uint8_t position;      // 0-50
  uint8_t row;           // 0-63
  uint8_t speed;         // ticks per row, 1-16
  uint8_t tick_counter;  // ticks left until the next row
  bool fade_on;
  uint8_t fade_level;  // 0 to hsc_fade_steps
  hsc_channel channels[hsc_channels];
};

// Silences and sets up the chip, then readies `module` (which must pass
// hsc_module_fault) to play from its beginning at the next tick.
void hsc_start(hsc_playback& playback, const uint8_t* module, hsc_chip_write write);

// The work of one timer tick: maybe a row, the chip brought up to date, a fade step.
void hsc_tick(hsc_playback& playback);

// Starts the fade-out; a fade already running goes on from where it is.
void hsc_fade(hsc_playback& playback);

// Leaves the chip silent at once: every channel keyed off and every operator
// at its greatest attenuation with the fastest release.
void hsc_silence(hsc_chip_write write);

// Whether the player writes an operator's level through hsc_faded_level: the
// carrier's always, the modulator's only where both operators are heard. An FM
// modulator shapes the tone rather than the volume, and goes as stored.
constexpr bool hsc_level_faded(const uint8_t* record, bool carrier) {
  return carrier || hsc_record_additive(record);
}

// A level byte with key-scale levels 1 and 3 exchanged, as hsc_faded_level
// reads the stored byte. The exchange undoes itself, so it also gives the
// byte to store for the level the chip is to get.
constexpr uint8_t hsc_exchanged_key_scale(uint8_t level_byte) {
  int key_scale = opl2_get(opl2_ksl, level_byte);
  return static_cast<uint8_t>((level_byte & ~opl2_mask(opl2_ksl)) |
                              opl2_put(opl2_ksl, key_scale ^ ((key_scale & 1) << 1)));
}

// The value for an operator's level register: key-scale level 1 and 3 exchanged,
// total level lowered by the fade.
uint8_t hsc_faded_level(uint8_t level_byte, uint8_t fade_level);
