#!/usr/bin/env python3
"""How the song's drums and hook sound, from a chip log and the channels alone.

usage: sound_report.py CHIP_LOG KICK_WAV HAT_WAV FIRST_TICK LAST_TICK [HOOK_FIRST HOOK_LAST]

KICK_WAV and HAT_WAV are the kick's channel (6) and the hat's (8) alone, as
`song-meter --wav OUT --solo 6 CHIP_LOG LAST_TICK` writes them, from tick 1.
Between FIRST_TICK and LAST_TICK it prints:

- the kick's attack: of the first 30 ms after each strike, the energy between
  100 and 300 Hz (the knock a small speaker still gives) in dB below full
  scale, and its share of the whole; and of the whole strike up to the next
  one, the level and the share below 150 Hz;
- the hat: of the first 50 ms after each strike, the share above 6 kHz, and
  how evenly its energy spreads between 2 and 16 kHz (the spectral flatness:
  near 1 for a hiss, low for a few ringing partials);
- and with HOOK_FIRST and HOOK_LAST, every note the lead (channel 1) strikes
  in those ticks: when, and the pitch to the nearest cent.
"""
import cmath
import math
import sys
import wave

RATE = 48000
TICK = 65536 / 1193182
NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]


def read_log(path):
    writes = {}
    with open(path) as f:
        for line in f:
            tick, reg, value = line.split()
            writes.setdefault(int(tick), []).append((int(reg, 16), int(value, 16)))
    return writes


def read_wav(path):
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
    return [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data), 2)]


def hz(regs, channel):
    high = regs[0xB0 + channel]
    return (regs[0xA0 + channel] | (high & 3) << 8) * 49716 / 2 ** (20 - ((high >> 2) & 7))


def strikes(writes, channel, first, last):
    """(tick, Hz) of each note the channel strikes: keyed on after being keyed off,
    in the same tick or earlier (a new note is keyed off first, then on)."""
    regs = [0] * 256
    found = []
    for tick in range(0, last + 1):
        struck = False
        for reg, value in writes.get(tick, ()):
            if reg == 0xB0 + channel and value & 0x20 and not regs[reg] & 0x20:
                struck = True
            regs[reg] = value
        if struck and tick >= first:
            found.append((tick, hz(regs, channel)))
    return found


def sample_of(tick):
    # The song's meter plays each tick's writes at the start of that tick.
    return math.floor(max(0, tick - 1) * TICK * RATE)


def fft(values):
    n = len(values)
    if n == 1:
        return list(values)
    even, odd = fft(values[0::2]), fft(values[1::2])
    out = [0] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k], out[k + n // 2] = even[k] + t, even[k] - t
    return out


def power_spectrum(samples, size):
    """Energy per bin (Parseval: the bins sum to the samples' energy), bin k at k * RATE / size Hz."""
    padded = [s / 32768 for s in samples] + [0.0] * (size - len(samples))
    spectrum = fft(padded)
    power = [abs(c) ** 2 / size for c in spectrum[: size // 2 + 1]]
    for k in range(1, size // 2):
        power[k] *= 2
    return power


def band(power, size, low, high):
    return sum(p for k, p in enumerate(power) if low <= k * RATE / size < high)


def decibels(energy, samples):
    return 10 * math.log10(energy / samples) if energy > 0 else -99.9


def kick_report(writes, wav, first, last):
    hits = strikes(writes, 6, first, last)
    attack = attack_band = whole = whole_low = 0.0
    attack_samples = whole_samples = 0
    bands = [(0, 100), (100, 300), (300, 1000), (1000, RATE)]
    attack_bands = [0.0] * len(bands)
    for i, (tick, _) in enumerate(hits[:-1]):
        start = sample_of(tick)
        first_30 = wav[start:start + RATE * 30 // 1000]
        power = power_spectrum(first_30, 2048)
        attack += sum(power)
        attack_band += band(power, 2048, 100, 300)
        for b, (low, high) in enumerate(bands):
            attack_bands[b] += band(power, 2048, low, high)
        attack_samples += len(first_30)
        strike = wav[start:min(sample_of(hits[i + 1][0]), start + 8192)]
        power = power_spectrum(strike, 8192)
        whole += sum(power)
        whole_low += band(power, 8192, 0, 150)
        whole_samples += len(strike)
    if not attack:
        print("kick: no strikes")
        return
    print(f"kick: {len(hits) - 1} strikes")
    print(f"  first 30 ms: {decibels(attack, attack_samples):.1f} dBFS, 100-300 Hz "
          f"{decibels(attack_band, attack_samples):.1f} dBFS ({100 * attack_band / attack:.0f} % of it)")
    print("  first 30 ms by band: " + ", ".join(
        f"{low}-{high if high < RATE else ''} Hz {decibels(e, attack_samples):.1f} dBFS"
        for (low, high), e in zip(bands, attack_bands)))
    print(f"  whole strike: {decibels(whole, whole_samples):.1f} dBFS, "
          f"{100 * whole_low / whole:.0f} % below 150 Hz")


def hat_report(writes, wav, first, last):
    hits = strikes(writes, 8, first, last)
    size = 4096
    total = [0.0] * (size // 2 + 1)
    for tick, _ in hits:
        start = sample_of(tick)
        for k, p in enumerate(power_spectrum(wav[start:start + RATE // 20], size)):
            total[k] += p
    energy = sum(total)
    if not energy:
        print("hat: no strikes")
        return
    spread = [p for k, p in enumerate(total) if 2000 <= k * RATE / size < 16000 and p > 0]
    flatness = math.exp(sum(math.log(p) for p in spread) / len(spread)) / (sum(spread) / len(spread))
    print(f"hat: {len(hits)} strikes, {100 * band(total, size, 6000, RATE) / energy:.0f} % above 6 kHz, "
          f"flatness 2-16 kHz {flatness:.3f}")


def name(pitch):
    semitone = round(pitch)
    cents = round(100 * (pitch - semitone))
    return f"{NAMES[semitone % 12]}{semitone // 12 - 1}{cents:+d}"


def hook_report(writes, first, last):
    print(f"lead's notes from tick {first} to {last}:")
    for tick, f in strikes(writes, 1, first, last):
        if tick <= last:
            print(f"  tick {tick:5d} ({(tick - 1) * TICK:6.2f} s): {name(12 * math.log2(f / 440) + 69)}")


def main():
    args = sys.argv[1:]
    if len(args) not in (5, 7):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    writes = read_log(args[0])
    first, last = int(args[3]), int(args[4])
    kick_report(writes, read_wav(args[1]), first, last)
    hat_report(writes, read_wav(args[2]), first, last)
    if len(args) == 7:
        hook_report(writes, int(args[5]), int(args[6]))


if __name__ == "__main__":
    main()
