#!/usr/bin/env python3
"""End-to-end checks of the host stand-in and of the shipped VST3 and LV2 binaries.

    host_checks.py CASE --host PATH --take-script PATH [--vst3 PATH] [--lv2 PATH]

Each case plays generated takes through `gainwright-host` in a temporary folder, which also
serves as HOME, so nothing touches the real user folders. Exit 0 when the case passes.
"""

import argparse
import json
import math
import os
import pty
import random
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

# The eleven parameters as the processor declares them: ID, name, default, range, default text.
EXPECTED_PARAMETERS = [
    ("ride", "Ride", "55", "0 .. 100 step 1", "55%"),
    ("preserve", "Preserve", "80", "0 .. 100 step 1", "80%"),
    ("range", "Range", "4", "0.5 .. 12 step 0.1", "4.0 dB"),
    ("source", "Source", "0", "General|Vocal|Bass|Guitar|Keys|Synth", "General"),
    ("output", "Output", "0", "-12 .. 12 step 0.1", "0.0 dB"),
    ("split", "Split Boost/Cut", "0", "off|on", "Off"),
    ("boost", "Max Boost", "4", "0.5 .. 12 step 0.1", "4.0 dB"),
    ("cut", "Max Cut", "4", "0.5 .. 12 step 0.1", "4.0 dB"),
    ("silence", "Silence Threshold", "-50", "-70 .. -30 step 1", "-50.0 dB"),
    ("character", "Character", "1", "Natural|Polished|Forward", "Polished"),
    ("aimMode", "Aim", "1", "Off|Line -18|Preamp pad -38", "Line -18"),
]

# Parameters a plug-in format adds of its own (JUCE's VST3 and LV2 wrappers add a bypass).
FORMAT_PARAMETERS = {"Bypass"}

TIMEOUT = 240


class CheckFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


class Context:
    def __init__(self, args):
        self.host = os.path.abspath(args.host)
        self.take_script = os.path.abspath(args.take_script)
        self.vst3 = os.path.abspath(args.vst3) if args.vst3 else None
        self.lv2 = os.path.abspath(args.lv2) if args.lv2 else None
        self.dir = tempfile.mkdtemp(prefix="gw-host-check-")
        home = os.path.join(self.dir, "home")
        os.makedirs(home)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "GW_SETTINGS_FILE": os.path.join(home, "settings.json"),
            "GW_STYLE_FILE": os.path.join(home, "style.json"),
        })

    def path(self, name):
        return os.path.join(self.dir, name)

    def take(self, name="take.wav", *extra):
        out = self.path(name)
        subprocess.run([sys.executable, self.take_script, out, *extra], check=True, env=self.env,
                       stdout=subprocess.DEVNULL, timeout=TIMEOUT)
        return out

    def run(self, *args, expect=0):
        p = subprocess.run([self.host, *args], cwd=self.dir, env=self.env, capture_output=True, text=True,
                           timeout=TIMEOUT)
        if expect is not None and p.returncode != expect:
            raise CheckFailed("gainwright-host %s exited %d (expected %d)\nstdout:\n%s\nstderr:\n%s"
                              % (" ".join(args), p.returncode, expect, p.stdout, p.stderr))
        return p

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def read_wav(path):
    with wave.open(path, "rb") as w:
        return {
            "channels": w.getnchannels(),
            "width": w.getsampwidth(),
            "rate": w.getframerate(),
            "frames": w.getnframes(),
            "data": w.readframes(w.getnframes()),
        }


def samples16(info):
    count = len(info["data"]) // 2
    return struct.unpack("<%dh" % count, info["data"])


def rms_db(values):
    if not values:
        return -120.0
    p = sum(v * v for v in values) / len(values) / (32767.0 ** 2)
    return 10.0 * math.log10(p) if p > 1e-12 else -120.0


def status_lines(stdout):
    return [line[len("status: "):] for line in stdout.splitlines() if line.startswith("status: ")]


def parameter_rows(stdout):
    return [tuple(line.split("\t")) for line in stdout.splitlines() if line.count("\t") == 4]


def normalised_default(row):
    """The normalised default of an in-process parameter row, from its plain default and range."""
    _, _, default, value_range, _ = row
    value = float(default)
    if "|" in value_range:
        steps = len(value_range.split("|")) - 1
        return value / steps
    low, high = [float(x) for x in re.match(r"(\S+) \.\. (\S+) step", value_range).groups()]
    return (value - low) / (high - low)


# ---------------------------------------------------------------------------------------------
def case_params(ctx):
    rows = parameter_rows(ctx.run("params").stdout)
    check(rows == EXPECTED_PARAMETERS, "params printed:\n%s" % "\n".join("\t".join(r) for r in rows))


def case_take(ctx):
    # The example take is the same bytes every time, and its phrases sit where it says.
    a, b = ctx.take("a.wav"), ctx.take("b.wav")
    with open(a, "rb") as fa, open(b, "rb") as fb:
        check(fa.read() == fb.read(), "two example takes differ")
    info = read_wav(a)
    check((info["channels"], info["width"], info["rate"]) == (2, 2, 48000), "format %s" % info)
    check(abs(info["frames"] / 48000.0 - 14.47) < 0.01, "length %d samples" % info["frames"])
    s = samples16(info)

    def level(t0, t1):
        return rms_db([s[i] for i in range(int(t0 * 48000) * 2, int(t1 * 48000) * 2, 2)])
    # Inside a word the level is the phrase's (the envelope shapes only its edges).
    for t0, t1, db in ((0.45, 0.78, -20.0), (3.6, 3.85, -28.0), (5.95, 6.3, -14.0), (6.52, 6.75, -20.0)):
        check(abs(level(t0, t1) - db) < 1.0, "%.2f-%.2f s at %.1f dB, expected %.1f" % (t0, t1, level(t0, t1), db))
    check(level(2.8, 3.4) < -60.0, "the pause is not quiet: %.1f dB" % level(2.8, 3.4))
    for rate in (44100, 96000):
        other = read_wav(ctx.take("r.wav", "--rate", str(rate), "--channels", "1", "--bits", "24"))
        check((other["rate"], other["channels"], other["width"]) == (rate, 1, 3), "format %s" % other)


