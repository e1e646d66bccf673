#include "converters/score_compiler/pass_walk.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "music/hsc_engine.h"
#include "platform/opl2_registers.h"

namespace {
constexpr int row_limit = 20000;

// What the engine has told the chip: its registers, and which of them it
// wrote in the tick under way. The engine writes through a plain function,
// so this is the walk's one piece of state outside the walker.
struct chip_view {
  uint8_t registers[256];
  bool written[256];
};
chip_view chip;

void note_chip_write(uint8_t reg, uint8_t value) {
  chip.registers[reg] = value;
  chip.written[reg] = true;
}

bool chip_keyed_on(int channel) {
  return opl2_get(opl2_key_on, chip.registers[opl2_reg_key_block_frequency + channel]) != 0;
}

// Whether the chip holds the channel's note at its sustain level until it is
// keyed off, rather than letting it die away by itself: the carrier's hold,
// or the modulator's too where both operators are heard.
bool chip_holds_notes(int channel) {
  auto holds = [](uint8_t op) {
    return opl2_get(opl2_eg_sustain, chip.registers[opl2_reg_character + op]) != 0;
  };
  bool added = opl2_get(opl2_algorithm, chip.registers[opl2_reg_feedback_algorithm + channel]) != 0;
  return holds(opl2_carrier_offset(channel)) || (added && holds(opl2_modulator_offset(channel)));
}

// The score lines that last set what a channel plays (0: the player's start).
struct channel_lines {
  int note = 0;  // the row of its last note; 0 while it has played none
  int instrument = 0;
  int carrier = 0;
  int modulator = 0;
};

struct walker {
  const score& song;
  const std::vector<uint8_t>& module;
  pass_summary& pass;
  diagnostics& problems;
  hsc_playback playback{};
  hsc_channel before[hsc_channels]{};  // the engine's channels before the tick under way
  channel_lines lines[hsc_channels]{};
  const uint8_t* row_events = nullptr;  // the row the tick under way plays, if it plays one
  int line = 0;                         // the score line of the row played last
  int tick = 0;                         // ticks played
  bool failed = false;

