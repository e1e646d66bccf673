#include "tools/intro_record/ffmpeg_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "tools/common/run_outputs.h"
#include "tools/common/stop_signals_posix.h"
#include "tools/intro_record/ffmpeg_words.h"

extern char** environ;

namespace {
using wall_clock = std::chrono::steady_clock;

// How long a pipe may take nothing, after ffmpeg has reported an error, before
// it counts as stopped: its readers keep a queue, so a working one takes some
// input every frame it encodes.
constexpr auto stalled_after_error = std::chrono::seconds(2);
constexpr int poll_milliseconds = 100;
constexpr size_t kept_message = 16384;

// Pipe ends well above the descriptors the child's are moved to, so that no
// dup2 in the child overwrites an end it still has to move.
bool high_cloexec_pipe(int ends[2]) {
  int raw[2];
  if (pipe(raw) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    ends[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, 10);
    close(raw[i]);
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  if (ends[0] >= 0) close(ends[0]);
  if (ends[1] >= 0) close(ends[1]);
  return false;
}

void close_end(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

void close_all(int frames[2], int sound[2], int errors[2]) {
  for (int* ends : {frames, sound, errors})
    for (int i = 0; i < 2; ++i) close_end(ends[i]);
}

// Takes whatever ffmpeg has written to its standard error so far.
void read_errors(ffmpeg_process& process) {
  char buffer[4096];
  while (process.errors >= 0) {
    ssize_t got = read(process.errors, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) close_end(process.errors);
      return;
    }
    size_t room = kept_message - std::min(kept_message, process.said.size());
    process.said.append(buffer, std::min(room, static_cast<size_t>(got)));
  }
}

std::string how_it_ended(int status, const std::string& said) {
  std::string how;
  if (WIFEXITED(status))
    how = "ffmpeg failed with exit status " + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    how = "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
  else
    how = "ffmpeg ended abnormally";
  return ffmpeg_failure(how, said);
}

int spawn(const std::vector<std::string>& arguments, int frames_in, int sound_in, int errors_out,
          int output, pid_t& pid) {
  std::vector<char*> argv;
  static char program[] = "ffmpeg";
  argv.push_back(program);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors_out, 2);
  posix_spawn_file_actions_adddup2(&actions, frames_in, ffmpeg_frames_descriptor);
  posix_spawn_file_actions_adddup2(&actions, sound_in, ffmpeg_sound_descriptor);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, ffmpeg_output_descriptor);
  posix_spawn_file_actions_addclosefrom_np(&actions, ffmpeg_output_descriptor + 1);
  // Its own process group: a Ctrl-C at the terminal reaches only the
  // recorder, which then stops ffmpeg and removes what it wrote.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  // What the recorder ignores for itself only; a signal the user had ignored
  // (nohup) stays ignored for ffmpeg too, and those caught are reset by exec.
  sigset_t defaults = signals_to_reset_in_children();
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  int result = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// Our ends never block: a full pipe is waited on with poll, which a stop
// signal interrupts, and which watches ffmpeg's standard error meanwhile.
void make_nonblocking(int descriptor) {
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// Waits until the pipe may take more, or ffmpeg says something. False when it
// has reported an error and the pipe has taken nothing for a while.
bool wait_to_write(ffmpeg_process& process, int descriptor, wall_clock::time_point last_taken) {
  pollfd watched[2] = {{descriptor, POLLOUT, 0}, {process.errors, POLLIN, 0}};
  int ready = poll(watched, process.errors >= 0 ? 2 : 1, poll_milliseconds);
  act_on_stop_signal();
  if (ready > 0 && watched[1].revents) read_errors(process);
  return process.said.empty() || wall_clock::now() - last_taken < stalled_after_error;
}
}  // namespace

bool ffmpeg_start(const std::vector<std::string>& arguments, ffmpeg_process& process,
                  std::string& error, int output) {
  int frames[2] = {-1, -1}, sound[2] = {-1, -1}, errors[2] = {-1, -1};
  if (!high_cloexec_pipe(frames) || !high_cloexec_pipe(sound) || !high_cloexec_pipe(errors)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close_all(frames, sound, errors);
    return false;
  }
  // Room for a few frames, so neither side waits on every write.
  fcntl(frames[1], F_SETPIPE_SZ, 1 << 20);
  // Above the descriptors it is moved among, as the pipes are.
  int high_output = output >= 0 ? fcntl(output, F_DUPFD_CLOEXEC, 10) : -1;
  int result = output >= 0 && high_output < 0
                   ? errno
                   : spawn(arguments, frames[0], sound[0], errors[1], high_output, process.pid);
  close_end(high_output);
  close_end(frames[0]);
  close_end(sound[0]);
  close_end(errors[1]);
  if (result != 0) {
    close_all(frames, sound, errors);
    error = result == ENOENT ? "ffmpeg not found: install Debian's ffmpeg package"
                             : std::string("cannot start ffmpeg: ") + std::strerror(result);
    return false;
  }
  process.frames = frames[1];
  process.sound = sound[1];
  process.errors = errors[0];
  for (int descriptor : {process.frames, process.sound, process.errors})
    make_nonblocking(descriptor);
  return true;
}

bool ffmpeg_send(ffmpeg_process& process, int descriptor, const void* data, size_t size) {
  auto bytes = static_cast<const uint8_t*>(data);
  auto last_taken = wall_clock::now();
  while (size > 0) {
    ssize_t written = write(descriptor, bytes, size);
    int reason = errno;
    act_on_stop_signal();
    if (written > 0) {
      bytes += written;
      size -= static_cast<size_t>(written);
      last_taken = wall_clock::now();
      continue;
    }
    if (written < 0 && reason == EINTR) continue;
    if (written == 0 || reason != EAGAIN) return false;  // a broken pipe: ffmpeg has gone
    if (!wait_to_write(process, descriptor, last_taken)) return false;
  }
  return true;
}

bool ffmpeg_finish(ffmpeg_process& process, std::string& error, int patience) {
  close_end(process.frames);
  close_end(process.sound);
  auto deadline = wall_clock::now() + std::chrono::seconds(patience);
  int status = 0;
  while (true) {
    // Once its standard error is closed it has ended (or nearly): wait for
    // that at once, unless it is to be given only so long.
    bool at_once = process.errors < 0 && patience == 0;
    pid_t ended = waitpid(process.pid, &status, at_once ? 0 : WNOHANG);
    if (ended == process.pid) break;
    if (ended < 0 && errno != EINTR) {
      error = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
      process.pid = -1;
      close_end(process.errors);
      return false;
    }
    act_on_stop_signal();
    if (ended < 0) continue;
    if (patience > 0 && wall_clock::now() >= deadline) {
      std::string reason = first_line(process.said);
      ffmpeg_kill(process);
      error = "ffmpeg did not end when its input did" + (reason.empty() ? "" : ": " + reason);
      return false;
    }
    pollfd watched = {process.errors, POLLIN, 0};
    if (process.errors >= 0 && poll(&watched, 1, poll_milliseconds) > 0)
      read_errors(process);
    else if (process.errors < 0)
      usleep(poll_milliseconds * 1000);
  }
  process.pid = -1;
  read_errors(process);
  close_end(process.errors);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return ffmpeg_finished_its_file(process.said, error);
  error = how_it_ended(status, process.said);
  return false;
}

void ffmpeg_kill(ffmpeg_process& process) {
  close_end(process.frames);
  close_end(process.sound);
  close_end(process.errors);
  if (process.pid <= 0) return;
  // The whole group: a wrapper script's children too.
  kill(-process.pid, SIGKILL);
  kill(process.pid, SIGKILL);
  while (waitpid(process.pid, nullptr, 0) < 0 && errno == EINTR) {}
  process.pid = -1;
}

bool ffmpeg_can_seek_in(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) != 0 ||
         (!S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode));
}