def case_cli(ctx):
    take = ctx.take()
    # (arguments, exit code, text expected on stderr)
    table = [
        ((), 2, "no command given"),
        (("frobnicate",), 2, "unknown command"),
        (("capture",), 2, "needs 1 file"),
        (("ride", take), 2, "needs 2 files"),
        (("capture", ctx.path("missing.wav")), 1, "no such file"),
        (("capture", take, "--block"), 2, "--block needs a value"),
        (("capture", take, "--block", "0"), 2, "--block needs a whole number"),
        (("capture", take, "--speed", "-1"), 2, "--speed needs a number"),
        (("capture", take, "--bogus"), 2, "unknown option"),
        # A bad --set is a bad command line, refused before anything plays.
        (("capture", take, "--set", "nothing", "--speed", "0"), 2, "--set needs id=value"),
        (("capture", take, "--set", "volume=3", "--speed", "0"), 2, "no parameter \"volume\""),
        (("capture", take, "--set", "ride=200", "--speed", "0"), 2, "must lie in 0 .. 100"),
        (("capture", take, "--set", "source=Kazoo", "--speed", "0"), 2, "no choice \"Kazoo\""),
        (("play", take, ctx.path("o.wav")), 2, "play needs --state-in"),
        (("play", take, ctx.path("o.wav"), "--state-in", ctx.path("none.bin")), 1, "cannot read"),
        (("check",), 2, "check needs --plugin"),
    ]
    not_wav = ctx.path("not.wav")
    with open(not_wav, "w") as f:
        f.write("this is no audio\n")
    table.append((("capture", not_wav), 1, "not a WAV file"))
    for args, code, text in table:
        p = ctx.run(*args, expect=code)
        check(text in p.stderr, "gainwright-host %s: stderr lacks %r:\n%s" % (" ".join(args), text, p.stderr))
    check("usage: gainwright-host" in ctx.run("--help").stdout, "--help prints no usage")


def capture_and_check(ctx, take, rate, hop, extra=()):
    info = read_wav(take)
    p = ctx.run("capture", take, *extra)
    m = re.search(r"^frames captured: (\d+) \(hop (\d+) samples at (\S+) Hz\)$", p.stdout, re.M)
    check(m, "no frame count in:\n" + p.stdout)
    frames, got_hop, got_rate = int(m.group(1)), int(m.group(2)), float(m.group(3))
    check(got_hop == hop and got_rate == rate, "hop %d at %g Hz, expected %d at %g" % (got_hop, got_rate, hop, rate))
    # Every whole hop of the file is one frame; a partial last hop is lost when the transport stops.
    check(frames == info["frames"] // hop, "%d frames for %d samples of hop %d" % (frames, info["frames"], hop))
    levels = re.findall(r"^hop (\d+): weighted (\S+) dB", p.stdout, re.M)
    check(len(levels) >= 5 and levels[0][0] == "0", "first frames missing:\n" + p.stdout)
    # The take opens with its noise floor, about -66 dBFS.
    check(all(-75.0 < float(db) < -55.0 for _, db in levels[:5]), "lead-in levels %s" % levels[:5])
    statuses = status_lines(p.stdout)
    # The host stand-in is no host the framework knows: the status names none.
    armed = "Analyze armed - press play in " + ("Logic" if sys.platform == "darwin" else "your host")
    check(statuses[:2] == ["Press Analyze, then play the part", armed], "status lines %s" % statuses)
    check(statuses[-1] == "Riding", "the analysis did not end riding: %s" % statuses)
    check("did not finish by itself" not in p.stdout, "the processor did not stop the analysis itself")
    return p, statuses


def case_capture(ctx):
    take = ctx.take()
    capture_and_check(ctx, take, 48000.0, 480, ("--speed", "0"))
    # Other rates: the hop is 10 ms of samples; odd block sizes change nothing.
    for rate, hop in ((44100, 441), (96000, 960)):
        capture_and_check(ctx, ctx.take("take-%d.wav" % rate, "--rate", str(rate)), float(rate), hop,
                          ("--speed", "0", "--block", "333"))


def case_capture_realtime(ctx):
    # At the speed of a host the tick drains frames while the part plays, so "Listening" shows.
    _, statuses = capture_and_check(ctx, ctx.take(), 48000.0, 480, ("--block", "512"))
    check("Listening... stop playback when done" in statuses, "never listening: %s" % statuses)


def ride(ctx, take, out, *extra):
    p = ctx.run("ride", take, out, "--speed", "0", *extra)
    check(status_lines(p.stdout)[-1] == "Riding", "ride status %s" % status_lines(p.stdout))
    return p


def case_ride(ctx):
    take = ctx.take()
    out, state = ctx.path("ridden.wav"), ctx.path("project.state")
    p = ride(ctx, take, out, "--state-out", state)
    for figure in ("overall ride:", "largest ride:", "ridden share:", "level:", "aim trim:"):
        check(figure in p.stdout, "ride prints no %r:\n%s" % (figure, p.stdout))
    a, b = read_wav(take), read_wav(out)
    for key in ("channels", "width", "rate", "frames"):
        check(a[key] == b[key], "ridden %s %s, input %s" % (key, b[key], a[key]))
    check(a["data"] != b["data"], "riding left the take unchanged")
    check(os.path.getsize(state) > 0, "empty project state")

    # The quiet phrase (-28 dBFS, from 3.56 s) comes up and the loud one (-14 dBFS, from
    # 5.88 s) goes down: the ride narrows the distance between their first words.
    def span(info, t0, t1):
        s = samples16(info)
        ch = info["channels"]
        return [s[i] for i in range(int(t0 * info["rate"]) * ch, int(t1 * info["rate"]) * ch)]
    before = rms_db(span(a, 5.9, 6.35)) - rms_db(span(a, 3.6, 3.9))
    after = rms_db(span(b, 5.9, 6.35)) - rms_db(span(b, 3.6, 3.9))
    check(after < before - 1.0, "loud-quiet distance %.1f dB before, %.1f dB after" % (before, after))

    # A new process reopens the project and plays the same audio identically.
    replay = ctx.path("replayed.wav")
    p = ctx.run("play", take, replay, "--state-in", state, "--speed", "0")
    check(status_lines(p.stdout)[-1] == "Riding", "play status %s" % status_lines(p.stdout))
    check(read_wav(replay)["data"] == b["data"], "the reopened project rides differently")

    # The project played at another rate is not ridden: the status asks for a new analysis.
    other = ctx.take("take-44k.wav", "--rate", "44100")
    unridden = ctx.path("unridden.wav")
    p = ctx.run("play", other, unridden, "--state-in", state, "--speed", "0")
    check(status_lines(p.stdout)[-1] == "Re-analyze needed - sample rate changed", "status %s" % status_lines(p.stdout))
    check(read_wav(unridden)["data"] == read_wav(other)["data"], "a take of another rate was ridden")

    # The same at a host's pace, with a block size that does not divide the take.
    slow = ctx.path("ridden-slow.wav")
    ctx.run("ride", take, slow, "--speed", "8", "--block", "1000")
    check(read_wav(slow)["data"] == b["data"], "the ride depends on block size or pace")


def write_float_wav(path, rate, samples):
    """A mono 32-bit floating-point WAV (format 3) holding the samples."""
    data = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 3, 1, rate, rate * 4, 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)
    return path


