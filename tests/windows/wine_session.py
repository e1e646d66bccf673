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


class XServer:
    """Xvfb on a display number of its own, ":N" in `display`. It does not
    reset when its last client leaves (between two runs), since it would
    then write its number again, to a pipe nobody reads, and die of it;
    it ends when the process that started it does, even by SIGKILL."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=end_with_parent)
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 30)
        number = os.read(read_end, 32).decode().strip() if ready else ""
        os.close(read_end)
        if not number:
            self.process.kill()
            sys.exit("Xvfb did not start")
        self.display = ":" + number
        self.ending = False
        self.watcher = None

    def on_loss(self, then):
        """Calls `then` with the server's exit status where it ends before `end`
        asks it to."""
        def watch():
            status = self.process.wait()
            if not self.ending:
                then(status)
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

    def end_for_lost_display(self, status):
        print(f"FAIL  the X server of {self.env['DISPLAY']} ended during the run (status {status}); "
              f"its wine is ended", flush=True)
        self.end()
        os._exit(1)
