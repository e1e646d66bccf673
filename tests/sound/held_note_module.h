#pragma once
// A small module for the sound tests: one held note on channel 0 from the
// first row on, with an order list that loops.
#include <cstdint>
#include <vector>

std::vector<uint8_t> held_note_module(int patterns);
