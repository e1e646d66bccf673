// Stand-in until the real asset is converted at build time.
#include "../font.h"

const uint8_t font_block[12800] = {
};
