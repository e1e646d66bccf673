/*
 * Keeps a stack of undo callbacks for unfinished outputs and runs it before the process ends
 * early. The signal handler stores only a number; ordinary code picks it up through
 * act_on_stop_signal, which each retrace calls once catch_stop_signals has run.
 */
#include "tools/intro_record/cleanup.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/headless/headless.h"
#include "tools/intro_record/progress.h"

namespace {
std::vector<std::function<void()>> undos;
volatile sig_atomic_t stop_signal = 0;

void note_stop_signal(int number) { stop_signal = number; }

void run_undos() {
  // Latest first: an output may lean on one registered before it.
  while (!undos.empty()) {
    auto undo = std::move(undos.back());
    // Taken off before it is called, so an undo that ends up back here cannot run twice.
    undos.pop_back();
    undo();
  }
}
}  // namespace

void on_abandon(std::function<void()> undo) { undos.push_back(std::move(undo)); }

void abandon_outputs_and_exit(int status) {
  run_undos();
  std::fflush(stdout);
  // Skips exit handlers and static destructors, and flushes nothing itself, hence the fflush
  // before it.
  std::_Exit(status);
}

void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked write returns and looks at the flag
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  headless_on_retrace([](long, const uint8_t*, const uint8_t*) { act_on_stop_signal(); });
}

void act_on_stop_signal() {
  int number = stop_signal;
  if (number == 0) return;
  run_undos();
  report_problem("stopped by a signal; no output was kept");
  std::fflush(stdout);
  // With the default action back, raise ends the process by the signal itself, which the parent
  // can see. The exit below is reached only if that did not happen, as when the signal is blocked:
  // SIGINT, 2, then gives 130.
  signal(number, SIG_DFL);
  raise(number);
  std::_Exit(128 + number);
}
