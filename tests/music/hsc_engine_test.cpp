#include "music/hsc_engine.h"

#include <gtest/gtest.h>

#include "tests/hsc_module_builder.h"
#include "tests/music/chip_record.h"

namespace {

chip_record chip;
void record_write(uint8_t reg, uint8_t value) { chip.write(reg, value); }

constexpr uint8_t break_row = 0x01;

struct HscPlaying : ::testing::Test {
  hsc_playback p{};
  test_module module{2};

  void start() {
    hsc_start(p, module.data(), record_write);
    chip.clear();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) hsc_tick(p);
  }
  // Ticks until the row or position moves on; returns how many it took.
  int ticks_until_next_row() {
    int position = p.position, row = p.row;
    for (int n = 1; n <= 100; ++n) {
      hsc_tick(p);
      if (p.position != position || p.row != row) return n;
    }
    return -1;
  }
  uint16_t chip_frequency(int channel) {
    return uint16_t(chip.chip[opl2_reg_frequency_low + channel] |
                    chip.chip[opl2_reg_key_block_frequency + channel] << 8);
  }
};

TEST_F(HscPlaying, PlaysRowZeroAtTheFirstTickThenARowEverySpeedTicks) {
  module.event(0, 0, 0, 1, 0).event(0, 1, 0, 13, 0);
  start();
  hsc_tick(p);
  EXPECT_EQ(chip_frequency(0), 8555);  // row 0's note, written in the same tick
  EXPECT_EQ(p.row, 1);
  hsc_tick(p);
  EXPECT_EQ(p.row, 1);
  hsc_tick(p);
  EXPECT_EQ(chip_frequency(0), 1024 + 8555);
  EXPECT_EQ(p.row, 2);
  EXPECT_EQ(ticks_until_next_row(), 2);
}

TEST_F(HscPlaying, SpeedEffectsTakeHoldOnTheirOwnRow) {
  struct {
    uint8_t effect;
    int ticks_per_row;
  } cases[] = {
      {0xF0, 1},
      {0xFF, 16},
      {0xF3, 4},
      // Values with no meaning of their own are speed changes too.
      {0x02, 3},
      {0x35, 6},
      {0x9F, 16},
      {0xD0, 1},
      {0xEA, 11},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.effect);
    module = test_module{1};
    module.event(0, 0, 4, 0, c.effect);
    start();
    hsc_tick(p);  // row 0, which carries the effect
    EXPECT_EQ(ticks_until_next_row(), c.ticks_per_row) << "the carrying row itself";
    EXPECT_EQ(ticks_until_next_row(), c.ticks_per_row) << "the row after";
  }
}

// Every pattern breaks at row 0 at one row per tick, so each tick lands on a new position.
TEST_F(HscPlaying, OrderListEndsAndJumpsOnArrival) {
  struct {
    std::vector<std::pair<int, uint8_t>> entries;
    std::vector<int> positions;
  } cases[] = {
      {{{0, 0}, {1, 1}, {2, 0xFF}}, {1, 0, 1, 0}},
      {{{0, 0}, {1, 0x83}, {2, 1}, {3, 1}, {4, 0xFF}}, {3, 0, 3, 0}},
      {{{0, 0}, {1, 0x80 + 48}, {48, 1}, {49, 0xFF}}, {48, 0, 48}},
      {{{0, 0}, {1, 1}, {2, 0x80 + 49}}, {1, 0, 1}},
      {{{0, 0}, {1, 1}, {2, 0xFE}}, {1, 0, 1}},
      {{{0, 1}, {1, 0x82}, {2, 0}, {3, 0x80}}, {2, 0, 2, 0}},
  };
  for (auto& c : cases) {
    module = test_module{2};
    module.order({});
    for (auto [position, entry] : c.entries) module.order_entry(position, entry);
    for (int pattern = 0; pattern < 2; ++pattern)
      module.event(pattern, 0, 0, 0, break_row).event(pattern, 0, 1, 0, 0xF0);
    start();
    std::vector<int> seen;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      hsc_tick(p);
      seen.push_back(p.position);
      EXPECT_EQ(p.row, 0);
    }
    EXPECT_EQ(seen, c.positions);
  }
}

