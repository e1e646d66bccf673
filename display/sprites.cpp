#include "sprites.h"

#include "platform/console.h"
#include "platform/heap.h"
#include "screen.h"

int16_t sm_graphics_put(int16_t, int16_t, int16_t, const uint8_t*) { return 0; }  // TODO
