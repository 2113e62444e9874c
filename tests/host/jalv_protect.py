#!/usr/bin/env python3
"""Shift-drag on the map makes a Protect mark in a real Linux host, read back from the host's save.

    jalv_protect.py BUNDLE.lv2 GAINWRIGHT-HOST MAKE-EXAMPLE-TAKE.py OUT.png   (under with-xvfb.sh)

Most Linux window managers take an Alt-drag for moving the window (the project's evilwm does), so
Shift protects there. jalv.gtk3 loads the LV2 with an analysed project (`gainwright-host ride
--state-out`, as jalv reopens a saved state) under a JACK server with the dummy driver; xdotool
presses Shift and drags across the middle of the map's level lines; jalv's File > Save writes
the plug-in's state, which must hold one new Protect mark over the dragged part of the take and
no Lock. The screen after the drag goes to OUT.png.
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jalv_values import URI, write_state_dir  # noqa: E402
from juce_state import juce_unb64  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN = os.path.join(HERE, "x11_screen.py")
# The map's level lines in the window's 1120 x 700 canvas at 100 %: the map at 15, 65, its
# level lines 48 .. 805 across and 92 .. 174 down inside it.
MAIN_LEFT, MAIN_WIDTH, MAIN_MIDDLE = 15 + 48, 757, 65 + 92 + 41
DRAG_FROM, DRAG_TO = 0.3, 0.6  # of the level lines' width; the take fills it


def wait_for(seconds, what, condition):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise SystemExit("FAILED: " + what)


def xdotool(*args, env):
    return subprocess.run(["xdotool", *map(str, args)], env=env, capture_output=True, text=True, timeout=30).stdout


def geometry(window, env):
    shell = xdotool("getwindowgeometry", "--shell", window, env=env)
    values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def window_named(name, env):
    found = xdotool("search", "--name", "^%s$" % re.escape(name), env=env).split()
    return found[0] if found else None


def plugin_window(env):
    p = subprocess.run([sys.executable, SCREEN, "find", "1120", "700"], env=env, capture_output=True, text=True)
    return int(p.stdout.split()[0], 16) if p.returncode == 0 else None


def saved_marks(folder):
    """The Lock and Protect ranges (in samples) inside the plug-in state jalv saved into the folder."""
    text = open(os.path.join(folder, "state.ttl")).read()
    m = re.search(r':StateString> "([^"]+)"', text)
    if not m:
        raise SystemExit("FAILED: jalv saved no plug-in state:\n" + text[-1000:])
    data = juce_unb64(m.group(1))
    i = data.find(b"VC2!")
    size = struct.unpack_from("<I", data, i + 4)[0]
    root = ET.fromstring(data[i + 8:i + 8 + size].rstrip(b"\0").decode())
    marks = {}
    for kind in ("Locks", "Protects"):
        element = root.find(kind)
        marks[kind] = [(int(p.get("s")), int(p.get("e"))) for p in (element if element is not None else [])]
    return marks, float(root.find("Analysis").get("sr"))


def save_state(top, folder, env):
    """jalv.gtk3's File > Save, into the folder. GTK's file chooser completes a typed path as it
    comes, so a Return can land before the path is whole: then the dialog is closed and opened
    again, a few times at most."""
    written = os.path.join(folder, "state.ttl")
    for _ in range(4):
        x, y = geometry(top, env)
        xdotool("mousemove", x + 18, y + 12, "click", "1", env=env)  # File, the menu bar's first item
        time.sleep(0.5)
        xdotool("key", "Down", "Return", env=env)  # Save, its first item
        wait_for(10, "jalv's Save State dialog did not open",
                 lambda: xdotool("search", "--onlyvisible", "--name", "^Save State$", env=env).split())
        time.sleep(0.5)  # its name field takes the keys once the dialog is shown
        xdotool("type", "--delay", "20", folder, env=env)
        time.sleep(1.0)
        xdotool("key", "Return", env=env)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not os.path.exists(written):
            time.sleep(0.1)
        if os.path.exists(written):
            time.sleep(0.3)  # jalv writes the file in one go; give it the moment to close it
            return
        if xdotool("search", "--onlyvisible", "--name", "^Save State$", env=env).split():
            xdotool("key", "Escape", env=env)
            time.sleep(0.5)
    raise SystemExit("FAILED: jalv wrote no state into " + folder)


def main():
    bundle, host, take_script, shot = (os.path.abspath(a) for a in sys.argv[1:5])
    if not os.environ.get("DISPLAY"):
        sys.exit("needs a display: run under scripts/with-xvfb.sh")
    for tool in ("jackd", "jack_lsp", "jalv.gtk3", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"missing {tool} (scripts/setup.sh installs it)")
    work = tempfile.mkdtemp(prefix="gw-jalv-protect.")
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               GW_SETTINGS_FILE=os.path.join(home, "settings.json"), GW_STYLE_FILE=os.path.join(home, "style.json"),
               LV2_PATH=os.path.dirname(bundle), JACK_DEFAULT_SERVER="gw-protect-%d" % os.getpid(),
               JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1", NO_AT_BRIDGE="1", GTK_A11Y="none")
    # The tour would cover the map.
    with open(env["GW_SETTINGS_FILE"], "w") as f:
        f.write('{"tourOff": true}\r\n')
    started = []
    try:
        take, state = os.path.join(work, "take.wav"), os.path.join(work, "project.state")
        subprocess.run([sys.executable, take_script, take], env=env, capture_output=True, check=True)
        subprocess.run([host, "ride", take, os.path.join(work, "ridden.wav"), "--state-out", state, "--speed", "0"],
                       env=env, capture_output=True, check=True)
        params = subprocess.run([host, "params"], env=env, capture_output=True, text=True, check=True).stdout
        defaults = {line.split("\t")[0]: float(line.split("\t")[2]) for line in params.splitlines() if line.strip()}
        write_state_dir(state, os.path.join(work, "project"), defaults)

        started.append(subprocess.Popen(["jackd", "--no-realtime", "-n", env["JACK_DEFAULT_SERVER"], "-d", "dummy",
                                         "-r", "48000", "-p", "512"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True))
        wait_for(10, "the JACK server did not start",
                 lambda: subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0)
        log = open(os.path.join(work, "jalv.log"), "w")
        jalv = subprocess.Popen(["jalv.gtk3", "-l", os.path.join(work, "project"), URI], env=env, stdout=log,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
        started.append(jalv)

        window = wait_for(30, "the plug-in's window did not appear in jalv", lambda: plugin_window(env))
        top = wait_for(10, "jalv's window was not found", lambda: window_named("Gainwright", env))
        x, y = geometry(window, env)
        y0 = y + MAIN_MIDDLE
        x0, x1 = x + MAIN_LEFT + int(MAIN_WIDTH * DRAG_FROM), x + MAIN_LEFT + int(MAIN_WIDTH * DRAG_TO)
        time.sleep(1.0)  # the first polls show the loaded take

        xdotool("mousemove", x0, y0, env=env)
        xdotool("keydown", "shift", env=env)
        xdotool("mousedown", "1", env=env)
        for step in range(1, 11):
            xdotool("mousemove", x0 + (x1 - x0) * step // 10, y0, env=env)
            time.sleep(0.03)
        xdotool("mouseup", "1", env=env)
        xdotool("keyup", "shift", env=env)
        time.sleep(0.5)
        subprocess.run([sys.executable, SCREEN, "shot", shot], env=env, check=True)
        if jalv.poll() is not None:
            raise SystemExit("FAILED: jalv died")

        # The release reaches the plug-in through its own event loop: a save that came first is
        # made again, a few times at most.
        for attempt in range(3):
            folder = os.path.join(work, "saved-%d" % attempt)
            save_state(top, folder, env)
            marks, rate = saved_marks(folder)
            if marks["Protects"]:
                break
            time.sleep(1.0)
        print("saved marks:", marks)
        protects, locks = marks["Protects"], marks["Locks"]
        if len(protects) != 1 or locks:
            raise SystemExit("FAILED: Shift-drag made %d Protect marks and %d Locks (1 and 0 expected)"
                             % (len(protects), len(locks)))
        start, end = protects[0]
        # The example take runs about 14.5 s across the whole map: 30 % to 60 % of it.
        if not (2.5 * rate < start < 6.0 * rate and 7.0 * rate < end < 11.0 * rate):
            raise SystemExit("FAILED: the Protect mark %.2f .. %.2f s is not where the drag went"
                             % (start / rate, end / rate))
        print("passed: Shift-drag on the map made a Protect mark over %.2f .. %.2f s, saved by jalv.gtk3 (%s)"
              % (start / rate, end / rate, shot))
    finally:
        for p in reversed(started):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