def case_runaway(ctx):
    # Finite samples far beyond full scale pass every input check, and the runaway guard silences
    # what comes out: the stand-in says so instead of writing silence as the ride.
    rate = 48000
    tone = [math.sin(2 * math.pi * 440 * i / rate) for i in range(2 * rate)]
    huge = write_float_wav(ctx.path("huge.wav"), rate, [1e30 * x for x in tone])
    fine = write_float_wav(ctx.path("fine.wav"), rate, [0.25 * x for x in tone])
    out, state, fine_state = ctx.path("out.wav"), ctx.path("out.state"), ctx.path("fine.state")
    p = ctx.run("ride", fine, out, "--state-out", fine_state, "--speed", "0")
    check("runaway" not in p.stderr, "a file within full scale was reported:\n" + p.stderr)
    check(os.path.getsize(out) >= 44 + 4 * 2 * rate, "the file within full scale was not ridden")
    os.remove(out)
    for command, extra in (("ride", ()), ("play", ("--state-in", fine_state))):
        p = ctx.run(command, huge, out, "--state-out", state, "--speed", "0", *extra, expect=1)
        for text in ("runaway guard silenced", "of the 96000 frames (2.0 s) of output", "+30 dBFS",
                     "out.wav was not written"):
            check(text in p.stderr, "%s: stderr lacks %r:\n%s" % (command, text, p.stderr))
        check(not os.path.exists(out), "%s wrote the silenced output" % command)
        check(not os.path.exists(state), "%s saved the state of a failed pass" % command)


def case_ride_settings(ctx):
    take = ctx.take()
    plain, none = ctx.path("default.wav"), ctx.path("no-ride.wav")
    ride(ctx, take, plain)
    # Ride at 0 and Aim off leave the audio as it came in.
    ride(ctx, take, none, "--set", "ride=0", "--set", "aimMode=Off")
    check(read_wav(none)["data"] == read_wav(take)["data"], "Ride 0 with Aim off changed the audio")
    check(read_wav(plain)["data"] != read_wav(none)["data"], "--set changed nothing")


def case_mono(ctx):
    take = ctx.take("mono.wav", "--channels", "1", "--bits", "24")
    out = ctx.path("mono-ridden.wav")
    ride(ctx, take, out)
    a, b = read_wav(take), read_wav(out)
    check(b["channels"] == 1 and b["width"] == 3 and b["frames"] == a["frames"],
          "mono 24-bit came back as %d channels of %d bytes" % (b["channels"], b["width"]))


def case_plan(ctx):
    take = ctx.take()
    first, second = ctx.path("plan1.json"), ctx.path("plan2.json")
    p = ctx.run("plan", take, "--speed", "0", "--json", first)
    lines = [l for l in p.stdout.splitlines() if re.match(r"^\d+:\d\d\.\d ", l)]
    m = re.search(r"^plan: (\d+) moves", p.stdout, re.M)
    check(m and int(m.group(1)) == len(lines) and lines, "plan lines:\n" + p.stdout)
    with open(first) as f:
        plan = json.load(f)
    check(len(plan["moves"]) == len(lines), "JSON has %d moves, text %d" % (len(plan["moves"]), len(lines)))
    check(plan["settings"]["plannerVersion"] == 4 and plan["settings"]["ride"] == 0.55, "settings %s" % plan["settings"])
    starts = [m["startHop"] for m in plan["moves"]]
    check(starts == sorted(starts), "moves out of order")
    for move in plan["moves"]:
        check(move["describe"] and move["endHop"] > move["startHop"], "bad move %s" % move)
        check(-12.0 <= move["suggestedDb"] <= 12.0, "move beyond the range: %s" % move)
    # The quiet phrase comes up, the loud one goes down.
    def moves_between(t0, t1):
        return [m for m in plan["moves"] if t0 <= m["startSeconds"] < t1]
    check(all(m["suggestedDb"] > 0 for m in moves_between(3.5, 4.0)), "the quiet phrase is not lifted")
    check(all(m["suggestedDb"] < 0 for m in moves_between(5.8, 6.4)), "the loud phrase is not cut")
    check(moves_between(3.5, 4.0) and moves_between(5.8, 6.4), "no moves on the quiet or the loud phrase")
    # Deterministic: the same take and settings give the same plan, byte for byte.
    ctx.run("plan", take, "--speed", "0", "--json", second)
    with open(first) as a, open(second) as b:
        check(a.read() == b.read(), "two plans of the same take differ")
    # Settings reach the planner.
    third = ctx.path("plan3.json")
    ctx.run("plan", take, "--speed", "0", "--set", "ride=100", "--set", "source=Vocal", "--json", third)
    with open(third) as f:
        settings = json.load(f)["settings"]
    check(settings["ride"] == 1.0 and settings["source"] == 1, "--set did not reach the plan: %s" % settings)