TEST_F(HscPlaying, APatternMovesOnAfterItsLastRow) {
  module.order({0, 1, 0xFF}).event(0, 0, 0, 0, 0xF0);
  start();
  ticks(63);
  EXPECT_EQ(p.position, 0);
  EXPECT_EQ(p.row, 63);
  ticks(1);
  EXPECT_EQ(p.position, 1);
  EXPECT_EQ(p.row, 0);
}

TEST_F(HscPlaying, BreaksLeadToRowZeroOfTheNextPositionOnceAndLaterChannelsStillAct) {
  module.order({0, 1, 0, 0xFF})
      .event(0, 5, 0, 0, break_row)
      .event(0, 5, 3, 0, break_row)  // a second break acts as the first
      .event(0, 5, 8, 0, 0xF4);      // after the breaks, still applies
  start();
  ticks(1 + 4 * 2);
  EXPECT_EQ(p.row, 5);
  EXPECT_EQ(ticks_until_next_row(), 2);
  EXPECT_EQ(p.position, 1);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.speed, 5);
  EXPECT_EQ(ticks_until_next_row(), 5);
}

TEST_F(HscPlaying, LoopingKeepsSpeedAndLevels) {
  module.event(0, 0, 0, 0, 0xA5).event(0, 1, 0, 0, 0xF0);
  start();
  ticks(1 + 2 + 62);
  EXPECT_EQ(p.position, 0);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.speed, 1);
  EXPECT_EQ(p.channels[0].carrier_level, 20);
}

TEST_F(HscPlaying, NotesKeyOffAtOnceThenWriteTheTableFrequency) {
  struct {
    uint8_t note;
    uint16_t frequency;
  } cases[] = {
      {1, 8555}, {12, 8878}, {13, 1024 + 8555}, {57, 4 * 1024 + 8769}, {96, 7 * 1024 + 8878},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.note);
    module = test_module{1};
    module.event(0, 0, 2, 50, 0).event(0, 1, 2, c.note, 0);
    start();
    ticks(1);
    uint8_t held_high = uint8_t(p.channels[2].frequency >> 8);
    chip.clear();
    ticks(2);
    const uint8_t low = opl2_reg_frequency_low + 2, high = opl2_reg_key_block_frequency + 2;
    ASSERT_EQ(chip.writes.size(), 3u);
    EXPECT_EQ(chip.writes[0], std::make_pair(high, uint8_t(held_high & ~opl2_mask(opl2_key_on))));
    EXPECT_EQ(chip.writes[1], std::make_pair(low, uint8_t(c.frequency & 0xFF)));
    EXPECT_EQ(chip.writes[2], std::make_pair(high, uint8_t(c.frequency >> 8)));
  }
}

TEST_F(HscPlaying, KeyOffClearsOnlyTheKeyOnBitAndInvalidNotesAreNoNotes) {
  module.event(0, 0, 0, 57, 0)
      .event(0, 1, 0, hsc_key_off_note, 0)
      .event(0, 2, 0, 0x61, 0xF0)  // not a note; its effect still applies
      .event(0, 3, 0, 0xFF, 0);
  start();
  ticks(1);
  ticks(2);
  EXPECT_EQ(chip_frequency(0), 4 * 1024 + 8769 - 0x2000);
  chip.clear();
  ticks(4);
  EXPECT_FALSE(chip.wrote(opl2_reg_frequency_low));
  EXPECT_FALSE(chip.wrote(opl2_reg_key_block_frequency));
  EXPECT_EQ(p.speed, 1);
}

// A slide that wraps is counted, for the score compiler's check.
TEST_F(HscPlaying, SlidesWrapInTheLowByte) {
  struct {
    uint16_t before;
    uint8_t effect;
    uint16_t after;
    int wraps;
  } cases[] = {
      {0x2AFF, 0x11, 0x2A01, 1}, {0x2A01, 0x21, 0x2AFF, 1}, {0x3E10, 0x1F, 0x3E20, 0},
      {0x2300, 0x20, 0x23FF, 1}, {0x0000, 0x2F, 0x00F0, 1}, {0x2AEF, 0x1F, 0x2AFF, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.effect);
    module = test_module{1};
    module.event(0, 0, 6, 0, c.effect);
    start();
    p.channels[6].frequency = c.before;
    ticks(1);
    EXPECT_EQ(p.channels[6].frequency, c.after);
    EXPECT_EQ(chip_frequency(6), c.after);
    EXPECT_EQ(p.channels[6].wrapped_slides, c.wraps);
  }
}

