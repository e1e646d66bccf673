#include "music/hsc_engine.h"

#include "music/hsc_module.h"

#include <initializer_list>

namespace {

// A chip register of a channel or of an operator: its group's base plus the offset.
uint8_t chip_register(int base, int offset) { return static_cast<uint8_t>(base + offset); }

const uint8_t* instrument_record(const hsc_playback& p, int instrument) {
  return p.module + hsc_instrument_size * instrument;
}

bool is_additive(const hsc_playback& p, const hsc_channel& c) {
  return hsc_record_additive(instrument_record(p, c.instrument));
}

// Keys the channel off on the chip without touching its frequency word, so the
// release keeps the pitch it had.
void key_off_on_chip(hsc_playback& p, int channel) {
  uint16_t frequency = p.channels[channel].frequency;
  p.write(chip_register(0xB0, channel), static_cast<uint8_t>((frequency & ~hsc_key_on_bit) >> 8));
}

void change_instrument(hsc_playback& p, int channel, int instrument) {
  hsc_channel& c = p.channels[channel];
  if (c.instrument == instrument) return;
  key_off_on_chip(p, channel);
  c.instrument = static_cast<int16_t>(instrument);
  const uint8_t* record = instrument_record(p, instrument);
  uint8_t modulator = hsc_modulator_offset(channel), carrier = hsc_carrier_offset(channel);
  p.write(chip_register(0x20, carrier), record[hsc_record_carrier_character]);
  p.write(chip_register(0x20, modulator), record[hsc_record_modulator_character]);
  p.write(chip_register(0x60, carrier), record[hsc_record_carrier_attack_decay]);
  p.write(chip_register(0x60, modulator), record[hsc_record_modulator_attack_decay]);
  p.write(chip_register(0x80, carrier), record[hsc_record_carrier_sustain_release]);
  p.write(chip_register(0x80, modulator), record[hsc_record_modulator_sustain_release]);
  p.write(chip_register(0xC0, channel), record[hsc_record_feedback_connection]);
  p.write(chip_register(0xE0, carrier), record[hsc_record_carrier_wave]);
  p.write(chip_register(0xE0, modulator), record[hsc_record_modulator_wave]);
  // The levels reach the chip through the level computation, later in this tick.
  c.carrier_level = record[hsc_record_carrier_level];
  c.modulator_level = record[hsc_record_modulator_level];
  c.carrier_level_due = c.modulator_level_due = true;
  c.fine_tune = hsc_record_fine_tune_step(record);
}

void play_note(hsc_playback& p, int channel, uint8_t note) {
  hsc_channel& c = p.channels[channel];
  if (note == hsc_key_off_note) {
    c.frequency &= static_cast<uint16_t>(~hsc_key_on_bit);
    c.frequency_due = true;
  } else if (note >= 1 && note <= hsc_last_note) {
    key_off_on_chip(p, channel);
    c.frequency = hsc_note_frequency(note);
    c.frequency_due = true;
  }
  // Other values (0x61-0x7E, 0x81-0xFF) would need a block above 7: no note.
}

void slide(hsc_channel& c, int step) {
  c.frequency = static_cast<uint16_t>((c.frequency & 0xFF00) | ((c.frequency + step) & 0xFF));
  c.frequency_due = true;
}

void set_speed(hsc_playback& p, uint8_t ticks) {
  p.speed = ticks;
  p.tick_counter = ticks;
}

void apply_effect(hsc_playback& p, int channel, uint8_t effect) {
  hsc_channel& c = p.channels[channel];
  int x = hsc_effect_amount(effect);
  uint8_t level = hsc_effect_level(effect);
  switch (hsc_effect_kind_of(effect)) {
    case hsc_effect_kind::none: break;
    case hsc_effect_kind::pattern_break:
      p.row = hsc_pattern_rows - 1;  // the row's end then moves on to the next position
      break;
    case hsc_effect_kind::slide_up: slide(c, x + 1); break;
    case hsc_effect_kind::slide_down: slide(c, -(x + 1)); break;
    case hsc_effect_kind::carrier_level:
      c.carrier_level = level;
      c.carrier_level_due = true;
      break;
    case hsc_effect_kind::modulator_level:
      c.modulator_level = level;
      c.modulator_level_due = true;
      break;
    case hsc_effect_kind::volume:
      c.carrier_level = level;
      c.carrier_level_due = true;
      if (is_additive(p, c)) {
        c.modulator_level = level;
        c.modulator_level_due = true;
      }
      break;
    case hsc_effect_kind::speed: set_speed(p, static_cast<uint8_t>(x + 1)); break;
  }
}

void play_event(hsc_playback& p, int channel, const uint8_t* event) {
  if (event[0] == hsc_instrument_note) {
    change_instrument(p, channel, hsc_changed_instrument(event[1]));
    return;
  }
  play_note(p, channel, event[0]);
  apply_effect(p, channel, event[1]);
}

// Arriving at a position after a pattern's last row or a break: a jump or end
// entry sends play elsewhere, and whatever it leads to is played as a pattern.
void advance_position(hsc_playback& p) {
  // A checked module never plays its last position; should one, it loops like an end.
  p.position = static_cast<uint8_t>(p.position + 1u < hsc_order_length ? p.position + 1 : 0);
  uint8_t entry = p.module[hsc_order_offset + p.position];
  if (!hsc_order_jump(entry)) return;
  p.position = static_cast<uint8_t>(hsc_jump_target(entry));
}

void play_row(hsc_playback& p) {
  uint8_t pattern = p.module[hsc_order_offset + p.position];
  const uint8_t* events =
      p.module + hsc_header_size + hsc_pattern_size * pattern + hsc_row_size * p.row;
  for (int channel = 0; channel < hsc_channels; ++channel)
    play_event(p, channel, events + hsc_event_size * channel);
  if (++p.row < hsc_pattern_rows) return;
  p.row = 0;
  advance_position(p);
}

void write_frequency(hsc_playback& p, int channel) {
  hsc_channel& c = p.channels[channel];
  p.write(chip_register(0xA0, channel), static_cast<uint8_t>((c.frequency & 0xFF) + c.fine_tune));
  p.write(chip_register(0xB0, channel), static_cast<uint8_t>(c.frequency >> 8));
  c.frequency_due = false;
}

void write_levels(hsc_playback& p, int channel) {
  hsc_channel& c = p.channels[channel];
  if (c.carrier_level_due)
    p.write(chip_register(0x40, hsc_carrier_offset(channel)),
            hsc_faded_level(c.carrier_level, p.fade_level));
  if (c.modulator_level_due) {
    // An FM modulator shapes the tone rather than the volume: it goes as stored.
    uint8_t value =
        is_additive(p, c) ? hsc_faded_level(c.modulator_level, p.fade_level) : c.modulator_level;
    p.write(chip_register(0x40, hsc_modulator_offset(channel)), value);
  }
  c.carrier_level_due = c.modulator_level_due = false;
}

void update_chip(hsc_playback& p) {
  for (int channel = 0; channel < hsc_channels; ++channel) {
    const hsc_channel& c = p.channels[channel];
    if (c.frequency_due || c.fine_tune != 0) write_frequency(p, channel);
    write_levels(p, channel);
  }
}

void step_fade(hsc_playback& p) {
  if (!p.fade_on || p.fade_level >= 63) return;
  ++p.fade_level;
  for (hsc_channel& c : p.channels) c.carrier_level_due = c.modulator_level_due = true;
}

}  // namespace

