#!/usr/bin/env python3
"""Writes the example take: a deterministic synthetic sung part, so the project carries no
recording of unknown origin.

The part has phrases of "words" (a harmonic tone with vibrato, a breathy onset and a soft
release) at different levels, one word well below its neighbours, short gaps between words and
pauses with faint noise between phrases. The same arguments always give the same bytes.

Usage: make-example-take.py [OUT.wav] [--rate 48000] [--channels 2] [--bits 16]
"""

import argparse
import math
import random
import struct
import sys
import wave

# (level of the phrase in dBFS, word lengths in ms, offset of each word from the phrase level in dB)
PHRASES = [
    (-20.0, [420, 380, 520, 610], [0.0, 0.0, 0.0, 0.0]),
    (-28.0, [350, 450, 400], [0.0, 0.0, 0.0]),
    (-14.0, [500, 300, 300, 650], [0.0, -6.0, 0.0, 0.0]),  # the second word sits 6 dB low
    (-24.0, [460, 520, 380, 700], [0.0, 0.0, 0.0, 0.0]),
    (-17.0, [400, 400, 800], [0.0, 0.0, 0.0]),
]
LEAD_IN_MS = 400
WORD_GAP_MS = 110
PHRASE_PAUSE_MS = 900
TAIL_MS = 500
NOISE_DB = -66.0
SEED = 20240611


def db_to_gain(db):
    return 10.0 ** (db / 20.0)


def word_samples(rng, rate, length_ms, level_db):
    """One word: a few harmonics of a pitch with gentle vibrato, shaped by an envelope."""
    n = int(round(rate * length_ms / 1000.0))
    pitch = rng.uniform(160.0, 320.0)
    vibrato_rate = rng.uniform(4.5, 6.0)
    harmonics = [(1, 1.0), (2, 0.55), (3, 0.35), (4, 0.2), (5, 0.12), (7, 0.06)]
    norm = math.sqrt(sum(a * a for _, a in harmonics) / 2.0)  # RMS of the harmonic sum
    gain = db_to_gain(level_db) / norm
    attack = max(1, int(rate * 0.025))
    release = max(1, int(rate * 0.06))
    out = [0.0] * n
    phase = 0.0
    two_pi = 2.0 * math.pi
    for i in range(n):
        t = i / rate
        f = pitch * (1.0 + 0.012 * math.sin(two_pi * vibrato_rate * t))
        phase += two_pi * f / rate
        if phase > two_pi * 64:
            phase -= two_pi * 64
        s = 0.0
        for h, a in harmonics:
            s += a * math.sin(h * phase)
        env = 1.0
        if i < attack:
            env = i / attack
        elif i > n - release:
            env = max(0.0, (n - i) / release)
        out[i] = s * gain * env
    return out


def build_take(rate):
    rng = random.Random(SEED)
    noise_gain = db_to_gain(NOISE_DB) * math.sqrt(3.0)  # uniform noise of that RMS

    def silence(ms):
        return [rng.uniform(-noise_gain, noise_gain) for _ in range(int(round(rate * ms / 1000.0)))]

    samples = silence(LEAD_IN_MS)
    for p, (level, lengths, offsets) in enumerate(PHRASES):
        for w, (length, offset) in enumerate(zip(lengths, offsets)):
            word = word_samples(rng, rate, length, level + offset)
            gap = silence(WORD_GAP_MS if w + 1 < len(lengths) else 0)
            # the noise floor runs under the words too
            samples.extend(s + rng.uniform(-noise_gain, noise_gain) for s in word)
            samples.extend(gap)
        samples.extend(silence(PHRASE_PAUSE_MS if p + 1 < len(PHRASES) else TAIL_MS))
    return samples


def write_wav(path, samples, rate, channels, bits):
    full = float(2 ** (bits - 1) - 1)
    fmt = {16: "<h", 24: None}[bits]
    frames = bytearray()
    for s in samples:
        v = int(round(max(-1.0, min(1.0, s)) * full))
        if bits == 16:
            b = struct.pack(fmt, v)
        else:
            b = struct.pack("<i", v)[:3]
        frames += b * channels
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out", nargs="?", default="build/example-take.wav")
    ap.add_argument("--rate", type=int, default=48000)
    ap.add_argument("--channels", type=int, choices=[1, 2], default=2)
    ap.add_argument("--bits", type=int, choices=[16, 24], default=16)
    args = ap.parse_args(argv)
    samples = build_take(args.rate)
    write_wav(args.out, samples, args.rate, args.channels, args.bits)
    print("example take: %s (%.2f s, %d Hz, %d ch, %d bit)"
          % (args.out, len(samples) / args.rate, args.rate, args.channels, args.bits))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
