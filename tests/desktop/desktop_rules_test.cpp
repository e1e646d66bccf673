#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/desktop/rules/colour_map.h"
#include "platform/desktop/rules/drawing_budget.h"
#include "platform/desktop/rules/frame_changes.h"
#include "platform/desktop/rules/key_codes.h"
#include "platform/desktop/rules/letterbox.h"
#include "platform/desktop/rules/renderer_cost.h"
#include "platform/desktop/rules/retrace_clock.h"
#include "platform/desktop/rules/sharp_scaler.h"

TEST(ColourMap, SixBitIntensitiesSpanTheFullEightBitRange) {
  EXPECT_EQ(vga_eight_bit_level(0), 0);
  EXPECT_EQ(vga_eight_bit_level(63), 255);
  EXPECT_EQ(vga_eight_bit_level(32), 130);  // 129.5 rounds up
  for (int v = 1; v < 64; ++v) EXPECT_GT(vga_eight_bit_level(v), vga_eight_bit_level(v - 1)) << v;

  uint8_t table[768] = {};
  table[3 * 7 + 0] = 63;  // entry 7: red 63, green 0, blue 32
  table[3 * 7 + 2] = 32;
  uint32_t argb[256];
  colour_table_to_argb(table, argb);
  EXPECT_EQ(argb[7], 0xFFFF0082u);
  EXPECT_EQ(argb[0], 0xFF000000u);
}

