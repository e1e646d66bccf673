/*
 * Answers chip detection by asking fm_chip_detect, whatever address the caller passes in.
 */
#include "player.h"

#include "platform/fm_chip.h"
#include "platform/timer_tick.h"

// TODO: the HSC player itself.
bool player_detect(uint16_t) { return fm_chip_detect(); }
void player_start(const uint8_t*, int16_t, int16_t) {}
void player_fade() {}
void player_stop() {}
void player_tick() {}
