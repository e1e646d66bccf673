// What the writing of outputs does the same on every system: the tool's
// hooks, and finding two outputs that are one file.
#include "tools/common/output_target.h"

namespace {
struct hook_state {
  void (*interruption_hook)() = nullptr;
  void (*failure_hook)(const std::string& problem) = nullptr;
};
hook_state hooks;
}  // namespace

void set_output_interruption_hook(void (*hook)()) { hooks.interruption_hook = hook; }

void output_interruption_point() {
  if (hooks.interruption_hook) hooks.interruption_hook();
}

void set_output_failure_hook(void (*hook)(const std::string& problem)) {
  hooks.failure_hook = hook;
}

void output_write_failed(const std::string& problem) {
  if (hooks.failure_hook) hooks.failure_hook(problem);
}

bool output_target_commit(output_target& target, std::string& problem) {
  return output_target_finish(target, problem) && output_target_keep(target, problem);
}

std::string repeated_output(const std::vector<named_output>& outputs) {
  std::vector<std::string> identities;
  for (const named_output& output : outputs) {
    bool compared = !output.name.empty() && !takes_any_number_of_writers(output.name);
    identities.push_back(compared ? output_identity(output.name) : "");
  }
  for (size_t i = 0; i < outputs.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (!identities[i].empty() && identities[i] == identities[j])
        return outputs[j].option + " " + outputs[j].name + " and " + outputs[i].option + " " +
               outputs[i].name + " are the same file";
  return "";
}
