#pragma once
// The machine's heap. Null when the block cannot be had.
#include <cstddef>

void* heap_allocate(std::size_t size);
