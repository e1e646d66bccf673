#!/usr/bin/env python3
"""The Windows tools under wine against the Linux ones built from the same
sources: intro-record.exe gives the same trace, WAV and chip log byte for
byte, through files and through standard output, and hsc-render.exe the same
WAV as hsc-render. Then their outputs in Windows' terms: names with spaces
and letters beyond ASCII, a file another program holds open or a read-only
one refused before the run, a replaced file's attributes kept, a full disk
ending the run at once, Ctrl+C stopping it with nothing kept, unless Ctrl+C
was turned off for it, and a video through ffmpeg.exe (a stand-in).

Usage: windows_tools_test.py WINDOWS_BIN SKIPPED_FILE LINUX_BIN WORK_DIRECTORY
"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import Wine, programs_or_skip  # noqa: E402

WINDOWS_BIN, SKIPPED_FILE, LINUX_BIN, WORK = map(os.path.abspath, sys.argv[1:5])
programs_or_skip(WINDOWS_BIN, SKIPPED_FILE)
# The opening's key only, a key in the frame loop, keys late in the message
# walk, and none at all (one key after the first walk).
KEY_SCRIPTS = [["--keys", "0,0"], ["--keys", "0,300,301"], ["--keys", "5,2000,2001"], []]

# Helpers that do to the tools what another Windows program would.
TEST_PROGRAMS = os.path.join(os.path.dirname(WINDOWS_BIN), "test-programs")
RECORDER = os.path.join(WINDOWS_BIN, "intro-record.exe")
# A run this long (some minutes of the show, seconds of recording) is still
# going when something is done to it.
LONG_RUN = ["--keys", "0,60000"]

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def read(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return None


def run(command, cwd, env=None, stdout=subprocess.DEVNULL):
    return subprocess.run(command, cwd=cwd, env=env, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=600)


def test_recorder_outputs(wine):
    for script in KEY_SCRIPTS:
        name = " ".join(script) or "no --keys"
        outputs = {}
        for system, program, env in (("linux", os.path.join(LINUX_BIN, "intro-record"), None),
                                     ("windows", os.path.join(WINDOWS_BIN, "intro-record.exe"),
                                      wine.environment())):
            folder = os.path.join(WORK, system)
            os.makedirs(folder, exist_ok=True)
            command = ([program] if system == "linux" else ["wine", program]) + script + [
                "--trace", "run.trace", "--wav", "run.wav", "--opl-log", "run.log"]
            status = run(command, folder, env).returncode
            outputs[system] = (status, [read(os.path.join(folder, f)) for f in
                                        ("run.trace", "run.wav", "run.log")])
        (linux_status, linux), (windows_status, windows) = outputs["linux"], outputs["windows"]
        check(windows_status == linux_status == 1,
              f"{name}: both end with the show's status 1 (Linux {linux_status}, Windows {windows_status})")
        for kind, a, b in zip(("trace", "WAV", "chip log"), linux, windows):
            check(a is not None and a == b, f"{name}: the {kind} is the Linux recorder's, byte for byte")


def test_standard_output_is_binary(wine):
    linux = run([os.path.join(LINUX_BIN, "intro-record"), "--keys", "0,0", "--wav", "-"], WORK,
                stdout=subprocess.PIPE).stdout
    windows = run(["wine", os.path.join(WINDOWS_BIN, "intro-record.exe"), "--keys", "0,0", "--wav", "-"],
                  WORK, wine.environment(), stdout=subprocess.PIPE).stdout
    check(len(linux) > 44 and windows == linux,
          f"--wav - writes the same bytes to standard output, untranslated ({len(windows)} of {len(linux)})")


def test_module_renderer(wine):
    assets = os.path.join(WORK, "assets")
    run([os.path.join(LINUX_BIN, "intro-record"), "--export-assets", assets], WORK)
    module = os.path.join(assets, "music_module.hsc")
    run([os.path.join(LINUX_BIN, "hsc-render"), "--wav", "linux-song.wav", module], WORK)
    status = run(["wine", os.path.join(WINDOWS_BIN, "hsc-render.exe"), "--wav", "windows-song.wav", module],
                 WORK, wine.environment()).returncode
    linux, windows = read(os.path.join(WORK, "linux-song.wav")), read(os.path.join(WORK, "windows-song.wav"))
    check(status == 0 and linux is not None and windows == linux,
          f"hsc-render.exe renders the song to hsc-render's WAV, byte for byte (status {status})")


def fresh_folder(name):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def leftovers(folder):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.part-*")))


def linux_outputs(folder, script, names):
    """The Linux recorder's outputs of a key script, by option."""
    reference = fresh_folder(folder)
    command = [os.path.join(LINUX_BIN, "intro-record")] + script
    for option, name in names:
        command += [option, name]
    run(command, reference)
    return [read(os.path.join(reference, name)) for _, name in names]


