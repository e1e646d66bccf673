"""A wine of the test's own for the Windows programs' tests: its prefix in the
build tree, made afresh for each run, and its server ended afterwards, and
a virtual X server for it to show windows in. Exits with status 77 and
"skipped: ..." where the programs cannot be run here for want of mingw-w64
(so they were not built) or of wine."""
import os
import select
import shutil
import subprocess
import sys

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


def start_x_server():
    """Xvfb on a display number of its own; the server and ":N". It does not
    reset when its last client leaves (between two runs), since it would
    then write its number again, to a pipe nobody reads, and die of it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    ready, _, _ = select.select([read_end], [], [], 30)
    number = os.read(read_end, 32).decode().strip() if ready else ""
    os.close(read_end)
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number


class Wine:
    def __init__(self, prefix, display=None):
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
        if display:
            self.env["DISPLAY"] = display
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
