#!/usr/bin/env python3
"""Every command a build compiles the project's own sources with stops at a
compiler warning, each time it runs: given a file that warns, the same
command fails; given the same file without the warning, it succeeds. (A
warning found by reading the build's output is missed the second time, when
the file is not compiled again.)

    warnings_are_errors.py SOURCE_DIR BUILD_DIR...

A build folder without a build.ninja (the web page's, where it was not built)
is passed over."""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# An unused parameter: -Wextra warns of it in C and C++ alike.
QUIET = "int first(int value, int unused) { (void)unused; return value; }\n"
WARNS = "int first(int value, int unused) { return value; }\n"
# Options that name the compiled file, its object or its dependency file.
WITH_VALUE = {"-o", "-c", "-MT", "-MF", "-MQ"}
ALONE = {"-MD", "-MMD"}


def compile_commands(build_dir):
    listing = subprocess.run(["ninja", "-C", build_dir, "-t", "compdb"], check=True,
                             capture_output=True, text=True).stdout
    return json.loads(listing)


def own_source(entry, source_dir, build_dirs):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    inside = lambda folder: os.path.commonpath([path, folder]) == folder
    return inside(source_dir) and not any(inside(b) for b in build_dirs)


def flags_of(command):
    """The command without what names its files: what decides the warnings."""
    words, kept = shlex.split(command), []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in WITH_VALUE:
            skip = True
        elif word not in ALONE:
            kept.append(word)
    return tuple(kept)


def target_of(entry):
    found = re.search(r"CMakeFiles/([^/]+)\.dir/", entry.get("output", ""))
    return found.group(1) if found else entry["file"]


def check(flags, suffix, directory, scratch):
    """'' if the flags stop at the warning and pass the quiet file, else why."""
    results = {}
    for name, text in (("quiet", QUIET), ("warns", WARNS)):
        source = tempfile.NamedTemporaryFile("w", suffix=suffix, dir=scratch, delete=False)
        source.write(text)
        source.close()
        command = list(flags) + ["-c", source.name, "-o", source.name + ".o"]
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        results[name] = done
    if results["quiet"].returncode != 0:
        return "fails on a file without a warning: " + results["quiet"].stderr.strip()[-300:]
    if results["warns"].returncode == 0:
        return "lets the warning through" + (": " + results["warns"].stderr.strip()[-300:]
                                             if results["warns"].stderr.strip() else "")
    return ""


def main():
    source_dir = os.path.realpath(sys.argv[1])
    build_dirs = [os.path.realpath(b) for b in sys.argv[2:]]
    kinds = {}  # (flags, suffix, directory) -> the targets compiled with them
    for build_dir in build_dirs:
        if not os.path.exists(os.path.join(build_dir, "build.ninja")):
            continue
        for entry in compile_commands(build_dir):
            if "-c" not in shlex.split(entry["command"]) or not own_source(entry, source_dir, build_dirs):
                continue
            suffix = ".c" if entry["file"].endswith(".c") else ".cpp"
            key = (flags_of(entry["command"]), suffix, entry["directory"])
            kinds.setdefault(key, set()).add(target_of(entry))
    if not kinds:
        print("failed: no compile commands of the project's sources in " + " ".join(build_dirs))
        return 1
    faults = []
    with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(4) as pool:
        checks = {key: pool.submit(check, *key, scratch) for key in kinds}
        for key, future in checks.items():
            why = future.result()
            if why:
                faults.append(f"{', '.join(sorted(kinds[key]))} ({key[2]}): {why}")
    if faults:
        print("failed: the compile commands of these targets do not stop at a warning:")
        print("\n".join(faults))
        return 1
    print(f"{len(kinds)} kinds of compile command, each stops at a warning")
    return 0


if __name__ == "__main__":
    sys.exit(main())
