#include "converters/score_compiler/pass_walk.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "music/hsc_engine.h"

namespace {
constexpr int start_speed = 2;
constexpr int row_limit = 20000;

struct channel_state {
  int instrument = 0;
  int frequency = 0;   // the player's frequency word; 0 before the first note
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

bool additive(const score& song, int instrument) {
  return hsc_record_additive(song.instruments[instrument].bytes.data());
}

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
void set_instrument_and_levels(const score& song, channel_state& state, const score_event& event,
                               int line) {
  if (event.note == hsc_instrument_note) {
    int instrument = hsc_changed_instrument(event.effect);
    if (instrument != state.instrument) load_instrument(song, state, instrument, line);
    return;
  }
  hsc_effect_kind kind = hsc_effect_kind_of(event.effect);
  int level = hsc_effect_level(event.effect);
  bool carrier = kind == hsc_effect_kind::carrier_level || kind == hsc_effect_kind::volume;
  bool modulator = kind == hsc_effect_kind::modulator_level ||
                   (kind == hsc_effect_kind::volume && additive(song, state.instrument));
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
    w.complain(line, "channel " + std::to_string(channel) +
                         ": the slide wraps the pitch (the F-number's low byte would go from " +
                         std::to_string(state.frequency & 0xFF) + " to " + std::to_string(low) +
                         ")");
    return;
  }
  state.frequency = (state.frequency & ~0xFF) | low;
  state.keyed = (state.frequency & hsc_key_on_bit) != 0;
  check_written_pitch(w, channel, line);
}

void play_note(walker& w, int channel, int note, int line) {
  channel_state& state = w.channels[channel];
  if (blank(w.song, state.instrument))
    w.complain(line, "channel " + std::to_string(channel) + " plays a note with instrument " +
                         std::to_string(state.instrument) +
                         ", which is blank: change its instrument first");
  state.frequency = hsc_note_frequency(static_cast<uint8_t>(note));
  state.keyed = true;
  state.note_line = line;
  check_written_pitch(w, channel, line);
}

// Returns true when the event breaks the pattern.
bool play_event(walker& w, int channel, const score_event& event, int line) {
  channel_state& state = w.channels[channel];
  if (event.note == hsc_instrument_note) {
    int instrument = hsc_changed_instrument(event.effect);
    if (instrument != state.instrument) {
      // The change keys the chip off; a fine tune rewrites the frequency in
      // the same tick, which strikes a held note again.
      state.keyed =
          fine_tune_of(w.song, instrument) != 0 && (state.frequency & hsc_key_on_bit) != 0;
    }
    set_instrument_and_levels(w.song, state, event, line);
    check_written_pitch(w, channel, line);
    return false;
  }
  set_instrument_and_levels(w.song, state, event, line);
  if (event.note >= 1 && event.note <= hsc_last_note) play_note(w, channel, event.note, line);
  if (event.note == hsc_key_off_note) {
    state.frequency &= ~hsc_key_on_bit;
    state.keyed = false;
  }
  int x = hsc_effect_amount(event.effect);
  switch (hsc_effect_kind_of(event.effect)) {
    case hsc_effect_kind::pattern_break: return true;
    case hsc_effect_kind::slide_up: slide(w, channel, x + 1, line); break;
    case hsc_effect_kind::slide_down: slide(w, channel, -(x + 1), line); break;
    case hsc_effect_kind::speed: w.speed = x + 1; break;
    default: break;  // no effect, or a level, which leaves the pitch and the time alone
  }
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
  uint8_t entry = song.order[next].value;
  if (entry == hsc_order_end) return 0;
  if (hsc_order_jump(entry)) return static_cast<int>(hsc_jump_target(entry));
  return next;
}

// Nothing resets the chip when play comes back to position 0, so a held note
// left keyed on rings on into the next pass.
void check_released_at_loop(walker& w) {
  for (int channel = 0; channel < channel_count; ++channel) {
    const channel_state& state = w.channels[channel];
    if (!state.keyed || !sustains(w.song, state.instrument)) continue;
    w.complain(state.note_line,
               "channel " + std::to_string(channel) +
                   " is still sounding when the pass loops: this note, on instrument " +
                   std::to_string(state.instrument) +
                   " which holds its notes, is never released (end it with === by the last row)");
  }
}

void complain_at_loop(walker& w, int channel, const std::string& field, const std::string& looped,
                      const std::string& started, int line) {
  w.complain(line,
             "channel " + std::to_string(channel) + ": " + field + " is " + looped +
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
    set_instrument_and_levels(w.song, looped, w.song.patterns[pattern].rows[0][channel],
                              row_line(w.song, pattern, 0));
    const channel_state& started = w.heard_at_start[channel];
    if (looped.instrument != started.instrument) {
      complain_at_loop(w, channel, "the instrument", std::to_string(looped.instrument),
                       std::to_string(started.instrument), looped.instrument_line);
      continue;
    }
    if (looped.carrier_level != started.carrier_level)
      complain_at_loop(w, channel, "the carrier's level", hex_byte(looped.carrier_level),
                       hex_byte(started.carrier_level), looped.carrier_line);
    if (looped.modulator_level != started.modulator_level)
      complain_at_loop(w, channel, "the modulator's level", hex_byte(looped.modulator_level),
                       hex_byte(started.modulator_level), looped.modulator_line);
  }
}

bool visit_position(walker& w, int position) {
  uint8_t pattern = w.song.order[position].value;
  bool jump = hsc_order_jump(pattern);
  if (jump || !w.song.patterns[pattern].defined) {
    w.complain(
        w.song.order[position].line,
        "order position " + std::to_string(position) + " is played but holds " +
            (jump ? std::string("no pattern")
                  : "pattern " + std::to_string(pattern) + ", which the score does not define"));
    return false;
  }
  position_visit visit{position, pattern, w.pass.ticks, 0};
  for (int row = 0; row < pattern_rows; ++row) {
    ++visit.rows;
    bool breaks = play_row(w, pattern, row);
    if (w.pass.rows == 1)
      std::copy(std::begin(w.channels), std::end(w.channels), std::begin(w.heard_at_start));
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
  for (int channel = 0; channel < channel_count; ++channel)
    load_instrument(song, w.channels[channel], channel, 0);
  int position = 0;
  do {
    if (!visit_position(w, position)) return false;
    if (pass.rows > row_limit) {
      w.complain(song.order_line, "play does not come back to order position 0 within " +
                                      std::to_string(row_limit) + " rows");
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
