/*
 * Drives sm_graphics_put with small images and compares the whole screen with one built by
 * with_image. A slot's first call allocates a buffer for a five-byte header (state, x, y) and the
 * pixels the sprite covers; a later call at a new position puts those pixels back, saves the new
 * rectangle and draws. The screen is reset before each test but the slots are not, so the tests
 * use different slot numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/screen.h"
#include "display/sprites.h"
#include "platform/headless/headless.h"

namespace {
constexpr uint8_t T = 0xFF;  // transparent
// 3 x 2, with one transparent pixel.
const uint8_t small_image[] = {3, 2, 5, T, 6, 7, 8, 9};
const uint8_t other_image[] = {3, 2, 40, 41, 42, 43, 44, 45};
const uint8_t clear_image[] = {3, 2, T, T, T, T, T, T};

std::vector<uint8_t> screen_copy() { return {frame_buffer, frame_buffer + frame_buffer_size}; }

// Every pixel different, so a restore from the wrong place shows.
std::vector<uint8_t> background() {
  std::vector<uint8_t> screen(frame_buffer_size);
  // The sum is at most 250 + 2 = 252, so the cast loses nothing and no background pixel equals T.
  for (int i = 0; i < frame_buffer_size; ++i)
    screen[i] = static_cast<uint8_t>(i % 251 + i / 320 % 3);
  return screen;
}

void show(const std::vector<uint8_t>& screen) {
  std::memcpy(frame_buffer, screen.data(), screen.size());
}

// The screen with image's visible pixels put over it at (x, y).
std::vector<uint8_t> with_image(std::vector<uint8_t> screen, const uint8_t* image, int x, int y) {
  // An image is its width, its height, then its pixels row by row. The caller must keep it on the
  // screen, as nothing is clipped here.
  for (int r = 0; r < image[1]; ++r)
    for (int c = 0; c < image[0]; ++c)
      if (image[2 + r * image[0] + c] != T)
        screen[(y + r) * 320 + x + c] = image[2 + r * image[0] + c];
  return screen;
}

// Each test has slots of its own: a slot's buffer lives for the whole run.
class SmGraphicsPut : public testing::Test {
 protected:
  void SetUp() override { show(background()); }
};

TEST_F(SmGraphicsPut, FirstCallSavesTheRectangleThenDraws) {
  // A slot already in use would take the path of a move and restore first.
  ASSERT_EQ(sprite_slots[10], nullptr);
  EXPECT_EQ(sm_graphics_put(300, 20, 10, small_image), 0);
  EXPECT_EQ(screen_copy(), with_image(background(), small_image, 300, 20));
  const uint8_t* buffer = sprite_slots[10];
  ASSERT_NE(buffer, nullptr);
  const uint8_t header[] = {1, 0x01, 0x2C, 0x00, 0x14};  // state, x = 300, y = 20, high byte first
  EXPECT_EQ(std::memcmp(buffer, header, 5), 0);
  // The saved rows follow the five header bytes, 3 bytes a row, and include the pixel under the
  // transparent one.
  auto bg = background();
  for (int r = 0; r < 2; ++r)
    EXPECT_EQ(std::memcmp(buffer + 5 + 3 * r, &bg[(20 + r) * 320 + 300], 3), 0)
        << "saved row " << r;
}

TEST_F(SmGraphicsPut, SamePositionAgainTouchesNothing) {
  sm_graphics_put(50, 60, 11, small_image);
  // Columns 45 to 59 of row 61 cross the sprite's lower row, so a restore or a redraw would show.
  for (int x = 45; x < 60; ++x)
    put_pixel(99, static_cast<int16_t>(x), 61);  // drawn over the sprite
  auto covered = screen_copy();
  sm_graphics_put(50, 60, 11, other_image);
  EXPECT_EQ(screen_copy(), covered);
}

TEST_F(SmGraphicsPut, MovesLeaveNoTraceOfTheOldImage) {
  // The first steps overlap the place just left, so the old pixels must be back before the new
  // rectangle is saved. (317, 198) is the last place where 3 x 2 fits: 317 + 3 = 320 and 198 + 2 =
  // 200.
  const int16_t path[][2] = {{100, 100}, {101, 100}, {101, 101}, {100, 100}, {102, 99},
                             {0, 0},     {317, 198}, {316, 198}, {200, 150}};
  for (auto& p : path) {
    sm_graphics_put(p[0], p[1], 12, small_image);
    ASSERT_EQ(screen_copy(), with_image(background(), small_image, p[0], p[1]))
        << "at " << p[0] << ", " << p[1];
  }
}

TEST_F(SmGraphicsPut, AnAllTransparentImageStillSavesAndRestores) {
  sm_graphics_put(10, 10, 13, clear_image);
  EXPECT_EQ(screen_copy(), background());
  put_pixel(0, 11, 11);  // inside the saved rectangle
  sm_graphics_put(20, 10, 13, clear_image);
  EXPECT_EQ(screen_copy(), background()) << "the moved-away rectangle is put back as saved";
}

TEST_F(SmGraphicsPut, SlotsKeepTheirOwnBackgrounds) {
  sm_graphics_put(10, 10, 14, small_image);
  sm_graphics_put(12, 11, 15, other_image);  // overlaps the first
  auto both = screen_copy();
  // The two sprites share pixel (12, 11), where slot 15 saved slot 14's 9. Slot 15 must move
  // first: if slot 14 left before it, slot 15 would later put that 9 back on the bare background.
  sm_graphics_put(100, 10, 15, other_image);
  EXPECT_EQ(screen_copy(),
            with_image(with_image(background(), small_image, 10, 10), other_image, 100, 10))
      << "slot 15 puts back what it covered, including slot 14's sprite";
  sm_graphics_put(50, 50, 14, small_image);
  EXPECT_EQ(screen_copy(),
            with_image(with_image(background(), other_image, 100, 10), small_image, 50, 50));
  EXPECT_NE(both, screen_copy());
}

TEST_F(SmGraphicsPut, SlotsOutsideTheTableAreRefused) {
  EXPECT_EQ(sm_graphics_put(0, 0, 255, small_image), 0);
  EXPECT_NE(sprite_slots[255], nullptr);
  // Slot 255 is the last valid one and has just drawn at (0, 0), so the background is put back
  // before the refusals.
  show(background());
  uint8_t* table_before[sprite_slot_count];
  std::memcpy(table_before, sprite_slots, sizeof sprite_slots);
  for (int16_t slot : {256, 1000, -1, -32768}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(sm_graphics_put(5, 5, slot, small_image), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\aToo many sprites for SM!\n")
        << "slot " << slot;
  }
  EXPECT_EQ(std::memcmp(table_before, sprite_slots, sizeof sprite_slots), 0);
  EXPECT_EQ(screen_copy(), background());
}

TEST_F(SmGraphicsPut, AZeroSizedImageRecordsItsPositionAndDrawsNothing) {
  const uint8_t empty_wide[] = {0, 4};
  const uint8_t empty_tall[] = {4, 0};
  sm_graphics_put(7, 8, 16, empty_wide);
  // With no pixels to copy, a position off the screen is accepted; -2 is stored as 0xFF 0xFE.
  sm_graphics_put(-2, 9, 17, empty_tall);
  EXPECT_EQ(screen_copy(), background());
  const uint8_t wide_header[] = {1, 0, 7, 0, 8};
  const uint8_t tall_header[] = {1, 0xFF, 0xFE, 0, 9};  // negative x comes back unchanged
  ASSERT_NE(sprite_slots[16], nullptr);
  ASSERT_NE(sprite_slots[17], nullptr);
  EXPECT_EQ(std::memcmp(sprite_slots[16], wide_header, 5), 0);
  EXPECT_EQ(std::memcmp(sprite_slots[17], tall_header, 5), 0);
  sm_graphics_put(-2, 9, 17, empty_tall);  // unchanged position read back from the header
  EXPECT_EQ(screen_copy(), background());
}

// Rows copied outside the screen would land outside the frame buffer, and a
// larger image than the slot's first outside its save buffer.
TEST_F(SmGraphicsPut, RectanglesOffTheScreenAndImagesLargerThanTheSlotsFirstAreRefused) {
  const int16_t off_screen[][2] = {{-1, 10},   {318, 10},        {10, -1},  {10, 199},
                                   {318, 199}, {-32768, -32768}, {32767, 5}};
  for (auto& p : off_screen) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(sm_graphics_put(p[0], p[1], 19, small_image), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sprite_slots[19], nullptr) << "at " << p[0] << ", " << p[1];
    ASSERT_EQ(screen_copy(), background()) << "at " << p[0] << ", " << p[1];
  }

  const uint8_t wider[] = {4, 1, 1, 2, 3, 4};
  const uint8_t taller[] = {1, 3, 1, 2, 3};
  // 316 + 4 = 320 and 197 + 3 = 200, so a rectangle of either new size would still fit the screen
  // here, and only the comparison with the slot's first image can refuse it. Both have fewer
  // pixels than its 6, so width and height count separately.
  sm_graphics_put(316, 197, 20, small_image);  // in the corner, touching both edges
  std::vector<uint8_t> placed = screen_copy();
  std::vector<uint8_t> saved(sprite_slots[20], sprite_slots[20] + 5 + 3 * 2);
  for (const uint8_t* image : {wider, taller}) {
    EXPECT_EQ(sm_graphics_put(100, 100, 20, image), 0);
    EXPECT_EQ(screen_copy(), placed);
    EXPECT_EQ(std::vector<uint8_t>(sprite_slots[20], sprite_slots[20] + saved.size()), saved);
  }

  // The restore puts back a rectangle of the new image's size where the slot
  // saved last; after a smaller or an empty image in the corner, that rectangle
  // reaches off the screen.
  const uint8_t one_pixel[] = {1, 1, 9};
  const uint8_t empty[] = {0, 0};
  // A 3 x 2 restore at (319, 199) would reach column 321 and row 200, and one at (318, 10) column
  // 320.
  const struct {
    const uint8_t* image;
    int16_t x, y;
  } last_saved[] = {{one_pixel, 319, 199}, {empty, 318, 10}, {empty, 10, 199}, {empty, -5, -5}};
  int16_t slot = 21;
  for (auto& last : last_saved) {
    // This call makes the slot's buffer large enough for 3 x 2, so the final call is not refused
    // for its size.
    sm_graphics_put(10, 10, slot, small_image);
    sm_graphics_put(last.x, last.y, slot, last.image);
    placed = screen_copy();
    saved.assign(sprite_slots[slot], sprite_slots[slot] + 5 + 3 * 2);
    EXPECT_EQ(sm_graphics_put(50, 50, slot, small_image), 0);
    EXPECT_EQ(screen_copy(), placed) << "after " << last.x << ", " << last.y;
    EXPECT_EQ(std::vector<uint8_t>(sprite_slots[slot], sprite_slots[slot] + saved.size()), saved);
    ++slot;
  }
}

TEST_F(SmGraphicsPut, AFailedAllocationIsReportedAndTriedAgainNextCall) {
  headless_fail_allocations(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(sm_graphics_put(30, 40, 18, small_image), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\aMemory allocation error in sm_graphics_put!\n");
  // The slot stays null, so the next call is a first call again. The return value is 0 either way
  // and doesn't tell of the failure.
  EXPECT_EQ(sprite_slots[18], nullptr);
  EXPECT_EQ(screen_copy(), background());

  testing::internal::CaptureStdout();
  sm_graphics_put(30, 40, 18, small_image);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(sprite_slots[18], nullptr);
  EXPECT_EQ(screen_copy(), with_image(background(), small_image, 30, 40));
}
}  // namespace
