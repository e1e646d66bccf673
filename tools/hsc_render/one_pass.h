#pragma once
// How long one pass of a module lasts: from its start until play comes back to
// a row it has already played. Where a row leads next depends only on that
// row's place, so from then on play repeats itself. For most modules that is
// the order list's end or a jump back to the start; a module that never comes
// back to its start still repeats some later part, and its pass ends there.
#include <cstdint>

// The ticks of one pass: the tick after them would play the first repeated
// row. The module must pass hsc_module_fault.
long one_pass_ticks(const uint8_t* module);
