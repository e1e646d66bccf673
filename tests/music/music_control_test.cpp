#include "music/music_control.h"

#include <gtest/gtest.h>

#include "assets/music_module.h"
#include "tests/music/player_stand_in.h"

namespace {

using calls = std::vector<std::string>;

// Both are globals that would otherwise carry over from the test before.
struct MusicControl : ::testing::Test {
  MusicControl() {
    music_on = 0;
    stand_in_player::calls.clear();
  }
};

TEST_F(MusicControl, WithoutAChipNothingButDetectReachesThePlayer) {
  stand_in_player::chip_found = false;
  music_start();
  EXPECT_EQ(music_on, 0);
  music_fade();
  music_stop();
  music_stop();
  EXPECT_EQ(music_on, 0);
  EXPECT_EQ(stand_in_player::calls, calls{"detect 0"});
}

TEST_F(MusicControl, WithAChipPlaysTheModuleAndStopsOnce) {
  stand_in_player::chip_found = true;
  music_start();
  EXPECT_EQ(music_on, 1);
  EXPECT_EQ(module_address, music_module);
  EXPECT_EQ(stand_in_player::started_module, music_module);
  music_fade();
  EXPECT_EQ(music_on, 1);
  music_fade();
  music_stop();
  EXPECT_EQ(music_on, 0);
  music_stop();
  EXPECT_EQ(stand_in_player::calls, (calls{"detect 0", "start 0 0", "fade", "fade", "stop"}));
}

}  // namespace
