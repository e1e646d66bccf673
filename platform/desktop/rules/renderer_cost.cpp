#include "platform/desktop/rules/renderer_cost.h"

namespace {
// So many drawings at the least tell a stretch's cost.
constexpr int telling_drawings = 8;

void begin_stretch(renderer_cost& cost, int64_t now_ns, int64_t cpu_ns) {
  cost.began_ns = now_ns;
  cost.began_cpu_ns = cpu_ns;
  cost.drawings = 0;
}
}  // namespace

renderer_cost renderer_cost_of(int64_t stretch_ns, int limit_percent) {
  renderer_cost cost;
  cost.stretch_ns = stretch_ns;
  cost.limit_percent = limit_percent;
  return cost;
}

bool renderer_costs_too_much(renderer_cost& cost, int64_t now_ns, int64_t cpu_ns) {
  if (!cost.first_drawn) {
    cost.first_drawn = true;
    return false;
  }
  if (cost.began_ns < 0) {
    begin_stretch(cost, now_ns, cpu_ns);
    return false;
  }
  int64_t elapsed = now_ns - cost.began_ns;
  if (++cost.drawings < telling_drawings || elapsed < cost.stretch_ns) return false;
  bool too_much = (cpu_ns - cost.began_cpu_ns) * 100 > elapsed * cost.limit_percent;
  begin_stretch(cost, now_ns, cpu_ns);
  return too_much;
}
