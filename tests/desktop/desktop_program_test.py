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
# Without a key the opening static takes 126 refreshes (1.8 s) and its fills;
# a key sent earlier would only cut the static short.
AFTER_STATIC = 3.5
# The closing fades over 64 refreshes at 70.086 Hz, 0.91 s, after the key is seen.
CLOSING_TIME = (0.8, 1.6)

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def start_x_server(screen="1280x1024x24"):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    ready, _, _ = select.select([read_end], [], [], 30)
    number = os.read(read_end, 32).decode().strip() if ready else ""
    os.close(read_end)
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number


def x(display, *command, timeout=10):
    result = subprocess.run(list(command), env=dict(os.environ, DISPLAY=display),
                            capture_output=True, text=True, timeout=timeout)
    return result.stdout.strip()


class Run:
    """One run of the program in the X server, its output kept in files."""

    def __init__(self, display, name, shell_wrapper=None):
        self.display = display
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        if display:
            env["DISPLAY"] = display
        env["SDL_AUDIODRIVER"] = "dummy"
        self.out_path = os.path.join(WORK, name + ".out")
        self.err_path = os.path.join(WORK, name + ".err")
        command = [PROGRAM] if shell_wrapper is None else ["sh", "-c", shell_wrapper, PROGRAM]
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(command, env=env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL)
        self.started = time.monotonic()

    def wait_until(self, seconds_after_start):
        time.sleep(max(0.0, self.started + seconds_after_start - time.monotonic()))

    def window(self):
        for _ in range(100):
            found = x(self.display, "xdotool", "search", "--name", "^" + TITLE + "$")
            if found:
                return int(found.split()[0])
            time.sleep(0.1)
        return None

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
    # The static fades from white to black within about a second of the window opening.
    static_colours, static_ends = 0, time.monotonic() + 0.8
    while static_colours < 2 and time.monotonic() < static_ends:
        static_colours = colours_in_window(display, window, "window_during_static.png")
    check(static_colours > 1, f"the opening static shows in the window ({static_colours} colours)")
    run.wait_until(AFTER_STATIC)
    shown = colours_in_window(display, window, "window_in_frame_loop.png")
    check(shown > 1, f"in the frame loop the window shows the frame, not one flat colour ({shown} colours)")
    run.press("space")
    check_ended_through_closing(run, *run.finish(), "a key")


def test_lone_shift_is_no_key(display):
    run = Run(display, "shift")
    run.wait_until(AFTER_STATIC)
    run.press("Shift_L")
    time.sleep(1.5)
    check(run.running(), "a lone Shift does not end the show")
    run.press("Return")
    check_ended_through_closing(run, *run.finish(), "Enter after a lone Shift")


def test_closing_the_window(display):
    run = Run(display, "close")
    window = run.window()
    run.wait_until(AFTER_STATIC)
    if window is not None:
        send_window_close(display, window)
    check_ended_through_closing(run, *run.finish(), "closing the window")


def test_window_drawn_again_when_uncovered_and_resized(display):
    # The picture in the frame loop stays mostly still, so this is what shows
    # whether the parts that did not change are drawn again when they must be.
    run = Run(display, "uncovered")
    window = run.window()
    run.wait_until(AFTER_STATIC)
    if window is None:
        run.process.kill()
        return
    cover_screen_for_a_while(display, 0.5)
    time.sleep(0.3)
    green = colour_counts(display, window, "window_uncovered.png").get("#00FF00", 0)
    check(green == 0, f"a window that was covered shows all of the picture again ({green} pixels left green)")
    x(display, "xdotool", "windowsize", str(window), "1000", "500")
    time.sleep(0.5)
    shot = os.path.join(WORK, "window_resized.png")
    x(display, "import", "-window", str(window), shot)
    size = x(display, "identify", "-format", "%wx%h", shot)
    bar = x(display, "convert", shot, "-crop", "160x500+0+0", "+repage", "-format", "%k %[fx:maxima]",
            "info:")
    check(size == "1000x500" and bar == "1 0",
          f"resized to 1000x500 ({size}) the picture has a black bar at the side ({bar!r}: colours, brightest)")
    shown = x(display, "convert", shot, "-format", "%k", "info:")
    check(shown.isdigit() and int(shown) > 1, f"resized, the window shows the frame ({shown} colours)")
    run.press("space")
    check_ended_through_closing(run, *run.finish(), "a key after the resize")


def test_stop_signals(display):
    run = Run(display, "sigterm")
    run.window()
    run.wait_until(AFTER_STATIC)
    run.process.send_signal(signal.SIGTERM)
    check_ended_through_closing(run, *run.finish(), "SIGTERM")

    run = Run(display, "sigterm_twice")
    run.window()
    run.wait_until(AFTER_STATIC)
    run.process.send_signal(signal.SIGTERM)
    time.sleep(0.2)
    run.process.send_signal(signal.SIGTERM)
    status, seconds = run.finish()
    check(status == -signal.SIGTERM and seconds < 0.5,
          f"a second SIGTERM ends it at once, by the signal (status {status} after {seconds:.2f} s)")

    run = Run(display, "sigint")
    run.window()
    run.wait_until(1.0)  # during the static: the show still ends, not just the static
    run.process.send_signal(signal.SIGINT)
    status, _ = run.finish()
    check(status == 1 and CLOSING_LINES.match(run.output()) is not None,
          f"Ctrl+C during the opening static ends the show through its closing (status {status})")

    # Started with SIGINT ignored (a background job of a script), it keeps it ignored.
    run = Run(display, "sigint_ignored", shell_wrapper='trap "" INT; exec "$0"')
    run.window()
    run.wait_until(AFTER_STATIC)
    run.process.send_signal(signal.SIGINT)
    time.sleep(CLOSING_TIME[1] + 0.5)  # long enough for a closing it must not start
    ignored = run.running()
    run.press("space")
    check_ended_through_closing(run, *run.finish(), "a key after an ignored SIGINT")
    check(ignored, "a SIGINT ignored when the show started stays ignored")


def test_without_display():
    run = Run(None, "no_display")
    status, seconds = run.finish(timeout=10)
    lines = run.errors().splitlines()
    check(status == 2 and seconds < 5, f"without a display: exit status 2 at once (got {status})")
    check(len(lines) == 1 and "no display" in lines[0] and "DISPLAY" in lines[0],
          f"without a display: one line on standard error that says so ({lines!r})")
    check(run.output() == "", "without a display: nothing on standard output")


def test_closed_and_broken_output(display):
    run = Run(display, "stdout_closed", shell_wrapper='exec "$0" >&-')
    run.wait_until(AFTER_STATIC)
    run.press("space")
    status, _ = run.finish()
    check(status == 1, f"with standard output closed the exit status is still 1 (got {status})")

    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    process.stdout.close()  # nobody reads: the closing lines meet a broken pipe
    time.sleep(AFTER_STATIC)
    process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        status = None
    check(status == 1, f"with a broken pipe for standard output the exit status is still 1 (got {status})")


def test_closing_on_a_huge_screen():
    """With no graphics card the picture is drawn on the CPU: on a screen far
    larger than usual the fade must still take its 64 refreshes."""
    server, display = start_x_server("8000x8000x24")
    try:
        run = Run(display, "huge_screen")
        run.wait_until(AFTER_STATIC + 2)
        run.press("space")
        status, seconds = run.finish(timeout=20)
        check_ended_through_closing(run, status, seconds, "on an 8000x8000 screen")
    finally:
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
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


main()