def test_names_beyond_ascii(wine):
    folder = fresh_folder("names")
    os.makedirs(os.path.join(folder, "Spur für Walrösser"))
    names = [("--wav", "Käse und ß.wav"), ("--trace", os.path.join("Spur für Walrösser", "Ž ř.trace"))]
    expected = linux_outputs("names-linux", ["--keys", "0,0"], [("--wav", "w.wav"), ("--trace", "t.trace")])
    command = ["wine", RECORDER, "--keys", "0,0"]
    for option, name in names:
        command += [option, name]
    status = run(command, folder, wine.environment()).returncode
    got = [read(os.path.join(folder, name)) for _, name in names]
    check(status == 1 and got == expected and expected[0] is not None,
          f"names with spaces and letters beyond ASCII are written as named, the Linux bytes (status {status})")


def hold_open(wine, path):
    """A program holding the file open without letting it be removed, until
    its standard input closes."""
    holder = subprocess.Popen(["wine", os.path.join(TEST_PROGRAMS, "hold-file.exe"), path],
                              env=wine.environment(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    holder.stdout.readline()  # "held"
    return holder


def test_refused_before_the_run(wine):
    """What would refuse the replacement at the end refuses the run before
    it starts (nothing on standard output: the show never ran), naming the
    file and Windows' reason, and leaves everything as it was."""
    folder = fresh_folder("refused")

    def held(path):
        holder = hold_open(wine, path)
        return lambda: (holder.stdin.close(), holder.wait())

    def read_only(path):
        os.chmod(path, 0o444)
        return lambda: os.chmod(path, 0o644)

    for what, make, reason in (("held open by another program", held, "Sharing violation"),
                               ("read-only", read_only, "(it is read-only)")):
        path = os.path.join(folder, "old.wav")
        with open(path, "wb") as old:
            old.write(b"old")
        undo = make(path)
        result = run(["wine", RECORDER] + LONG_RUN + ["--wav", "old.wav", "--trace", "t.trace"], folder,
                     wine.environment(), stdout=subprocess.PIPE)
        undo()
        message = (result.stderr.decode(errors="replace").strip().splitlines() or [""])[-1]
        check(result.returncode == 2 and result.stdout == b"" and
              message.startswith("intro-record: cannot write old.wav: ") and reason in message,
              f"a file {what} is refused before the run with Windows' reason (status {result.returncode}, "
              f"{message!r})")
        check(read(path) == b"old" and not os.path.exists(os.path.join(folder, "t.trace")) and
              not leftovers(folder), f"a file {what}: it and the other outputs are as they were")


def attributes(wine, folder, name):
    """The letters attrib shows before the file's whole path ("A   H   Z:\\...")."""
    listed = run(["wine", "cmd", "/c", "attrib", name], folder, wine.environment(), stdout=subprocess.PIPE)
    line = listed.stdout.decode(errors="replace")
    return line[:max(line.find(":\\") - 1, 0)].split()


def test_replacement_keeps_attributes(wine):
    folder = fresh_folder("attributes")
    path = os.path.join(folder, "hidden.wav")
    with open(path, "wb") as old:
        old.write(b"old")
    run(["wine", "cmd", "/c", "attrib", "+h", "hidden.wav"], folder, wine.environment())
    before = attributes(wine, folder, "hidden.wav")
    status = run(["wine", RECORDER, "--keys", "0,0", "--wav", "hidden.wav"], folder,
                 wine.environment()).returncode
    after = attributes(wine, folder, "hidden.wav")
    (expected,) = linux_outputs("attributes-linux", ["--keys", "0,0"], [("--wav", "w.wav")])
    check(status == 1 and read(path) == expected and "H" in before and "H" in after,
          f"a hidden file replaced is the new WAV and still hidden (attributes {before} then {after})")


def test_full_disk(wine):
    """A disk that fills ends the run there, not at its end, with the
    reason; the old file stays and nothing else is kept."""
    small = os.path.join(WORK, "full", "small")
    if os.path.ismount(small):  # left by a run that was killed
        subprocess.run(["umount", "-l", small])
    folder = fresh_folder("full")
    os.makedirs(small)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", small],
                      stderr=subprocess.DEVNULL).returncode != 0:
        print("skipped: the full disk (no file system can be mounted here)", flush=True)
        return
    try:
        with open(os.path.join(small, "w.wav"), "wb") as old:
            old.write(b"old")
        begin = time.monotonic()
        result = run(["wine", RECORDER] + LONG_RUN + ["--trace", "t.trace", "--wav", "small/w.wav"],
                     folder, wine.environment(), stdout=subprocess.PIPE)
        seconds = time.monotonic() - begin
        message = result.stderr.decode(errors="replace").strip().splitlines()[-1:]
        check(result.returncode == 2 and result.stdout == b"" and
              message == ["intro-record: cannot write small/w.wav: No space left on device"],
              f"a full disk ends the run with its reason (status {result.returncode}, {message}, "
              f"after {seconds:.1f} s)")
        check(read(os.path.join(small, "w.wav")) == b"old" and not os.path.exists(
            os.path.join(folder, "t.trace")) and not leftovers(folder) and not leftovers(small),
              "a full disk: the old file stays and nothing else is kept")
    finally:
        subprocess.run(["umount", "-l", small])


def wait_for_part_file(folder, process):
    for _ in range(600):
        if leftovers(folder) or process.poll() is not None:
            return
        time.sleep(0.05)


def test_ctrl_c(wine):
    """Wine passes a SIGINT on to the program as Ctrl+C."""
    folder = fresh_folder("ctrl-c")
    with open(os.path.join(folder, "old.wav"), "wb") as old:
        old.write(b"old")
    process = subprocess.Popen(["wine", RECORDER] + LONG_RUN + ["--wav", "old.wav", "--trace", "t.trace"],
                               cwd=folder, env=wine.environment(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    wait_for_part_file(folder, process)
    process.send_signal(signal.SIGINT)
    _, errors = process.communicate(timeout=60)
    message = errors.decode(errors="replace").strip().splitlines()[-1:]
    # As Windows ends a console program on Ctrl+C: STATUS_CONTROL_C_EXIT,
    # of which wine hands its own caller the low byte.
    check(process.returncode == 0xC000013A & 0xFF and
          message == ["intro-record: stopped by a signal; no output was kept"],
          f"Ctrl+C stops the run and says so (status {process.returncode}, {message})")
    check(read(os.path.join(folder, "old.wav")) == b"old" and not os.path.exists(
        os.path.join(folder, "t.trace")) and not leftovers(folder),
          "Ctrl+C: the old file stays and nothing else is kept")

    # Turned off for it by the program that started it, Ctrl+C stays off.
    folder = fresh_folder("ctrl-c-off")
    starter = subprocess.Popen(["wine", os.path.join(TEST_PROGRAMS, "without-ctrl-c.exe"), RECORDER,
                                "--keys", "0,20000", "--wav", "w.wav"], cwd=folder, env=wine.environment(),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for_part_file(folder, starter)
    recorders = subprocess.run(["pgrep", "-f", "^" + RECORDER], capture_output=True, text=True).stdout.split()
    for pid in recorders:
        if folder in os.path.realpath(f"/proc/{pid}/cwd"):
            os.kill(int(pid), signal.SIGINT)
    status = starter.wait(timeout=120)
    check(status == 1 and read(os.path.join(folder, "w.wav")) is not None and not leftovers(folder),
          f"Ctrl+C turned off when the run started stays off: the run ends as the show does "
          f"(status {status}, {len(recorders)} recorder found)")


# A stand-in for Linux's ffmpeg that reports what it was fed as the Windows
# one (tests/windows/programs/ffmpeg_stand_in.cpp) does.
LINUX_FFMPEG_STAND_IN = """#!/usr/bin/env python3
import os, sys, threading, zlib
def read_all(descriptor, got):
    length, crc = 0, 0
    while True:
        block = os.read(descriptor, 65536)
        if not block:
            break
        length, crc = length + len(block), zlib.crc32(block, crc)
    got += [length, crc]
frames, sound = [], []
reader = threading.Thread(target=read_all, args=(4, sound))
reader.start()
read_all(3, frames)
reader.join()
text = "frames %d %08x\\nsound %d %08x\\n" % (frames[0], frames[1], sound[0], sound[1])
output = sys.argv[-1]
if output == "pipe:5":
    os.write(5, text.encode())
else:
    with open(output[len("file:"):], "w") as file:
        file.write(text)
"""


def test_video(wine):
    """--video: ffmpeg.exe, found on PATH, is fed the Linux recorder's frames
    and sound, byte for byte, and writes into the temporary file that is put
    in place, or into the recorder's standard output; a missing or failing
    one ends the run with its reason and nothing kept."""
    folder = fresh_folder("video")
    stand_ins = os.path.join(folder, "linux-ffmpeg")
    os.makedirs(stand_ins)
    with open(os.path.join(stand_ins, "ffmpeg"), "w") as stand_in:
        stand_in.write(LINUX_FFMPEG_STAND_IN)
    os.chmod(os.path.join(stand_ins, "ffmpeg"), 0o755)
    linux_env = dict(os.environ, PATH=stand_ins + os.pathsep + os.environ["PATH"])
    run([os.path.join(LINUX_BIN, "intro-record"), "--keys", "0,0", "--video", "linux.mkv"], folder, linux_env)
    expected = read(os.path.join(folder, "linux.mkv"))
    windows_env = wine.environment(WINEPATH="Z:" + os.path.join(TEST_PROGRAMS, "ffmpeg"))
    status = run(["wine", RECORDER, "--keys", "0,0", "--video", "Film für alle.mkv"], folder,
                 windows_env).returncode
    got = read(os.path.join(folder, "Film für alle.mkv"))
    check(status == 1 and expected is not None and expected.startswith(b"frames ") and got == expected,
          f"--video feeds ffmpeg.exe the Linux recorder's frames and sound (status {status}, {got!r})")
    # The file cmd opened as standard output, which lets nobody else write
    # it: ffmpeg.exe is handed that standard output.
    recorder = "Z:" + RECORDER.replace("/", "\\")
    status = run(["wine", "cmd", "/c", f"{recorder} --keys 0,0 --video cmd.mkv > cmd.mkv"], folder,
                 windows_env).returncode
    got = read(os.path.join(folder, "cmd.mkv"))
    check(status == 1 and got == expected,
          f"--video into the file cmd opened as standard output: ffmpeg.exe writes it ({got!r})")
    for what, env, message in (
            ("missing", wine.environment(),
             "intro-record: ffmpeg not found: put ffmpeg.exe on PATH (or beside intro-record.exe)"),
            ("failing", dict(windows_env, FFMPEG_STAND_IN_FAILS="3"),
             "intro-record: v.mkv: ffmpeg failed with exit status 3: the stand-in fails as asked"),
            ("stopping to read after an error", dict(windows_env, FFMPEG_STAND_IN_STALLS="1"),
             "intro-record: v.mkv: ffmpeg failed with exit status 1: "
             "av_interleaved_write_frame(): No space left on device")):
        result = run(["wine", RECORDER, "--keys", "0,0", "--video", "v.mkv", "--wav", "w.wav"], folder, env)
        said = (result.stderr.decode(errors="replace").strip().splitlines() or [""])[-1]
        check(result.returncode == 2 and said == message and not os.path.exists(os.path.join(folder, "v.mkv"))
              and not os.path.exists(os.path.join(folder, "w.wav")) and not leftovers(folder),
              f"ffmpeg.exe {what}: the run ends with its reason and keeps nothing (status "
              f"{result.returncode}, {said!r})")


def main():
    os.makedirs(WORK, exist_ok=True)
    wine = Wine(os.path.join(WORK, "wineprefix"))
    try:
        test_recorder_outputs(wine)
        test_standard_output_is_binary(wine)
        test_module_renderer(wine)
        test_names_beyond_ascii(wine)
        test_refused_before_the_run(wine)
        test_replacement_keeps_attributes(wine)
        test_full_disk(wine)
        test_ctrl_c(wine)
        test_video(wine)
    finally:
        wine.end()
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


main()
