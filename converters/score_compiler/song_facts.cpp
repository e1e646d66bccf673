#include "converters/score_compiler/song_facts.h"

#include <string>

namespace {
void check_patterns(const score& song, const std::vector<uint8_t>& module, diagnostics& problems) {
  int count = 0;
  int first_extra_line = 0;
  for (int p = 0; p < pattern_limit; ++p) {
    if (!song.patterns[p].defined) continue;
    ++count;
    if (p >= song_patterns && first_extra_line == 0) first_extra_line = song.patterns[p].line;
  }
  if (count != song_patterns)
    problems.add(first_extra_line, "the song must have " + std::to_string(song_patterns) +
                                       " patterns (0 to " + std::to_string(song_patterns - 1) +
                                       "); the score has " + std::to_string(count));
  else if (static_cast<int>(module.size()) != song_bytes)
    problems.add(0, "the module must be " + std::to_string(song_bytes) + " bytes; it is " +
                        std::to_string(module.size()));
}

void check_order(const score& song, diagnostics& problems) {
  for (int position = 0; position < order_length; ++position) {
    int entry = song.order[position].value;
    int line = song.order[position].line;
    std::string where = "order position " + std::to_string(position);
    if (position < song_positions && entry >= song_patterns)
      problems.add(line, where + " must hold a pattern 0 to " + std::to_string(song_patterns - 1) +
                             ", not " + hex_byte(entry));
    else if (position >= song_positions && position < order_length - 1 && entry != hsc_order_end)
      problems.add(line, where + " must hold the end mark (end), not " + hex_byte(entry));
    else if (position == order_length - 1 && entry != song_last_order_entry)
      problems.add(line, where + " must hold " + hex_byte(song_last_order_entry) + ", not " +
                             hex_byte(entry));
  }
}

void check_instruments(const score& song, diagnostics& problems) {
  for (int i = 0; i < instrument_count; ++i) {
    bool wanted = i <= song_patterns && i != 2;  // 0, 1 and 3 to 11
    const score_instrument& instrument = song.instruments[i];
    bool blank = hsc_record_blank(instrument.bytes.data());
    if (wanted && blank)
      problems.add(instrument.line, "instrument " + std::to_string(i) +
                                        " must be defined (instruments 0, 1 and 3 to 11 are)");
    if (!wanted && !blank)
      problems.add(instrument.line, "instrument " + std::to_string(i) +
                                        " must stay blank (only 0, 1 and 3 to 11 are defined)");
  }
}

enum event_kind {
  key_off,
  instrument_change,
  pattern_break,
  slide_up,
  slide_down,
  modulator_level,
  volume,
  speed_2,
  speed_4,
  kind_count
};

const char* const kind_names[kind_count] = {
    "key off (===)",      "an instrument change (Inn)", "a pattern break (BRK)", "a slide up (Unn)",
    "a slide down (Dnn)", "a modulator level (Mnn)",    "a volume (Vnn)",        "speed 2 (S02)",
    "speed 4 (S04)"};

// The kind of an effect byte the song may use, or -1.
int effect_kind(uint8_t effect) {
  switch (hsc_effect_kind_of(effect)) {
    case hsc_effect_kind::pattern_break: return pattern_break;
    case hsc_effect_kind::slide_up: return slide_up;
    case hsc_effect_kind::slide_down: return slide_down;
    case hsc_effect_kind::modulator_level: return modulator_level;
    case hsc_effect_kind::volume: return volume;
    case hsc_effect_kind::speed:
      if (effect == hsc_effect_speed + 1) return speed_2;
      if (effect == hsc_effect_speed + 3) return speed_4;
      return -1;
    default: return -1;
  }
}

void check_event(const score_event& event, int line, bool used[kind_count], diagnostics& problems) {
  if (event.note == hsc_instrument_note) {
    used[instrument_change] = true;
    return;
  }
  if (event.note == hsc_key_off_note)
    used[key_off] = true;
  else if (event.note > song_highest_note)
    problems.add(line, "note " + std::to_string(event.note) +
                           " is above the song's highest note, " +
                           std::to_string(song_highest_note) + " (C#7)");
  if (event.effect == 0) return;
  int kind = effect_kind(event.effect);
  if (kind < 0)
    problems.add(line, "effect " + hex_byte(event.effect) +
                           " is not one the song uses (BRK, Unn, Dnn, Mnn, Vnn, S02, S04)");
  else
    used[kind] = true;
}

void check_events(const score& song, diagnostics& problems) {
  bool used[kind_count] = {};
  for (const score_pattern& pattern : song.patterns) {
    if (!pattern.defined) continue;
    for (int row = 0; row < pattern_rows; ++row)
      for (const score_event& event : pattern.rows[row])
        check_event(event, pattern.row_lines[row], used, problems);
  }
  for (int kind = 0; kind < kind_count; ++kind)
    if (!used[kind])
      problems.add(0, std::string("the song must use ") + kind_names[kind] +
                          " at least once; the score never does");
}

void check_pass(const score& song, const pass_summary& pass, diagnostics& problems) {
  if (pass.rows != song_pass_rows || pass.ticks != song_pass_ticks)
    problems.add(song.order_line, "one pass of the song must be " + std::to_string(song_pass_rows) +
                                      " rows and " + std::to_string(song_pass_ticks) +
                                      " ticks; the score plays " + std::to_string(pass.rows) +
                                      " rows and " + std::to_string(pass.ticks) + " ticks");
  if (pass.speed_at_loop != song_loop_speed)
    problems.add(pass.line_of_last_row, "the song must be back at speed " +
                                            std::to_string(song_loop_speed) +
                                            " when it loops; after its last row the speed is " +
                                            std::to_string(pass.speed_at_loop));
}
}  // namespace

bool check_song_facts(const score& song, const std::vector<uint8_t>& module,
                      const pass_summary& pass, diagnostics& problems) {
  size_t errors_before = problems.messages.size();
  check_patterns(song, module, problems);
  check_order(song, problems);
  check_instruments(song, problems);
  check_events(song, problems);
  check_pass(song, pass, problems);
  return problems.messages.size() == errors_before;
}
