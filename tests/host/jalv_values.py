#!/usr/bin/env python3
"""The values an LV2 host learns from the plug-in, read back from jalv (Debian's jalv.gtk3).

    jalv_values.py BUNDLE.lv2 GAINWRIGHT-HOST MAKE-EXAMPLE-TAKE.py    (under scripts/with-xvfb.sh)

The LV2's parameters are patch properties: a host knows their values only from the plug-in's
patch:Set messages. jalv.gtk3 with its generic window (-g) prints every message the plug-in sends
(-d); this check reads the last value told for each parameter and requires
  1. right after jalv loads the plug-in: the processor's defaults (`gainwright-host params`);
  2. after jalv loads a saved project state (-l, as it reopens a saved session) holding other
     values, set by the processor's state restore: the values in that state.
It runs its own JACK server with the dummy driver and stops everything it started.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from juce_state import juce_b64  # noqa: E402

URI = "https://fernwick.audio/plugins/gainwright"
SETS = {"ride": 80.0, "source": 1.0, "character": 2.0, "aimMode": 0.0, "output": -6.0, "split": 1.0}
SET_ARGS = ["ride=80", "source=Vocal", "character=Forward", "aimMode=Off", "output=-6", "split=on"]


def write_state_dir(state_file, folder):
    os.makedirs(folder, exist_ok=True)
    pre = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n")
    with open(os.path.join(folder, "manifest.ttl"), "w") as f:
        f.write(pre + f"<state.ttl>\n\tlv2:appliesTo <{URI}> ;\n\ta pset:Preset ;\n\trdfs:seeAlso <state.ttl> .\n")
    with open(state_file, "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "state.ttl"), "w") as f:
        f.write(pre + f"<>\n\tlv2:appliesTo <{URI}> ;\n\ta pset:Preset ;\n\tstate:state [\n"
                f"\t\t<{URI}:StateString> \"{juce_b64(data)}\"\n\t] .\n")


def told_values(dump):
    """Last value of each property in the plug-in's patch:Set messages jalv printed."""
    values = {}
    for block in dump.split("## Plugin => UI")[1:]:
        m = re.search(r"a patch:Set ;\s*patch:property <" + re.escape(URI) + r":(\w+)> ;\s*patch:value \"([^\"]+)\"", block)
        if m:
            values[m.group(1)] = float(m.group(2))
    return values


def run_jalv(work, env, extra, seconds=8):
    log = os.path.join(work, "jalv-%d.log" % len(os.listdir(work)))
    with open(log, "w") as out:
        p = subprocess.Popen(["jalv.gtk3", "-g", "-d", "-n", "gwvalues", "-x"] + extra + [URI],
                             stdout=out, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        try:
            time.sleep(seconds)
        finally:
            os.killpg(p.pid, signal.SIGTERM)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
    with open(log, errors="replace") as f:
        return f.read()


def main():
    bundle, host, take_script = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.environ.get("DISPLAY"):
        sys.exit("needs a display: run under scripts/with-xvfb.sh")
    for tool in ("jackd", "jack_lsp", "jalv.gtk3"):
        if shutil.which(tool) is None:
            sys.exit(f"missing {tool} (scripts/setup.sh installs it)")
    work = tempfile.mkdtemp(prefix="gw-jalv-values.")
    env = dict(os.environ, HOME=os.path.join(work, "home"), XDG_CONFIG_HOME=os.path.join(work, "home", ".config"),
               GW_SETTINGS_FILE=os.path.join(work, "home", "settings.json"),
               GW_STYLE_FILE=os.path.join(work, "home", "style.json"), LV2_PATH=os.path.dirname(bundle),
               JACK_DEFAULT_SERVER="gw-values-%d" % os.getpid(), JACK_NO_START_SERVER="1",
               JACK_NO_AUDIO_RESERVATION="1")
    os.makedirs(env["HOME"])
    logs = os.path.join(work, "logs")
    os.makedirs(logs)
    jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", env["JACK_DEFAULT_SERVER"], "-d", "dummy", "-r", "48000",
                              "-p", "512"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    failures = []
    try:
        for _ in range(100):
            if subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)

        params = subprocess.run([host, "params"], env=env, capture_output=True, text=True, check=True).stdout
        defaults = {line.split("\t")[0]: float(line.split("\t")[2]) for line in params.splitlines() if line.strip()}

        take, state = os.path.join(work, "take.wav"), os.path.join(work, "project.state")
        subprocess.run([sys.executable, take_script, take], env=env, capture_output=True, check=True)
        args = [host, "ride", take, os.path.join(work, "ridden.wav"), "--state-out", state, "--speed", "0"]
        for s in SET_ARGS:
            args += ["--set", s]
        subprocess.run(args, env=env, capture_output=True, check=True)
        write_state_dir(state, os.path.join(work, "statedir"))

        for what, extra, expected in (("after loading", [], defaults),
                                      ("after loading a saved state", ["-l", os.path.join(work, "statedir")],
                                       dict(defaults, **SETS))):
            told = told_values(run_jalv(logs, env, extra))
            print(f"jalv {what}: " + " ".join(f"{k}={v:g}" for k, v in sorted(told.items())))
            for pid, value in expected.items():
                if pid not in told:
                    failures.append(f"{what}: jalv was never told {pid}")
                elif abs(told[pid] - value) > 1e-4:
                    failures.append(f"{what}: jalv holds {pid}={told[pid]:g}, the processor {value:g}")
    finally:
        jackd.terminate()
        jackd.wait()
        if failures:
            for name in sorted(os.listdir(logs)):
                with open(os.path.join(logs, name), errors="replace") as f:
                    print(f"--- {name}\n" + f.read()[-2000:])
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        sys.exit(1)
    print("passed: jalv holds the processor's values after loading the plug-in and after loading a saved state")


if __name__ == "__main__":
    main()
