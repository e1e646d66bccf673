/*
 * Ends the show by fading the shared palette array, uploaded once per retrace, and prints only
 * after text mode is back.
 */
#include "intro/closing.h"

#include <string>

#include "assets/closing_lines.h"
#include "display/screen.h"
#include "intro/key_presses.h"
#include "intro/phase_lengths.h"
#include "music/music_control.h"
#include "platform/console.h"

namespace {
void fade_palette_one_step() {
  for (uint8_t& component : palette)
    if (component > 0) --component;
}

void print_line(const std::string& text) { console_write((text + "\n").c_str()); }
}  // namespace

void closing() {
  read_key();
  music_fade();
  for (int step = 0; step < closing_retraces; ++step) {
    wait_retrace();
    upload_palette();
    // Lowered after the upload, so the first of the 64 uploads shows the palette unchanged and the
    // last shows a 63 as 0.
    fade_palette_one_step();
  }
  set_video_mode(3);
  music_stop();
  print_line(std::string(closing_advert) + dial_in_number);
  print_line(closing_credit);
  print_line(std::string(closing_contact) + contact_address);
  process_exit(1);
}
