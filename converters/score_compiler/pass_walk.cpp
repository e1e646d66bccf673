#include "converters/score_compiler/pass_walk.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {
constexpr int start_speed = 2;
constexpr int row_limit = 20000;
constexpr int key_on_bit = 0x2000;  // in the player's frequency word
constexpr int frequency_table[12] = {8555, 8577, 8600, 8624, 8650, 8677, 8706, 8736, 8769, 8803, 8839, 8878};

struct channel_state {
  int instrument = 0;
  int frequency = 0;  // the player's frequency word; 0 before the first note
  bool keyed = false;  // whether the chip's channel is keyed on
  int note_line = 0;   // the score line of the note that keyed it
  // What the chip hears of the channel besides its note: the level bytes, and
  // the score line that last set each of the three (0: the player's start).
  int carrier_level = 0;
  int modulator_level = 0;
  int instrument_line = 0;
  int carrier_line = 0;
  int modulator_line = 0;
};

struct walker {
  const score& song;
  diagnostics& problems;
  pass_summary& pass;
  channel_state channels[channel_count];
  channel_state heard_at_start[channel_count];  // after the pass's first row
  int speed = start_speed;
  bool failed = false;

  void complain(int line, const std::string& text) {
    problems.add(line, text);
    failed = true;
  }
};

int fine_tune_of(const score& song, int instrument) {
  return hsc_record_fine_tune_step(song.instruments[instrument].bytes.data());
}

bool additive(const score& song, int instrument) { return hsc_record_additive(song.instruments[instrument].bytes.data()); }

// Bit 5 of an operator's first register holds the note at its sustain level
// until it is keyed off; without it the note dies away by itself.
bool sustains(const score& song, int instrument) {
  const auto& bytes = song.instruments[instrument].bytes;
  return (bytes[hsc_record_carrier_character] & 0x20) != 0 ||
         (additive(song, instrument) && (bytes[hsc_record_modulator_character] & 0x20) != 0);
}

bool blank(const score& song, int instrument) {
  for (uint8_t byte : song.instruments[instrument].bytes)
    if (byte != 0) return false;
  return true;
}

void load_instrument(const score& song, channel_state& state, int instrument, int line) {
  state.instrument = instrument;
  state.carrier_level = song.instruments[instrument].bytes[hsc_record_carrier_level];
  state.modulator_level = song.instruments[instrument].bytes[hsc_record_modulator_level];
  state.instrument_line = state.carrier_line = state.modulator_line = line;
}

// What an event does to the channel's instrument and levels, as the player
// does it: a change to the instrument already held changes nothing.
void set_instrument_and_levels(const score& song, channel_state& state, const score_event& event, int line) {
  if (event.note == hsc_instrument_note) {
    if ((event.effect & 0x7F) != state.instrument) load_instrument(song, state, event.effect & 0x7F, line);
    return;
  }
  int effect = event.effect, level = 4 * (effect & 0x0F);
  bool carrier = (effect >= 0xA0 && effect <= 0xAF) || (effect >= 0xC0 && effect <= 0xCF);
  bool modulator = (effect >= 0xB0 && effect <= 0xBF) || (effect >= 0xC0 && effect <= 0xCF && additive(song, state.instrument));
  if (carrier) state.carrier_level = level, state.carrier_line = line;
  if (modulator) state.modulator_level = level, state.modulator_line = line;
}

// The player adds slides and the fine tune to the F-number's low byte alone,
// so crossing 0 or 255 throws the pitch far off.
void check_written_pitch(walker& w, int channel, int line) {
  const channel_state& state = w.channels[channel];
  if (state.frequency == 0) return;
  if ((state.frequency & 0xFF) + fine_tune_of(w.song, state.instrument) > 0xFF)
    w.complain(line, "channel " + std::to_string(channel) + ": the fine tune of instrument " +
                         std::to_string(state.instrument) + " wraps the pitch of this note");
}

void slide(walker& w, int channel, int amount, int line) {
  channel_state& state = w.channels[channel];
  if (state.frequency == 0) return;
  int low = (state.frequency & 0xFF) + amount;
  if (low < 0 || low > 0xFF) {
    w.complain(line, "channel " + std::to_string(channel) + ": the slide wraps the pitch (the F-number's low byte would go from " +
                         std::to_string(state.frequency & 0xFF) + " to " + std::to_string(low) + ")");
    return;
  }
  state.frequency = (state.frequency & ~0xFF) | low;
  state.keyed = (state.frequency & key_on_bit) != 0;
  check_written_pitch(w, channel, line);
}

void play_note(walker& w, int channel, int note, int line) {
  channel_state& state = w.channels[channel];
  if (blank(w.song, state.instrument))
    w.complain(line, "channel " + std::to_string(channel) + " plays a note with instrument " +
                         std::to_string(state.instrument) + ", which is blank: change its instrument first");
  state.frequency = ((note - 1) / 12) * 1024 + frequency_table[(note - 1) % 12];
  state.keyed = true;
  state.note_line = line;
  check_written_pitch(w, channel, line);
}