# Values that used to be read as something else: each is refused with the form it should take.
BAD_VALUES = [
    (("--set", "ride=abc"), "--set ride=N with N a number from 0 to 100"),
    (("--set", "ride="), "--set ride=N with N a number from 0 to 100"),
    (("--set", "ride=inf"), "--set ride=N"),
    (("--set", "ride=NaN"), "--set ride=N"),
    (("--set", "ride=50.5"), "in steps of 1"),
    (("--set", "ride=1.2.3"), "--set ride=N"),
    (("--set", "ride=0x10"), "--set ride=N"),
    (("--set", "range=4.05"), "in steps of 0.1"),
    (("--set", "split=maybe"), "--set split=on, off, 1 or 0"),
    (("--set", "split=2"), "--set split=on, off, 1 or 0"),
    (("--set", "source=2.5"), "--set source=NAME with NAME one of General"),
    (("--set", "source=6"), "--set source=NAME"),
    (("--set", "nope=1"), "no parameter \"nope\""),
    (("--speed", "."), "--speed needs a number of 0 or more (--speed 2"),
    (("--speed", "1.2.3"), "--speed needs a number"),
    (("--speed", "inf"), "--speed needs a number"),
    (("--speed", "nan"), "--speed needs a number"),
    (("--speed", "1e999"), "--speed needs a number"),
    (("--block", "12abc"), "--block needs a whole number from 1 to 65536 (--block 512)"),
    (("--block", "1.5"), "--block needs a whole number"),
    (("--block", "99999999999"), "--block needs a whole number"),
    (("--json", ""), "--json needs a value, got an empty one"),
    (("--state-out", ""), "--state-out needs a value"),
]


def case_values(ctx):
    take = ctx.take()
    for extra, text in BAD_VALUES:
        for command in (("plan", take), ("ride", take, ctx.path("out.wav"))):
            p = ctx.run(*command, "--speed", "0", *extra, expect=2)
            check(text in p.stderr, "%s %s: stderr lacks %r:\n%s" % (command[0], " ".join(extra), text, p.stderr))
            check("status:" not in p.stdout, "%s %s played before refusing" % (command[0], " ".join(extra)))
    check(not os.path.exists(ctx.path("out.wav")), "a refused ride wrote its output")
    # What is accepted: numbers in any full decimal form, choices in any case or by number, switches.
    plan = ctx.path("plan.json")
    ctx.run("plan", take, "--speed", "0", "--json", plan, "--set", "ride=1e2", "--set", "source=vOcAl",
            "--set", "character=0", "--set", "silence=-40.0", "--set", "split=ON", "--set", "boost=+6.5")
    with open(plan) as f:
        settings = json.load(f)["settings"]
    check((settings["ride"], settings["source"], settings["character"], settings["silenceDb"], settings["maxBoostDb"])
          == (1.0, 1, 0, -40.0, 6.5), "accepted values did not arrive: %s" % settings)
    ctx.run("plan", take, "--speed", "1e3", "--block", "1e3", "--set", "source=3", "--set", "split=0")


def write_silence(path, rate, frames, channels=1, width=2, chunk_frames=1 << 20):
    """A silent WAV written a chunk at a time, so even hours of it cost no memory here."""
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        zeros = b"\0" * (chunk_frames * channels * width)
        left = frames
        while left > 0:
            n = min(left, chunk_frames)
            w.writeframes(zeros[:n * channels * width])
            left -= n
    return path


def cut_to(path, frames, channels=1, width=2):
    """Cuts a file written by the wave module to its header and the first frames of its data."""
    os.truncate(path, 44 + frames * channels * width)


def case_short(ctx):
    rate = 48000
    two_of_ten = write_silence(ctx.path("ten.wav"), rate, 10 * rate)
    cut_to(two_of_ten, 2 * rate)
    none_of_five = write_silence(ctx.path("five.wav"), rate, 5 * rate)
    cut_to(none_of_five, 0)
    empty = write_silence(ctx.path("empty.wav"), rate, 0)
    one = write_silence(ctx.path("one.wav"), rate, 1)
    under_a_hop = write_silence(ctx.path("479.wav"), rate, 479)
    one_hop = write_silence(ctx.path("480.wav"), rate, 480)
    folder = ctx.path("folder.wav")
    os.makedirs(folder)
    out = ctx.path("out.wav")
    too_short = "too short to analyse"
    # (arguments, exit code, texts expected on stderr)
    table = [
        (("ride", two_of_ten, out), 0, ["is cut short", "declares 480000 frames (10.0 s)", "holds 96000 frames (2.0 s)"]),
        (("capture", none_of_five), 1, ["holds no audio", "declares 240000 frames (5.0 s)", "ends before the first"]),
        (("ride", none_of_five, out), 1, ["holds no audio"]),
        (("capture", empty), 1, ["holds no audio: its header declares no frames"]),
        (("capture", one), 1, [too_short, "holds 1 frame", "whole hops of 480 frames", "at least 480 frames"]),
        (("plan", one), 1, [too_short]),
        (("ride", one, out), 1, [too_short]),
        (("ride", under_a_hop, out), 1, [too_short, "holds 479 frames"]),
        (("capture", folder), 1, ["is a folder, not a WAV file"]),
    ]
    for args, code, texts in table:
        if os.path.exists(out):
            os.remove(out)
        p = ctx.run(*args, "--speed", "0", expect=code)
        for text in texts:
            check(text in p.stderr, "%s: stderr lacks %r:\n%s" % (" ".join(args), text, p.stderr))
        if code != 0:
            check(not os.path.exists(out), "%s failed but wrote %s" % (" ".join(args), out))
            check("frames captured" not in p.stdout, "%s reported a capture:\n%s" % (" ".join(args), p.stdout))
    # The cut file is ridden for the two seconds it holds.
    ctx.run("ride", two_of_ten, out, "--speed", "0")
    check(read_wav(out)["frames"] == 2 * rate, "the cut file rode to %d frames" % read_wav(out)["frames"])
    # One hop is enough for one frame.
    p = ctx.run("capture", one_hop, "--speed", "0")
    check("frames captured: 1 (hop 480" in p.stdout, "one hop captured:\n" + p.stdout)