uint8_t hsc_faded_level(uint8_t level_byte, uint8_t fade_level) {
  uint8_t key_scale = static_cast<uint8_t>((level_byte & 0xC0) ^ ((level_byte & 0x40) << 1));
  int total = level_byte & 0x3F;
  int faded = 63 - ((63 - total) * (63 - fade_level)) / 63;
  return static_cast<uint8_t>(key_scale | faded);
}

void hsc_silence(hsc_chip_write write) {
  for (int channel = 0; channel < hsc_channels; ++channel) {
    write(chip_register(0xB0, channel), 0);
    for (uint8_t op : {hsc_modulator_offset(channel), hsc_carrier_offset(channel)}) {
      write(chip_register(0x40, op), 0x3F);
      write(chip_register(0x80, op), 0x0F);
    }
  }
}

void hsc_start(hsc_playback& p, const uint8_t* module, hsc_chip_write write) {
  p = hsc_playback{};
  p.module = module;
  p.write = write;
  hsc_silence(write);
  write(0x01, 0x20);  // waveform selection on
  write(0x08, 0x40);  // note-select bit
  write(0xBD, 0x00);  // melodic mode, smaller tremolo and vibrato depths
  for (int channel = 0; channel < hsc_channels; ++channel) {
    p.channels[channel].instrument = -1;
    change_instrument(p, channel, channel);
  }
  p.speed = 2;
  p.tick_counter = 1;
}

void hsc_tick(hsc_playback& p) {
  if (--p.tick_counter == 0) {
    p.tick_counter = p.speed;
    play_row(p);
  }
  update_chip(p);
  step_fade(p);
}

void hsc_fade(hsc_playback& p) { p.fade_on = true; }