TEST(Letterbox, PictureIsFourToThreeCentredInAnyWindow) {
  struct {
    int width, height;
    picture_rect expected;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},     // exactly 4:3
      {1280, 720, {160, 0, 960, 720}},  // wide: bars left and right
      {800, 800, {0, 100, 800, 600}},   // tall: bars above and below
      {1920, 1200, {160, 0, 1600, 1200}},
      {641, 480, {0, 0, 640, 480}},    // an odd pixel left over stays on the right
      {1001, 750, {0, 0, 1000, 750}},  // 4 * 750 / 3 = 1000
      {100, 1, {49, 0, 1, 1}},         // degenerate sizes keep at least one pixel
  };
  for (const auto& c : cases) {
    picture_rect r = letterbox_in(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(r.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(r.height, c.expected.height) << c.width << "x" << c.height;
  }
}

TEST(Letterbox, PrescaleIsTheWholePartOfTheScale) {
  picture_rect whole{0, 0, 1280, 800};  // 4 x 4: shown as it is, no smoothing needed
  EXPECT_TRUE(prescale_is_exact(whole, prescale_for(whole)));
  picture_rect usual{0, 0, 960, 720};  // 3 x 3.6
  prescale factors = prescale_for(usual);
  EXPECT_EQ(factors.horizontal, 3);
  EXPECT_EQ(factors.vertical, 3);
  EXPECT_FALSE(prescale_is_exact(usual, factors));
  picture_rect tiny{0, 0, 200, 150};
  EXPECT_EQ(prescale_for(tiny).horizontal, 1);
  EXPECT_EQ(prescale_for(tiny).vertical, 1);
}

TEST(Letterbox, FirstWindowIsAComfortableMultipleOf320By240) {
  struct {
    int usable_width, usable_height, multiple;
  } cases[] = {
      {1280, 1024, 3}, {1920, 1050, 3}, {2560, 1400, 5}, {3840, 2120, 7},
      {800, 600, 2},   {700, 500, 2},   {600, 400, 1},   {0, 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(comfortable_window_multiple(c.usable_width, c.usable_height), c.multiple)
        << c.usable_width << "x" << c.usable_height;
}

TEST(KeyCodes, KeysThePcBuffersGetTheirScanCodeAndCharacter) {
  // Physical keys by USB HID usage, with what they type.
  // clang-format off
  struct {
    int usage;
    int32_t character;
    uint16_t code;
  } cases[] = {
      {0x04, 'a', 0x1E61},   {0x1D, 'z', 0x2C7A},  {0x1E, '1', 0x0231}, {0x27, '0', 0x0B30},
      {0x28, '\r', 0x1C0D},  {0x29, 0x1B, 0x011B}, {0x2A, '\b', 0x0E08}, {0x2B, '\t', 0x0F09},
      {0x2C, ' ', 0x3920},   {0x38, '/', 0x352F},  {0x3A, 0, 0x3B00},   {0x43, 0, 0x4400},
      {0x44, 0, 0x8500},     {0x45, 0, 0x8600},    {0x49, 0, 0x5200},   {0x4C, 0x7F, 0x5300},
      {0x4E, 0, 0x5100},     {0x52, 0, 0x4800},    {0x4F, 0, 0x4D00},   {0x58, '\r', 0x1C0D},
      {0x59, 0x40000059, 0x4F00},  {0x63, 0x40000063, 0x5300},  {0x64, '<', 0x563C},
      {0x14, 0xE9, 0x1000},  // a letter beyond ASCII on this layout: the scan code alone
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(bios_code_for_key(c.usage, c.character), c.code) << std::hex << c.usage;
}

TEST(KeyCodes, ModifiersLocksAndSystemKeysAreNotKeyPresses) {
  // clang-format off
  int ignored[] = {
      0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,  // Ctrl, Shift, Alt, GUI on both sides
      0x39, 0x53, 0x47,                                // Caps, Num and Scroll Lock
      0x46, 0x48,                                      // Print Screen, Pause
      0x65, 0x68, 0x7F, 0x00, -1, 0x200,               // keys the PC had not, and nonsense
  };
  // clang-format on
  for (int usage : ignored) EXPECT_EQ(bios_code_for_key(usage, 0), 0) << std::hex << usage;
}

TEST(RetraceClock, RefreshesFallOnAFixedGridWithoutDrift) {
  EXPECT_EQ(refresh_offset_ns(0), 0);
  EXPECT_EQ(refresh_offset_ns(1), 14268123);          // 359200 / 25175000 s
  EXPECT_EQ(refresh_offset_ns(25175), 359200000000);  // exactly 359.2 s
  // A week of refreshes, exact to the nanosecond, far from overflow.
  int64_t week = 42389702;
  EXPECT_EQ(refresh_offset_ns(week),
            static_cast<int64_t>(static_cast<__int128>(week) * 359200000000 / 25175));

  retrace_clock clock = retrace_clock_starting_at(1000);
  for (int n = 1; n <= 1000; ++n) {
    // Each wait is asked a little after the last one returned.
    int64_t asked = 1000 + refresh_offset_ns(n - 1) + 5000;
    ASSERT_EQ(next_retrace_deadline(clock, asked, -1), 1000 + refresh_offset_ns(n));
  }
}

TEST(RetraceClock, LateWaitsAreDueAtOnceAndTheGridStays) {
  int64_t period = refresh_offset_ns(1);
  int64_t origin = 1000;
  retrace_clock clock = retrace_clock_starting_at(origin);
  struct late_call {
    int64_t asked;    // after the origin
    int64_t refresh;  // the refresh whose end the wait returns at
  } calls[] = {
      {period + period / 2, 1},                // refresh 1 has ended: due at once, drawn late
      {period + period / 2 + 5000, 2},         // the next one is the next of the grid
      {refresh_offset_ns(6) + period / 3, 3},  // three behind: each still stands for one
      {refresh_offset_ns(6) + period / 2, 4},
      {refresh_offset_ns(6) + period / 2, 5},
      {refresh_offset_ns(6) + period / 2, 6},
      {refresh_offset_ns(6) + period / 2, 7},        // caught up: this one waits
      {refresh_offset_ns(7), 8},                     // two waits never return at the same refresh
      {refresh_offset_ns(9) + retrace_stall_ns, 9},  // late by the bound exactly: still the grid
  };
  for (const late_call& call : calls)
    // Without sound none of the time was heard: short of a stall, every refresh is drawn still.
    EXPECT_EQ(next_retrace_deadline(clock, origin + call.asked, -1),
              origin + refresh_offset_ns(call.refresh))
        << "asked at " << call.asked;
}

TEST(RetraceClock, AStallMovesTheGridByWhatTheSoundDidNotPlay) {
  int64_t second = 1000000000;
  // Ten waits asked on time while the music plays, then three seconds lost
  // before the eleventh is asked for.
  int64_t last_asked = refresh_offset_ns(9);
  int64_t woken = refresh_offset_ns(11) + 3 * second;
  int64_t since_ask = woken - last_asked;
  struct stall {
    const char* what;
    int64_t heard;  // of the time since the last wait was asked for; -1: no sound
    int64_t moved;  // how far the grid moves on
  } stalls[] = {
      {"the process stopped, its sound too", 0, 3 * second},
      {"no sound", -1, 3 * second},
      {"the show's thread held, the music played on", since_ask, 0},
      {"the sound played a second of it", second, since_ask - second},
      {"the sound's clock read a little ahead", since_ask + second / 100, 0},
  };
  for (const stall& s : stalls) {
    retrace_clock clock = retrace_clock_starting_at(0);
    auto sound = [&](int64_t now) { return s.heard < 0 ? -1 : now; };
    for (int n = 1; n <= 10; ++n)
      next_retrace_deadline(clock, refresh_offset_ns(n - 1), sound(refresh_offset_ns(n - 1)));
    int64_t sound_now = s.heard < 0 ? -1 : last_asked + s.heard;
    EXPECT_EQ(next_retrace_deadline(clock, woken, sound_now), refresh_offset_ns(11) + s.moved)
        << s.what;
    // The grid goes on from there: the next refresh a period on, or raced to.
    int64_t next =
        next_retrace_deadline(clock, woken + 5000, sound_now < 0 ? -1 : sound_now + 5000);
    EXPECT_LE(std::abs(next - (refresh_offset_ns(12) + s.moved)), 1) << s.what;
  }
}

namespace {
// Where a show is held up: in its own work between two waits, or in a wait
// (drawing, or asleep until the refresh), where it spends most of its time
// and where a stop or a sleep of the machine most often finds it.
enum class held_in { work, wait };

// A show's frame loop on a simulated clock: each frame's work, then the
// wait, whose sleep ends late by what the machine gives. Now and then the
// show is held up: its own thread only (the music plays on), or the whole
// process stopped (the music, played by the same process, stops too). At
// every return it notes how far the picture (the refreshes drawn) is from
// the music (the time it has played, the sound output's clock).
struct simulated_show {
  int64_t now = 0;
  int64_t music = 0;
  retrace_clock clock = retrace_clock_starting_at(0);
  int64_t retraces = 0;
  int64_t worst_offset = 0;  // picture against music, either way

  int64_t offset() const { return refresh_offset_ns(retraces) - music; }

  void pass(int64_t time, bool music_plays) {
    now += time;
    if (music_plays) music += time;
  }

  void frame(int64_t work, int64_t wake_lateness, int64_t hold, held_in where, bool music_stops) {
    pass(work, true);
    if (where == held_in::work) pass(hold, !music_stops);
    int64_t deadline = next_retrace_deadline(clock, now, music);
    if (where == held_in::wait) pass(hold, !music_stops);
    pass(std::max<int64_t>(0, deadline - now) + wake_lateness, true);
    ++retraces;
    worst_offset = std::max(worst_offset, std::abs(offset()));
  }
};
}  // namespace

TEST(RetraceClock, PictureKeepsTimeWithTheMusicOnABusyMachine) {
  int64_t period = refresh_offset_ns(1);
  int64_t minute = 60000000000;
  int64_t near = 6 * period;  // a few refreshes late at most, as the machine wakes the show
  struct machine {
    const char* name;
    int64_t hold;  // every 1500 frames
    held_in where;
    bool music_stops;  // the whole process was stopped
    int64_t bound;     // of picture against music, at any time
  } machines[] = {
      {"late wakes", 0, held_in::work, false, near},
      {"the show's thread held for 0.2 s", 200000000, held_in::work, false, 200000000 + near},
      {"the show's thread held for 1 s as it drew", 1000000000, held_in::wait, false,
       1000000000 + near},
      {"the process stopped for 2 s as it worked", 2000000000, held_in::work, true, near},
      {"the process stopped for 2 s as it waited", 2000000000, held_in::wait, true, near},
      {"the machine slept for 10 s as the show waited", 10000000000, held_in::wait, true, near},
  };
  for (const machine& m : machines) {
    simulated_show show;
    for (int64_t n = 0; show.music < minute; ++n) {
      // Wakes a little late, often by more than the rest of the period, now and then by a few
      // refreshes, as beside a busy loop on every core.
      int64_t lateness = n % 7 == 3 ? period + period / 5 : n % 97 == 0 ? 4 * period : 50000;
      show.frame(period / 3, lateness, n % 1500 == 700 ? m.hold : 0, m.where, m.music_stops);
    }
    EXPECT_LE(show.worst_offset, m.bound) << m.name;
    // A minute of music, and the picture with it: as many refreshes as the music's time holds.
    EXPECT_LE(std::abs(show.offset()), near) << m.name;
  }
}

namespace {
// A sound output as the show reads it: the device takes a buffer each time
// it has played the last, and the clock is what it has taken, running on
// for at most a buffer between two (as the desktop's sound clock reads it).
// It runs some parts per million fast or slow, and runs dry now and then:
// the device plays nothing for that long, and the music misses that time.
struct sound_card {
  int64_t ppm = 0;
  std::vector<std::pair<int64_t, int64_t>> dry;  // from, for how long
  static constexpr int64_t buffer = 1024 * int64_t{1000000000} / 48000;

  int64_t played(int64_t t) const {
    int64_t quiet = 0;
    for (auto [from, length] : dry) quiet += std::clamp<int64_t>(t - from, 0, length);
    int64_t on = t - quiet;
    return on + on * ppm / 1000000;
  }
  int64_t when_played(int64_t target) const {
    int64_t low = 0, high = int64_t{1} << 42;
    while (low < high) {
      int64_t mid = (low + high) / 2;
      if (played(mid) >= target) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    return low;
  }
  int64_t clock(int64_t now) const {
    int64_t buffers = played(now) / buffer;
    int64_t asked = when_played(buffers * buffer);
    return (buffers + 1) * buffer + std::clamp<int64_t>(now - asked, 0, buffer);
  }
};
}  // namespace

TEST(RetraceClock, PictureFollowsAMusicThatFellBehindAndKeepsOneThatKeepsTime) {
  int64_t period = refresh_offset_ns(1);
  int64_t second = 1000000000;
  int64_t show_length = 240 * second;
  int64_t near = 3 * period;  // the machine wakes the show late now and then
  auto dry_spells = [&](int64_t length) {
    std::vector<std::pair<int64_t, int64_t>> spells;
    for (int64_t at = 20; at <= 140; at += 30) spells.push_back({at * second, length});
    return spells;
  };
  int64_t follows = sound_follow_margin_ns + near;  // how close the picture comes back
  struct output {
    const char* name;
    bool sound;
    sound_card card;
    int64_t start_offset;  // of the picture ahead of the music, which it keeps
    int64_t bound;         // of the picture against the music past that offset, at any time
    int64_t at_end;        // and at the end
    int64_t grid_moved;    // the time the grid went on later by, in all
  } outputs[] = {
      {"no sound", false, {}, 0, near, near, 0},
      {"a sound that keeps time", true, {}, 0, near, near, 0},
      // Nothing speeds the picture up: it keeps the grid, and the music draws ahead.
      {"a sound 200 ppm fast",
       true,
       {200, {}},
       0,
       show_length / 5000 + near,
       show_length / 5000 + near,
       0},
      {"a sound 200 ppm slow",
       true,
       {-200, {}},
       0,
       follows + sound_card::buffer,
       follows,
       show_length / 5000 - sound_follow_margin_ns},
      {"a sound that starts 2 s late", true, {0, {{0, 2 * second}}}, 2 * second, near, near, 0},
      {"a sound that runs dry for 0.1 s, five times",
       true,
       {0, dry_spells(second / 10)},
       0,
       second / 10 + follows,
       follows,
       second / 2},
      {"a sound that runs dry for 0.2 s, five times",
       true,
       {0, dry_spells(second / 5)},
       0,
       second / 5 + follows,
       follows,
       second},
  };
  for (const output& o : outputs) {
    retrace_clock clock = retrace_clock_starting_at(0);
    int64_t now = 0;
    int64_t retraces = 0;
    int64_t worst = 0, offset = 0;
    for (int64_t n = 0; now < show_length; ++n) {
      now += period / 3;
      int64_t deadline = next_retrace_deadline(clock, now, o.sound ? o.card.clock(now) : -1);
      now = std::max(now, deadline) + (n % 97 == 0 ? 2 * period : 50000);
      ++retraces;
      int64_t music = o.sound ? o.card.played(now) : now;
      offset = refresh_offset_ns(retraces) - music - o.start_offset;
      if (now > 3 * second) worst = std::max(worst, std::abs(offset));
    }
    EXPECT_LE(worst, o.bound) << o.name;
    // Back with the music at the end, having slowed only by what the music missed.
    EXPECT_LE(std::abs(offset), o.at_end) << o.name;
    EXPECT_LE(std::abs(clock.origin_ns - o.grid_moved), sound_follow_margin_ns + sound_card::buffer)
        << o.name;
    if (o.grid_moved == 0) {
      EXPECT_EQ(clock.origin_ns, 0) << o.name << ": the rate stays the grid's";
    }
  }
}

TEST(SharpScaler, WholeFactorsRepeatPixelsWithoutBlending) {
  std::vector<scale_step> steps = sharp_scale_steps(320, 960);
  for (int i = 0; i < 960; ++i) {
    EXPECT_EQ(steps[i].source, i / 3) << i;
    EXPECT_EQ(steps[i].weight, 256) << i;
  }
}

TEST(SharpScaler, OtherFactorsBlendOnlyTheSeamsAndGiveEveryPixelItsShare) {
  for (int output : {240, 720, 1000, 1333}) {
    std::vector<scale_step> steps = sharp_scale_steps(200, output);
    std::vector<int> share(200, 0);
    for (int i = 0; i < output; ++i) {
      const scale_step& s = steps[i];
      if (i > 0) {
        EXPECT_GE(s.source, steps[i - 1].source);
      }
      share[s.source] += s.weight;
      if (s.weight != 256) share[s.source + 1] += 256 - s.weight;
    }
    // Each picture row covers output / 200 rows, to within the rounding of two seams.
    for (int row = 0; row < 200; ++row)
      EXPECT_NEAR(share[row], 256.0 * output / 200, 2.0) << output << " rows, row " << row;
  }
}

TEST(SharpScaler, ScalesAPictureThroughItsColours) {
  std::vector<uint8_t> memory(64000, 0);
  for (int x = 0; x < 320; x += 2) memory[x] = 1;  // top row: columns alternate 1, 0
  memory[320] = 1;                                 // row 1 starts with a 1
  uint32_t colours[256] = {};
  colours[0] = 0xFF000000u;
  colours[1] = 0xFFFFFFFFu;
  sharp_scaler scaler = sharp_scaler_for(960, 720);
  std::vector<uint32_t> out(960 * 720);
  sharp_scale(scaler, memory.data(), colours, out.data(), 960 * 4);
  // Three output columns per picture column, exactly.
  EXPECT_EQ(out[0], 0xFFFFFFFFu);
  EXPECT_EQ(out[2], 0xFFFFFFFFu);
  EXPECT_EQ(out[3], 0xFF000000u);
  EXPECT_EQ(out[6], 0xFFFFFFFFu);
  // Picture row 0 fills output rows 0..2 and 60 % of row 3, which blends into row 1.
  EXPECT_EQ(out[2 * 960 + 3], 0xFF000000u);
  EXPECT_EQ(out[2 * 960 + 0], 0xFFFFFFFFu);
  uint32_t seam = out[3 * 960 + 3];  // 60 % of black over 40 % of black
  EXPECT_EQ(seam, 0xFF000000u);
  uint32_t mixed = out[3 * 960 + 6];  // 60 % white (row 0) and 40 % black (row 1)
  EXPECT_EQ(mixed >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 153, 1);
  EXPECT_EQ(out[4 * 960 + 0], 0xFFFFFFFFu);  // row 1 starts white
  EXPECT_EQ(out[4 * 960 + 3], 0xFF000000u);
}

TEST(SharpScaler, RedrawingChangedRowsGivesTheWholeNewPicture) {
  // Sizes with whole and other factors, and one (320x240) where some picture
  // rows lie only in seams, so their neighbours' seams must be redrawn too.
  for (auto [width, height] : {std::pair{960, 720}, {667, 500}, {320, 240}}) {
    std::vector<uint8_t> before(64000), after;
    for (int i = 0; i < 64000; ++i) before[i] = static_cast<uint8_t>(i * 7 / 3 % 251);
    after = before;
    std::vector<uint8_t> changed(200, 0);
    for (int row : {0, 1, 100, 199}) {
      changed[row] = 1;
      for (int x = 0; x < 320; ++x) after[row * 320 + x] = static_cast<uint8_t>(x + row);
    }
    uint32_t colours[256];
    for (int e = 0; e < 256; ++e) colours[e] = 0xFF000000u | static_cast<uint32_t>(e * 0x010307);
    sharp_scaler scaler = sharp_scaler_for(width, height);
    std::vector<uint32_t> partly(width * height), whole(width * height);
    sharp_scale(scaler, before.data(), colours, partly.data(), width * 4);
    sharp_scale(scaler, after.data(), colours, partly.data(), width * 4, changed.data());
    sharp_scale(scaler, after.data(), colours, whole.data(), width * 4);
    int different = 0;
    for (int i = 0; i < width * height; ++i) different += partly[i] != whole[i];
    EXPECT_EQ(different, 0) << width << "x" << height;
  }
}

TEST(FrameChanges, RowsChangeWithTheirIndicesOrTheColoursTheyUse) {
  shown_frame shown;
  std::vector<uint8_t> memory(64000, 0);
  memory[50 * 320 + 10] = 9;  // colour 9 is used in row 50 only
  uint32_t colours[256] = {};
  uint8_t changed[200];
  auto changed_list = [&] {
    std::vector<int> list;
    bool any = note_shown_frame(shown, memory.data(), colours, changed);
    for (int row = 0; row < 200; ++row)
      if (changed[row]) list.push_back(row);
    EXPECT_EQ(any, !list.empty());
    return list;
  };
  EXPECT_EQ(changed_list().size(), 200u);  // nothing shown yet
  EXPECT_EQ(changed_list(), std::vector<int>{});
  memory[7 * 320 + 319] = 1;
  colours[200] = 0xFF123456u;  // in no row
  EXPECT_EQ(changed_list(), std::vector<int>{7});
  colours[9] = 0xFFFFFFFFu;
  memory[199 * 320] = 3;
  EXPECT_EQ(changed_list(), (std::vector<int>{50, 199}));
  colours[0] = 0xFF000001u;  // in every row
  EXPECT_EQ(changed_list().size(), 200u);
  forget_shown_frame(shown);
  EXPECT_EQ(changed_list().size(), 200u);
}

TEST(FrameChanges, ADrawThatFailsOnceIsMadeGoodByDrawingEverythingNextTime) {
  window_pixels pixels;
  std::vector<uint8_t> memory(64000, 0);
  uint32_t colours[256] = {};
  uint8_t changed[200];
  bool whole = false;
  ASSERT_TRUE(window_rows_to_draw(pixels, memory.data(), colours, changed, whole));
  EXPECT_TRUE(whole) << "a new window is drawn whole";
  note_window_drawn(pixels, true);
  EXPECT_FALSE(window_rows_to_draw(pixels, memory.data(), colours, changed, whole));

  memory[30 * 320] = 5;
  ASSERT_TRUE(window_rows_to_draw(pixels, memory.data(), colours, changed, whole));
  EXPECT_FALSE(whole);
  EXPECT_TRUE(changed[30]);
  note_window_drawn(pixels, false);  // the draw of row 30 failed

  // The same picture again: row 30 is still to be drawn, and nothing else is known either.
  ASSERT_TRUE(window_rows_to_draw(pixels, memory.data(), colours, changed, whole));
  EXPECT_TRUE(whole);
  note_window_drawn(pixels, true);
  EXPECT_FALSE(window_rows_to_draw(pixels, memory.data(), colours, changed, whole));
}

TEST(DrawingBudget, APictureTooSlowToDrawShrinksToWhatTheBudgetAffords) {
  // 10 ms a refresh; the picture of a 7040x5280 window costs 4 ns a pixel.
  drawing_budget budget = drawing_budget_of(10000000, 100);
  const int64_t area = int64_t{7040} * 5280;
  EXPECT_FALSE(note_drawing(budget, area, area, area * 4));
  EXPECT_FALSE(note_drawing(budget, area, area, area * 4));
  EXPECT_TRUE(note_drawing(budget, area, area, area * 4)) << "three slow drawings in a row";
  // 0.8 of 10 ms at 4 ns a pixel: 2 million pixels, at 4:3 in the middle.
  picture_rect place = place_within_budget(budget, 7040, 5280);
  EXPECT_NEAR(double(place.width) * place.height, 2e6, 2e4);
  EXPECT_NEAR(double(place.width) / place.height, 4.0 / 3, 0.01);
  EXPECT_EQ(place.x, (7040 - place.width) / 2);
  EXPECT_EQ(place.y, (5280 - place.height) / 2);
  // A window smaller than that is not touched.
  picture_rect usual = place_within_budget(budget, 1280, 720);
  EXPECT_EQ(usual.width, 960);
  EXPECT_EQ(usual.x, 160);
}

TEST(DrawingBudget, OnlyLargeSlowDrawingsWithoutAQuickOneShrinkIt) {
  const int64_t area = int64_t{2880} * 2160;
  struct {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> drawings;  // pixels, nanoseconds
  } cases[] = {
      {"quick drawings", {{area, 1000000}, {area, 1000000}, {area, 1000000}, {area, 1000000}}},
      {"one quick among slow ones", {{area, 40000000}, {area, 2000000}, {area, 40000000}}},
      {"slow drawings of a few rows",
       {{area / 10, 40000000}, {area / 10, 40000000}, {area / 10, 40000000}}},
  };
  for (const auto& c : cases) {
    drawing_budget budget = drawing_budget_of(10000000, 100);
    for (auto [pixels, ns] : c.drawings)
      EXPECT_FALSE(note_drawing(budget, pixels, area, ns)) << c.what;
    EXPECT_EQ(place_within_budget(budget, 2880, 2160).width, 2880) << c.what;
  }
  // However slow, never smaller than 640x480.
  drawing_budget budget = drawing_budget_of(10000000, 100);
  for (int i = 0; i < 3; ++i) note_drawing(budget, area, area, 1000000000);
  picture_rect place = place_within_budget(budget, 2880, 2160);
  EXPECT_GE(place.width, 639);
  EXPECT_GE(place.height, 479);
}

TEST(RendererCost, ARendererTakingMoreThanItsShareOfACoreOverAStretchIsGivenUp) {
  // Drawings every 14 ms, weighed over a second against 30 % of a core.
  struct {
    const char* what;
    int percent;   // of a core, taken between two drawings
    int given_up;  // before which drawing, or -1
  } cases[] = {
      {"a graphics card's few percent", 3, -1},
      {"just at the share", 30, -1},
      {"a renderer drawing on the CPU with two cores", 190, 73},
      {"one drawing on the CPU a busy machine lets have half a core", 50, 73},
  };
  for (const auto& c : cases) {
    renderer_cost cost = renderer_cost_of(1000000000, 30);
    int given_up = -1;
    for (int drawing = 0; drawing < 300 && given_up < 0; ++drawing) {
      int64_t now = int64_t{drawing} * 14000000;
      if (renderer_costs_too_much(cost, now, now * c.percent / 100)) given_up = drawing;
    }
    EXPECT_EQ(given_up, c.given_up) << c.what;
  }
  // The first drawing, which sets the renderer up, however long and costly,
  // and a stretch of a few slow drawings, tell nothing.
  renderer_cost cost = renderer_cost_of(1000000000, 30);
  EXPECT_FALSE(renderer_costs_too_much(cost, 0, 0));
  EXPECT_FALSE(renderer_costs_too_much(cost, 3000000000, 6000000000));
  for (int drawing = 1; drawing <= 4; ++drawing)
    EXPECT_FALSE(renderer_costs_too_much(cost, 3000000000 + drawing * 500000000,
                                         6000000000 + drawing * 100000000));
}
