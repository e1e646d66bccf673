#!/usr/bin/env python3
"""pitch_report.py --check against small chip logs: a voice that rubs a semitone
against the bass, pad, stab or arpeggio is refused whichever of the two lies
higher and whichever pitch class lies above; a consonance, or a bend on its way
between two notes, is not. A second pass that begins with a channel sounding
that the first began without is refused too.

usage: pitch_report_test.py PITCH_REPORT
"""
import os
import subprocess
import sys
import tempfile
import unittest

PITCH_REPORT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "pitch_report.py")
PASS_TICKS = 100
NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def semitones(name):
    """A pitch as a number, 69 for A4; a fraction of a semitone may follow (G#4+0.5)."""
    offset = 0.0
    if "+" in name:
        name, extra = name.split("+")
        offset = float(extra)
    return 12 * (int(name[-1]) + 1) + NAMES[name[:-1]] + offset


def key_on(channel, pitch):
    """The frequency registers that sound the pitch, keyed on, on the chip's clock."""
    hz = 440 * 2 ** ((pitch - 69) / 12)
    block = 0
    while round(hz * 2 ** (20 - block) / 49716) > 1023:
        block += 1
    fnum = round(hz * 2 ** (20 - block) / 49716)
    return [(0xA0 + channel, fnum & 0xFF), (0xB0 + channel, 0x20 | block << 2 | fnum >> 8)]


def check(notes, struck_at_the_loop=None):
    """pitch_report.py --check's status for channels holding these pitches for two
    passes, and those struck on the first pass's last tick left sounding."""
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "chip.log")
        with open(log, "w") as f:
            for tick, held in ((0, notes), (PASS_TICKS, struck_at_the_loop or {})):
                for channel, name in held.items():
                    for reg, value in key_on(channel, semitones(name)):
                        f.write(f"{tick} {reg:02x} {value:02x}\n")
            f.write(f"{2 * PASS_TICKS} 01 20\n")  # the log runs on to the end of the second pass
        run = subprocess.run([sys.executable, PITCH_REPORT, "--check", log, str(PASS_TICKS)],
                             capture_output=True, text=True)
        return run.returncode, run.stdout


LEAD, ECHO, BASS, PAD, STAB, ARP, KICK = 1, 2, 0, 3, 4, 5, 6


class SemitoneRubs(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("the lead's G natural over the stab's G#", {LEAD: "G5", STAB: "G#4", BASS: "E2"}, True),
            ("a G#5 held over the tonic A2", {LEAD: "G#5", BASS: "A2"}, True),
            ("the lead's A over the stab's G#", {LEAD: "A5", STAB: "G#4"}, True),
            ("the lead under the pad, a semitone up", {LEAD: "A#3", PAD: "A4"}, True),
            ("the echo's G# under the pad's A", {LEAD: "C6", ECHO: "G#4", PAD: "A4"}, True),
            ("the lead's B against the arpeggio's C ringing on", {LEAD: "B5", ARP: "C6", BASS: "G2"}, True),
            ("the lead over an A minor chord", {LEAD: "C6", BASS: "A2", PAD: "E4", STAB: "A4"}, False),
            ("a scoop halfway from G# to A over the tonic", {LEAD: "G#5+0.5", BASS: "A2"}, False),
            ("a vibrato a few cents off the A", {LEAD: "A5+0.08", BASS: "A2", STAB: "E4"}, False),
        ]
        for name, notes, refused in cases:
            with self.subTest(name):
                status, report = check(notes)
                self.assertEqual(status, 1 if refused else 0, report)


class TheLoop(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("a chord held through the loop", {BASS: "A2", PAD: "E4"}, {}, False),
            ("a kick struck at the end and never keyed off", {BASS: "A2"}, {KICK: "C#2"}, True),
        ]
        for name, notes, struck, refused in cases:
            with self.subTest(name):
                status, report = check(notes, struck)
                self.assertEqual(status, 1 if refused else 0, report)


if __name__ == "__main__":
    unittest.main()
