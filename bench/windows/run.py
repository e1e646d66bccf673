#!/usr/bin/env python3
"""The Windows programs' figures under wine, in a virtual X display.

- The show's CPU against the bare SDL loop cross-built the same way
  (bench/windows/bare_loop.cpp), both run the same way: as wine processes
  in a 960x720 window for the same time, the show ended by a key after
  SHOW_SECONDS (its closing fade then takes 0.9 s), the loop after as long.
  Each with the renderer SDL picks and with SDL_RENDER_DRIVER=software, in
  turn three times, and the three together. The CPU is the wine process's
  own, all its threads, as Linux counts it, over its lifetime.
- The Windows recorder's speed against the Linux one: the same show to a
  trace and a WAV, best of three each.

Usage: bench/windows/run.py [BUILD_DIRECTORY, default build]
"""
import os
import shutil
import subprocess
import sys
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
WINDOWS = os.path.join(BUILD, "windows")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "windows"))
from wine_session import Wine, XServer  # noqa: E402

SHOW_SECONDS = 10
RUNS = 3
CLOSING_SECONDS = 0.9
RECORDED_KEYS = "0,20000"  # about 4.8 minutes of the show
TITLE = "The Walruses BBS"


def cores_of(command, env, cwd, during=None):
    """Runs the wine process to its end; its CPU time over its lifetime."""
    begin = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    if during:
        during(process)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - begin
    cpu = usage.ru_utime + usage.ru_stime
    return cpu / wall, wall, os.waitstatus_to_exitcode(status)


def end_show_after(seconds, display):
    def press(process):
        deadline = time.monotonic() + seconds
        window = ""
        while not window and time.monotonic() < deadline:
            window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$"],
                                    env=dict(os.environ, DISPLAY=display), capture_output=True,
                                    text=True).stdout.split()[:1]
            time.sleep(0.1)
        time.sleep(max(0, deadline - time.monotonic()))
        for command in (["windowfocus"], ["key", "space"]):
            subprocess.run(["xdotool"] + command + ([window[0]] if command == ["windowfocus"] else []),
                           env=dict(os.environ, DISPLAY=display), capture_output=True)
    return press


def best_wall(command, env, cwd, runs=3):
    best = None
    for _ in range(runs):
        begin = time.monotonic()
        subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = time.monotonic() - begin
        best = took if best is None else min(best, took)
    return best


def main():
    show = os.path.join(WINDOWS, "bin", "walruses-intro.exe")
    loop = os.path.join(WINDOWS, "bench-programs", "bare-loop.exe")
    for program in (show, loop, os.path.join(BUILD, "bin", "intro-record")):
        if not os.path.exists(program):
            sys.exit(f"run.py: {program} is not built (bash scripts/build.sh all)")
    work = os.path.join(WINDOWS, "bench-run")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    server = XServer(os.path.join(work, "xvfb.log"))
    display = server.display
    wine = Wine(os.path.join(work, "wineprefix"), server)
    rows = []
    try:
        for renderer, variables, flags in (("the renderer SDL picks", {}, []),
                                           ("SDL_RENDER_DRIVER=software", {"SDL_RENDER_DRIVER": "software"},
                                            ["--software"])):
            env = wine.environment(SDL_AUDIODRIVER="dummy", **variables)
            figures = []
            totals = [0.0, 0.0]
            for _ in range(RUNS):
                show_cores, _, status = cores_of(["wine", show], env, work,
                                                 end_show_after(SHOW_SECONDS, display))
                if status != 1:
                    sys.exit(f"run.py: the show ended with {status}, not 1")
                loop_cores, _, _ = cores_of(
                    ["wine", loop] + flags + [str(SHOW_SECONDS + CLOSING_SECONDS)], env, work)
                figures.append(f"{show_cores:.3f} / {loop_cores:.3f} cores: {show_cores / loop_cores:.2f} ×")
                totals = [totals[0] + show_cores, totals[1] + loop_cores]
            # A few milliseconds of CPU a second part one run from the next,
            # so the runs are also weighed together.
            figures.append(f"together {totals[0] / totals[1]:.2f} ×")
            rows.append((f"show vs bare loop, {renderer}, {RUNS} runs in turn", "; ".join(figures)))
        outputs = ["--keys", RECORDED_KEYS, "--trace", "run.trace", "--wav", "run.wav"]
        windows = best_wall(["wine", os.path.join(WINDOWS, "bin", "intro-record.exe")] + outputs,
                            wine.environment(), work)
        linux = best_wall([os.path.join(BUILD, "bin", "intro-record")] + outputs, None, work)
        rows.append((f"recorder, --keys {RECORDED_KEYS} to a trace and a WAV, best of three",
                     f"Windows under wine {windows:.2f} s, Linux {linux:.2f} s: {windows / linux:.2f} ×"))
    finally:
        wine.end()
        server.end()
    for what, figure in rows:
        print(f"| {what} | {figure} |")


main()
