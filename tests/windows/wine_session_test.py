#!/usr/bin/env python3
"""The Windows tests' session of wine and Xvfb leaves nothing behind however
it ends (a stop request, a kill, its X server gone before its time), so that
no wine program of it lives on to open a window on a display number another
test's X server has taken since. Each case runs a session that shows the
show, ends it one way, and looks for its X server and for any process of
its wine prefix.

Usage: wine_session_test.py WINDOWS_BIN SKIPPED_FILE WORK_DIRECTORY
       wine_session_test.py --session WINDOWS_BIN PREFIX   (one session)
"""
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from wine_session import Wine, XServer, programs_or_skip  # noqa: E402

TITLE = "The Walruses BBS"
# Wine's own programs of a prefix go some seconds after its last one,
# more on a loaded machine.
LONGEST_END = 60


def session(windows_bin, prefix):
    """Says "ready XVFB_PID" once the show's window is up, then waits for
    the show to end."""
    server = XServer(prefix + "-xvfb.log")
    wine = Wine(prefix, server)
    try:
        show = subprocess.Popen(["wine", os.path.join(windows_bin, "walruses-intro.exe")], cwd=windows_bin,
                                env=wine.environment(SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy"),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(900):
            found = subprocess.run(["xdotool", "search", "--name", "^" + TITLE + "$"], capture_output=True,
                                   env=dict(os.environ, DISPLAY=server.display)).stdout.split()
            if found or show.poll() is not None:
                break
            time.sleep(0.1)
        print(f"ready {server.process.pid}", flush=True)
        show.wait()
    finally:
        wine.end()
        server.end()


# Xvfb's own two writes of its display number, some time apart as on a
# loaded machine; a failed second write ends it as it ends Xvfb.
SLOW_X_SERVER = """#!/usr/bin/env python3
import os, sys, time
descriptor = int(sys.argv[sys.argv.index("-displayfd") + 1])
os.write(descriptor, b"99")
time.sleep(0.5)
try:
    os.write(descriptor, b"\\n")
except BrokenPipeError:
    sys.exit(1)
time.sleep(60)
"""


def check_x_server_told_its_number_slowly(work):
    """The X server lives on where its newline comes late."""
    stand_in = os.path.join(work, "slow-x-server")
    os.makedirs(stand_in, exist_ok=True)
    with open(os.path.join(stand_in, "Xvfb"), "w") as program:
        program.write(SLOW_X_SERVER)
    os.chmod(os.path.join(stand_in, "Xvfb"), 0o755)
    path = os.environ["PATH"]
    os.environ["PATH"] = stand_in + os.pathsep + path
    try:
        server = XServer(os.path.join(stand_in, "xvfb.log"))
    finally:
        os.environ["PATH"] = path
    time.sleep(1)
    alive = server.process.poll() is None
    display = server.display
    server.end()
    print(("ok    " if alive else "FAIL  ") + f"an X server whose newline comes late lives on ({display})",
          flush=True)
    return alive


def processes_of(prefix, x_server_pid):
    """The processes still running with this wine prefix, and the X server
    if it still runs."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                mine = ("WINEPREFIX=" + prefix).encode() in environ.read().split(b"\0")
            with open(f"/proc/{pid}/stat") as stat:
                running = stat.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            continue
        if running and (mine or int(pid) == x_server_pid):
            found.append(int(pid))
    return found


def main(windows_bin, skipped_file, work):
    programs_or_skip(windows_bin, skipped_file)
    os.makedirs(work, exist_ok=True)
    failures = [] if check_x_server_told_its_number_slowly(work) else ["the slow X server"]
    cases = (("a stop request (SIGTERM) to the session", "session", signal.SIGTERM, True),
             ("the session killed (SIGKILL)", "session", signal.SIGKILL, True),
             ("its X server gone before its time", "x server", signal.SIGKILL, False))
    for number, (what, target, sent, stopped_by_it) in enumerate(cases):
        prefix = os.path.join(work, f"wineprefix-{number}")
        run = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--session", windows_bin, prefix],
                               stdout=subprocess.PIPE, text=True)
        words = run.stdout.readline().split()
        if len(words) != 2:
            failures.append(what)
            print(f"FAIL  {what}: the session did not start (it said {words})", flush=True)
            run.kill()
            run.wait()
            continue
        x_server_pid = int(words[1])
        os.kill(run.pid if target == "session" else x_server_pid, sent)
        try:
            status = run.wait(timeout=LONGEST_END)
        except subprocess.TimeoutExpired:
            run.kill()
            status = run.wait()
        said = run.stdout.read()
        deadline = time.monotonic() + LONGEST_END
        while processes_of(prefix, x_server_pid) and time.monotonic() < deadline:
            time.sleep(0.5)
        left = processes_of(prefix, x_server_pid)
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        # Where the session itself was stopped, its status is the stop's; where
        # only its X server went, the session must end at once and fail.
        ended_right = stopped_by_it or (status != 0 and "FAIL" in said)
        ok = not left and ended_right
        print(("ok    " if ok else "FAIL  ") + f"{what}: nothing of it is left (left {len(left)} processes; "
              f"session status {status}{'' if stopped_by_it else ', said ' + repr(said.strip())})", flush=True)
        if not ok:
            failures.append(what)
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


if sys.argv[1] == "--session":
    session(*sys.argv[2:4])
else:
    main(*map(os.path.abspath, sys.argv[1:4]))
