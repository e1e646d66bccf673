#include "opening_static.h"

#include "display/screen.h"
#include "keyboard.h"

uint16_t noise_random() { return 0; }  // TODO
void opening_static() {}               // TODO
