#pragma once
// What drawing through a renderer costs the CPU. A renderer that SDL counts
// as a graphics card's may still draw on the CPU (wine's Direct3D on a
// machine without a graphics card, which it names a card of its own
// making), at many times what writing the window's own pixels costs, and on
// a busy machine too slowly to keep the refresh rate. So the process's CPU
// time is weighed over each stretch of drawing; once it took more than its
// share of one core, the window's own pixels are drawn instead. The first
// drawing, which sets the renderer up, is not weighed, nor is a stretch of
// too few drawings to tell.
#include <cstdint>

struct renderer_cost {
  int64_t stretch_ns;  // how long each weighing lasts at least
  int limit_percent;   // of one core
  bool first_drawn = false;
  int64_t began_ns = -1;  // when the stretch began, on the monotonic clock; -1: none yet
  int64_t began_cpu_ns = 0;
  int drawings = 0;  // in the stretch
};

// Weighings of at least `stretch_ns`, against `limit_percent` of one core.
renderer_cost renderer_cost_of(int64_t stretch_ns, int limit_percent);

// Called before each drawing, at `now_ns`, the process's CPU time at
// `cpu_ns`; true when the stretch that ends here took more than the limit,
// and the renderer is to be given up.
bool renderer_costs_too_much(renderer_cost& cost, int64_t now_ns, int64_t cpu_ns);