def digest(path):
    with open(path, "rb") as f:
        return f.read()


def case_outputs(ctx):
    take = ctx.take()
    before = digest(take)
    state = ctx.path("project.state")
    ctx.run("ride", take, ctx.path("first.wav"), "--speed", "0", "--state-out", state)
    state_before = digest(state)
    os.makedirs(ctx.path("sub"))
    os.symlink(take, ctx.path("link.wav"))
    os.link(take, ctx.path("hard.wav"))
    folder = ctx.path("folder")
    os.makedirs(folder)
    missing = ctx.path("missing")
    respelt = os.path.join("sub", "..", "take.wav")
    # (arguments, exit code, text expected on stderr)
    table = [
        (("ride", take, take), 2, "is the input"),
        (("ride", take, respelt), 2, "is the input"),
        (("ride", take, ctx.path("link.wav")), 2, "is the input"),
        (("ride", take, ctx.path("hard.wav")), 2, "is the input"),
        (("ride", take, "out.wav", "--state-in", state, "--state-out", state), 2, "is the input"),
        (("ride", take, "out.wav", "--state-out", "out.wav"), 2, "name the same file"),
        (("play", take, take, "--state-in", state), 2, "is the input"),
        (("play", take, state, "--state-in", state), 2, "is the input"),
        (("plan", take, "--json", take), 2, "is the input"),
        (("ride", take, folder), 1, "is a folder"),
        (("ride", take, os.path.join(missing, "out.wav")), 1, "does not exist"),
        (("ride", take, "out.wav", "--state-out", os.path.join(missing, "s.state")), 1, "does not exist"),
        (("plan", take, "--json", os.path.join(missing, "plan.json")), 1, "does not exist"),
        (("ride", take, "/dev/null"), 1, "not a plain file"),
    ]
    for args, code, text in table:
        p = ctx.run(*args, "--speed", "0", expect=code)
        check(text in p.stderr, "%s: stderr lacks %r:\n%s" % (" ".join(args), text, p.stderr))
        check("status:" not in p.stdout, "%s played before refusing:\n%s" % (" ".join(args), p.stdout))
    check(digest(take) == before and digest(state) == state_before, "an input was changed")
    check(os.path.isdir(folder) and not os.listdir(folder), "the folder was replaced or filled")
    check(not os.path.exists(ctx.path("out.wav")) and not os.path.exists(missing), "a refused command wrote a file")

    # A run that fails after the checks leaves an existing output as it was, and no temporary file.
    out = ctx.path("out.wav")
    with open(out, "w") as f:
        f.write("old\n")
    ctx.run("ride", write_silence(ctx.path("short.wav"), 48000, 100), out, "--speed", "0", expect=1)
    with open(out) as f:
        check(f.read() == "old\n", "a failed ride replaced its output")
    # A ride that succeeds replaces it, and leaves nothing else behind.
    listing = sorted(os.listdir(ctx.dir))
    ctx.run("ride", take, out, "--speed", "0", "--state-out", ctx.path("again.state"))
    check(read_wav(out)["frames"] == read_wav(take)["frames"], "the output was not replaced")
    check(sorted(os.listdir(ctx.dir)) == sorted(listing + ["again.state"]), "files left behind: %s"
          % sorted(set(os.listdir(ctx.dir)) - set(listing)))


def make_state_block(xml_text):
    """A document in the framework's binary state wrapper: magic, length, text and a zero."""
    data = xml_text.encode("utf-8") + b"\0"
    return struct.pack("<II", 0x21324356, len(data)) + data