  void complain(int at, const std::string& text) {
    problems.add(at, text);
    failed = true;
  }
};

std::string channel_name(int channel) { return "channel " + std::to_string(channel); }

int row_line(const score& song, int pattern, int row) {
  int line = song.patterns[pattern].row_lines[row];
  return line != 0 ? line : song.patterns[pattern].line;
}

int patterns_in(const std::vector<uint8_t>& module) {
  return static_cast<int>((module.size() - hsc_header_size) / hsc_pattern_size);
}

// The engine plays the pattern its position's entry names, whatever it holds,
// so an entry that is no pattern of the module stops the walk before it does.
bool row_can_be_played(walker& w) {
  int position = w.playback.position;
  uint8_t entry = w.module[hsc_order_offset + position];
  if (!hsc_order_jump(entry) && entry < patterns_in(w.module)) return true;
  w.complain(w.song.order[position].line,
             "order position " + std::to_string(position) + " is played but holds " +
                 (hsc_order_jump(entry)
                      ? std::string("no pattern")
                      : "pattern " + std::to_string(entry) + ", which the score does not define"));
  return false;
}

void begin_row(walker& w) {
  const hsc_playback& p = w.playback;
  int pattern = w.module[hsc_order_offset + p.position];
  if (p.row == 0) w.pass.visits.push_back({p.position, pattern, w.tick, 0});
  ++w.pass.visits.back().rows;
  w.line = row_line(w.song, pattern, p.row);
  w.row_events =
      w.module.data() + hsc_header_size + hsc_pattern_size * pattern + hsc_row_size * p.row;
}

bool plays_note(const walker& w, int channel) {
  if (!w.row_events) return false;
  return hsc_plays_note(w.row_events[hsc_event_size * channel]);
}

void play_tick(walker& w) {
  std::copy(std::begin(w.playback.channels), std::end(w.playback.channels), std::begin(w.before));
  std::fill(std::begin(chip.written), std::end(chip.written), false);
  hsc_tick(w.playback);
  ++w.tick;
}

void end_tick(walker& w) { w.row_events = nullptr; }

// The rows that last set each channel's instrument and levels, for the
// loop's check. A level is set where the engine writes it, even to the value
// it had: that row too must change for the loop to begin otherwise.
void note_settings(walker& w) {
  for (int channel = 0; channel < hsc_channels; ++channel) {
    channel_lines& lines = w.lines[channel];
    if (w.playback.channels[channel].instrument != w.before[channel].instrument) {
      lines.instrument = lines.carrier = lines.modulator = w.line;
      continue;
    }
    if (chip.written[opl2_reg_level + opl2_carrier_offset(channel)]) lines.carrier = w.line;
    if (chip.written[opl2_reg_level + opl2_modulator_offset(channel)]) lines.modulator = w.line;
  }
}

// A blank instrument plays nothing. And the player adds slides and the fine
// tune to the F-number's low byte alone, so crossing 0 or 255 throws the
// pitch far off; before a channel's first note there is no pitch to throw.
void check_pitch(walker& w, int channel) {
  const hsc_channel &now = w.playback.channels[channel], &was = w.before[channel];
  std::string name = channel_name(channel);
  if (plays_note(w, channel)) {
    w.lines[channel].note = w.line;
    if (hsc_record_blank(w.module.data() + hsc_instrument_size * now.instrument))
      w.complain(w.line, name + " plays a note with instrument " + std::to_string(now.instrument) +
                             ", which is blank: change its instrument first");
  }
  if (w.lines[channel].note == 0) return;
  if (now.wrapped_slides != was.wrapped_slides)
    w.complain(w.line, name +
                           ": the slide wraps the pitch (the F-number's low byte wraps round to " +
                           std::to_string(now.frequency & 0xFF) + ")");
  // The fine tune is written at every tick: named once, where the pitch is
  // set, and not again where the note is only released.
  auto pitch = [](const hsc_channel& c) { return c.frequency & ~hsc_key_on_bit; };
  bool pitch_set =
      plays_note(w, channel) || pitch(now) != pitch(was) || now.fine_tune != was.fine_tune;
  bool wrapped = chip.registers[opl2_reg_frequency_low + channel] < (now.frequency & 0xFF);
  if (chip.written[opl2_reg_frequency_low + channel] && wrapped && pitch_set)
    w.complain(w.line, name + ": the fine tune of instrument " + std::to_string(now.instrument) +
                           " wraps the pitch of this note");
}

// Nothing resets the chip when play comes back to position 0, so a held note
// left keyed on rings on into the next pass.
void check_released_at_loop(walker& w) {
  for (int channel = 0; channel < hsc_channels; ++channel) {
    if (!chip_keyed_on(channel) || !chip_holds_notes(channel)) continue;
    w.complain(w.lines[channel].note,
               channel_name(channel) +
                   " is still sounding when the pass loops: this note, on instrument " +
                   std::to_string(w.playback.channels[channel].instrument) +
                   " which holds its notes, is never released (end it with === by the last row)");
  }
}

void complain_at_loop(walker& w, int channel, const std::string& field, const std::string& looped,
                      const std::string& started, int line) {
  w.complain(line,
             channel_name(channel) + ": " + field + " is " + looped +
                 " when the second pass begins but " + started +
                 " when the song begins: the pass leaves it so here; set it again before the loop");
}

// Nothing is reset when play comes back to position 0 either, so the second
// pass begins with the instruments and levels the first left behind. Its
// first row is played on them, and what the chip then hears must be what it
// heard after the first row of the song.
void check_state_at_loop(walker& w, const hsc_channel started[hsc_channels]) {
  w.line = row_line(w.song, w.module[hsc_order_offset], 0);
  play_tick(w);  // the second pass's first row
  note_settings(w);
  for (int channel = 0; channel < hsc_channels; ++channel) {
    const hsc_channel &looped = w.playback.channels[channel], &first = started[channel];
    const channel_lines& lines = w.lines[channel];
    if (looped.instrument != first.instrument) {
      complain_at_loop(w, channel, "the instrument", std::to_string(looped.instrument),
                       std::to_string(first.instrument), lines.instrument);
      continue;
    }
    if (looped.carrier_level != first.carrier_level)
      complain_at_loop(w, channel, "the carrier's level", hex_byte(looped.carrier_level),
                       hex_byte(first.carrier_level), lines.carrier);
    if (looped.modulator_level != first.modulator_level)
      complain_at_loop(w, channel, "the modulator's level", hex_byte(looped.modulator_level),
                       hex_byte(first.modulator_level), lines.modulator);
  }
}

bool back_at_the_start(const walker& w) {
  return w.pass.rows > 0 && w.playback.position == 0 && w.playback.row == 0;
}

// Plays and checks one tick; true when it played a row.
bool play_checked_tick(walker& w) {
  bool plays_row = w.row_events != nullptr;
  play_tick(w);
  note_settings(w);
  for (int channel = 0; channel < hsc_channels; ++channel) check_pitch(w, channel);
  end_tick(w);
  return plays_row;
}

// Plays the pass up to the tick that would play position 0 again; false when
// it cannot be played that far. `heard_at_start` gets the channels after its
// first row.
bool play_the_pass(walker& w, hsc_channel heard_at_start[hsc_channels]) {
  for (;;) {
    if (w.playback.tick_counter == 1) {  // the tick plays a row
      if (back_at_the_start(w)) return true;
      if (!row_can_be_played(w)) return false;
      if (w.pass.rows == row_limit) {
        w.complain(w.song.order_line, "play does not come back to order position 0 within " +
                                          std::to_string(row_limit) + " rows");
        return false;
      }
      begin_row(w);
    }
    if (!play_checked_tick(w)) continue;
    ++w.pass.rows;
    w.pass.line_of_last_row = w.line;
    if (w.pass.rows == 1)
      std::copy(std::begin(w.playback.channels), std::end(w.playback.channels), heard_at_start);
  }
}
}  // namespace

bool walk_pass(const score& song, const std::vector<uint8_t>& module, pass_summary& pass,
               diagnostics& problems) {
  pass = {};
  chip = {};
  walker w{song, module, pass, problems};
  hsc_start(w.playback, module.data(), note_chip_write);
  hsc_channel heard_at_start[hsc_channels];
  if (!play_the_pass(w, heard_at_start)) return false;
  pass.ticks = w.tick;
  pass.speed_at_loop = w.playback.speed;
  pass.played_through = true;
  check_released_at_loop(w);
  check_state_at_loop(w, heard_at_start);
  // What the walk let pass, the player may still refuse (its last position played).
  if (const char* fault = hsc_module_fault(module.data(), module.size()))
    w.complain(song.order_line, std::string("the player refuses the module: ") + fault);
  return !w.failed;
}
