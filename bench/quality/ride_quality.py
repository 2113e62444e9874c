#!/usr/bin/env python3
"""Rides test takes through the host stand-in and measures how even the ridden takes come out.

The takes are freely licensed recordings from Debian packages (speech from codec2-examples,
singing and an instrument from csoundqt-examples, both LGPL-2.1), fetched with `apt-get download`
into a work folder; nothing is committed. The script imposes level steps on each recording (one
gain per phrase and smaller ones per word), rides the stepped take with `gainwright-host ride`
and reports, before and after riding:

  - spread: standard deviation of the per-phrase K-weighted loudness (LU),
  - worst: the largest distance of a phrase from the median phrase loudness (LU),
  - pauses: K-weighted loudness of the pauses relative to the median phrase (LU); riding must
    not lift breaths and noise,
  - pause ride: the gain riding gave the pauses themselves, aim trim taken out (dB),
  - largest gain change between two consecutive 10 ms windows (dB).

It also checks that the ridden audio shows what the plan intends: for every move whose gain is
held steady for a while, the measured gain there against the move's applied gain plus the aim
trim ("plan check").

The figures are measurements of the planner as it stands, not targets.

usage: ride_quality.py [--host PATH] [--work DIR] [--keep] [--set id=value]...
  --host   the gainwright-host binary (default: the newest build*/gainwright-host of the checkout)
  --work   work folder for packages and takes (default: a temporary folder, removed afterwards)
  --set    extra settings for the ride; the script always rides with the defaults and with Ride at 100
Needs: python3, apt-get, dpkg-deb and sox (for the sample-rate conversion of the 8 kHz speech).
"""

import argparse
import array
import glob
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

PACKAGES = ["codec2-examples", "csoundqt-examples"]

C2 = "usr/share/codec2/"
CSQ = "usr/share/csoundqt/Examples/SourceMaterials/"

# name, recordings inside the unpacked packages (several are joined with pauses between them),
# rate to ride the take at
TAKES = [
    ("speech-all", [C2 + "wav/all.wav"], 48000),
    ("speech-joined", [C2 + "raw/speech_orig_16k.wav", C2 + "wav/vk5qi.wav", C2 + "wav/hts1a.wav", C2 + "wav/hts2a.wav",
                       C2 + "wav/forig.wav", C2 + "wav/morig.wav", C2 + "wav/mmt1.wav", C2 + "wav/big_dog.wav",
                       CSQ + "fox.wav", CSQ + "AndItsAll.wav"], 48000),
    ("voice-sample", [CSQ + "sample.wav"], 44100),
    ("strings-joined", [CSQ + "BratscheMono.wav", CSQ + "ClassicalGuitar.wav", CSQ + "BratscheMono.wav"], 48000),
]

# Pauses put between joined recordings: 0.6 s of quiet noise, like a room between two phrases.
JOIN_PAUSE_SECONDS = 0.6
JOIN_NOISE_DB = -66.0

# Imposed steps in dB: one per phrase, and smaller ones for the words inside a phrase.
PHRASE_STEPS = [0.0, 5.0, -4.0, 2.0, -6.0, 3.5, -2.0, 6.0, -5.0, 1.0]
WORD_STEPS = [0.0, 2.5, -2.0, 1.5, -3.0, 3.0, -1.0]

HOP_SECONDS = 0.01
CONFIGURATIONS = [("default", []), ("Ride 100", ["ride=100"])]


# ---- audio files ------------------------------------------------------------------------------

