#!/usr/bin/env python3
"""The Windows show under wine, in a virtual X server, as a user meets it:
its window shows the picture, a real key press ends it through the closing
fade at the VGA's pace, with exit status 1 and the three closing lines in the
console it was started from (also through cmd, which picks the console
build for "walruses-intro"), or on the text screen in its window where it
was started without a console, and it ends on time without a sound device
or with one that stops taking data.

Usage: windows_show_test.py WINDOWS_BIN SKIPPED_FILE WORK_DIRECTORY
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import Wine, programs_or_skip, XServer  # noqa: E402

WINDOWS_BIN, SKIPPED_FILE, WORK = map(os.path.abspath, sys.argv[1:4])
programs_or_skip(WINDOWS_BIN, SKIPPED_FILE)
TITLE = "The Walruses BBS"
CLOSING_LINES = re.compile(
    r"^Call The Walruses BBS today!  [^\n]+\nIntro by [^\n]+\ncontact info:  [^\n]+\n")
# The opening static (grey, 126 refreshes, 1.8 s on time) is over once the
# window shows colour: a key sent earlier would only cut it short. The
# picture's blues make up about a quarter of its saturation; the static and
# the window's frame, a fiftieth.
PICTURE_SATURATION = 0.1
# On a loaded machine wine may take long to start the show.
LONGEST_START = 90
# The closing fades over 64 refreshes at 70.086 Hz, 0.91 s, after the key is
# seen, and the process ends.
CLOSING_TIME = (0.8, 1.6)

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


class Run:
    """One run of a Windows program under wine, its output kept in files."""

    def __init__(self, wine, name, command, cwd=WINDOWS_BIN, **env):
        self.wine = wine
        self.display = wine.env["DISPLAY"]
        self.name = name
        # Only a window of this run is looked at, never one an earlier run left.
        self.earlier = set(self.windows_titled())
        self.out_path = os.path.join(WORK, name + ".out")
        with open(self.out_path, "wb") as out, open(os.path.join(WORK, name + ".err"), "wb") as err:
            self.process = subprocess.Popen(["wine"] + command, cwd=cwd, env=wine.environment(**env),
                                            stdout=out, stderr=err, stdin=subprocess.DEVNULL)

    def x(self, *command):
        # A shot of a window that has just gone can wait for ever.
        try:
            return subprocess.run(list(command), env=dict(os.environ, DISPLAY=self.display),
                                  capture_output=True, text=True, timeout=30).stdout.strip()
        except subprocess.TimeoutExpired:
            return ""

    def windows_titled(self):
        return [int(w) for w in self.x("xdotool", "search", "--name", "^" + TITLE + "$").split()]

    def window(self):
        # Wine's first start of a program in a new prefix takes some seconds.
        for _ in range(600):
            found = [w for w in self.windows_titled() if w not in self.earlier]
            if found:
                return found[0]
            if self.process.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def opened(self, what):
        """The window, checked for as `what`; none ends the run."""
        window = self.window()
        check(window is not None, what + ("" if window is not None else f" (its last words: {self.said()!r})"))
        if window is None:
            self.end()
        return window

    def said(self):
        """The last lines the run wrote on standard error, but wine's own notes."""
        with open(os.path.join(WORK, self.name + ".err"), "rb") as err:
            lines = err.read().decode(errors="replace").splitlines()
        return [line for line in lines if ":fixme:" not in line and not line.startswith("ALSA")][-3:]

    def saturation(self, window, name):
        shot = os.path.join(WORK, name)
        self.x("import", "-window", str(window), shot)
        found = self.x("convert", shot, "-colorspace", "HSL", "-channel", "G", "-separate",
                       "-format", "%[fx:mean]", "info:")
        try:
            return float(found)
        except ValueError:
            return 0.0

    def wait_for_picture(self, window, name):
        """The saturation of the first shot that shows the picture, or of the
        last one taken."""
        deadline = time.monotonic() + LONGEST_START
        while True:
            shown = self.saturation(window, name)
            if shown > PICTURE_SATURATION or time.monotonic() > deadline or self.process.poll() is not None:
                return shown
            time.sleep(0.2)

    def colours(self, window, name):
        shot = os.path.join(WORK, name)
        self.x("import", "-window", str(window), shot)
        found = self.x("convert", shot, "-format", "%k", "info:")
        return int(found) if found.isdigit() else 0

    def colour_count(self, window, name, colour):
        """Pixels of one colour (#RRGGBB) in a shot of the window."""
        shot = os.path.join(WORK, name)
        self.x("import", "-window", str(window), shot)
        for line in self.x("convert", shot, "-format", "%c", "histogram:info:-").splitlines():
            found = re.match(r"\s*(\d+):.*(#[0-9A-F]{6})", line)
            if found and found.group(2) == colour:
                return int(found.group(1))
        return 0

    def press(self, window, key="space"):
        self.x("xdotool", "windowfocus", str(window))
        self.x("xdotool", "key", key)

    def finish(self, timeout=30):
        """Exit status and seconds from now to the exit."""
        begin = time.monotonic()
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.end()
            return None, timeout
        return status, time.monotonic() - begin

    def end(self):
        """Ends the run and every program it started, so none is left for the next."""
        self.process.kill()
        self.process.wait()
        self.wine.end()

    def output(self):
        with open(self.out_path, "rb") as out:
            return out.read().decode(errors="replace").replace("\r\n", "\n")