TEST_F(HscPlaying, FineTuneIsAddedToTheLowByteAtEveryTick) {
  module
      .instrument_field(1, hsc_record_fine_tune, 0x35)  // fine tune 3; bits 0-3 are not read
      .event(0, 0, 0, 1, 0)
      .event(0, 0, 1, 0, 0x1F);  // slide channel 1 up by 16
  start();
  p.channels[1].frequency = 0x22EE;
  for (int tick = 0; tick < 4; ++tick) {
    chip.clear();
    hsc_tick(p);
    EXPECT_EQ(chip.registers[opl2_reg_frequency_low + 1], 0x01) << "0xFE + 3, modulo 256";
    EXPECT_EQ(chip.registers[opl2_reg_key_block_frequency + 1], 0x22);
    EXPECT_EQ(chip.wrote(opl2_reg_frequency_low), tick == 0)
        << "no fine tune: written only when changed";
  }
}

TEST_F(HscPlaying, ChangingToTheHeldInstrumentDoesNothing) {
  module.event(0, 0, 0, 0, 0xA5)
      .event(0, 1, 0, hsc_instrument_note, 0x80);  // instrument 0 again: bit 7 ignored
  start();
  ticks(1);
  EXPECT_EQ(chip.registers[opl2_reg_level + opl2_carrier_offset(0)], 20);
  chip.clear();
  ticks(2);
  EXPECT_TRUE(chip.writes.empty());
  EXPECT_EQ(p.channels[0].carrier_level, 20);
}

TEST_F(HscPlaying, ChangingInstrumentKeysOffLoadsItAndKeepsTheFrequency) {
  module.instrument(12, {0x21, 0x31, 0x0A, 0x0B, 0xF1, 0xF2, 0x13, 0x14, 0x05, 0x01, 0x02, 0x00})
      .instrument(13, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20})
      .event(0, 0, 4, 57, 0)
      .event(0, 1, 4, 0, 0xA5)
      .event(0, 2, 4, hsc_instrument_note, 12)
      .event(0, 3, 4, hsc_instrument_note, 13);
  start();
  ticks(3);
  chip.clear();
  ticks(2);  // instrument 12, fine tune 0
  uint16_t frequency = 4 * 1024 + 8769;
  EXPECT_EQ(p.channels[4].frequency, frequency);
  const uint8_t high = opl2_reg_key_block_frequency + 4, keyed_off = opl2_mask(opl2_key_on);
  EXPECT_EQ(chip.writes.front(), std::make_pair(high, uint8_t((frequency >> 8) & ~keyed_off)));
  EXPECT_EQ(chip.registers[high], (frequency >> 8) & ~keyed_off) << "stays keyed off";
  EXPECT_FALSE(chip.wrote(opl2_reg_frequency_low + 4));
  const int carrier = opl2_carrier_offset(4), modulator = opl2_modulator_offset(4);
  int expected[][2] = {
      {opl2_reg_character + carrier, 0x21},       {opl2_reg_character + modulator, 0x31},
      {opl2_reg_attack_decay + carrier, 0xF1},    {opl2_reg_attack_decay + modulator, 0xF2},
      {opl2_reg_sustain_release + carrier, 0x13}, {opl2_reg_sustain_release + modulator, 0x14},
      {opl2_reg_feedback_algorithm + 4, 0x05},    {opl2_reg_wave_select + carrier, 0x01},
      {opl2_reg_wave_select + modulator, 0x02},   {opl2_reg_level + carrier, 0x0A},
      {opl2_reg_level + modulator, 0x0B}};
  for (auto [reg, value] : expected) EXPECT_EQ(chip.registers[reg], value) << std::hex << reg;
  EXPECT_EQ(p.channels[4].carrier_level, 0x0A) << "the level effect is undone";

  chip.clear();
  ticks(2);  // instrument 13, fine tune 2: the held note sounds again at once
  ASSERT_GE(chip.writes.size(), 1u);
  EXPECT_EQ(chip.writes.front().first, high);
  EXPECT_EQ(chip.registers[opl2_reg_frequency_low + 4], ((frequency & 0xFF) + 2) & 0xFF);
  EXPECT_EQ(chip.registers[high], frequency >> 8);
}

