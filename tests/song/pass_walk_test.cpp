// The score compiler judges a score by the engine that plays it: over random
// modules, its walk of a pass measures what a plain run of the engine plays
// and hsc-render measures, and its verdicts at the loop (a held note left
// sounding, a second pass that begins otherwise) are what the chip is told.
#include "converters/score_compiler/pass_walk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "music/hsc_engine.h"
#include "platform/opl2_registers.h"
#include "tests/hsc_module_builder.h"
#include "tools/hsc_render/one_pass.h"

namespace {
constexpr int blank_instrument = 12;

// Instruments 0-11 differ in their multiple, so that no two sound alike, with
// a fine tune now and then; 12 is blank.
void add_instruments(test_module& module, std::mt19937& random) {
  for (int i = 0; i < blank_instrument; ++i) {
    for (size_t field = 0; field < hsc_instrument_size; ++field)
      module.instrument_field(i, field, uint8_t(random()));
    uint8_t character = module.data()[hsc_instrument_size * i + hsc_record_carrier_character];
    module.instrument_field(i, hsc_record_carrier_character,
                            uint8_t((character & ~opl2_mask(opl2_multiple)) | i));
    if (random() % 3 != 0) module.instrument_field(i, hsc_record_fine_tune, 0);
  }
}

// Events of every kind, each module with its own mix, wild or in one of two
// tame kinds whose second pass begins as their first did: one changes no
// instrument or level and releases every channel at each pattern's end; the
// other changes only the carriers' levels, and every pattern's first row sets
// each channel's back.
enum class mix { wild, releases_at_the_end, first_row_sets_levels };

uint8_t random_effect(std::mt19937& random, mix kind) {
  uint8_t x = uint8_t(random() % 16);
  bool wild = kind == mix::wild, levels = kind != mix::releases_at_the_end;
  switch (random() % 12) {
    case 0: return hsc_effect_slide_up | x;
    case 1: return hsc_effect_slide_down | x;
    case 2: return levels ? hsc_effect_carrier_level | x : hsc_no_effect;
    case 3: return wild ? hsc_effect_modulator_level | x : hsc_no_effect;
    case 4: return wild ? hsc_effect_volume | x : hsc_no_effect;
    case 5: return hsc_effect_speed | (x & 3);
    case 6: return random() % 8 == 0 && wild ? hsc_effect_break : hsc_no_effect;
    default: return hsc_no_effect;
  }
}

void add_event(test_module& module, int pattern, int row, int channel, mix kind, unsigned changes,
               unsigned releases, std::mt19937& random) {
  unsigned event = random() % 16;
  uint8_t effect = random_effect(random, kind);
  if (event < changes)
    module.event(pattern, row, channel, hsc_instrument_note, uint8_t(random() % 13));
  else if (event < changes + releases)
    module.event(pattern, row, channel, hsc_key_off_note, effect);
  else if (event < 12)
    module.event(pattern, row, channel, uint8_t(1 + random() % hsc_last_note), effect);
  else
    module.event(pattern, row, channel, 0, effect);
}

void add_events(test_module& module, int patterns, mix kind, std::mt19937& random) {
  unsigned busy = 2 + random() % 10, changes = kind == mix::wild ? random() % 4 : 0;
  unsigned releases = 1 + random() % 4;
  for (int pattern = 0; pattern < patterns; ++pattern)
    for (int row = 0; row < int{hsc_pattern_rows}; ++row)
      for (int channel = 0; channel < hsc_channels; ++channel) {
        if (kind == mix::releases_at_the_end && row == hsc_pattern_rows - 1)
          module.event(pattern, row, channel, hsc_key_off_note, hsc_no_effect);
        else if (kind == mix::first_row_sets_levels && row == 0)
          module.event(pattern, row, channel, 0, uint8_t(hsc_effect_carrier_level | channel));
        else if (random() % 32 < busy)
          add_event(module, pattern, row, channel, kind, changes, releases, random);
      }
}

// A few positions, then an end, a jump back to the start, or a jump to a
// later position, after which play never comes back to position 0.
void add_order(test_module& module, int patterns, std::mt19937& random) {
  int positions = 1 + int(random() % 6);
  std::vector<uint8_t> order;
  for (int i = 0; i < positions; ++i) order.push_back(uint8_t(random() % patterns));
  unsigned ending = random() % 5;
  if (ending == 0)
    order.push_back(0x80);
  else if (ending == 1 && positions > 1)
    order.push_back(uint8_t(0x80 + 1 + random() % (positions - 1)));
  module.order(order);
}

test_module random_module(std::mt19937& random) {
  int patterns = 1 + int(random() % 3);
  test_module module{patterns};
  add_instruments(module, random);
  add_events(module, patterns, mix(random() % 3), random);
  add_order(module, patterns, random);
  return module;
}

// The score the module would come from: every row and order entry on a line of its own.
int line_of_row(int pattern, int row) { return 10000 + 100 * pattern + row; }

score score_of(const test_module& module) {
  score song;
  song.order_line = 1;
  for (int position = 0; position < order_length; ++position)
    song.order.push_back({module.data()[hsc_order_offset + position], 100 + position});
  int patterns = int((module.size() - hsc_header_size) / hsc_pattern_size);
  for (int pattern = 0; pattern < patterns; ++pattern) {
    song.patterns[pattern].defined = true;
    song.patterns[pattern].line = line_of_row(pattern, 0) - 1;
    for (int row = 0; row < pattern_rows; ++row)
      song.patterns[pattern].row_lines[row] = line_of_row(pattern, row);
  }
  return song;
}

// The engine played plainly, and what the chip is told.
uint8_t chip[256];
void chip_write(uint8_t reg, uint8_t value) { chip[reg] = value; }

// What the chip holds of each channel's instrument and levels.
std::vector<uint8_t> voice_registers() {
  std::vector<uint8_t> values;
  for (int channel = 0; channel < hsc_channels; ++channel) {
    values.push_back(chip[opl2_reg_feedback_algorithm + channel]);
    for (uint8_t op : {opl2_modulator_offset(channel), opl2_carrier_offset(channel)})
      for (uint8_t group : {opl2_reg_character, opl2_reg_level, opl2_reg_attack_decay,
                            opl2_reg_sustain_release, opl2_reg_wave_select})
        values.push_back(chip[group + op]);
  }
  return values;
}

bool chip_sounds_a_held_note() {
  for (int channel = 0; channel < hsc_channels; ++channel) {
    auto holds = [](uint8_t op) {
      return opl2_get(opl2_eg_sustain, chip[opl2_reg_character + op]);
    };
    bool added = opl2_get(opl2_algorithm, chip[opl2_reg_feedback_algorithm + channel]);
    bool held =
        holds(opl2_carrier_offset(channel)) || (added && holds(opl2_modulator_offset(channel)));
    if (opl2_get(opl2_key_on, chip[opl2_reg_key_block_frequency + channel]) && held) return true;
  }
  return false;
}

struct plain_run {
  bool back_at_the_start = false;
  int rows = 0, ticks = 0;
  std::vector<position_visit> visits;
  bool held_note_at_the_loop = false;
  bool second_pass_begins_otherwise = false;
};

plain_run play_plainly(const test_module& module) {
  plain_run run;
  hsc_playback p{};
  std::fill(std::begin(chip), std::end(chip), 0);
  hsc_start(p, module.data(), chip_write);
  std::vector<uint8_t> after_the_first_row;
  while (run.rows <= 20000) {
    if (p.tick_counter == 1) {
      run.back_at_the_start = run.rows > 0 && p.position == 0 && p.row == 0;
      if (run.back_at_the_start) break;
      if (p.row == 0)
        run.visits.push_back({p.position, module.data()[hsc_order_offset + p.position], run.ticks});
      ++run.visits.back().rows;
      ++run.rows;
    }
    hsc_tick(p);
    ++run.ticks;
    if (run.rows == 1 && after_the_first_row.empty()) after_the_first_row = voice_registers();
  }
  if (!run.back_at_the_start) return run;
  run.held_note_at_the_loop = chip_sounds_a_held_note();
  hsc_tick(p);  // the second pass's first row
  run.second_pass_begins_otherwise = voice_registers() != after_the_first_row;
  return run;
}

diagnostics walk(const test_module& module, pass_summary& pass) {
  diagnostics problems{"random.score", {}};
  walk_pass(score_of(module), module.bytes, pass, problems);
  return problems;
}

bool says(const diagnostics& problems, const std::string& words) {
  for (const std::string& message : problems.messages)
    if (message.find(words) != std::string::npos) return true;
  return false;
}

TEST(PassWalk, AgreesWithAPlainRunOfTheEngineAndWithTheChip) {
  std::mt19937 random(24);
  const int trials = 400;
  int looped = 0, held = 0, otherwise = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("module " + std::to_string(trial));
    test_module module = random_module(random);
    ASSERT_EQ(hsc_module_fault(module.data(), module.size()), nullptr);
    pass_summary pass;
    diagnostics problems = walk(module, pass);
    bool clean = problems.empty();
    plain_run run = play_plainly(module);

    ASSERT_EQ(pass.played_through, run.back_at_the_start);
    if (!run.back_at_the_start) {
      EXPECT_FALSE(clean);
      EXPECT_TRUE(says(problems, "play does not come back to order position 0"));
      continue;
    }
    ++looped;
    EXPECT_EQ(pass.ticks, one_pass_ticks(module.data()));
    EXPECT_EQ(pass.ticks, run.ticks);
    EXPECT_EQ(pass.rows, run.rows);
    ASSERT_EQ(pass.visits.size(), run.visits.size());
    for (size_t i = 0; i < run.visits.size(); ++i) {
      EXPECT_EQ(pass.visits[i].position, run.visits[i].position);
      EXPECT_EQ(pass.visits[i].pattern, run.visits[i].pattern);
      EXPECT_EQ(pass.visits[i].first_tick, run.visits[i].first_tick);
      EXPECT_EQ(pass.visits[i].rows, run.visits[i].rows);
    }
    EXPECT_EQ(says(problems, "is still sounding when the pass loops"), run.held_note_at_the_loop);
    EXPECT_EQ(says(problems, "when the second pass begins"), run.second_pass_begins_otherwise);
    held += run.held_note_at_the_loop;
    otherwise += run.second_pass_begins_otherwise;
  }
  // Each verdict came out both ways often enough for the agreement to mean something.
  for (int verdicts : {held, otherwise}) {
    EXPECT_GT(verdicts, looped / 10);
    EXPECT_LT(verdicts, looped - looped / 10);
  }
  EXPECT_GT(looped, trials / 2);
  EXPECT_LT(looped, trials);
}