def run_to_a_key(run, name, shot=None, paced=True):
    """Waits for the window and the end of the static, presses a key and
    checks that the show ended through its closing, at the VGA's pace
    where `paced`."""
    window = run.opened(f"{name}: a window titled \"{TITLE}\" opens")
    if window is None:
        return
    shown = run.wait_for_picture(window, shot or run.name + ".png")
    check(shown > PICTURE_SATURATION,
          f"{name}: the window shows the picture after the static (saturation {shown:.2f})")
    run.press(window)
    status, seconds = run.finish()
    check(status == 1, f"{name}: a key ends the show with exit status 1 (got {status})")
    check(CLOSING_LINES.match(run.output()) is not None,
          f"{name}: the three closing lines on the console it was started from (got {run.output()!r})")
    low, high = CLOSING_TIME
    if paced:
        check(low <= seconds <= high,
              f"{name}: the closing fade's 64 refreshes take {seconds:.2f} s, within {low}-{high} s")


def run_as_from_explorer(wine, name, **env):
    """The desktop build as Explorer starts it: no console, no standard
    streams."""
    program = os.path.join(WINDOWS_BIN, "walruses-intro.exe")
    return Run(wine, name, ["start", "/wait", "/unix", program], **env)


def run_without_a_console(wine):
    """As Explorer starts it: no console, no standard output. The closing
    lines are on the PC's text screen in the window, light grey on black,
    until a key."""
    name = "started without a console"
    run = run_as_from_explorer(wine, "no_console", SDL_RENDER_DRIVER="software")
    window = run.opened(f"{name}: the window opens")
    if window is None:
        return
    run.wait_for_picture(window, "no_console.png")
    run.press(window)
    # The fade's second, and some to spare on a loaded machine.
    time.sleep(2.5)
    lit = run.colour_count(window, "text_screen.png", "#AAAAAA")
    check(run.process.poll() is None and lit > 2000,
          f"{name}: after the closing the window shows the text screen and waits ({lit} light grey dots)")
    run.press(window)
    status, seconds = run.finish()
    check(status == 1 and seconds < 5,
          f"{name}: a key ends it with exit status 1 (status {status} after {seconds:.1f} s)")


def run_without_a_console_or_a_display(wine):
    """Started as Explorer starts it where no window can open: a message box
    says why (there is nowhere else it could be read), and its OK ends the
    show with status 2."""
    name = "started without a console, where no window opens"
    run = run_as_from_explorer(wine, "no_display", SDL_VIDEODRIVER="nothing")
    box = run.opened(f"{name}: a message box titled \"{TITLE}\" says why")
    if box is None:
        return
    time.sleep(1)
    shown = run.colours(box, "message_box.png")
    check(shown > 4, f"{name}: the message box is drawn, not one flat colour ({shown} colours)")
    # Its OK button, in the middle under the text.
    geometry = dict(line.split("=", 1) for line in
                    run.x("xdotool", "getwindowgeometry", "--shell", str(box)).splitlines())
    run.x("xdotool", "mousemove", "--window", str(box), str(int(geometry["WIDTH"]) // 2),
          str(int(geometry["HEIGHT"]) - 25), "click", "1")
    status, seconds = run.finish()
    check(status == 2, f"{name}: its OK ends the show with status 2 (got {status})")


def main():
    os.makedirs(WORK, exist_ok=True)
    server = XServer(os.path.join(WORK, "xvfb.log"))
    wine = Wine(os.path.join(WORK, "wineprefix"), server)
    # Wine finds no sound card here but says so on standard error. The
    # renderer SDL picks draws through Direct3D on wine's OpenGL, which
    # under Xvfb rasterizes on the CPU with every core it gets, and wine
    # names a graphics card of its own making: one run takes it, and the
    # show, finding it costs more than its share of a core, gives it up
    # for the window's pixels before the closing, which keeps the VGA's
    # pace. The others draw straight into the window's pixels from the
    # start, as the show does where Windows has no graphics card.
    cheap = {"SDL_RENDER_DRIVER": "software"}
    try:
        run_to_a_key(Run(wine, "exe", ["walruses-intro.exe"]), "walruses-intro.exe (Direct3D)",
                     "direct3d.png")
        run_to_a_key(Run(wine, "com", ["walruses-intro.com"], **cheap), "walruses-intro.com",
                     "window_pixels.png")
        run_to_a_key(Run(wine, "cmd", ["cmd", "/c", "walruses-intro"], **cheap),
                     "\"walruses-intro\" typed in cmd")
        run_without_a_console(wine)
        run_without_a_console_or_a_display(wine)
        silent = dict(cheap, WINEDLLOVERRIDES=wine.env["WINEDLLOVERRIDES"] + ";winealsa.drv,winepulse.drv=d")
        run_to_a_key(Run(wine, "no_sound", ["walruses-intro.exe"], **silent), "without a sound device")
        # A sound file nobody reads: the device stops taking data once the
        # pipe is full, and the show must still end after its closing.
        fifo = os.path.join(WORK, "sound.fifo")
        if os.path.exists(fifo):
            os.remove(fifo)
        os.mkfifo(fifo)
        held = os.open(fifo, os.O_RDWR)
        stalled = dict(cheap, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=fifo)
        run = Run(wine, "stalled", ["walruses-intro.exe"], **stalled)
        window = run.opened("with a stalled sound device: the window opens")
        if window is not None:
            run.wait_for_picture(window, "stalled.png")
            run.press(window)
        status, seconds = run.finish()
        os.close(held)
        check(status == 1 and seconds < 8,
              f"with a stalled sound device: the show ends with status 1 soon after the key "
              f"(status {status} after {seconds:.1f} s)")
    finally:
        wine.end()
        server.end()
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


main()
