#!/usr/bin/env python3
"""The desktop program run as its users run it, in a real (virtual) X server:
what the window shows, how a key, closing the window and the stop signals end
the show, and how it copes with no display, a closed output or a broken pipe.

Usage: desktop_program_test.py PROGRAM WORK_DIRECTORY
"""
import ctypes
import os
import re
import select
import signal
import subprocess
import sys
import time

PROGRAM, WORK = sys.argv[1], sys.argv[2]
TITLE = "The Walruses BBS"
CLOSING_LINES = re.compile(
    r"^Call The Walruses BBS today!  [^\n]+\nIntro by [^\n]+\ncontact info:  [^\n]+\n$")
# How long a run may take to get somewhere (its window, past the static) on
# a loaded machine before the test gives up on it.
PATIENCE = 60
# The closing fades over 64 refreshes at 70.086 Hz, 0.91 s, after the key is seen.
CLOSING_TIME = (0.8, 1.6)

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def start_x_server(screen="1280x1024x24"):
    """An X server of the test's own, once it says it is ready: it writes its
    display number and then, in a write of its own, a newline; a pipe closed
    before the newline is a fatal error to it. Without -noreset it starts
    itself afresh each time its last client leaves, and refuses the clients
    that come meanwhile: the next run, or SDL's second connection after its
    first."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    said, give_up = b"", time.monotonic() + 60
    while not said.endswith(b"\n") and time.monotonic() < give_up:
        ready, _, _ = select.select([read_end], [], [], 1)
        if ready:
            more = os.read(read_end, 32)
            if not more:
                break
            said += more
    os.close(read_end)
    if not said.endswith(b"\n"):
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + said.decode().strip()


def eventually(look, good):
    """What `look` gives once `good` holds of it, or what it gave last when
    the patience ran out: a window is drawn again when its program gets to
    it, which a loaded machine may put off for a while."""
    give_up = time.monotonic() + PATIENCE
    seen = look()
    while not good(seen) and time.monotonic() < give_up:
        time.sleep(0.1)
        seen = look()
    return seen


def x(display, *command, timeout=PATIENCE):
    result = subprocess.run(list(command), env=dict(os.environ, DISPLAY=display),
                            capture_output=True, text=True, timeout=timeout)
    return result.stdout.strip()


class Run:
    """One run of the program in the X server, its output kept in files."""

    def __init__(self, display, name, shell_wrapper=None, broken_output=False):
        self.display = display
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        if display:
            env["DISPLAY"] = display
        env["SDL_AUDIODRIVER"] = "dummy"
        self.out_path = os.path.join(WORK, name + ".out")
        self.err_path = os.path.join(WORK, name + ".err")
        command = [PROGRAM] if shell_wrapper is None else ["sh", "-c", shell_wrapper, PROGRAM]
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(command, env=env, stderr=err, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.PIPE if broken_output else out)
        if broken_output:
            self.process.stdout.close()  # nobody reads: what it writes meets a broken pipe
        self.started = time.monotonic()

    def window(self):
        """This run's window, by the process that owns it: on a machine that
        others share, their windows may come to a display that is not theirs."""
        give_up = time.monotonic() + PATIENCE
        while time.monotonic() < give_up and self.running():
            found = x(self.display, "xdotool", "search", "--all", "--pid", str(self.process.pid), "--name",
                      "^" + TITLE + "$")
            if found:
                return int(found.split()[0])
            time.sleep(0.1)
        return None

    def wait_for(self, wanted, what):
        """The window once its middle shows `wanted` (lit: anything but black;
        coloured: anything but greys), and the colours it showed then. The
        window is looked for again each time: SDL may replace the one it
        opened first by another when it sets up drawing."""
        give_up = time.monotonic() + PATIENCE
        while time.monotonic() < give_up and self.running():
            window = self.window()
            colours = middle_colours(self.display, window) if window is not None else (False, False)
            if colours[wanted]:
                return window, colours
            time.sleep(0.05)
        check(False, f"the window shows {what}")
        return None, None

    def wait_for_static(self):
        """The show draws its first refresh once it takes stop signals; the
        static follows at once. Its window, and whether it showed the static
        (lit but grey) rather than what follows it."""
        window, colours = self.wait_for(LIT, "the opening static or what follows it")
        return window, colours is not None and not colours[COLOURED]

    def wait_past_static(self):
        """The static is grey; the title picture that follows it is blue. A key
        sent during the static would only cut it short."""
        return self.wait_for(COLOURED, "the title picture")[0]

    def press(self, key):
        window = self.window()
        if window is not None:
            x(self.display, "xdotool", "windowfocus", str(window))
        x(self.display, "xdotool", "key", key)

    def running(self):
        return self.process.poll() is None

    def finish(self, timeout=10):
        """Exit status and seconds from now to the exit."""
        begin = time.monotonic()
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None, timeout
        return status, time.monotonic() - begin

    def output(self):
        with open(self.out_path) as out:
            return out.read()

    def errors(self):
        with open(self.err_path) as err:
            return err.read()


class Xlib:
    """The few calls of the X library the tests make themselves."""

    def __init__(self):
        lib = ctypes.cdll.LoadLibrary("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + [
            ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        lib.XGetImage.restype = ctypes.c_void_p
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XGetPixel.restype = ctypes.c_ulong
        lib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.c_void_p]
        lib.XSetErrorHandler.restype = ctypes.c_void_p
        lib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self.lib = lib
        # A window that has gone (the run ended) is no reason to stop the test.
        self.ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        lib.XSetErrorHandler(ctypes.cast(self.ignore_errors, ctypes.c_void_p))


XLIB = Xlib()
LIT, COLOURED = 0, 1


def middle_colours(display, window):
    """(lit, coloured): whether a strip down the middle of the window shows
    anything but black, and anything but greys."""
    lib = XLIB.lib
    connection = lib.XOpenDisplay(display.encode())
    if not connection:
        return False, False
    lit = coloured = False
    root, x_, y_ = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = (ctypes.c_uint() for _ in range(4))
    if lib.XGetGeometry(connection, window, ctypes.byref(root), ctypes.byref(x_), ctypes.byref(y_),
                        ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth)):
        strip = max(1, min(64, width.value // 10))
        image = lib.XGetImage(connection, window, (width.value - strip) // 2, 0, strip, height.value,
                              0xFFFFFFFF, 2)  # ZPixmap
        if image:
            step = max(1, strip * height.value // 20000)
            for i in range(0, strip * height.value, step):
                pixel = lib.XGetPixel(image, i % strip, i // strip)
                channels = (pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255)
                lit = lit or max(channels) > 16
                coloured = coloured or max(channels) - min(channels) > 64
            lib.XDestroyImage(image)
    lib.XCloseDisplay(connection)
    return lit, coloured


def colours_in_window(display, window, name):
    shot = os.path.join(WORK, name)
    x(display, "import", "-window", str(window), shot)
    colours = x(display, "convert", shot, "-format", "%k", "info:")
    return int(colours) if colours.isdigit() else 0


def send_window_close(display, window):
    """What a window manager sends when the user clicks the close button."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    connection = xlib.XOpenDisplay(display.encode())
    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(connection)
    xlib.XCloseDisplay(connection)