// Small modules with one fault or none: what the walk says of each, on the
// line of the row or order entry that did it. Instrument 0 plays, 12 is blank.
TEST(PassWalk, NamesEachFaultOnItsLine) {
  constexpr uint8_t note_f = 6;  // F-number low byte 0xE5
  constexpr uint8_t up_16 = hsc_effect_slide_up | 15, down_16 = hsc_effect_slide_down | 15;
  auto module = [](int patterns = 1) {
    test_module m{patterns};
    m.instrument(0, {0x01, 0x01, 0, 0, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0, 0});
    return m;
  };
  auto row = [](int r) { return line_of_row(0, r); };
  struct {
    const char* name;
    test_module module;
    std::vector<std::pair<int, std::string>> complaints;  // line, words
  } cases[] = {
      {"a slide to 0xF5, then fine tune 15",
       module()
           .instrument_field(0, hsc_record_fine_tune, 0xF0)
           .event(0, 0, 0, note_f, 0)
           .event(0, 1, 0, 0, up_16),
       {{row(1), "channel 0: the fine tune of instrument 0 wraps the pitch of this note"}}},
      {"a fine tune that wraps, then the release",
       module()
           .instrument_field(0, hsc_record_fine_tune, 0xF0)
           .event(0, 0, 0, note_f, up_16)
           .event(0, 1, 0, hsc_key_off_note, 0),
       {{row(0), "channel 0: the fine tune of instrument 0 wraps the pitch of this note"}}},
      {"slides past 0xFF and back",
       module().event(0, 0, 0, note_f, up_16).event(0, 1, 0, 0, up_16).event(0, 2, 0, 0, down_16),
       {{row(1), "channel 0: the slide wraps the pitch (the F-number's low byte wraps round to 5)"},
        {row(2),
         "channel 0: the slide wraps the pitch (the F-number's low byte wraps round to 245)"}}},
      {"a note on a blank instrument",
       module()
           .event(0, 0, 0, hsc_instrument_note, 12)
           .event(0, 1, 0, note_f, 0)
           .event(0, 63, 0, hsc_instrument_note, 0),
       {{row(1), "channel 0 plays a note with instrument 12, which is blank"}}},
      {"a slide keying a blank instrument on again",
       module()
           .event(0, 0, 0, note_f, 0)
           .event(0, 1, 0, hsc_instrument_note, 12)
           .event(0, 2, 0, 0, up_16)
           .event(0, 63, 0, hsc_instrument_note, 0),
       {}},
      {"slides before the first note",
       module().event(0, 0, 0, 0, down_16).event(0, 1, 0, 0, down_16),
       {}},
      {"a level left otherwise at the loop, set twice",
       module()
           .event(0, 10, 0, 0, hsc_effect_carrier_level | 5)
           .event(0, 20, 0, 0, hsc_effect_carrier_level | 5),
       {{row(20),
         "channel 0: the carrier's level is 0x14 when the second pass begins but 0x00 when the "
         "song begins"}}},
      {"a position naming a pattern the module lacks",
       module().order({0, 3}),
       {{101, "order position 1 is played but holds pattern 3, which the score does not define"}}},
      {"the last position played",
       module().order({}, 0),
       {{1,
         "the player refuses the module: order position 50 plays pattern 0, and no end or "
         "jump follows it"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pass_summary pass;
    diagnostics problems = walk(c.module, pass);
    std::string said;
    for (const std::string& message : problems.messages) said += "\n" + message;
    EXPECT_EQ(problems.messages.size(), c.complaints.size()) << said;
    if (problems.messages.size() != c.complaints.size()) continue;
    for (size_t i = 0; i < c.complaints.size(); ++i) {
      std::string where = "random.score:" + std::to_string(c.complaints[i].first) + ": ";
      EXPECT_EQ(problems.messages[i].find(where + c.complaints[i].second), 0u)
          << problems.messages[i];
    }
  }
}
}  // namespace
