#!/usr/bin/env python3
"""What the song's chip log says about its notes and its loop.

usage: pitch_report.py [--check] CHIP_LOG PASS_TICKS [REPORT]

The log must hold at least two passes (hsc-render --ticks 2*PASS_TICKS).
Prints the share of the lead's sounding time (channel 1, keyed on), and of its
echo's or second voice's (channel 2), in which it rubs a semitone against a
sounding note of the bass, pad, stab or arpeggio (channels 0, 3, 4 and 5,
the arpeggio's notes ringing on from row to row as the chord's): its pitch class
a semitone above theirs, or a semitone below, whichever voice lies higher and
however many octaves apart (G against G#, and as much G# against A, as a minor
second, a major seventh or a minor ninth); the longest the lead and its echo
sound a semitone apart; and every chip register whose value as heard at the
first tick of the second pass differs from the first tick of the song (a
channel keyed on in one and not the other, or at another pitch, or any other
register; a keyed-off channel's pitch is not heard), with how many ticks the
difference lasts. Given the output of score-compiler --report, it
names the pattern and row of each rub (rows taken at two ticks). With --check
it ends with status 1 when the lead or its echo spends 0.1 % of its time or
more rubbing against the harmony, when the lead and its echo rub for longer
than the echo's lag of six ticks, or when any of those registers differs at
the loop.
"""
import math
import sys

VOICES, HARMONY = {1: "lead", 2: "echo"}, (0, 3, 4, 5)


def read_log(path):
    writes = {}
    with open(path) as f:
        for line in f:
            tick, reg, value = line.split()
            writes.setdefault(int(tick), []).append((int(reg, 16), int(value, 16)))
    return writes


def states(writes, last_tick):
    regs = [0] * 256
    for tick in range(0, last_tick + 1):
        for reg, value in writes.get(tick, ()):
            regs[reg] = value
        yield tick, list(regs)


def pitch(regs, channel):
    """The channel's sounding pitch in semitones (69 is A-4), not rounded, or None."""
    high = regs[0xB0 + channel]
    if not high & 0x20:
        return None
    fnum = regs[0xA0 + channel] | (high & 3) << 8
    block = (high >> 2) & 7
    if fnum == 0:
        return None
    hz = fnum * 49716 / 2 ** (20 - block)
    return 12 * math.log2(hz / 440) + 69


# How close to a semitone apart two pitches must lie to rub. A bend on its way
# (the scoop into a long note starts about a quarter tone flat) passes through
# unheard as an interval; a held or vibrating note sits within a few cents.
RUB_TOLERANCE = 0.35


def semitone_apart(a, b):
    """Whether a sounds a semitone above b's pitch class (+1), below it (-1), or neither (0),
    in whatever octave either lies: G against G# rubs as G# against G does, and a major
    seventh or minor ninth as a minor second."""
    d = (a - b) % 12
    if abs(d - 1) < RUB_TOLERANCE:
        return 1
    if abs(d - 11) < RUB_TOLERANCE:
        return -1
    return 0


