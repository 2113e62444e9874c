#!/usr/bin/env python3
"""The parameters' values an LV2 host shows, read back from jalv (Debian's jalv, console).

    jalv_values.py BUNDLE.lv2 GAINWRIGHT-HOST MAKE-EXAMPLE-TAKE.py

The LV2's parameters are input control ports. jalv's `controls` command lists their values; this
check requires them to be the processor's
  1. right after jalv loads the plug-in: the processor's defaults (`gainwright-host params`);
  2. after values set on jalv's command line (-c SYMBOL=VALUE): those values;
  3. after jalv loads a saved project state (-l, as it reopens a saved session) holding other
     values, with the ports' values jalv saves beside it: the values in that state.
That the ports' values reach the processor is checked by `lv2host.jalv-controls` (the audio)
and `binaries.lv2` (the saved state). It runs its own JACK server with the dummy driver and stops
everything it started.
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
COMMAND_LINE = {"output": -6.0, "source": 1.0, "ride": 70.0}
SET_ARGS = ["ride=80", "source=Vocal", "character=Forward", "aimMode=Off", "output=-6", "split=on"]


def write_state_dir(state_file, folder, port_values):
    os.makedirs(folder, exist_ok=True)
    pre = ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n")
    with open(os.path.join(folder, "manifest.ttl"), "w") as f:
        f.write(pre + f"<state.ttl>\n\tlv2:appliesTo <{URI}> ;\n\ta pset:Preset ;\n\trdfs:seeAlso <state.ttl> .\n")
    with open(state_file, "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "state.ttl"), "w") as f:
        ports = " , ".join(f"[\n\t\tlv2:symbol \"{k}\" ;\n\t\tpset:value {v:g}\n\t]" for k, v in sorted(port_values.items()))
        f.write(pre + f"<>\n\tlv2:appliesTo <{URI}> ;\n\ta pset:Preset ;\n\tlv2:port {ports} ;\n\tstate:state [\n"
                f"\t\t<{URI}:StateString> \"{juce_b64(data)}\"\n\t] .\n")


def shown_values(log):
    """The values of jalv's last `controls` listing ("symbol = value" lines; later ones win)."""
    return {m.group(1): float(m.group(2)) for m in re.finditer(r"^(?:> )*(\w+) = (-?[0-9.]+)$", log, re.M)}


def run_jalv(work, env, extra, seconds=5):
    """jalv's console with the given options; after `seconds` it is asked for its controls."""
    log = os.path.join(work, "jalv-%d.log" % len(os.listdir(work)))
    with open(log, "w") as out:
        p = subprocess.Popen(["jalv", "-n", "gwvalues", "-x"] + extra + [URI], stdin=subprocess.PIPE,
                             stdout=out, stderr=subprocess.STDOUT, env=env, start_new_session=True, text=True)
        try:
            time.sleep(seconds)
            p.stdin.write("controls\n")
            p.stdin.flush()
            time.sleep(1.0)
            p.stdin.close()
            p.wait(timeout=10)
        except (subprocess.TimeoutExpired, BrokenPipeError):
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    with open(log, errors="replace") as f:
        return f.read()


def main():
    bundle, host, take_script = (os.path.abspath(a) for a in sys.argv[1:4])
    for tool in ("jackd", "jack_lsp", "jalv"):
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
        else:
            sys.exit("the JACK server did not start")

        params = subprocess.run([host, "params"], env=env, capture_output=True, text=True, check=True).stdout
        defaults = {line.split("\t")[0]: float(line.split("\t")[2]) for line in params.splitlines() if line.strip()}

        take, state = os.path.join(work, "take.wav"), os.path.join(work, "project.state")
        subprocess.run([sys.executable, take_script, take], env=env, capture_output=True, check=True)
        args = [host, "ride", take, os.path.join(work, "ridden.wav"), "--state-out", state, "--speed", "0"]
        for s in SET_ARGS:
            args += ["--set", s]
        subprocess.run(args, env=env, capture_output=True, check=True)
        saved = dict(defaults, **SETS)
        write_state_dir(state, os.path.join(work, "statedir"), saved)

        command_line = [a for k, v in sorted(COMMAND_LINE.items()) for a in ("-c", f"{k}={v:g}")]
        for what, extra, expected in (("after loading", [], defaults),
                                      ("after values on the command line", command_line, dict(defaults, **COMMAND_LINE)),
                                      ("after loading a saved state", ["-l", os.path.join(work, "statedir")], saved)):
            shown = shown_values(run_jalv(logs, env, extra))
            print(f"jalv {what}: " + " ".join(f"{k}={v:g}" for k, v in sorted(shown.items())))
            for pid, value in expected.items():
                if pid not in shown:
                    failures.append(f"{what}: jalv shows no {pid}")
                elif abs(shown[pid] - value) > 1e-4:
                    failures.append(f"{what}: jalv shows {pid}={shown[pid]:g}, the processor {value:g}")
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
    print("passed: jalv shows the processor's values after loading the plug-in, after values on its command line "
          "and after loading a saved state")


if __name__ == "__main__":
    main()
