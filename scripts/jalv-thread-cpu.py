#!/usr/bin/env python3
"""Measures what the plug-in costs each thread of a real host: jalv.gtk3 with the built LV2 and
its window open, under a JACK server of its own with the dummy driver, while the host plays a
long analysed take and while it stands still. Prints one line a thread (its share of one core)
and the machine's load average; it asserts nothing, since a share of a core on a loaded machine
says as much about the machine as about the plug-in.

    scripts/with-xvfb.sh scripts/jalv-thread-cpu.py BUNDLE.lv2 GAINWRIGHT-HOST
        [--minutes 10] [--seconds 20] [--pointer away|map] [--shot OUT.png] [--perf PREFIX]

The take is the example take repeated to MINUTES minutes, analysed by `gainwright-host ride
--state-out` and loaded by jalv as a saved project (-l). A player feeds the take into the
plug-in on the transport, and jack_transport rolls it. Each thread's run time comes from
/proc/PID/task/TID/schedstat (nanoseconds) over SECONDS seconds, first with the transport
stopped, then rolling. The pointer rests off the window (away, the default) or over the middle
of the map (map), where it shows the map's hover card. With --shot the screen is photographed while the host plays; with --perf
the GUI thread (jalv's main thread, where JUCE's LV2 window runs its message loop) is sampled
by perf in both phases, into PREFIX-stopped.data and PREFIX-playing.data.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HOST_CHECKS = os.path.join(ROOT, "tests", "host")
sys.path.insert(0, HOST_CHECKS)
from jalv_values import write_state_dir  # noqa: E402
from juce_state import state_values  # noqa: E402

URI = "https://fernwick.audio/plugins/gainwright"
SCREEN = os.path.join(HOST_CHECKS, "x11_screen.py")


class Session:
    """The processes this tool starts, stopped in reverse order at the end."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="gw-thread-cpu.")
        home = os.path.join(self.work, "home")
        os.makedirs(home)
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        GW_SETTINGS_FILE=os.path.join(home, "settings.json"),
                        GW_STYLE_FILE=os.path.join(home, "style.json"),
                        JACK_DEFAULT_SERVER="gw-thread-cpu-%d" % os.getpid(), JACK_NO_START_SERVER="1",
                        JACK_NO_AUDIO_RESERVATION="1", NO_AT_BRIDGE="1", GTK_A11Y="none")
        with open(self.env["GW_SETTINGS_FILE"], "w") as f:
            f.write('{"tourOff": true}\r\n')
        self.procs = []

    def path(self, name):
        return os.path.join(self.work, name)

    def start(self, name, args, **kw):
        log = open(self.path(name + ".log"), "w")
        p = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, env=self.env, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def run(self, args, what, timeout=600):
        r = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=timeout)
        if r.returncode != 0:
            self.fail(what + ":\n" + r.stdout[-2000:] + r.stderr[-2000:])
        return r.stdout

    def wait_for(self, seconds, what, test):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                if test():
                    return
            except (OSError, subprocess.SubprocessError):
                pass
            time.sleep(0.1)
        self.fail(what)

    def fail(self, message):
        print("FAILED: " + message)
        for name in sorted(os.listdir(self.work)):
            if name.endswith(".log"):
                with open(self.path(name), errors="replace") as f:
                    print("--- " + name + "\n" + "".join(f.readlines()[-20:]))
        self.stop()
        sys.exit(1)

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []
        shutil.rmtree(self.work, ignore_errors=True)


def ports(session, *extra):
    return subprocess.run(["jack_lsp"] + list(extra), env=session.env, capture_output=True, text=True,
                          timeout=10).stdout


def thread_times(pid):
    """tid -> (name, nanoseconds run) for each thread of a process."""
    out = {}
    base = "/proc/%d/task" % pid
    for tid in os.listdir(base):
        try:
            with open(os.path.join(base, tid, "comm")) as f:
                name = f.read().strip()
            with open(os.path.join(base, tid, "schedstat")) as f:
                ns = int(f.read().split()[0])
        except OSError:
            continue
        out[int(tid)] = (name, ns)
    return out