def cover_screen_for_a_while(display, seconds):
    """Maps a green window over the whole screen, then takes it away again."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                         ctypes.c_ulong]
    for name in ("XMapRaised", "XDestroyWindow"):
        getattr(xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    cover = xlib.XCreateSimpleWindow(connection, xlib.XDefaultRootWindow(connection), 0, 0, 1280, 1024,
                                     0, 0, 0x00FF00)
    xlib.XMapRaised(connection, cover)
    xlib.XSync(connection, 0)
    time.sleep(seconds)
    xlib.XDestroyWindow(connection, cover)
    xlib.XSync(connection, 0)
    xlib.XCloseDisplay(connection)


def colour_counts(display, window, name):
    """Pixels of each colour in a shot of the window, by #RRGGBB."""
    shot = os.path.join(WORK, name)
    x(display, "import", "-window", str(window), shot)
    counts = {}
    for line in x(display, "convert", shot, "-format", "%c", "histogram:info:-").splitlines():
        found = re.match(r"\s*(\d+):.*(#[0-9A-F]{6})", line)
        if found:
            counts[found.group(2)] = int(found.group(1))
    return counts


def check_ended_through_closing(run, status, seconds, how):
    check(status == 1, f"{how}: exit status 1 (got {status})")
    check(CLOSING_LINES.match(run.output()) is not None,
          f"{how}: the three closing lines on standard output (got {run.output()!r})")
    low, high = CLOSING_TIME
    check(low <= seconds <= high, f"{how}: the closing fade takes {seconds:.2f} s, within {low}-{high} s")