def refused_states(ctx, good):
    """(file, text expected on stderr) for states that must never be taken as loaded."""
    def write(name, data):
        path = ctx.path(name)
        with open(path, "wb") as f:
            f.write(data)
        return path
    whole = digest(good)
    document = whole[8:].split(b"\0")[0].decode("utf-8")
    return [
        (write("empty.state", b""), "is empty"),
        (write("noise.state", bytes(range(256)) * 4), "refused the state"),
        (write("noise2.state", bytes(range(256)) * 4), "not a saved project state"),
        (write("broken.state", make_state_block("<Gainwright a=\"1\"><Unclosed")), "damaged"),
        (write("other.state", make_state_block("<Other a=\"1\"/>")), "holds a <Other> document"),
        (write("half.state", whole[:len(whole) // 2]), "it is cut short (its document should have"),
        (write("tail.state", whole[:-40]), "it is cut short"),
        # Wrapped whole, but the document inside ends half way: only the processor can tell.
        (write("rewrapped.state", make_state_block(document[:len(document) // 2])), "damaged"),
        # Text the framework's parser must never see: nested deeper than its stack allows, or
        # with an instruction it loops over for ever.
        (write("deep.state", make_state_block("<Gainwright>" + "<a>" * 200000)), "nests deeper"),
        (write("loop.state", make_state_block("<Gainwright><?p x?>text</Gainwright>")), "damaged"),
    ]


def case_states(ctx):
    take = ctx.take()
    good = ctx.path("project.state")
    ctx.run("ride", take, ctx.path("ridden.wav"), "--speed", "0", "--state-out", good)
    out = ctx.path("out.wav")
    for path, text in refused_states(ctx, good):
        for args in (("play", take, out, "--state-in", path), ("ride", take, out, "--state-in", path)):
            p = ctx.run(*args, "--speed", "0", expect=1)
            check(text in p.stderr, "%s: stderr lacks %r:\n%s" % (" ".join(args), text, p.stderr))
            check("state loaded" not in p.stdout, "%s said it loaded:\n%s" % (" ".join(args), p.stdout))
            check(not os.path.exists(out), "%s wrote its output" % " ".join(args))
    p = ctx.run("play", take, out, "--state-in", good, "--speed", "0")
    check("state loaded: %d bytes" % os.path.getsize(good) in p.stdout, "the good state:\n" + p.stdout)

    # A sweep of damaged states (cut anywhere, bytes changed anywhere) on a take of one hop: each
    # either loads and says so, or is refused with a reason; none crashes or passes unreported.
    whole = digest(good)
    rng = random.Random(24)
    tiny = write_silence(ctx.path("hop.wav"), 48000, 480)
    damaged = [whole[:rng.randrange(len(whole))] for _ in range(12)]
    for _ in range(24):
        flipped = bytearray(whole)
        for _ in range(rng.choice((1, 4, 16))):
            flipped[rng.randrange(len(flipped))] = rng.randrange(256)
        damaged.append(bytes(flipped))
    counts = {0: 0, 1: 0}
    sweep = ctx.path("sweep.state")
    for data in damaged:
        with open(sweep, "wb") as f:
            f.write(data)
        p = ctx.run("play", tiny, out, "--state-in", sweep, "--speed", "0", expect=None)
        check(p.returncode in counts, "a damaged state ended with exit %d:\n%s" % (p.returncode, p.stderr))
        counts[p.returncode] += 1
        loaded = "state loaded" in p.stdout
        refused = "refused the state" in p.stderr or "is empty" in p.stderr
        check(loaded == (p.returncode == 0) and refused == (p.returncode == 1),
              "exit %d, loaded %s, refused %s:\n%s%s" % (p.returncode, loaded, refused, p.stdout, p.stderr))
    check(counts[1] >= 12, "the cut states were not all refused: %s" % counts)


def case_stopping(ctx):
    # Stopping sends blocks of silence in real time; at a low rate or with large blocks one block
    # lasts minutes, and was once waited out: 8.5 minutes for a file whose header says 1 Hz.
    slow = write_silence(ctx.path("one-hz.wav"), 1, 40)
    large = write_silence(ctx.path("8k.wav"), 8000, 6 * 8000)
    for args, longest in ((("ride", slow, ctx.path("a.wav"), "--speed", "0"), 60.0),
                          (("ride", large, ctx.path("b.wav"), "--block", "65536", "--speed", "0"), 6.0),
                          (("ride", large, ctx.path("c.wav"), "--block", "65536", "--speed", "4"), 10.0)):
        started = time.monotonic()
        ctx.run(*args)
        took = time.monotonic() - started
        check(took < longest, "%s took %.1f s" % (" ".join(args), took))


class CheckSkipped(Exception):
    """The machine lacks what the check needs (not a fault of the program under test)."""


# ctest counts this exit code as a skipped test (SKIP_RETURN_CODE in tests/CMakeLists.txt).
SKIPPED = 77


def run_on_terminal(ctx, *args):
    """Runs the host with standard error on a pseudo-terminal; returns (exit code, what it showed)."""
    try:
        master, slave = pty.openpty()
    except OSError as e:  # a chroot or container without /dev/pts
        raise CheckSkipped("no pseudo-terminal can be opened here (%s)" % e)
    p = subprocess.Popen([ctx.host, *args], cwd=ctx.dir, env=ctx.env, stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    shown = bytearray()
    while True:
        try:
            data = os.read(master, 4096)
        except OSError:  # the terminal closes with the last writer
            break
        if not data:
            break
        shown += data
    os.close(master)
    return p.wait(timeout=TIMEOUT), shown.decode("utf-8", "replace")


def case_progress(ctx):
    long_take = write_silence(ctx.path("two-minutes.wav"), 8000, 120 * 8000)
    short_take = write_silence(ctx.path("ten-seconds.wav"), 8000, 10 * 8000)
    rc, shown = run_on_terminal(ctx, "ride", long_take, ctx.path("a.wav"), "--speed", "0")
    check(rc == 0, "ride on a terminal exited %d:\n%s" % (rc, shown))
    for text in ("analysing 0:00 of 2:00 (0%)", "riding ", " of 2:00 ("):
        check(text in shown, "the terminal shows no %r:\n%r" % (text, shown))
    check(shown.endswith("\r\033[K"), "the progress line is not cleared at the end: %r" % shown[-40:])
    rc, shown = run_on_terminal(ctx, "ride", short_take, ctx.path("b.wav"), "--speed", "0")
    check(rc == 0 and shown == "", "a short take shows progress: %r" % shown)
    p = ctx.run("ride", long_take, ctx.path("c.wav"), "--speed", "0")
    check("\r" not in p.stderr and " of 2:00" not in p.stderr, "progress went into a pipe: %r" % p.stderr)


# A 3-hour take at 48 kHz mono (about a million hops): its audio streams, so what the ride holds
# beyond the analysis itself does not grow with the take.
LONG_TAKE_SECONDS = 3 * 3600
PEAK_LIMIT_KB = 200 * 1024
STREAMING_LIMIT_KB = 16 * 1024


# The host once held the whole take twice and died of bad_alloc under a 4 GB address-space limit.
ADDRESS_SPACE_LIMIT = 2 << 30


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE_LIMIT, ADDRESS_SPACE_LIMIT))


def peak_kb(ctx, *args):
    p = subprocess.run(["/usr/bin/time", "-v", ctx.host, *args], cwd=ctx.dir, env=ctx.env, capture_output=True,
                       text=True, timeout=TIMEOUT, preexec_fn=limit_address_space)
    check(p.returncode == 0, "%s exited %d:\n%s" % (" ".join(args), p.returncode, p.stderr[-2000:]))
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr)
    check(m, "no peak memory from /usr/bin/time:\n" + p.stderr[-2000:])
    return int(m.group(1)), p.stdout


def case_long(ctx):
    check(os.path.exists("/usr/bin/time"), "/usr/bin/time is needed to measure peak memory")
    rate = 48000
    take = write_silence(ctx.path("three-hours.wav"), rate, LONG_TAKE_SECONDS * rate)
    out = ctx.path("three-hours-ridden.wav")
    ride_kb, stdout = peak_kb(ctx, "ride", take, out, "--speed", "0")
    check("1080000 hops of 480 samples" in stdout, "the whole take was not analysed:\n" + stdout)
    os.remove(take)
    info_frames = None
    with wave.open(out, "rb") as w:
        info_frames = w.getnframes()
        w.setpos(info_frames - 4800)
        check(w.readframes(4800) == b"\0" * 9600, "the end of the ridden silence is not silent")
    check(info_frames == LONG_TAKE_SECONDS * rate, "the ridden take has %d frames" % info_frames)
    os.remove(out)
    capture_kb, _ = peak_kb(ctx, "capture", write_silence(ctx.path("again.wav"), rate, LONG_TAKE_SECONDS * rate),
                            "--speed", "0")
    print("3-hour take: ride peak %.1f MB, capture alone %.1f MB" % (ride_kb / 1024.0, capture_kb / 1024.0))
    check(ride_kb < PEAK_LIMIT_KB, "riding 3 hours took %.1f MB at its peak" % (ride_kb / 1024.0))
    check(ride_kb - capture_kb < STREAMING_LIMIT_KB, "riding holds %.1f MB more than the analysis alone"
          % ((ride_kb - capture_kb) / 1024.0))


def hosted_rows(stdout):
    rows = parameter_rows(stdout)
    return [r for r in rows if r[1] not in FORMAT_PARAMETERS]


def case_binary(ctx, plugin):
    check(plugin and os.path.exists(plugin), "no binary at %s" % plugin)
    p = ctx.run("check", "--plugin", plugin)
    out = p.stdout
    check(re.search(r"^input buses: 1$", out, re.M) and re.search(r'^input bus 0: "Input", 2 channels', out, re.M),
          "input bus:\n" + out)
    check(re.search(r"^output buses: 1$", out, re.M) and re.search(r'^output bus 0: "Output", 2 channels', out, re.M),
          "output bus:\n" + out)
    rows = {r[1]: r for r in hosted_rows(out)}
    expected = {e[1]: e for e in EXPECTED_PARAMETERS}
    check(set(rows) == set(expected), "parameter names %s" % sorted(rows))
    for name, e in expected.items():
        got = float(rows[name][2])
        check(abs(got - normalised_default(e)) < 1e-3, "%s default %g, expected %g" % (name, got, normalised_default(e)))
        check(rows[name][4] == e[4], "%s default reads %r, expected %r" % (name, rows[name][4], e[4]))
    m = re.search(r"^processed: \d+ samples, input peak (\S+) dB, output peak (\S+) dB, finite$", out, re.M)
    check(m, "no audio processed:\n" + out)
    # Nothing analysed: the plug-in passes the audio at unity gain.
    check(abs(float(m.group(1)) - float(m.group(2))) < 0.5, "audio changed: " + m.group(0))
    m = re.search(r"^state: (\d+) bytes, processor state (\d+) bytes$", out, re.M)
    check(m and int(m.group(1)) > 0 and int(m.group(2)) > 0, "empty state:\n" + out)

    # A project saved in process plays identically through the binary, and its state comes back.
    take = ctx.take()
    ridden, state = ctx.path("ridden.wav"), ctx.path("project.state")
    ride(ctx, take, ridden, "--state-out", state)
    hosted, state_back = ctx.path("hosted.wav"), ctx.path("hosted.state")
    ctx.run("play", take, hosted, "--state-in", state, "--state-out", state_back, "--speed", "0", "--plugin", plugin)
    check(read_wav(hosted)["data"] == read_wav(ridden)["data"], "the binary rides the project differently")
    with open(state, "rb") as a, open(state_back, "rb") as b:
        check(a.read() == b.read(), "the binary returned a different project state")
    # A state that is no project is refused by the binary's host too, never reported as loaded.
    refused_out = ctx.path("refused.wav")
    for path, text in refused_states(ctx, state)[:4]:
        p = ctx.run("play", take, refused_out, "--state-in", path, "--speed", "0", "--plugin", plugin, expect=1)
        check(text in p.stderr and "state loaded" not in p.stdout, "play --plugin with %s:\n%s" % (path, p.stderr))
        check(not os.path.exists(refused_out), "play --plugin with a refused state wrote its output")
    # Outputs are checked before the analysis in process, and again by the binary's host.
    for args, code, text in ((("ride", take, take), 2, "is the input"),
                             (("ride", take, ctx.path("nowhere/out.wav")), 1, "does not exist"),
                             (("ride", take, ctx.path("o.wav"), "--state-out", ctx.path("o.wav")), 2, "same file"),
                             (("play", take, take, "--state-in", state), 2, "is the input"),
                             (("play", take, ctx.path("o.wav"), "--state-in", state, "--set", "Ride=abc"), 2,
                              "does not take \"abc\"")):
        p = ctx.run(*args, "--speed", "0", "--plugin", plugin, expect=code)
        check(text in p.stderr and "analysing" not in p.stdout, "%s --plugin:\n%s" % (" ".join(args), p.stderr))
    check(digest(take) == digest(ctx.take("again.wav")), "an output overwrote the take")
    # ride --plugin analyses in process and rides through the binary: the same audio again.
    through = ctx.path("through.wav")
    ctx.run("ride", take, through, "--speed", "0", "--plugin", plugin)
    check(read_wav(through)["data"] == read_wav(ridden)["data"], "ride --plugin rides differently")
    # Capturing and planning print what only the linked processor can tell.
    for command in ("capture", "plan"):
        p = ctx.run(command, take, "--plugin", plugin, expect=2)
        check("Analyze" in p.stderr, command + " --plugin: " + p.stderr)


def check_values_through(ctx, plugin, take, state, sets, expected):
    """Plays the project through the binary with the values set, and finds every (id, value) of
    `expected` in the state it gives back."""
    back = ctx.path("set.state")
    args = [a for s in sets for a in ("--set", s)]
    ctx.run("play", take, ctx.path("set.wav"), "--state-in", state, "--state-out", back, "--speed", "0", *args,
            "--plugin", plugin)
    with open(back, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    for param, value in expected:
        check('id="%s" value="%s"' % (param, value) in text,
              "%s=%s is not in the state played through %s" % (param, value, os.path.basename(plugin)))


def case_vst3(ctx):
    case_binary(ctx, ctx.vst3)
    # A VST3 host sees the steps of every parameter, the numbers' (whole or 0.1 dB), the
    # choices' and the switch's, so that it offers only values the processor holds.
    rows = {r[1]: r for r in hosted_rows(ctx.run("params", "--plugin", ctx.vst3).stdout)}
    for name, steps in (("Ride", 101), ("Preserve", 101), ("Silence Threshold", 41), ("Source", 6),
                        ("Character", 3), ("Aim", 3), ("Split Boost/Cut", 2), ("Range", 116),
                        ("Output", 241), ("Max Boost", 116), ("Max Cut", 116)):
        check(name in rows and rows[name][3] == "normalised, %d steps" % steps,
              "the VST3's %s: %s, expected %d steps" % (name, rows.get(name), steps))
    # Values through the binary: texts it reads back the same way, numbers as written.
    take, state = ctx.take(), ctx.path("project.state")
    check_values_through(ctx, ctx.vst3, take, state, ("Source=Vocal", "Split Boost/Cut=on"),
                         (("source", "1.0"), ("split", "1.0")))
    # Paths that hold no plug-in are refused with a reason, never loaded.
    not_a_plugin = ctx.path("notes.txt")
    with open(not_a_plugin, "w") as f:
        f.write("no plug-in\n")
    empty_bundle = ctx.path("Empty.lv2")
    os.makedirs(empty_bundle)
    for path, text in ((ctx.path("missing.vst3"), "no such plug-in"), (not_a_plugin, "needs a .vst3 or .lv2"),
                       (empty_bundle, "no plug-in declared")):
        p = ctx.run("check", "--plugin", path, expect=None)
        check(p.returncode != 0 and text in p.stderr, "check --plugin %s: %d %s" % (path, p.returncode, p.stderr))


def case_lv2(ctx):
    # The bundle's scale points and units give the same default texts as the linked processor.
    case_binary(ctx, ctx.lv2)
    # Values set through the LV2's control ports reach the processor (and its state) over a
    # loaded project; the values a port was never given are the project's.
    take, state = ctx.take(), ctx.path("project.state")
    ride(ctx, take, ctx.path("preset.wav"), "--state-out", state, "--set", "Ride=70", "--set", "Character=Natural")
    check_values_through(ctx, ctx.lv2, take, state, ("Source=Vocal", "Split Boost/Cut=on", "Output=-6"),
                         (("source", "1.0"), ("split", "1.0"), ("output", "-6.0"), ("ride", "70.0"), ("character", "0.0")))

# The words of the macOS texts: Logic as the host, the Option and Command keys, the Mac.
MAC_WORDS = re.compile(r"\b(in|to|while|for|with the) Logic\b|\bLogic (plays|sends|session)\b|Option-(drag|click)"
                       r"|\bCmd-|\bthis Mac\b|Mac only|macOS Installer|Match macOS.|\u2318|\u2325")
# Texts with a Mac word that a Linux build keeps on purpose: the stored value of the theme setting
# that follows the desktop (a project or settings file made on a Mac carries it), and the
# updater's notice of a package's lowest macOS, which needs a running macOS to compare with.
KEPT_MAC_TEXTS = ("Match macOS", " It needs macOS ", " or newer. This Mac has macOS ")


def texts_of(binary):
    """The printable UTF-8 runs of a binary file, as `strings` finds them."""
    data = open(binary, "rb").read()
    runs = re.findall(rb"(?:[\x20-\x7e]|[\xc2-\xf4][\x80-\xbf]{1,3}){5,}", data)
    return [r.decode("utf-8", "replace") for r in runs]


def mac_texts(texts):
    found = []
    for text in texts:
        rest = text
        for kept in KEPT_MAC_TEXTS:
            rest = rest.replace(kept, "")
        if MAC_WORDS.search(rest):
            found.append(text)
    return found


def case_words(ctx):
    """The Linux build speaks of no Mac: the texts inside the plug-ins and the host stand-in, and
    the status lines the processor gives while it analyses."""
    if sys.platform == "darwin":
        raise CheckSkipped("the macOS build keeps its own words")
    check(mac_texts(["Press play in Logic", "Option-drag to protect", "Kept on this Mac only",
                     "Cmd-Z", "Match macOS system"]) != [] and not mac_texts(list(KEPT_MAC_TEXTS)),
          "the word check itself")
    binaries = [ctx.host]
    for bundle in (ctx.lv2, ctx.vst3):
        check(bundle and os.path.isdir(bundle), "no bundle %s" % bundle)
        binaries += [os.path.join(root, f) for root, _, files in os.walk(bundle) for f in files if f.endswith(".so")]
    check(len(binaries) == 3, "binaries %s" % binaries)
    for binary in binaries:
        texts = texts_of(binary)
        check(any("your host" in t for t in texts), "%s holds none of the Linux words" % binary)
        found = mac_texts(texts)
        check(not found, "%s names a Mac: %s" % (os.path.basename(binary), found[:10]))
    _, statuses = capture_and_check(ctx, ctx.take(), 48000.0, 480, ("--speed", "0"))
    found = mac_texts(statuses)
    check(not found, "status lines name a Mac: %s" % found)


CASES = {
    "take": case_take,
    "params": case_params,
    "cli": case_cli,
    "capture": case_capture,
    "capture-realtime": case_capture_realtime,
    "ride": case_ride,
    "ride-settings": case_ride_settings,
    "runaway": case_runaway,
    "mono": case_mono,
    "plan": case_plan,
    "values": case_values,
    "short": case_short,
    "outputs": case_outputs,
    "states": case_states,
    "stopping": case_stopping,
    "progress": case_progress,
    "long": case_long,
    "vst3": case_vst3,
    "lv2": case_lv2,
    "words": case_words,
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(CASES))
    ap.add_argument("--host", required=True)
    ap.add_argument("--take-script", required=True)
    ap.add_argument("--vst3")
    ap.add_argument("--lv2")
    args = ap.parse_args()
    ctx = Context(args)
    try:
        CASES[args.case](ctx)
    except CheckFailed as e:
        print("FAILED %s: %s" % (args.case, e))
        return 1
    except CheckSkipped as e:
        print("skipped %s: %s" % (args.case, e))
        return SKIPPED
    finally:
        ctx.cleanup()
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