def measure(pids, seconds):
    """[(process, tid, name, share of one core in %)] over `seconds`, busiest first."""
    before = {p: thread_times(p) for p in pids.values()}
    t0 = time.monotonic()
    time.sleep(seconds)
    after = {p: thread_times(p) for p in pids.values()}
    elapsed = time.monotonic() - t0
    rows = []
    for label, pid in pids.items():
        for tid, (name, ns) in after[pid].items():
            start = before[pid].get(tid, (name, 0))[1]
            rows.append((label, tid, name + (" (main)" if tid == pid else ""), 100.0 * (ns - start) / 1e9 / elapsed))
    return sorted(rows, key=lambda r: -r[3])


def transport(session, command):
    subprocess.run(["jack_transport"], input=command + "\nquit\n", env=session.env, capture_output=True,
                   text=True, timeout=10)


def rolling(session):
    # jack_showtime prints the transport's state until it is stopped.
    out = subprocess.run(["timeout", "-s", "KILL", "0.5", "jack_showtime"], env=session.env, capture_output=True, text=True,
                         timeout=10).stdout
    return "state: Rolling" in out


def report(title, rows, load):
    print("%s (load average %s):" % (title, load))
    total = {}
    for label, tid, name, share in rows:
        total[label] = total.get(label, 0.0) + share
        if share >= 0.05:
            print("  %-10s %-28s %6.2f %% of a core" % (label, "%s [%d]" % (name, tid), share))
    for label, share in total.items():
        print("  %-10s %-28s %6.2f %% of a core" % (label, "all threads", share))