def read_wav(path):
    """Returns (rate, channels as lists of floats in -1..1). Reads PCM 16/24/32-bit and 32-bit float,
    plain or extensible."""
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag = int.from_bytes(body[0:2], "little")
            if tag == 0xFFFE:
                tag = int.from_bytes(body[24:26], "little")
            fmt = (tag, int.from_bytes(body[2:4], "little"), int.from_bytes(body[4:8], "little"),
                   int.from_bytes(body[14:16], "little"))
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise SystemExit(f"{path}: no format or no data")
    tag, n_channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        values = array.array("f")
        values.frombytes(samples[:len(samples) // 4 * 4])
        values = list(values)
    elif tag == 1 and bits == 16:
        ints = array.array("h")
        ints.frombytes(samples[:len(samples) // 2 * 2])
        values = [v / 32768.0 for v in ints]
    elif tag == 1 and bits == 32:
        ints = array.array("i")
        ints.frombytes(samples[:len(samples) // 4 * 4])
        values = [v / 2147483648.0 for v in ints]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(samples[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, len(samples) - 2, 3)]
    else:
        raise SystemExit(f"{path}: format {tag} with {bits}-bit samples is not read by this script")
    return rate, [values[c::n_channels] for c in range(n_channels)]


def write_wav24(path, rate, channels):
    n = len(channels[0])
    out = bytearray()
    for i in range(n):
        for ch in channels:
            v = max(-8388608, min(8388607, int(round(ch[i] * 8388608.0))))
            out += (v & 0xFFFFFF).to_bytes(3, "little")
    nc = len(channels)
    header = b"RIFF" + (36 + len(out)).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + nc.to_bytes(2, "little") + rate.to_bytes(4, "little")
    header += (rate * nc * 3).to_bytes(4, "little") + (nc * 3).to_bytes(2, "little") + (24).to_bytes(2, "little")
    header += b"data" + len(out).to_bytes(4, "little")
    with open(path, "wb") as f:
        f.write(header + bytes(out))


# ---- K-weighting (the two filters of loudness metering, designed for any rate) -----------------

def biquad(x, b0, b1, b2, a1, a2):
    y = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        o = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, o
        y[i] = o
    return y


def k_weighted(x, rate):
    # Pre-filter: high shelf of about +4 dB above 1.5 kHz.
    g, q, fc = 3.999843853973347, 0.7071752369554196, 1681.974450955533
    k = math.tan(math.pi * fc / rate)
    vh, vb = 10.0 ** (g / 20.0), (10.0 ** (g / 20.0)) ** 0.4996667741545416
    a0 = 1.0 + k / q + k * k
    s = biquad(x, (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)
    # Revised low-frequency B curve: a high-pass near 38 Hz.
    q, fc = 0.5003270373238773, 38.13547087602444
    k = math.tan(math.pi * fc / rate)
    a0 = 1.0 + k / q + k * k
    return biquad(s, 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0)


def hop_powers(channels, rate, weighted):
    """Mean square per 10 ms hop, summed over channels (K-weighted or plain)."""
    hop = max(1, int(round(rate * HOP_SECONDS)))
    n = len(channels[0])
    hops = n // hop
    out = [0.0] * hops
    for ch in channels:
        y = k_weighted(ch, rate) if weighted else ch
        for h in range(hops):
            seg = y[h * hop:(h + 1) * hop]
            out[h] += sum(v * v for v in seg) / hop
    return out


def lufs(power):
    return -0.691 + 10.0 * math.log10(power) if power > 1e-15 else -120.0


def db(power):
    return 10.0 * math.log10(power) if power > 1e-15 else -150.0


# ---- phrases, words and pauses of the dry recording ------------------------------------------

def find_phrases(levels):
    """Phrases: hops above a threshold joined over gaps shorter than 0.3 s, at least 0.25 s long and
    reaching within 20 dB of the take's loud hops (so that a stretch of hum is no phrase)."""
    ordered = sorted(levels)
    loud = ordered[int(0.95 * (len(ordered) - 1))]
    quiet = ordered[int(0.10 * (len(ordered) - 1))]
    threshold = max(loud - 25.0, quiet + 10.0, -60.0)
    voiced = [l > threshold for l in levels]
    runs, start = [], None
    for h, v in enumerate(voiced + [False]):
        if v and start is None:
            start = h
        elif not v and start is not None:
            runs.append([start, h])
            start = None
    merged = []
    for r in runs:
        if merged and r[0] - merged[-1][1] < 30:
            merged[-1][1] = r[1]
        else:
            merged.append(r)
    return [r for r in merged if r[1] - r[0] >= 25 and max(levels[r[0]:r[1]]) > loud - 20.0], threshold


def word_bounds(levels, phrase):
    """Splits a phrase at its dips: hops 12 dB under the phrase's median for at least 30 ms."""
    a, b = phrase
    median = statistics.median(levels[a:b])
    bounds, run = [], 0
    for h in range(a, b):
        if levels[h] < median - 12.0:
            run += 1
        else:
            if run >= 3 and h - run - a >= 15 and b - h >= 15:
                bounds.append(h - run // 2)
            run = 0
    return bounds


def pause_hops(phrases, total):
    """Hops between the phrases, at least 50 ms away from them."""
    inside = [False] * total
    for a, b in phrases:
        for h in range(max(0, a - 5), min(total, b + 5)):
            inside[h] = True
    first, last = phrases[0][0], phrases[-1][1]
    return [h for h in range(first, last) if not inside[h]]


# ---- imposing the steps ---------------------------------------------------------------------

def step_gains(phrases, levels, total):
    """A gain in dB for every hop: phrase steps, word steps inside, changing in the pauses."""
    gains = [0.0] * total
    edges = []  # (hop where a new gain begins, gain)
    word_index = 0
    for i, (a, b) in enumerate(phrases):
        base = PHRASE_STEPS[i % len(PHRASE_STEPS)]
        begin = 0 if i == 0 else (phrases[i - 1][1] + a) // 2
        edges.append((begin, base + WORD_STEPS[word_index % len(WORD_STEPS)]))
        for w in word_bounds(levels, (a, b)):
            word_index += 1
            edges.append((w, base + WORD_STEPS[word_index % len(WORD_STEPS)]))
        word_index += 1
    for j, (h, g) in enumerate(edges):
        end = edges[j + 1][0] if j + 1 < len(edges) else total
        for k in range(h, end):
            gains[k] = g
    return gains


def apply_gains(channels, rate, gains):
    """Multiplies by the hop gains, with 10 ms raised-cosine ramps where the gain changes."""
    hop = max(1, int(round(rate * HOP_SECONDS)))
    n = len(channels[0])
    env = [1.0] * n
    for h in range(len(gains)):
        g = 10.0 ** (gains[h] / 20.0)
        for i in range(h * hop, min(n, (h + 1) * hop)):
            env[i] = g
    for i in range(len(gains) * hop, n):
        env[i] = 10.0 ** (gains[-1] / 20.0) if gains else 1.0
    for h in range(1, len(gains)):
        if gains[h] != gains[h - 1]:
            g0, g1 = 10.0 ** (gains[h - 1] / 20.0), 10.0 ** (gains[h] / 20.0)
            centre = h * hop
            for i in range(max(0, centre - hop // 2), min(n, centre + hop // 2)):
                t = (i - (centre - hop // 2)) / hop
                env[i] = g0 + (g1 - g0) * (0.5 - 0.5 * math.cos(math.pi * t))
    stepped = [[v * e for v, e in zip(ch, env)] for ch in channels]
    peak = max(max(abs(v) for v in ch) for ch in stepped)
    if peak > 0.89:  # keep a 1 dB margin so the steps never clip
        scale = 0.89 / peak
        stepped = [[v * scale for v in ch] for ch in stepped]
    return stepped


# ---- measuring --------------------------------------------------------------------------------

def phrase_figures(kpowers, phrases, pauses):
    loudness = []
    for a, b in phrases:
        seg = kpowers[a:b]
        loudness.append(lufs(sum(seg) / len(seg)))
    median = statistics.median(loudness)
    spread = statistics.pstdev(loudness)
    worst = max(abs(l - median) for l in loudness)
    pause = lufs(sum(kpowers[h] for h in pauses) / len(pauses)) - median if pauses else float("nan")
    return spread, worst, pause


def largest_step(before_power, after_power, floor_db=-50.0):
    """Largest change of the applied gain between consecutive 10 ms hops that carry signal."""
    gains = [db(a) - db(b) if db(b) > floor_db else None for b, a in zip(before_power, after_power)]
    largest = 0.0
    for g0, g1 in zip(gains, gains[1:]):
        if g0 is not None and g1 is not None:
            largest = max(largest, abs(g1 - g0))
    return largest


def plan_check(moves, before_power, after_power, aim_db, hop_scale):
    """For each move held steady for at least 50 ms: measured gain minus (applied + aim trim)."""
    errors = []
    ordered = sorted(moves, key=lambda m: m["startHop"])
    for i, m in enumerate(ordered):
        a, b = m["startHop"] * hop_scale, m["endHop"] * hop_scale
        if i + 1 < len(ordered):
            b = min(b, ordered[i + 1]["startHop"] * hop_scale - 15)  # before the next move's ramp
        a, b = int(a) + 2, int(b) - 2
        hops = [h for h in range(a, b) if h < len(before_power) and db(before_power[h]) > -50.0]
        if len(hops) < 5:
            continue
        measured = db(sum(after_power[h] for h in hops)) - db(sum(before_power[h] for h in hops))
        errors.append(measured - (m["appliedDb"] + aim_db))
    return errors


# ---- running the host -------------------------------------------------------------------------

def run(cmd, env):
    r = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        raise SystemExit(f"{' '.join(cmd)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r.stdout


def ride(host, stepped, out, sets, env, work):
    args = [host, "ride", stepped, out, "--speed", "0"]
    for s in sets:
        args += ["--set", s]
    text = run(args, env)
    plan_json = os.path.join(work, "plan.json")
    args = [host, "plan", stepped, "--speed", "0", "--json", plan_json]
    for s in sets:
        args += ["--set", s]
    run(args, env)
    import json
    with open(plan_json) as f:
        plan = json.load(f)
    aim = re.search(r"aim trim: ([+\-−]?[0-9.]+) dB", text)
    aim_db = float(aim.group(1).replace("−", "-")) if aim else 0.0
    overall = re.search(r"overall ride: ([+\-−]?[0-9.]+) dB", text)
    return plan, aim_db, float(overall.group(1).replace("−", "-")) if overall else 0.0


def fetch(work):
    debs = os.path.join(work, "debs")
    root = os.path.join(work, "root")
    os.makedirs(debs, exist_ok=True)
    os.makedirs(root, exist_ok=True)
    for p in PACKAGES:
        if not glob.glob(os.path.join(debs, p + "_*.deb")):
            subprocess.run(["apt-get", "download", p], cwd=debs, check=True, capture_output=True)
    for deb in glob.glob(os.path.join(debs, "*.deb")):
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    return root


def prepare(root, paths, rate, work, name):
    """The recordings as one mono take at the chosen rate (sox converts), joined with pauses."""
    import random
    noise = random.Random(7)
    amplitude = 10.0 ** (JOIN_NOISE_DB / 20.0) * math.sqrt(3.0)
    joined = []
    for i, path in enumerate(paths):
        part = os.path.join(work, f"{name}-part{i}.wav")
        subprocess.run(["sox", os.path.join(root, path), "-b", "16", "-c", "1", part, "rate", "-v", str(rate)],
                       check=True, capture_output=True)
        _, channels = read_wav(part)
        if joined:
            joined += [noise.uniform(-amplitude, amplitude) for _ in range(int(JOIN_PAUSE_SECONDS * rate))]
        joined += channels[0]
    dst = os.path.join(work, name + "-dry.wav")
    write_wav24(dst, rate, [joined])
    return dst


def default_host():
    here = os.path.dirname(os.path.abspath(__file__))
    found = glob.glob(os.path.join(here, "..", "..", "build*", "gainwright-host"))
    found.sort(key=os.path.getmtime, reverse=True)
    return found[0] if found else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--host", default=default_host())
    ap.add_argument("--work")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--set", action="append", default=[], dest="sets")
    opts = ap.parse_args()
    if not opts.host or not os.path.exists(opts.host):
        raise SystemExit("gainwright-host not found: build it or pass --host")
    for tool in ("apt-get", "dpkg-deb", "sox"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is needed (apt-get install sox for sox)")

    work = opts.work or tempfile.mkdtemp(prefix="gw-quality-")
    os.makedirs(work, exist_ok=True)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, GW_SETTINGS_FILE=os.path.join(home, "settings.json"),
               GW_STYLE_FILE=os.path.join(home, "style.json"))
    try:
        root = fetch(work)
        rows = []
        for name, paths, rate in TAKES:
            dry_path = prepare(root, paths, rate, work, name)
            rate_hz, dry = read_wav(dry_path)
            dry_levels = [db(p) for p in hop_powers(dry, rate_hz, True)]
            phrases, _ = find_phrases(dry_levels)
            if len(phrases) < 3:
                print(f"{name}: only {len(phrases)} phrases found, skipped")
                continue
            gains = step_gains(phrases, dry_levels, len(dry_levels))
            stepped = apply_gains(dry, rate_hz, gains)
            stepped_path = os.path.join(work, name + "-stepped.wav")
            write_wav24(stepped_path, rate_hz, stepped)
            pauses = pause_hops(phrases, len(dry_levels))
            before_k = hop_powers(stepped, rate_hz, True)
            before_p = hop_powers(stepped, rate_hz, False)
            before = phrase_figures(before_k, phrases, pauses)
            # The plan's hops are 10 ms of the take's rate, the same hops as here.
            for label, sets in CONFIGURATIONS:
                out_path = os.path.join(work, f"{name}-{label.replace(' ', '')}.wav")
                plan, aim_db, overall = ride(opts.host, stepped_path, out_path, sets + opts.sets, env, work)
                _, ridden = read_wav(out_path)
                after_k = hop_powers(ridden, rate_hz, True)
                after_p = hop_powers(ridden, rate_hz, False)
                after = phrase_figures(after_k, phrases, pauses)
                step = largest_step(before_p, after_p)
                errors = plan_check(plan.get("moves", []), before_p, after_p, aim_db, 1)
                # What the ride itself did to the pauses, without the constant aim trim.
                pause_ride = (db(sum(after_k[h] for h in pauses)) - db(sum(before_k[h] for h in pauses)) - aim_db
                              if pauses else float("nan"))
                # The processor's own figure of the loudness change against the change measured here.
                audible = [h for h in range(min(len(before_k), len(after_k))) if db(before_k[h]) > -50.0]
                measured = (db(sum(after_k[h] for h in audible)) - db(sum(before_k[h] for h in audible)) - aim_db
                            if audible else 0.0)
                rows.append((name, label, len(phrases), before, after, step, len(plan.get("moves", [])), errors,
                             pause_ride, (overall, measured)))
        report(rows)
    finally:
        if not opts.keep and not opts.work:
            shutil.rmtree(work, ignore_errors=True)


def report(rows):
    print()
    print(f"{'take':16} {'settings':9} {'phr':>3} {'spread LU':>15} {'worst LU':>15} {'pauses LU':>17} "
          f"{'pause ride':>10} {'max step/10ms':>13} {'moves':>5} {'plan check dB (n, mean, worst)':>30} "
          f"{'overall ride (shown, measured)':>30}")
    for name, label, n, before, after, step, moves, errors, pause_ride, overall in rows:
        check = "-"
        if errors:
            mean = sum(errors) / len(errors)
            worst = max(errors, key=abs)
            check = f"{len(errors)}, {mean:+.2f}, {worst:+.2f}"
        print(f"{name:16} {label:9} {n:3d} {before[0]:6.2f} -> {after[0]:5.2f} {before[1]:6.2f} -> {after[1]:5.2f} "
              f"{before[2]:+7.1f} -> {after[2]:+6.1f} {pause_ride:+10.2f} {step:13.2f} {moves:5d} {check:>30} {overall[0]:+14.1f}, {overall[1]:+5.2f}")
    print("\nspread: standard deviation of per-phrase K-weighted loudness; worst: largest distance from the median;")
    print("pauses: loudness between phrases relative to the median phrase; pause ride: the gain the ride gave the")
    print("pauses (aim trim taken out); max step: largest gain change between consecutive 10 ms hops;")
    print("plan check: measured gain over steady moves minus (applied gain + aim trim); overall ride: the take")
    print("figure the processor shows against the K-weighted change measured over the audible hops.")


if __name__ == "__main__":
    sys.exit(main())
