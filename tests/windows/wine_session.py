"""A wine of the test's own for the Windows programs' tests: its prefix in the
build tree, made afresh for each run, and its server ended afterwards, and
a virtual X server for it to show windows in. Exits with status 77 and
"skipped: ..." where the programs cannot be run here for want of mingw-w64
(so they were not built) or of wine.

Nothing of a session outlives it, however it ends: a stop request (ctest's,
a terminal's) ends it as its own end does, the X server goes with the
process that started it, and where the X server is gone before its time
the session's wine goes at once. Its display number is then free for
another test's X server, which a wine program or a key sent from here
would otherwise reach."""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import threading
import time

SKIP = 77


def skip(why):
    print("skipped: " + why, flush=True)
    sys.exit(SKIP)


def programs_or_skip(windows_bin, skipped_file):
    if os.path.exists(skipped_file):
        with open(skipped_file) as reason:
            skip("the Windows programs are not built here: " + reason.read().strip())
    if not shutil.which("wine"):
        skip("wine is not installed (bash scripts/install-packages.sh windows installs it)")
    if not os.path.isdir(windows_bin):
        sys.exit(f"the Windows programs are not built: no {windows_bin} (bash scripts/build.sh windows)")


def stop_requested(number, _frame):
    # As an exception, so that every `finally` ends what it started.
    sys.exit(128 + number)


for stop_signal in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(stop_signal, stop_requested)

PR_SET_PDEATHSIG = 1


def end_with_parent():
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def read_line(descriptor, seconds):
    """What comes before the first newline, or "" where none comes in time.
    Xvfb writes its display number and the newline in two writes: a reader
    that closes the pipe between them makes the second fail, and Xvfb end."""
    deadline = time.monotonic() + seconds
    got = b""
    while not got.endswith(b"\n"):
        ready, _, _ = select.select([descriptor], [], [], max(deadline - time.monotonic(), 0))
        block = os.read(descriptor, 32) if ready else b""
        if not block:
            return ""
        got += block
    return got.decode().strip()


class XServer:
    """Xvfb on a display number of its own, ":N" in `display`. It does not
    reset when its last client leaves (between two runs), which would make
    it refuse the clients that come meanwhile; it ends when the process
    that started it does, even by SIGKILL."""

    def __init__(self, log):
        """Its messages go into the file `log`."""
        self.log = log
        read_end, write_end = os.pipe()
        with open(log, "wb") as messages:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=messages,
                preexec_fn=end_with_parent)
        os.close(write_end)
        number = read_line(read_end, 30)
        os.close(read_end)
        if not number:
            self.process.kill()
            sys.exit(f"Xvfb did not start: {self.last_words()!r}")
        self.display = ":" + number
        self.ending = False
        self.watcher = None

    def last_words(self):
        with open(self.log, "rb") as messages:
            lines = messages.read().decode(errors="replace").strip().splitlines()
        return " / ".join(lines[-3:])

    def on_loss(self, then):
        """Calls `then` with the server's exit status and last words where it
        ends before `end` asks it to."""
        def watch():
            status = self.process.wait()
            if not self.ending:
                then(status, self.last_words())
        self.watcher = threading.Thread(target=watch, daemon=True)
        self.watcher.start()

    def end(self):
        if self.process.poll() is not None and self.watcher:
            # Gone before its time: the run ends as the watcher has it end.
            self.watcher.join()
            return
        self.ending = True
        self.process.terminate()
        self.process.wait(timeout=10)


class Wine:
    def __init__(self, prefix, x_server=None):
        self.prefix = prefix
        # A server left by a run that was killed would serve the new prefix
        # too where the folder made again gets the old one's number.
        if os.path.isdir(prefix):
            subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(prefix)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                        WINEARCH="win64")
        if x_server:
            self.env["DISPLAY"] = x_server.display
            x_server.on_loss(self.end_for_lost_display)
        # Its first start makes the prefix: several seconds, more on a loaded machine.
        subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)
        # Xvfb runs no window manager, and wine waits two seconds for one to
        # take each closing window away; windows of its own, which no window
        # manager handles, close at once, as on Windows.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                        "/d", "N", "/f"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)

    def environment(self, **more):
        env = dict(self.env)
        env.update(more)
        return env

    def end(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    def end_for_lost_display(self, status, last_words):
        print(f"FAIL  the X server of {self.env['DISPLAY']} ended during the run (status {status}: "
              f"{last_words!r}); its wine is ended", flush=True)
        self.end()
        os._exit(1)