def test_window_shows_the_show_and_a_key_ends_it(display):
    run = Run(display, "key")
    window = run.window()
    check(window is not None, "a window titled \"The Walruses BBS\" opens")
    if window is None:
        run.process.kill()
        return
    geometry = x(display, "xdotool", "getwindowgeometry", str(window))
    check("Geometry: 960x720" in geometry,
          f"on a 1280x1024 screen the window starts at 960x720, 4:3 ({geometry.splitlines()[-1]})")
    _, static_seen = run.wait_for_static()
    check(static_seen, "the opening static shows in the window")
    window = run.wait_past_static()
    shown = colours_in_window(display, window, "window_in_frame_loop.png") if window else 0
    check(shown > 1, f"in the frame loop the window shows the frame, not one flat colour ({shown} colours)")
    run.press("space")
    check_ended_through_closing(run, *run.finish(), "a key")


def test_lone_shift_is_no_key(display):
    run = Run(display, "shift")
    run.wait_past_static()
    run.press("Shift_L")
    time.sleep(1.5)
    check(run.running(), "a lone Shift does not end the show")
    run.press("Return")
    check_ended_through_closing(run, *run.finish(), "Enter after a lone Shift")


def test_closing_the_window(display):
    run = Run(display, "close")
    window = run.wait_past_static()
    if window is not None:
        send_window_close(display, window)
    check_ended_through_closing(run, *run.finish(), "closing the window")


def test_window_drawn_again_when_uncovered_and_resized(display):
    # The picture in the frame loop stays mostly still, so this is what shows
    # whether the parts that did not change are drawn again when they must be.
    run = Run(display, "uncovered")
    window = run.wait_past_static()
    if window is None:
        run.process.kill()
        return
    cover_screen_for_a_while(display, 0.5)
    green = eventually(lambda: colour_counts(display, window, "window_uncovered.png").get("#00FF00", 0),
                       lambda left: left == 0)
    check(green == 0, f"a window that was covered shows all of the picture again ({green} pixels left green)")
    x(display, "xdotool", "windowsize", str(window), "1000", "500")

    def resized_shot():
        shot = os.path.join(WORK, "window_resized.png")
        x(display, "import", "-window", str(window), shot)
        size = x(display, "identify", "-format", "%wx%h", shot)
        bar = x(display, "convert", shot, "-crop", "160x500+0+0", "+repage", "-format", "%k %[fx:maxima]",
                "info:")
        return size, bar, x(display, "convert", shot, "-format", "%k", "info:")

    size, bar, shown = eventually(resized_shot, lambda seen: seen[:2] == ("1000x500", "1 0") and
                                  seen[2].isdigit() and int(seen[2]) > 1)
    check(size == "1000x500" and bar == "1 0",
          f"resized to 1000x500 ({size}) the picture has a black bar at the side ({bar!r}: colours, brightest)")
    check(shown.isdigit() and int(shown) > 1, f"resized, the window shows the frame ({shown} colours)")
    run.press("space")
    check_ended_through_closing(run, *run.finish(), "a key after the resize")


