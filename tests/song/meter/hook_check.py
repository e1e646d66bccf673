#!/usr/bin/env python3
"""Whether the hook stands above the arpeggio every time the intro plays it.

usage: hook_check.py SONG_METER CHIP_LOG REPORT

REPORT is the output of score-compiler --report. For each order position that
plays the intro (pattern 0), the lead (channel 1) and the arpeggio (channel 5)
are played alone over the hook's rows, 16 to 63, and their RMS levels printed;
the status is 1 when the lead is less than MARGIN_DB above the arpeggio at any
of them. The arpeggio's channel carries its instrument and level over from the
section before (its own, or the louder bell after the fill), so one intro can
bury the hook that another lets through.
"""
import math
import os
import subprocess
import sys
import tempfile
import wave

INTRO, LEAD, ARPEGGIO = 0, 1, 5
HOOK_FIRST_ROW, TICKS_A_ROW, ROWS = 16, 2, 64
MARGIN_DB = 4.0


def intro_visits(report_path):
    """The first tick of each order position that plays the intro."""
    with open(report_path) as f:
        return [int(words[8]) for words in (line.split() for line in f)
                if words and words[0] == "position" and int(words[3]) == INTRO]


def level(meter, log, channel, first_tick, last_tick, work):
    """RMS of the channel alone over the ticks, in dB below full scale."""
    out = os.path.join(work, f"channel{channel}.wav")
    subprocess.run([meter, "--wav", out, "--solo", str(channel), log, str(last_tick), str(first_tick)], check=True)
    with wave.open(out) as w:
        data = w.readframes(w.getnframes())
    samples = [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data), 2)]
    mean_square = sum(s * s for s in samples) / max(1, len(samples))
    return 10 * math.log10(mean_square / 32768 ** 2) if mean_square else -99.9


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    meter, log, report = sys.argv[1:]
    buried = False
    with tempfile.TemporaryDirectory() as work:
        for start in intro_visits(report):
            # A position's first row is played at the tick after its first tick.
            first, last = start + 1 + HOOK_FIRST_ROW * TICKS_A_ROW, start + ROWS * TICKS_A_ROW
            lead, arpeggio = (level(meter, log, c, first, last, work) for c in (LEAD, ARPEGGIO))
            print(f"the hook from tick {first}: lead {lead:.1f} dBFS, arpeggio {arpeggio:.1f} dBFS, "
                  f"{lead - arpeggio:+.1f} dB")
            buried = buried or lead - arpeggio < MARGIN_DB
    if buried:
        print(f"hook_check.py: the arpeggio comes within {MARGIN_DB} dB of the hook", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
