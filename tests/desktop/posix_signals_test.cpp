// The signal rules the desktop machine and the tools share, on every signal
// either of them catches or ignores.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/posix/posix_signals.h"

namespace {
constexpr int signals_in_use[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

void catcher(int) {}
void other_catcher(int) {}

void set_action(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

struct sigaction action_of(int number) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current;
}

// As the desktop's handler meets it: the signal blocked while its handler runs.
[[noreturn]] void die_inside_own_handler(int number) {
  set_action(number, die_of_signal);
  raise(number);
  _exit(0);
}

[[noreturn]] void die_while_blocked(int number) {
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, number);
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  die_of_signal(number);
}

[[noreturn]] void die_while_ignored(int number) {
  set_action(number, SIG_IGN);
  die_of_signal(number);
}
}  // namespace

TEST(PosixSignals, OneIgnoredAtTheStartStaysIgnoredAndAnyOtherIsTakenOver) {
  struct {
    const char* before_name;
    void (*before)(int);
    void (*handler)(int);
    int flags;
    bool taken;
  } cases[] = {
      {"ignored", SIG_IGN, catcher, SA_RESTART, false},
      {"ignored", SIG_IGN, SIG_IGN, 0, false},
      {"at its default", SIG_DFL, catcher, SA_RESTART, true},
      {"at its default", SIG_DFL, SIG_IGN, 0, true},
      {"caught by another handler", other_catcher, catcher, 0, true},
  };
  for (int number : signals_in_use) {
    struct sigaction saved = action_of(number);
    for (const auto& c : cases) {
      std::string what = std::string(strsignal(number)) + " " + c.before_name;
      set_action(number, c.before);
      EXPECT_EQ(handle_signal_unless_ignored(number, c.handler, c.flags), c.taken) << what;
      struct sigaction after = action_of(number);
      EXPECT_EQ(after.sa_handler, c.taken ? c.handler : SIG_IGN) << what;
      if (c.taken) {
        EXPECT_EQ(after.sa_flags & SA_RESTART, c.flags & SA_RESTART) << what;
      }
    }
    sigaction(number, &saved, nullptr);
  }
}

TEST(PosixSignals, DyingOfASignalEndsTheProcessByItHoweverItStood) {
  struct rlimit core_files {};  // SIGQUIT's default action would leave one
  getrlimit(RLIMIT_CORE, &core_files);
  core_files.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &core_files);
  for (int number : signals_in_use) {
    const char* name = strsignal(number);
    EXPECT_EXIT(die_inside_own_handler(number), testing::KilledBySignal(number), "")
        << name << " in its own handler";
    EXPECT_EXIT(die_while_blocked(number), testing::KilledBySignal(number), "")
        << name << " blocked";
    EXPECT_EXIT(die_while_ignored(number), testing::KilledBySignal(number), "")
        << name << " ignored";
  }
  // Where the signal's default is to do nothing, the status still tells it.
  EXPECT_EXIT(die_of_signal(SIGWINCH), testing::ExitedWithCode(128 + SIGWINCH), "");
}