def print_places(ticks, report_path):
    visits = []
    with open(report_path) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "position":
                visits.append((int(words[8]), int(words[1]), int(words[3])))
    places = {}
    for tick in ticks:
        first, position, pattern = max(v for v in visits if v[0] < tick)
        key = (pattern, (tick - first - 1) // 2)
        places.setdefault(key, []).append(position)
    for (pattern, row), positions in sorted(places.items()):
        print(f"  pattern {pattern:2d} row {row:2d}: {len(positions)} ticks, at positions {sorted(set(positions))}")


def heard(regs):
    """The registers as they sound: a keyed-off channel's pitch is not heard."""
    regs = list(regs)
    for channel in range(9):
        if not regs[0xB0 + channel] & 0x20:
            regs[0xA0 + channel] = regs[0xB0 + channel] = 0
    return tuple(regs)


# The registers of one channel's two operators (modulator, carrier), by the
# chip's operator offsets, and the channel's own.
OPERATORS = [(c % 3 + 8 * (c // 3), c % 3 + 8 * (c // 3) + 3) for c in range(9)]


def audible(regs):
    """What the ear can tell of the registers: for each channel keyed on, its
    pitch, connection and its operators' settings and levels; nothing of a
    channel keyed off, however its registers were left."""
    heard_channels = []
    for channel in range(9):
        if not regs[0xB0 + channel] & 0x20:
            heard_channels.append(None)
            continue
        ops = tuple(regs[base + op] for op in OPERATORS[channel] for base in (0x20, 0x40, 0x60, 0x80, 0xE0))
        heard_channels.append((regs[0xA0 + channel], regs[0xB0 + channel], regs[0xC0 + channel], ops))
    return tuple(heard_channels)


def share_heard_before(windows):
    distinct = len(set(windows))
    return len(windows), distinct, 100 * (1 - distinct / len(windows))


def print_repetition(snapshots, pass_ticks):
    """How much of the pass the chip plays again as it played it earlier: two
    ticks (one row at the song's usual speed) at a time, by every register and
    as the ear can tell them apart; and whole bars of 32 ticks as the ear can."""
    full = [tuple(heard(snapshots[t]) for t in (k, k + 1)) for k in range(1, pass_ticks, 2)]
    count, distinct, share = share_heard_before(full)
    print(f"stretches of two ticks: {count}, distinct as the chip hears them: {distinct}"
          f" ({share:.0f} % heard before)")
    ear = [tuple(audible(snapshots[t]) for t in (k, k + 1)) for k in range(1, pass_ticks, 2)]
    count, distinct, share = share_heard_before(ear)
    print(f"  as the ear can tell them: {distinct} distinct ({share:.0f} % heard before)")
    bars = [tuple(audible(snapshots[t]) for t in range(k, k + 32)) for k in range(1, pass_ticks - 31, 32)]
    count, distinct, share = share_heard_before(bars)
    print(f"bars of 32 ticks: {count}, distinct as the ear can tell them: {distinct} ({share:.0f} % heard before)")


def frequency(regs, channel):
    high = regs[0xB0 + channel]
    return (regs[0xA0 + channel] | (high & 3) << 8) * 49716 / 2 ** (20 - ((high >> 2) & 7))


def print_kick_drops(snapshots, pass_ticks, channel=6):
    """How far each kick bends down, in semitones, from its strike to its next strike."""
    drops = []
    strike = low = None
    for tick in range(1, pass_ticks + 1):
        regs, before = snapshots[tick], snapshots[tick - 1]
        struck = regs[0xB0 + channel] & 0x20 and (not before[0xB0 + channel] & 0x20 or frequency(regs, channel) > frequency(before, channel))
        if struck:
            if strike:
                drops.append(12 * math.log2(strike / low))
            strike = low = frequency(regs, channel)
        elif strike and regs[0xB0 + channel] & 0x20:
            low = min(low, frequency(regs, channel))
    if drops:
        drops.sort()
        print(f"kicks: {len(drops)}, bend down from strike: median {drops[len(drops) // 2]:.2f}, "
              f"least {drops[0]:.2f}, most {drops[-1]:.2f} semitones")


def clashes(snapshots, pass_ticks, voice):
    """The voice's sounding ticks, those a semitone above and below the harmony (by
    pitch class, whichever voice lies higher), and the ticks of either."""
    sounding = above = below = 0
    ticks = []
    for tick in range(1, pass_ticks + 1):
        regs = snapshots[tick]
        p = pitch(regs, voice)
        if p is None:
            continue
        sounding += 1
        sides = {semitone_apart(p, o) for o in (pitch(regs, c) for c in HARMONY) if o is not None}
        above += 1 in sides
        below += -1 in sides
        if sides - {0}:
            ticks.append(tick)
    return sounding, above, below, ticks


# The echo follows the lead three rows late, so at two ticks a row a stepwise
# line rubs against it for up to six ticks; a rub that lasts longer is a note
# left sounding against the lead's next one.
ECHO_LAG_TICKS = 6


def longest_rub(snapshots, pass_ticks, first=1, second=2):
    """The longest run of ticks in which the two voices sound a semitone (or a
    semitone and octaves) apart, and the tick it begins at."""
    longest, start, run = 0, 0, 0
    for tick in range(1, pass_ticks + 1):
        a, b = pitch(snapshots[tick], first), pitch(snapshots[tick], second)
        run = run + 1 if a is not None and b is not None and semitone_apart(a, b) else 0
        if run > longest:
            longest, start = run, tick - run + 1
    return longest, start


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    path, pass_ticks = args[0], int(args[1])
    writes = read_log(path)
    snapshots = {tick: regs for tick, regs in states(writes, 2 * pass_ticks)}
    sour = False
    for voice, name in VOICES.items():
        sounding, above, below, ticks = clashes(snapshots, pass_ticks, voice)
        print(f"{name} (channel {voice}) sounding: {sounding} ticks of {pass_ticks}")
        if not sounding:
            continue
        print(f"  a semitone above the bass, pad, stab or arpeggio: {above} ticks, {100 * above / sounding:.2f} %")
        print(f"  a semitone below them: {below} ticks, {100 * below / sounding:.2f} %")
        sour = sour or (above + below) * 1000 >= sounding
        if len(args) > 2:
            print_places(ticks, args[2])
    rub, rub_start = longest_rub(snapshots, pass_ticks)
    print(f"lead and echo a semitone apart: {rub} ticks in a row at most, from tick {rub_start}")
    if len(args) > 2 and rub:
        print_places([rub_start], args[2])
    sour = sour or rub > ECHO_LAG_TICKS
    print_repetition(snapshots, pass_ticks)
    print_kick_drops(snapshots, pass_ticks)
    first, second = heard(snapshots[1]), heard(snapshots[pass_ticks + 1])
    differ = [r for r in range(256) if first[r] != second[r]]
    print(f"registers differing as heard at the first tick of the second pass: {len(differ)}")
    for r in differ:
        lasts = 0
        while (pass_ticks + 1 + lasts <= 2 * pass_ticks
               and heard(snapshots[1 + lasts])[r] != heard(snapshots[pass_ticks + 1 + lasts])[r]):
            lasts += 1
        print(f"  register 0x{r:02X}: 0x{first[r]:02X} in the first pass, 0x{second[r]:02X} in the second, for {lasts} ticks")
    if check and (sour or differ):
        print("pitch_report.py: a voice clashes with the harmony or with the other voice, or the second pass begins otherwise",
              file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
