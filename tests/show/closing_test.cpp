/*
 * Runs the show's closing phase to its end on the headless platform and checks what it leaves
 * behind: exit status, retrace count, text mode, printed lines, black palette and no key waiting.
 * Hooks must be set before closing() is called: one copies the uploaded colours at each retrace,
 * the other throws to get control back from the exit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/settings.h"
#include "display/screen.h"
#include "intro/closing.h"
#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"

namespace {
// Thrown by the exit hook to carry the status out of closing() and back into the test.
struct show_ended {
  int status;
};

std::vector<std::vector<uint8_t>> uploads_seen;

TEST(Closing, FadesInSixtyFourRetracesPrintsThreeLinesAndEndsWithOne) {
  std::memset(palette, 0, sizeof palette);
  // A full, a faintest and a last component: 63 needs the whole fade to reach black, and 767 is
  // the end of the table.
  palette[0] = 63;
  palette[1] = 1;
  palette[767] = 32;
  headless_schedule_key(headless_retrace_count());
  headless_on_retrace([](long, const uint8_t*, const uint8_t* colours) {
    uploads_seen.emplace_back(colours, colours + 768);
  });
  headless_on_exit([](int status) { throw show_ended{status}; });
  long retraces_before = headless_retrace_count();
  testing::internal::CaptureStdout();
  int status = -1;
  try {
    closing();
  } catch (const show_ended& ended) {
    status = ended.status;
  }
  // Read after the catch, since closing() leaves by the exception.
  std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(status, 1);
  EXPECT_EQ(headless_retrace_count() - retraces_before, closing_retraces);
  EXPECT_EQ(headless_video_mode(), 3);
  EXPECT_EQ(out, std::string("Call The Walruses BBS today!  ") + dial_in_number + "\n" +
                     "Intro by Wendlock and Kip Marl of Granite Rockfall Productions.\n" +
                     "contact info:  " + contact_address + "\n");
  // What each retrace found uploaded: the first is before the fade's first
  // upload; the colours of the last upload are black, the one before still 1.
  ASSERT_EQ(uploads_seen.size(), 64u);
  EXPECT_EQ(uploads_seen[1][0], 63);
  // Retrace n, counted from 0, finds 64 - n from 1 on, so the final 0 is seen only in the colour
  // table afterwards.
  EXPECT_EQ(uploads_seen[63][0], 1);
  const uint8_t* last = headless_colour_table();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(last[i], 0) << "component " << i;
  EXPECT_EQ(headless_keys_pending_arrival(), 0);
  EXPECT_FALSE(bios_key_waiting());
}
}  // namespace
