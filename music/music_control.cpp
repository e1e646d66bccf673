/*
 * Keeps one flag, raised by a successful chip detection and cleared by a failed one or by
 * music_stop, that gates the fade and stop.
 */
#include "music/music_control.h"

#include "assets/music_module.h"
#include "music/player_commands.h"

int16_t music_on = 0;
const uint8_t* module_address = nullptr;

int16_t music_start() {
  if (!player_detect(0)) {
    music_on = 0;
    return 0;
  }
  music_on = 1;
  module_address = music_module;
  player_start(module_address, 0, 0);
  return 0;
}

int16_t music_fade() {
  if (music_on != 0) player_fade();
  return 0;
}

int16_t music_stop() {
  if (music_on != 0) player_stop();
  music_on = 0;
  return 0;
}
