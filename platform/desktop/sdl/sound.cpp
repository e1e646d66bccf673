// The desktop's FM chip and timer tick, both on SDL's audio callback. The tick
// is counted on the sample clock, as the timer interrupt it stands for counts
// on its crystal: the callback renders the chip up to the next tick's sample,
// runs the tick and goes on, so the tempo follows the samples exactly.
#include <SDL.h>

#if HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/chip_output.h"
#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/fm_chip.h"
#include "platform/timer_tick.h"

namespace {
constexpr int wanted_rate = 48000;

// The audio device, the chip it plays, and the timer tick counted on its sample clock.
struct sound_state {
  SDL_AudioDeviceID device = 0;
  chip_output* chip = nullptr;
  int rate = 0;
  // Touched by the callback, and by the main thread only under the device lock.
  timer_tick_handler tick_handler = nullptr;
  int64_t samples_since_attach = 0;
  int64_t ticks_since_attach = 0;
  // The device's own clock, for the display: the samples it has taken in
  // all, and when it last asked for more, written by the callback alone.
  std::atomic<int64_t> samples_taken{0};
  std::atomic<int64_t> last_asked_ns{0};
  int64_t buffer_ns = 0;
  // An open that did not return in time: the show runs silent, and SDL,
  // still busy on that thread, is left alone at the end.
  bool open_abandoned = false;
};
sound_state state;

// Runs work on a thread of its own and waits for it at most device_limit.
// Opening and closing a device wait on it, and a sink that stopped taking
// data (a pipe no longer read, a hung sound server) may never let go; past
// the limit the caller goes on and the thread is left to finish, or not.
template <typename Work>
bool finished_in_time(Work work) {
  struct progress {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
  };
  auto shared = std::make_shared<progress>();  // the thread may outlive this call
  std::thread([shared, work]() mutable {
    work();
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->done = true;
    shared->changed.notify_all();
  }).detach();
  std::unique_lock<std::mutex> guard(shared->lock);
  return shared->changed.wait_for(guard, device_limit, [&] { return shared->done; });
}

// The callback already holds the device lock; the main thread has to take it.
thread_local bool on_audio_thread = false;

void render(int16_t* samples, int count) {
  while (count > 0) {
    int n = count;
    if (state.tick_handler) {
      int64_t next_tick = timer_tick_first_sample(state.ticks_since_attach + 1, state.rate);
      if (next_tick <= state.samples_since_attach) {
        ++state.ticks_since_attach;
        state.tick_handler();
        continue;
      }
      n = static_cast<int>(std::min<int64_t>(n, next_tick - state.samples_since_attach));
    }
    chip_output_render(state.chip, samples, n);
    samples += n;
    count -= n;
    state.samples_since_attach += n;
  }
}

void fill_audio(void*, Uint8* stream, int length) {
  on_audio_thread = true;
  int count = length / static_cast<int>(sizeof(int16_t));
  state.last_asked_ns.store(monotonic_now_ns(), std::memory_order_relaxed);
  state.samples_taken.store(state.samples_taken.load(std::memory_order_relaxed) + count,
                            std::memory_order_relaxed);
  render(reinterpret_cast<int16_t*>(stream), count);
  on_audio_thread = false;
}

// A few of the device's buffers at most: a device that stopped calling back
// never plays the ramp, and the close goes on without it.
void wait_for_the_ramp(SDL_AudioDeviceID device) {
  for (int waited = 0; waited < 200; waited += 5) {
    SDL_LockAudioDevice(device);
    bool done = chip_output_ramp_left(state.chip) == 0;
    SDL_UnlockAudioDevice(device);
    if (done) return;
    SDL_Delay(5);
  }
}

// Where there is no sound card, ALSA prints its failed search for one on
// standard error; the show runs silent without a word, so its messages go
// nowhere. SDL reports the failure itself, through its return values.
#if HAVE_ALSA
void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}
#endif

// The PulseAudio client beside it prints its troubles on standard error too
// (a home folder it cannot make its settings folder in, a line each time it
// looks); its own setting sends them to the system log, unless the user chose.
void quiet_sound_library() {
#if HAVE_ALSA
  snd_lib_error_set_handler(drop_alsa_message);
  setenv("PULSE_LOG_SYSLOG", "1", 0);
#endif
}

// The device as its opening thread left it; read only once that thread is done.
struct opened_device {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec obtained{};
};

bool open_audio() {
  if (state.open_abandoned) return false;
  quiet_sound_library();
  SDL_AudioSpec wanted{};
  wanted.freq = wanted_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = fill_audio;
  auto opened = std::make_shared<opened_device>();
  bool in_time = finished_in_time([opened, wanted]() mutable {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    opened->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &opened->obtained,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (opened->device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  });
  if (!in_time) {
    state.open_abandoned = true;
    return false;
  }
  if (opened->device == 0) return false;
  state.device = opened->device;
  state.rate = opened->obtained.freq;
  state.buffer_ns = int64_t{opened->obtained.samples} * 1000000000 / state.rate;
  state.chip = chip_output_create(state.rate);
  SDL_PauseAudioDevice(state.device, 0);
  return true;
}
}  // namespace

// The device is closed before the process ends, so that its last samples
// are played out (or written, with the disk driver) and its thread stops
// before the chip it renders goes away; past the limit the process goes on
// without it. The ramp a stop began is let sound first: closed before it,
// the device would cut the sound off itself.
bool close_sound_device() {
  if (state.open_abandoned) return false;
  if (state.device == 0) return true;
  auto close = [device = state.device] {
    wait_for_the_ramp(device);
    SDL_CloseAudioDevice(device);
  };
  if (!finished_in_time(close)) return false;
  state.device = 0;
  return true;
}

// The callback comes a buffer at a time; between two, the sound plays on for
// as long as the last buffer lasts, and then it has stopped. The two values
// are read apart, which is off by at most a buffer.
int64_t sound_clock_ns(int64_t now_ns) {
  if (!state.chip) return -1;
  int64_t asked = state.last_asked_ns.load(std::memory_order_relaxed);
  int64_t taken = state.samples_taken.load(std::memory_order_relaxed);
  return taken * 1000000000 / state.rate + std::clamp<int64_t>(now_ns - asked, 0, state.buffer_ns);
}

// Without a device there is no chip, and the show runs silent. A device lost
// later stops calling back: the music stops and the show goes on unchanged.
bool fm_chip_detect() {
  if (!state.chip) open_audio();
  return state.chip != nullptr;
}

void fm_chip_write(uint8_t reg, uint8_t value) {
  if (!state.chip) return;
  if (on_audio_thread) {
    chip_output_write(state.chip, reg, value);
    return;
  }
  SDL_LockAudioDevice(state.device);
  chip_output_write(state.chip, reg, value);
  SDL_UnlockAudioDevice(state.device);
}

void fm_chip_ramp_down() {
  if (!state.chip) return;
  SDL_LockAudioDevice(state.device);
  chip_output_ramp_down(state.chip);
  SDL_UnlockAudioDevice(state.device);
}

void timer_tick_attach(timer_tick_handler handler) {
  SDL_LockAudioDevice(state.device);
  state.tick_handler = handler;
  state.samples_since_attach = 0;
  state.ticks_since_attach = 0;
  SDL_UnlockAudioDevice(state.device);
}

void timer_tick_detach() {
  SDL_LockAudioDevice(state.device);
  state.tick_handler = nullptr;
  SDL_UnlockAudioDevice(state.device);
}