def test_stop_signals(display):
    run = Run(display, "sigterm")
    run.wait_past_static()
    run.process.send_signal(signal.SIGTERM)
    check_ended_through_closing(run, *run.finish(), "SIGTERM")

    run = Run(display, "sigterm_twice")
    run.wait_past_static()
    run.process.send_signal(signal.SIGTERM)
    time.sleep(0.2)
    run.process.send_signal(signal.SIGTERM)
    status, seconds = run.finish()
    check(status == -signal.SIGTERM and seconds < 0.5,
          f"a second SIGTERM ends it at once, by the signal (status {status} after {seconds:.2f} s)")

    run = Run(display, "sigint")
    run.wait_for_static()  # during it: the show still ends, not just the static
    run.process.send_signal(signal.SIGINT)
    status, _ = run.finish()
    check(status == 1 and CLOSING_LINES.match(run.output()) is not None,
          f"Ctrl+C during the opening static ends the show through its closing (status {status})")

    # Started with SIGINT ignored (a background job of a script), it keeps it ignored.
    run = Run(display, "sigint_ignored", shell_wrapper='trap "" INT; exec "$0"')
    run.wait_past_static()
    run.process.send_signal(signal.SIGINT)
    time.sleep(CLOSING_TIME[1] + 0.5)  # long enough for a closing it must not start
    ignored = run.running()
    run.press("space")
    check_ended_through_closing(run, *run.finish(), "a key after an ignored SIGINT")
    check(ignored, "a SIGINT ignored when the show started stays ignored")


def unserved_display():
    number = 4242
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


def test_without_display():
    # SDL's own reason names the window system it could not use.
    cases = ((None, "without a display", ""), (unserved_display(), "with nothing at DISPLAY", "x11"))
    for display, how, reason in cases:
        run = Run(display, "no_display")
        status, seconds = run.finish(timeout=PATIENCE)
        lines = run.errors().splitlines()
        check(status == 2, f"{how}: exit status 2 (got {status})")
        check(len(lines) == 1 and "no display" in lines[0] and "DISPLAY" in lines[0] and reason in lines[0],
              f"{how}: one line on standard error that says so, and SDL's reason ({lines!r})")
        check(run.output() == "", f"{how}: nothing on standard output")


def test_closed_and_broken_output(display):
    run = Run(display, "stdout_closed", shell_wrapper='exec "$0" >&-')
    run.wait_past_static()
    run.press("space")
    status, _ = run.finish()
    check(status == 1, f"with standard output closed the exit status is still 1 (got {status})")

    run = Run(display, "stdout_broken", broken_output=True)
    run.wait_past_static()
    run.process.send_signal(signal.SIGTERM)
    status, _ = run.finish()
    check(status == 1, f"with a broken pipe for standard output the exit status is still 1 (got {status})")


def test_closing_on_a_huge_screen():
    """With no graphics card the picture is drawn on the CPU: on a screen far
    larger than usual the fade must still take its 64 refreshes."""
    server, display = start_x_server("8000x8000x24")
    try:
        run = Run(display, "huge_screen")
        run.wait_past_static()
        run.press("space")
        status, seconds = run.finish(timeout=20)
        check_ended_through_closing(run, status, seconds, "on an 8000x8000 screen")
    finally:
        server.terminate()
        server.wait(timeout=10)


def test_display_that_stops_answering():
    """An X server that stops answering holds the show in Xlib for ever: one
    stop signal still ends it, within its limit, by the signal."""
    server, display = start_x_server()
    try:
        run = Run(display, "display_stopped")
        run.wait_past_static()
        server.send_signal(signal.SIGSTOP)
        run.process.send_signal(signal.SIGTERM)
        status, seconds = run.finish(timeout=15)
        check(status == -signal.SIGTERM and seconds < 6,
              f"the display stopped, one SIGTERM ends it by the signal (status {status} after {seconds:.1f} s)")
    finally:
        server.send_signal(signal.SIGCONT)
        server.terminate()
        server.wait(timeout=10)


def main():
    os.makedirs(WORK, exist_ok=True)
    server, display = start_x_server()
    try:
        test_window_shows_the_show_and_a_key_ends_it(display)
        test_lone_shift_is_no_key(display)
        test_closing_the_window(display)
        test_window_drawn_again_when_uncovered_and_resized(display)
        test_stop_signals(display)
        test_without_display()
        test_closed_and_broken_output(display)
    finally:
        server.terminate()
        server.wait(timeout=10)
    test_closing_on_a_huge_screen()
    test_display_that_stops_answering()
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


main()
