#include "music/player_commands.h"

#include <gtest/gtest.h>

#include "platform/opl2_registers.h"
#include "tests/hsc_module_builder.h"
#include "tests/music/machine_stand_in.h"

namespace {

struct PlayerCommands : ::testing::Test {
  test_module module{1};

  PlayerCommands() {
    stand_in::reset();
    // A loud additive instrument on channel 0 with a held note, so silence shows.
    module.instrument_field(0, hsc_record_feedback_connection, 1).event(0, 0, 0, 57, 0);
  }
  ~PlayerCommands() override { player_stop(); }

  void run_ticks(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(stand_in::attached, nullptr);
      stand_in::attached();
    }
  }
  int carrier_level() {
    return opl2_get(opl2_total_level, stand_in::chip.chip[opl2_reg_level + opl2_carrier_offset(0)]);
  }
};

TEST_F(PlayerCommands, DetectAsksTheChip) {
  EXPECT_TRUE(player_detect(0));
  stand_in::chip_present = false;
  EXPECT_FALSE(player_detect(0));
}

TEST_F(PlayerCommands, StartSetsEverythingUpBeforeItAttachesTheTick) {
  player_start(module.data(), 0, 0);
  size_t writes = stand_in::chip.writes.size();
  ASSERT_GT(writes, 0u);
  EXPECT_EQ(stand_in::events, std::vector<std::string>{"attach after " + std::to_string(writes)});
  EXPECT_EQ(stand_in::attached, &player_tick);
  run_ticks(1);
  EXPECT_EQ(stand_in::chip.chip[opl2_reg_key_block_frequency], (4 * 1024 + 8769) >> 8)
      << "row 0 at the first tick";
}

TEST_F(PlayerCommands, StartWhilePlayingStopsFirstAndStartsAfresh) {
  player_start(module.data(), 0, 0);
  run_ticks(5);
  player_fade();
  run_ticks(5);
  player_start(module.data(), 0, 0);
  ASSERT_EQ(stand_in::events.size(), 4u);
  EXPECT_EQ(stand_in::events[1].rfind("detach", 0), 0u);
  EXPECT_EQ(stand_in::events[2].rfind("ramp down", 0), 0u);
  EXPECT_EQ(stand_in::events[3].rfind("attach", 0), 0u);
  run_ticks(3);
  EXPECT_EQ(carrier_level(), 0) << "the fade is undone";
}

TEST_F(PlayerCommands, FadeStartsAtTheNextTickAndASecondFadeGoesOn) {
  player_start(module.data(), 0, 0);
  run_ticks(2);
  player_fade();
  run_ticks(11);  // fade level 10 written at the 11th tick
  EXPECT_EQ(carrier_level(), 10);
  player_fade();
  run_ticks(10);
  EXPECT_EQ(carrier_level(), 20);
  run_ticks(60);
  EXPECT_EQ(carrier_level(), 63);
}

TEST_F(PlayerCommands, StopDetachesThenSilencesAtOnceEvenMidFade) {
  player_start(module.data(), 0, 0);
  run_ticks(4);
  player_fade();
  run_ticks(20);
  size_t before = stand_in::chip.writes.size();
  player_stop();
  // The output's ramp begins before the silence, so that it plays the sound
  // as it went on, not the silence.
  ASSERT_EQ(stand_in::events.size(), 3u);
  EXPECT_EQ(stand_in::events[1], "detach after " + std::to_string(before));
  EXPECT_EQ(stand_in::events[2], "ramp down after " + std::to_string(before));
  EXPECT_EQ(stand_in::attached, nullptr);
  for (int channel = 0; channel < opl2_channels; ++channel)
    EXPECT_EQ(opl2_get(opl2_key_on, stand_in::chip.chip[opl2_reg_key_block_frequency + channel]),
              0);
  EXPECT_EQ(carrier_level(), 63);
  EXPECT_EQ(
      opl2_get(opl2_total_level, stand_in::chip.chip[opl2_reg_level + opl2_modulator_offset(0)]),
      63);

  size_t after = stand_in::chip.writes.size();
  player_tick();  // a stray tick by hand plays nothing once stopped
  player_stop();  // and a second stop does nothing
  EXPECT_EQ(stand_in::chip.writes.size(), after);
  EXPECT_EQ(stand_in::events.size(), 3u);
}

TEST_F(PlayerCommands, TicksByHandPlayWithoutATimer) {
  player_start(module.data(), 0, 0);
  timer_tick_handler tick = stand_in::attached;
  EXPECT_EQ(tick, &player_tick);
  player_tick();
  EXPECT_EQ(stand_in::chip.chip[opl2_reg_frequency_low], (4 * 1024 + 8769) & 0xFF);
}

}  // namespace
