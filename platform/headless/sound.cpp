// The headless machine's timer tick and FM chip, in virtual time: the chip is
// rendered sample by sample and the ticks run between the samples where their
// moments fall, so a recording sounds exactly as timed, however fast it runs.
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/chip_output.h"
#include "platform/fm_chip.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_sound.h"
#include "platform/timer_tick.h"
#include "platform/vga.h"

namespace {
// The chip, the timer tick in virtual time, the samples made so far, and who watches them.
struct sound_state {
  chip_output* chip = nullptr;
  timer_tick_handler tick_handler = nullptr;
  int64_t ticks_passed = 0;
  int64_t last_tick_run = 0;
  bool in_tick = false;
  bool chip_present = true;
  int64_t samples_done = 0;
  std::vector<headless_sound_observer> sound_observers;
  std::vector<headless_chip_write_observer> write_observers;
  std::vector<std::function<void()>> ramp_observers;
};
sound_state state;

chip_output* the_chip() {
  if (!state.chip) state.chip = chip_output_create(headless_sound_rate);
  return state.chip;
}

// The tick that a write belongs to, as the chip-write observers see it.
long write_tick() {
  if (state.in_tick || state.last_tick_run == 0) return static_cast<long>(state.last_tick_run);
  return static_cast<long>(state.last_tick_run + 1);
}

// Nobody listens without observers: the samples are counted, not made.
void render_until_sample(int64_t end) {
  constexpr int chunk = 4096;
  static int16_t samples[chunk];
  while (state.samples_done < end) {
    int n = static_cast<int>(std::min<int64_t>(chunk, end - state.samples_done));
    if (!state.sound_observers.empty()) {
      chip_output_render(the_chip(), samples, n);
      for (auto& observer : state.sound_observers) observer(samples, n);
    }
    state.samples_done += n;
  }
}

// Moments come with reduced denominators of at most a few million, so the
// products stay far inside 64 bits for any run shorter than years.
bool before(virtual_moment a, virtual_moment b) {
  return a.numerator * b.denominator < b.numerator * a.denominator;
}

// The first sample at or after the moment.
int64_t first_sample_at(virtual_moment m) {
  return (m.numerator * headless_sound_rate + m.denominator - 1) / m.denominator;
}

constexpr int64_t retrace_reduction = std::gcd(vga_refresh_numerator, vga_refresh_denominator);

void run_tick(int64_t k) {
  render_until_sample(timer_tick_first_sample(k, headless_sound_rate));
  state.ticks_passed = k;
  if (!state.tick_handler) return;
  state.last_tick_run = k;
  state.in_tick = true;
  state.tick_handler();
  state.in_tick = false;
}
}  // namespace

bool fm_chip_detect() {
  if (!state.chip_present) return false;
  the_chip();
  return true;
}

void fm_chip_write(uint8_t reg, uint8_t value) {
  chip_output_write(the_chip(), reg, value);
  for (auto& observer : state.write_observers) observer(write_tick(), reg, value);
}

void fm_chip_ramp_down() {
  chip_output_ramp_down(the_chip());
  for (auto& observer : state.ramp_observers) observer();
}

void timer_tick_attach(timer_tick_handler handler) { state.tick_handler = handler; }
void timer_tick_detach() { state.tick_handler = nullptr; }

void headless_on_sound(headless_sound_observer observer) {
  state.sound_observers.push_back(std::move(observer));
}

void headless_on_chip_write(headless_chip_write_observer observer) {
  state.write_observers.push_back(std::move(observer));
}

void headless_on_chip_ramp_down(std::function<void()> observer) {
  state.ramp_observers.push_back(std::move(observer));
}

virtual_moment headless_retrace_moment(long n) {
  return {n * (vga_refresh_numerator / retrace_reduction),
          vga_refresh_denominator / retrace_reduction};
}

virtual_moment headless_tick_moment(long k) {
  return {k * timer_tick_period_numerator, timer_tick_period_denominator};
}

void headless_sound_run_until(virtual_moment moment) {
  while (before(headless_tick_moment(static_cast<long>(state.ticks_passed + 1)), moment))
    run_tick(state.ticks_passed + 1);
  render_until_sample(first_sample_at(moment));
}

void headless_sound_play_out() {
  if (state.chip) render_until_sample(state.samples_done + chip_output_ramp_left(state.chip));
}

void headless_sound_without_chip() { state.chip_present = false; }

int64_t headless_sound_samples_passed() { return state.samples_done; }
