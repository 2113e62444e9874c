#!/usr/bin/env python3
"""The LV2's own window tells a host what the processor holds (see Lv2WindowPortsCheck.cpp).

    window_ports.py CHECK-BINARY BUNDLE.lv2 GAINWRIGHT-HOST MAKE-EXAMPLE-TAKE.py   (under with-xvfb.sh)

Makes two analysed projects with values other than the defaults (`gainwright-host ride --set
... --state-out`), writes them as the LV2 stores them, and runs the check with each one's values.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from juce_state import juce_b64, state_values  # noqa: E402

PROJECTS = {
    "a": ["ride=80", "source=Vocal", "character=Forward", "aimMode=Off", "output=-6", "split=on"],
    "b": ["ride=20", "preserve=40", "range=9", "source=Bass", "boost=6", "cut=2.5", "silence=-60"],
}


def main():
    check, bundle, host, take_script = (os.path.abspath(a) for a in sys.argv[1:5])
    if not os.environ.get("DISPLAY"):
        sys.exit("needs a display: run under scripts/with-xvfb.sh")
    work = tempfile.mkdtemp(prefix="gw-window-ports.")
    try:
        take = os.path.join(work, "take.wav")
        subprocess.run([sys.executable, take_script, take], capture_output=True, check=True)
        args = [check, bundle]
        for name, sets in sorted(PROJECTS.items()):
            state = os.path.join(work, name + ".state")
            cmd = [host, "ride", take, os.path.join(work, name + ".wav"), "--state-out", state, "--speed", "0"]
            for s in sets:
                cmd += ["--set", s]
            subprocess.run(cmd, capture_output=True, check=True)
            data = open(state, "rb").read()
            text = os.path.join(work, name + ".txt")
            with open(text, "w") as f:
                f.write(juce_b64(data))
            args += [text, " ".join(f"{k}={v:g}" for k, v in sorted(state_values(data).items()))]
        sys.exit(subprocess.run(args).returncode)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
