#include "music/hsc_engine.h"

#include "music/hsc_module.h"

#include <initializer_list>

namespace {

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
  p.write(opl2_register(opl2_reg_key_block_frequency, channel),
          static_cast<uint8_t>((frequency & ~hsc_key_on_bit) >> 8));
}

void change_instrument(hsc_playback& p, int channel, int instrument) {
  hsc_channel& c = p.channels[channel];
  if (c.instrument == instrument) return;
  key_off_on_chip(p, channel);
  c.instrument = static_cast<int16_t>(instrument);
  const uint8_t* record = instrument_record(p, instrument);
  uint8_t modulator = opl2_modulator_offset(channel), carrier = opl2_carrier_offset(channel);
  p.write(opl2_register(opl2_reg_character, carrier), record[hsc_record_carrier_character]);
  p.write(opl2_register(opl2_reg_character, modulator), record[hsc_record_modulator_character]);
  p.write(opl2_register(opl2_reg_attack_decay, carrier), record[hsc_record_carrier_attack_decay]);
  p.write(opl2_register(opl2_reg_attack_decay, modulator),
          record[hsc_record_modulator_attack_decay]);
  p.write(opl2_register(opl2_reg_sustain_release, carrier),
          record[hsc_record_carrier_sustain_release]);
  p.write(opl2_register(opl2_reg_sustain_release, modulator),
          record[hsc_record_modulator_sustain_release]);
  p.write(opl2_register(opl2_reg_feedback_algorithm, channel),
          record[hsc_record_feedback_connection]);
  p.write(opl2_register(opl2_reg_wave_select, carrier), record[hsc_record_carrier_wave]);
  p.write(opl2_register(opl2_reg_wave_select, modulator), record[hsc_record_modulator_wave]);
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
  } else if (hsc_plays_note(note)) {
    key_off_on_chip(p, channel);
    c.frequency = hsc_note_frequency(note);
    c.frequency_due = true;
  }
}

void slide(hsc_channel& c, int step) {
  int low = (c.frequency & 0xFF) + step;
  if (low < 0 || low > 0xFF) ++c.wrapped_slides;
  c.frequency = static_cast<uint16_t>((c.frequency & 0xFF00) | (low & 0xFF));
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
  p.write(opl2_register(opl2_reg_frequency_low, channel),
          static_cast<uint8_t>((c.frequency & 0xFF) + c.fine_tune));
  p.write(opl2_register(opl2_reg_key_block_frequency, channel),
          static_cast<uint8_t>(c.frequency >> 8));
  c.frequency_due = false;
}

uint8_t written_level(const hsc_playback& p, const hsc_channel& c, uint8_t level, bool carrier) {
  bool faded = hsc_level_faded(instrument_record(p, c.instrument), carrier);
  return faded ? hsc_faded_level(level, p.fade_level) : level;
}

void write_levels(hsc_playback& p, int channel) {
  hsc_channel& c = p.channels[channel];
  if (c.carrier_level_due)
    p.write(opl2_register(opl2_reg_level, opl2_carrier_offset(channel)),
            written_level(p, c, c.carrier_level, true));
  if (c.modulator_level_due)
    p.write(opl2_register(opl2_reg_level, opl2_modulator_offset(channel)),
            written_level(p, c, c.modulator_level, false));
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
  if (!p.fade_on || p.fade_level >= hsc_fade_steps) return;
  ++p.fade_level;
  for (hsc_channel& c : p.channels) c.carrier_level_due = c.modulator_level_due = true;
}

}  // namespace

uint8_t hsc_faded_level(uint8_t level_byte, uint8_t fade_level) {
  uint8_t exchanged = hsc_exchanged_key_scale(level_byte);
  constexpr int quietest = opl2_largest(opl2_total_level);
  int total = opl2_get(opl2_total_level, exchanged);
  int faded = quietest - ((quietest - total) * (hsc_fade_steps - fade_level)) / hsc_fade_steps;
  return static_cast<uint8_t>((exchanged & opl2_mask(opl2_ksl)) |
                              opl2_put(opl2_total_level, faded));
}

void hsc_silence(hsc_chip_write write) {
  for (int channel = 0; channel < hsc_channels; ++channel) {
    write(opl2_register(opl2_reg_key_block_frequency, channel), 0);
    for (uint8_t op : {opl2_modulator_offset(channel), opl2_carrier_offset(channel)}) {
      write(opl2_register(opl2_reg_level, op),
            opl2_put(opl2_total_level, opl2_largest(opl2_total_level)));
      write(opl2_register(opl2_reg_sustain_release, op),
            opl2_put(opl2_release_rate, opl2_largest(opl2_release_rate)));
    }
  }
}

void hsc_start(hsc_playback& p, const uint8_t* module, hsc_chip_write write) {
  p = hsc_playback{};
  p.module = module;
  p.write = write;
  hsc_silence(write);
  write(opl2_reg_test, opl2_put(opl2_waveform_enable, 1));
  write(opl2_reg_csm_note_select, opl2_put(opl2_note_select, 1));
  // Nine melodic channels, with the smaller tremolo and vibrato depths.
  write(opl2_reg_rhythm, 0);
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
