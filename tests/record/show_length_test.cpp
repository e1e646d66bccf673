// The progress line's estimate of the show's length, against the show itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "tools/intro_record/progress.h"

namespace {
struct run_result {
  int status;
  long retraces;
};

run_result record_with_keys(const std::string& keys) {
  std::string trace = std::string(RECORD_TEST_WORK) + "/length-" + keys + ".txt";
  std::string command = std::string("'") + INTRO_RECORD + "' --limit 300 --keys " + keys +
                        " --trace '" + trace + "' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  std::ifstream lines(trace);
  long count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, count};
}

TEST(ShowLength, TheEstimateFromTheKeysIsTheNumberOfRetracesTheShowMakes) {
  struct case_ {
    const char* keys;
    std::vector<long> parsed;
  };
  const case_ cases[] = {
      {"2942", {2942}},       // the default: after one walk of the messages
      {"0,0", {0, 0}},        // the static takes one, the other ends the show at once
      {"5,20", {5, 20}},      // both during the static
      {"10,500", {10, 500}},  // the static cut short, then some frames
      {"100,99", {100, 99}},  // in any order
      {"130", {130}},         // after the static: it ends the show
  };
  for (const case_& c : cases) {
    run_result run = record_with_keys(c.keys);
    EXPECT_EQ(run.status, 1) << c.keys;
    EXPECT_EQ(run.retraces, expected_show_retraces(c.parsed)) << c.keys;
  }
}

TEST(ShowLength, OneKeyDuringTheStaticNeverEndsTheShow) {
  EXPECT_EQ(expected_show_retraces({50}), 0);
  EXPECT_EQ(expected_show_retraces({}), 0);
  EXPECT_EQ(record_with_keys("50").status, 2);  // stopped by --limit
}
}  // namespace
