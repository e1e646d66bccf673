#pragma once
// The monotonic clock the refresh deadlines are measured on, and an absolute
// sleep on it.
#include <cstdint>

int64_t monotonic_now_ns();
void sleep_until_ns(int64_t deadline_ns);
void ask_for_precise_sleeps();
