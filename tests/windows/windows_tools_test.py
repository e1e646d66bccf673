#!/usr/bin/env python3
"""The Windows tools under wine against the Linux ones built from the same
sources: intro-record.exe gives the same trace, WAV and chip log byte for
byte, through files and through standard output, and hsc-render.exe the same
WAV as hsc-render.

Usage: windows_tools_test.py WINDOWS_BIN SKIPPED_FILE LINUX_BIN WORK_DIRECTORY
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import Wine, programs_or_skip  # noqa: E402

WINDOWS_BIN, SKIPPED_FILE, LINUX_BIN, WORK = map(os.path.abspath, sys.argv[1:5])
programs_or_skip(WINDOWS_BIN, SKIPPED_FILE)
# The opening's key only, a key in the frame loop, keys late in the message
# walk, and none at all (one key after the first walk).
KEY_SCRIPTS = [["--keys", "0,0"], ["--keys", "0,300,301"], ["--keys", "5,2000,2001"], []]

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


def main():
    os.makedirs(WORK, exist_ok=True)
    wine = Wine(os.path.join(WORK, "wineprefix"))
    try:
        test_recorder_outputs(wine)
        test_standard_output_is_binary(wine)
        test_module_renderer(wine)
    finally:
        wine.end()
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


main()