// Returns true when the event breaks the pattern.
bool play_event(walker& w, int channel, const score_event& event, int line) {
  channel_state& state = w.channels[channel];
  if (event.note == hsc_instrument_note) {
    int instrument = event.effect & 0x7F;
    if (instrument != state.instrument) {
      // The change keys the chip off; a fine tune rewrites the frequency in
      // the same tick, which strikes a held note again.
      state.keyed = fine_tune_of(w.song, instrument) != 0 && (state.frequency & key_on_bit) != 0;
    }
    set_instrument_and_levels(w.song, state, event, line);
    check_written_pitch(w, channel, line);
    return false;
  }
  set_instrument_and_levels(w.song, state, event, line);
  if (event.note >= 1 && event.note <= hsc_last_note) play_note(w, channel, event.note, line);
  if (event.note == hsc_key_off_note) {
    state.frequency &= ~key_on_bit;
    state.keyed = false;
  }
  int effect = event.effect;
  int x = effect & 0x0F;
  if (effect == 0x00) return false;
  if (effect == 0x01) return true;
  if (effect >= 0x10 && effect <= 0x1F) slide(w, channel, x + 1, line);
  else if (effect >= 0x20 && effect <= 0x2F) slide(w, channel, -(x + 1), line);
  else if (effect < 0xA0 || effect > 0xCF) w.speed = x + 1;
  return false;
}

int row_line(const score& song, int pattern, int row) {
  int line = song.patterns[pattern].row_lines[row];
  return line != 0 ? line : song.patterns[pattern].line;
}

// Plays one row; returns true when the pattern breaks after it.
bool play_row(walker& w, int pattern, int row) {
  bool breaks = false;
  int line = row_line(w.song, pattern, row);
  for (int channel = 0; channel < channel_count; ++channel)
    breaks = play_event(w, channel, w.song.patterns[pattern].rows[row][channel], line) || breaks;
  w.pass.rows += 1;
  w.pass.ticks += w.speed;
  w.pass.line_of_last_row = line;
  return breaks;
}

// The position that play moves on to from this one; 0 ends the pass.
int next_position(const score& song, int position) {
  int next = position + 1;
  if (next >= order_length) return 0;
  int entry = song.order[next].value;
  if (entry == hsc_order_end) return 0;
  if (entry >= 0x80) return static_cast<int>(hsc_jump_target(static_cast<uint8_t>(entry)));
  return next;
}

// Nothing resets the chip when play comes back to position 0, so a held note
// left keyed on rings on into the next pass.
void check_released_at_loop(walker& w) {
  for (int channel = 0; channel < channel_count; ++channel) {
    const channel_state& state = w.channels[channel];
    if (!state.keyed || !sustains(w.song, state.instrument)) continue;
    w.complain(state.note_line, "channel " + std::to_string(channel) +
                                    " is still sounding when the pass loops: this note, on instrument " +
                                    std::to_string(state.instrument) +
                                    " which holds its notes, is never released (end it with === by the last row)");
  }
}

void complain_at_loop(walker& w, int channel, const std::string& field, const std::string& looped,
                      const std::string& started, int line) {
  w.complain(line, "channel " + std::to_string(channel) + ": " + field + " is " + looped +
                       " when the second pass begins but " + started +
                       " when the song begins: the pass leaves it so here; set it again before the loop");
}

// Nothing is reset when play comes back to position 0 either, so the second
// pass begins with the instruments and levels the first left behind. Its
// first row is played on them, and what the chip then hears must be what it
// heard after the first row of the song.
void check_state_at_loop(walker& w) {
  int pattern = w.song.order[0].value;
  for (int channel = 0; channel < channel_count; ++channel) {
    channel_state looped = w.channels[channel];
    set_instrument_and_levels(w.song, looped, w.song.patterns[pattern].rows[0][channel], row_line(w.song, pattern, 0));
    const channel_state& started = w.heard_at_start[channel];
    if (looped.instrument != started.instrument) {
      complain_at_loop(w, channel, "the instrument", std::to_string(looped.instrument), std::to_string(started.instrument),
                       looped.instrument_line);
      continue;
    }
    if (looped.carrier_level != started.carrier_level)
      complain_at_loop(w, channel, "the carrier's level", hex_byte(looped.carrier_level), hex_byte(started.carrier_level),
                       looped.carrier_line);
    if (looped.modulator_level != started.modulator_level)
      complain_at_loop(w, channel, "the modulator's level", hex_byte(looped.modulator_level), hex_byte(started.modulator_level),
                       looped.modulator_line);
  }
}

bool visit_position(walker& w, int position) {
  int pattern = w.song.order[position].value;
  if (pattern >= 0x80 || !w.song.patterns[pattern].defined) {
    w.complain(w.song.order[position].line, "order position " + std::to_string(position) + " is played but holds " +
                                                (pattern >= 0x80 ? std::string("no pattern") : "pattern " + std::to_string(pattern) + ", which the score does not define"));
    return false;
  }
  position_visit visit{position, pattern, w.pass.ticks, 0};
  for (int row = 0; row < pattern_rows; ++row) {
    ++visit.rows;
    bool breaks = play_row(w, pattern, row);
    if (w.pass.rows == 1) std::copy(std::begin(w.channels), std::end(w.channels), std::begin(w.heard_at_start));
    if (breaks) break;
  }
  w.pass.visits.push_back(visit);
  return true;
}
}  // namespace

bool walk_pass(const score& song, pass_summary& pass, diagnostics& problems) {
  pass = {};
  if (song.order.size() != order_length) return false;
  walker w{song, problems, pass, {}, {}};
  for (int channel = 0; channel < channel_count; ++channel) load_instrument(song, w.channels[channel], channel, 0);
  int position = 0;
  do {
    if (!visit_position(w, position)) return false;
    if (pass.rows > row_limit) {
      w.complain(song.order_line, "play does not come back to order position 0 within " + std::to_string(row_limit) + " rows");
      return false;
    }
    position = next_position(song, position);
  } while (position != 0);
  pass.speed_at_loop = w.speed;
  pass.played_through = true;
  check_released_at_loop(w);
  check_state_at_loop(w);
  return !w.failed;
}
