/*
 * Passes the show's key checks and reads on to the platform's keyboard calls.
 */
#include "intro/key_presses.h"

#include "platform/keyboard.h"

bool key_waiting() { return bios_key_waiting(); }
uint16_t read_key() { return bios_read_key(); }
