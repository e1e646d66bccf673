#pragma once
#include <cstdint>

// True when a key press waits; it stays waiting.
bool key_waiting();

// Waits for a key press if none waits, removes it and returns its code.
uint16_t read_key();