def start_perf(prefix, phase, tid):
    """perf sampling the GUI thread into PREFIX-PHASE.data, with call stacks (none without --perf)."""
    if not prefix:
        return None
    return subprocess.Popen(["perf", "record", "--call-graph", "dwarf,32768", "-F", "200", "-t", str(tid), "-o",
                             os.path.abspath("%s-%s.data" % (prefix, phase))],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop_perf(perf):
    if perf is not None:
        perf.send_signal(signal.SIGINT)
        perf.wait()


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def play_on_transport(path):
    """A JACK client that plays a 16-bit WAV into the plug-in where the transport stands, frame
    for frame, as a host plays a track: the analysed take then matches what the plug-in hears
    (jack-play follows the transport a few periods late). Runs under Debian's Python, which has
    python3-jack-client and numpy."""
    import threading
    import wave

    import jack
    import numpy as np

    with wave.open(path) as w:
        channels = w.getnchannels()
        take = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels)
    client = jack.Client("player", no_start_server=True)
    outs = [client.outports.register("out_%d" % (i + 1)) for i in range(channels)]

    @client.set_process_callback
    def process(frames):
        state, position = client.transport_query()
        start = position["frame"] if state == jack.ROLLING else len(take)
        block = take[start:start + frames]
        for i, port in enumerate(outs):
            out = port.get_array()
            out[:] = 0.0
            out[:len(block)] = block[:, i] * (1.0 / 32768.0)

    with client:
        for i, port in enumerate(outs):
            client.connect(port, "gainwright:audio_in_%d" % (i + 1))
        print("connected", flush=True)
        threading.Event().wait()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "play":
        return play_on_transport(sys.argv[2])
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("bundle")
    ap.add_argument("host")
    ap.add_argument("--minutes", type=float, default=10.0)
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("--shot")
    ap.add_argument("--perf")
    ap.add_argument("--pointer", choices=("away", "map"), default="away")
    a = ap.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no X display: run through scripts/with-xvfb.sh")
    for tool in ("jackd", "jalv.gtk3", "jack_lsp", "jack_transport", "jack_showtime", "sox", "xdotool",
                 "/usr/bin/python3"):
        if shutil.which(tool) is None:
            sys.exit("missing %s (scripts/setup.sh installs it)" % tool)
    bundle = os.path.abspath(a.bundle)
    session = Session()
    session.env["LV2_PATH"] = os.path.dirname(bundle)
    try:
        one = session.path("one.wav")
        take = session.path("take.wav")
        session.run([sys.executable, os.path.join(HERE, "make-example-take.py"), one], "the example take")
        length = float(session.run(["soxi", "-D", one], "soxi").strip())
        repeats = max(0, int(a.minutes * 60 / length + 0.5) - 1)
        session.run(["sox", one, take, "repeat", str(repeats)], "sox repeat")
        state = session.path("project.state")
        session.run([os.path.abspath(a.host), "ride", take, session.path("ridden.wav"), "--state-out", state,
                     "--speed", "0"], "gainwright-host ride")
        os.remove(session.path("ridden.wav"))
        with open(state, "rb") as f:
            write_state_dir(state, session.path("statedir"), state_values(f.read()))
        minutes = float(session.run(["soxi", "-D", take], "soxi").strip()) / 60

        jackd = session.start("jackd", ["jackd", "--no-realtime", "-n", session.env["JACK_DEFAULT_SERVER"], "-d",
                                         "dummy", "-r", "48000", "-p", "512"])
        session.wait_for(10, "the JACK server did not start", lambda: subprocess.run(
            ["jack_lsp"], env=session.env, capture_output=True, timeout=10).returncode == 0)
        jalv = session.start("jalv", ["jalv.gtk3", "-n", "gainwright", "-l", session.path("statedir"), URI],
                             stdin=subprocess.PIPE)
        session.wait_for(30, "the plug-in's window did not appear in jalv", lambda: subprocess.run(
            [sys.executable, SCREEN, "find", "1120", "700"], env=session.env, capture_output=True).returncode == 0)
        session.start("player", ["/usr/bin/python3", os.path.abspath(__file__), "play", take])
        session.wait_for(10, "the player did not connect to the plug-in",
                         lambda: "player:" in ports(session, "-c", "gainwright:audio_in_2"))
        if a.pointer == "away":
            session.run(["xdotool", "mousemove", "5", "5"], "xdotool")
        else:
            window = subprocess.run([sys.executable, SCREEN, "find", "1120", "700"], env=session.env,
                                    capture_output=True, text=True).stdout.split()[0]
            session.run(["xdotool", "mousemove", "--window", window, "560", "250"], "xdotool")
        pids = {"jalv": jalv.pid, "jackd": jackd.pid}
        print("take: %.1f minutes, analysed; window open in jalv.gtk3 (pid %d)" % (minutes, jalv.pid))

        time.sleep(2)  # the window's first polls and paints after loading
        perf = start_perf(a.perf, "stopped", jalv.pid)
        idle = measure(pids, a.seconds)
        idle_load = load_average()
        stop_perf(perf)

        transport(session, "locate 0")
        transport(session, "play")
        session.wait_for(10, "the transport did not roll", lambda: rolling(session))
        time.sleep(1)
        perf = start_perf(a.perf, "playing", jalv.pid)
        playing = measure(pids, a.seconds)
        playing_load = load_average()
        stop_perf(perf)
        if a.shot:
            subprocess.run([sys.executable, SCREEN, "shot", os.path.abspath(a.shot)], env=session.env, check=True)
        still_rolling = rolling(session)
        transport(session, "stop")
        if jalv.poll() is not None:
            session.fail("jalv died while playing")
        if not still_rolling:
            session.fail("the transport stopped before the measurement ended (take too short?)")

        report("stopped, %.0f s" % a.seconds, idle, idle_load)
        report("playing, %.0f s" % a.seconds, playing, playing_load)
        gui = next(r[3] for r in playing if r[0] == "jalv" and r[1] == jalv.pid)
        print("GUI thread while playing: %.2f %% of a core" % gui)
    finally:
        session.stop()


if __name__ == "__main__":
    main()
