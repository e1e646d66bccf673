#include "tools/intro_record/ffmpeg_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/intro_record/cleanup.h"

extern char** environ;

namespace {
// Pipe ends well above the descriptors the child's are moved to, so that no
// dup2 in the child overwrites an end it still has to move.
bool high_cloexec_pipe(int ends[2]) {
  int raw[2];
  if (pipe(raw) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    ends[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, 10);
    close(raw[i]);
  }
  if (ends[0] >= 0 && ends[1] >= 0) {
    // Room for a few frames, so neither side waits on every write.
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    return true;
  }
  if (ends[0] >= 0) close(ends[0]);
  if (ends[1] >= 0) close(ends[1]);
  return false;
}

void close_end(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

std::string how_it_ended(int status) {
  if (WIFEXITED(status)) return "ffmpeg failed with exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
  return "ffmpeg ended abnormally";
}

int spawn(const std::vector<std::string>& arguments, int frames_in, int sound_in, pid_t& pid) {
  std::vector<char*> argv;
  static char program[] = "ffmpeg";
  argv.push_back(program);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, frames_in, ffmpeg_frames_descriptor);
  posix_spawn_file_actions_adddup2(&actions, sound_in, ffmpeg_sound_descriptor);
  posix_spawn_file_actions_addclosefrom_np(&actions, ffmpeg_sound_descriptor + 1);
  // Its own process group: a Ctrl-C at the terminal reaches only the
  // recorder, which then stops ffmpeg and removes what it wrote.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  int result = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}
}  // namespace

bool ffmpeg_start(const std::vector<std::string>& arguments, ffmpeg_process& process,
                  std::string& error) {
  int frames[2], sound[2];
  if (!high_cloexec_pipe(frames)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (!high_cloexec_pipe(sound)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(frames[0]);
    close(frames[1]);
    return false;
  }
  int result = spawn(arguments, frames[0], sound[0], process.pid);
  close(frames[0]);
  close(sound[0]);
  if (result != 0) {
    close(frames[1]);
    close(sound[1]);
    error = result == ENOENT ? "ffmpeg not found: install Debian's ffmpeg package"
                             : std::string("cannot start ffmpeg: ") + std::strerror(result);
    return false;
  }
  process.frames = frames[1];
  process.sound = sound[1];
  return true;
}

bool ffmpeg_send(int descriptor, const void* data, size_t size) {
  auto bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t written = write(descriptor, bytes, size);
    if (written < 0) {
      if (errno != EINTR) return false;
      act_on_stop_signal();
      continue;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ffmpeg_finish(ffmpeg_process& process, std::string& error) {
  close_end(process.frames);
  close_end(process.sound);
  int status = 0;
  while (waitpid(process.pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
      process.pid = -1;
      return false;
    }
    act_on_stop_signal();
  }
  process.pid = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = how_it_ended(status);
  return false;
}

void ffmpeg_kill(ffmpeg_process& process) {
  close_end(process.frames);
  close_end(process.sound);
  if (process.pid <= 0) return;
  kill(process.pid, SIGKILL);
  while (waitpid(process.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  process.pid = -1;
}