TEST_F(HscPlaying, LevelEffectsFollowTheConnection) {
  const int carrier = opl2_reg_level + opl2_carrier_offset(0);
  const int modulator = opl2_reg_level + opl2_modulator_offset(0);
  struct {
    uint8_t connection;
    uint8_t effect;
    int carrier_value;
    int modulator_value;
  } cases[] = {
      {0, 0xA7, 28, -1}, {0, 0xB7, -1, 28}, {0, 0xC7, 28, -1}, {0, 0xCF, 60, -1},
      {1, 0xA0, 0, -1},  {1, 0xB1, -1, 4},  {1, 0xC7, 28, 28}, {1, 0xCF, 60, 60},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.effect);
    module = test_module{1};
    module.instrument_field(0, hsc_record_carrier_level, 0x3F)
        .instrument_field(0, hsc_record_modulator_level, 0x3F)
        .instrument_field(0, hsc_record_feedback_connection, c.connection);
    module.event(0, 1, 0, 0, c.effect);
    start();
    ticks(1);  // the start's own level writes
    chip.clear();
    ticks(2);
    EXPECT_EQ(chip.registers[carrier], c.carrier_value);
    EXPECT_EQ(chip.registers[modulator], c.modulator_value);
  }
}

TEST_F(HscPlaying, KeyScaleLevelsOneAndThreeAreExchangedExceptOnAnFmModulator) {
  struct {
    uint8_t stored;
    uint8_t connection;
    int carrier_value;
    int modulator_value;
  } cases[] = {
      {0xC0, 0, 0x40, 0xC0}, {0x40, 0, 0xC0, 0x40}, {0x80, 0, 0x80, 0x80}, {0x00, 0, 0x00, 0x00},
      {0xC0, 1, 0x40, 0x40}, {0x5A, 1, 0xDA, 0xDA}, {0x9F, 1, 0x9F, 0x9F},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.stored);
    module = test_module{1};
    module.instrument_field(8, hsc_record_carrier_level, c.stored)
        .instrument_field(8, hsc_record_modulator_level, c.stored)
        .instrument_field(8, hsc_record_feedback_connection, c.connection);
    start();
    ticks(1);
    EXPECT_EQ(chip.registers[opl2_reg_level + opl2_carrier_offset(8)], c.carrier_value);
    EXPECT_EQ(chip.registers[opl2_reg_level + opl2_modulator_offset(8)], c.modulator_value);
  }
}

TEST(FadedLevel, SinksFromTheLevelToSixtyThree) {
  struct {
    uint8_t level;
    uint8_t fade;
    uint8_t value;
  } cases[] = {
      {0, 0, 0}, {20, 0, 20},  {0, 63, 63},     {63, 10, 63},     {31, 32, 48},
      {0, 1, 1}, {62, 62, 63}, {0xC0, 0, 0x40}, {0xC5, 63, 0x7F},
  };
  for (auto c : cases)
    EXPECT_EQ(hsc_faded_level(c.level, c.fade), c.value) << int(c.level) << " at " << int(c.fade);
}

