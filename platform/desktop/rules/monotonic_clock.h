#pragma once
// The monotonic clock the refresh deadlines are measured on, an absolute
// sleep on it, and the CPU time the process has taken.
#include <cstdint>

int64_t monotonic_now_ns();
void sleep_until_ns(int64_t deadline_ns);
void ask_for_precise_sleeps();

// The CPU time every thread of the process has taken so far.
int64_t process_cpu_ns();
