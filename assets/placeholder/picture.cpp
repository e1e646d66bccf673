// Stand-in until the real asset is converted at build time.
#include "../picture.h"

const uint8_t picture_block[64768] = {
};