TEST_F(HscPlaying, FadeLowersEveryLevelInSixtyThreeTicksThenHolds) {
  module.instrument_field(0, hsc_record_carrier_level, 0x0A)
      .instrument_field(0, hsc_record_modulator_level, 0x15)
      .instrument_field(0, hsc_record_feedback_connection, 0)
      .instrument_field(1, hsc_record_carrier_level, 0x00)
      .instrument_field(1, hsc_record_modulator_level, 0x81)
      .instrument_field(1, hsc_record_feedback_connection, 1);
  const uint8_t carrier_0 = opl2_reg_level + opl2_carrier_offset(0);
  const uint8_t modulator_0 = opl2_reg_level + opl2_modulator_offset(0);
  const uint8_t carrier_1 = opl2_reg_level + opl2_carrier_offset(1);
  const uint8_t modulator_1 = opl2_reg_level + opl2_modulator_offset(1);
  start();
  ticks(5);
  hsc_fade(p);
  chip.clear();
  hsc_tick(p);
  EXPECT_FALSE(chip.wrote(carrier_0)) << "the first step is taken at the end of this tick";
  for (int step = 2; step <= 63; ++step) {
    chip.clear();
    hsc_tick(p);
    // A step taken at the end of one tick reaches the chip at the next.
    int f = step - 1;
    EXPECT_EQ(chip.registers[carrier_0], 63 - ((63 - 0x0A) * (63 - f)) / 63);
    EXPECT_EQ(chip.registers[modulator_0], 0x15) << "an FM modulator is not faded";
    EXPECT_EQ(chip.registers[carrier_1], 63 - (63 * (63 - f)) / 63);
    EXPECT_EQ(chip.registers[modulator_1], 0x80 | (63 - ((63 - 1) * (63 - f)) / 63));
    if (step == 30) hsc_fade(p);  // a second request does not restart it
  }
  EXPECT_EQ(p.fade_level, 63);
  chip.clear();
  hsc_tick(p);
  EXPECT_EQ(chip.registers[carrier_0], 63);
  EXPECT_EQ(chip.registers[carrier_1], 63);
  chip.clear();
  ticks(10);
  EXPECT_FALSE(chip.wrote(carrier_0)) << "held, nothing more to write";
  EXPECT_EQ(p.row, 1 + (5 + 64 + 10 - 1) / 2) << "rows go on";
}

TEST(HscStart, SetsUpTheChipAndLoadsInstrumentKOnChannelK) {
  test_module module{1};
  for (int k = 0; k < 9; ++k)
    module.instrument(k, {uint8_t(0x10 + k), 0, 0x3F, 0, 0, 0, 0, 0, uint8_t(k << 1), 0, 0, 0});
  module.instrument_field(9, hsc_record_carrier_character, 0x99);
  chip = chip_record{};
  hsc_playback p{};
  hsc_start(p, module.data(), record_write);
  EXPECT_EQ(chip.registers[opl2_reg_test], opl2_mask(opl2_waveform_enable));
  EXPECT_EQ(chip.registers[opl2_reg_csm_note_select], opl2_mask(opl2_note_select));
  EXPECT_EQ(chip.registers[opl2_reg_rhythm], 0x00);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(p.channels[k].instrument, k);
    EXPECT_EQ(chip.registers[opl2_reg_character + opl2_carrier_offset(k)], 0x10 + k);
    EXPECT_EQ(chip.registers[opl2_reg_feedback_algorithm + k], k << 1);
    EXPECT_EQ(chip.registers[opl2_reg_key_block_frequency + k] & opl2_mask(opl2_key_on), 0)
        << "keyed off";
  }
  EXPECT_EQ(p.position, 0);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.speed, 2);
  EXPECT_EQ(p.tick_counter, 1);
  EXPECT_FALSE(p.fade_on);
  EXPECT_EQ(p.fade_level, 0);
}

TEST(HscSilence, KeysOffEveryChannelAndAttenuatesEveryOperator) {
  chip = chip_record{};
  hsc_silence(record_write);
  for (int channel = 0; channel < 9; ++channel) {
    EXPECT_EQ(chip.registers[opl2_reg_key_block_frequency + channel] & opl2_mask(opl2_key_on), 0);
    for (int op : {opl2_modulator_offset(channel), opl2_carrier_offset(channel)}) {
      EXPECT_EQ(opl2_get(opl2_total_level, chip.registers[opl2_reg_level + op]), 63);
      EXPECT_EQ(opl2_get(opl2_release_rate, chip.registers[opl2_reg_sustain_release + op]), 15);
    }
  }
}

TEST(OperatorOffsets, FollowTheChipLayout) {
  int modulators[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  for (int channel = 0; channel < 9; ++channel) {
    EXPECT_EQ(opl2_modulator_offset(channel), modulators[channel]);
    EXPECT_EQ(opl2_carrier_offset(channel), modulators[channel] + 3);
  }
}

}  // namespace
