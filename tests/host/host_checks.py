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
import re
import shutil
import struct
import subprocess
import sys
import tempfile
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
        (("capture", take, "--set", "nothing", "--speed", "0"), 1, "--set needs id=value"),
        (("capture", take, "--set", "volume=3", "--speed", "0"), 1, "no parameter \"volume\""),
        (("capture", take, "--set", "ride=200", "--speed", "0"), 1, "must lie in 0 .. 100"),
        (("capture", take, "--set", "source=Kazoo", "--speed", "0"), 1, "no choice \"Kazoo\""),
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
    check(statuses[:2] == ["Press Analyze, then play the part", "Analyze armed - press play in Logic"],
          "status lines %s" % statuses)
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


def hosted_rows(stdout):
    rows = parameter_rows(stdout)
    return [r for r in rows if r[1] not in FORMAT_PARAMETERS]


def case_binary(ctx, plugin, compare_texts):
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
        if compare_texts:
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
    # ride --plugin analyses in process and rides through the binary: the same audio again.
    through = ctx.path("through.wav")
    ctx.run("ride", take, through, "--speed", "0", "--plugin", plugin)
    check(read_wav(through)["data"] == read_wav(ridden)["data"], "ride --plugin rides differently")
    # Capturing and planning print what only the linked processor can tell.
    for command in ("capture", "plan"):
        p = ctx.run(command, take, "--plugin", plugin, expect=2)
        check("Analyze" in p.stderr, command + " --plugin: " + p.stderr)


def case_vst3(ctx):
    case_binary(ctx, ctx.vst3, True)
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
    # JUCE's LV2 hosting formats values from the bundle's own ranges, not with the plug-in's text
    # functions, so only names and normalised defaults are compared.
    case_binary(ctx, ctx.lv2, False)


CASES = {
    "take": case_take,
    "params": case_params,
    "cli": case_cli,
    "capture": case_capture,
    "capture-realtime": case_capture_realtime,
    "ride": case_ride,
    "ride-settings": case_ride_settings,
    "mono": case_mono,
    "plan": case_plan,
    "vst3": case_vst3,
    "lv2": case_lv2,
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
    finally:
        ctx.cleanup()
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
