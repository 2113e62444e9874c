#!/usr/bin/python3
"""Helpers of ardour_checks.sh for Ardour 7 sessions holding Gainwright.

  session_tool.py inject SESSION.ardour PROCESSOR.state   put a processor state into every Gainwright
  session_tool.py only SRC.ardour DST.ardour TRACK         a copy with every other track muted
  session_tool.py states SESSION.ardour                    TRACK id=value... per Gainwright's state
  session_tool.py lag TAKE.wav RECORDED.wav                frame of RECORDED where TAKE starts
  session_tool.py compare REF.wav OUT.wav [LIMIT_DBFS]     level of OUT-REF; fails above LIMIT

A processor state is JUCE's copyXmlToBinary block ("VC2!" + size + XML). LV2 keeps it in the
state directory's state.ttl as the <URI:StateString> literal (JUCE MemoryBlock base64), VST3 in
the processor's <chunk> (Ardour's VST3 preset layout around JUCE's component state).
Needs /usr/bin/python3 with numpy, and sox.
"""
import base64
import glob
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from juce_state import juce_b64, juce_unb64, state_values  # noqa: E402


def lv2_state_files(session):
    """(track, state.ttl) of every LV2 Gainwright in the session."""
    d = os.path.dirname(os.path.abspath(session))
    for route in ET.parse(session).getroot().iter("Route"):
        for p in route.iter("Processor"):
            lv2 = p.find("lv2")
            if p.get("name") == "Gainwright" and p.get("type") == "lv2" and lv2 is not None:
                yield route.get("name"), os.path.join(d, "plugins", p.get("id"), lv2.get("state-dir"), "state.ttl")


def vst3_chunk_with(old_b64, state):
    raw = base64.b64decode(old_b64)
    assert raw[:4] == b"VST3", "not a VST3 preset chunk"
    list_off = struct.unpack_from("<q", raw, 40)[0]
    comp = raw[48:list_off]
    i = comp.find(b"VC2!")
    tail = comp[i + 8 + struct.unpack_from("<I", comp, i + 4)[0]:]
    tail = tail[tail.find(b"\0" * 8):] if b"\0" * 8 in tail else tail
    newcomp = state + tail
    head = raw[:40] + struct.pack("<q", 48 + len(newcomp))
    lst = b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", 48, len(newcomp))
    return base64.b64encode(head + newcomp + lst).decode()


def inject(session, statefile):
    """The state goes into every Gainwright, and the LV2's port values (which Ardour keeps in the
    session and in the plug-in's state folder, and gives the plug-in when it reopens) become the
    state's values, as a session Ardour saved itself holds them."""
    state = open(statefile, "rb").read()
    values = state_values(state)

    def port_value(m):
        return m.group(1) + ("%g" % values[m.group(2)] if m.group(2) in values else m.group(3)) + m.group(4)

    for track, ttl in lv2_state_files(session):
        text = open(ttl).read()
        text, n = re.subn(r'(StateString>\s*)"(?:"")?[^"]+"(?:"")?', lambda m: m.group(1) + '"' + juce_b64(state) + '"', text)
        assert n == 1, f"{ttl}: no state string"
        text = re.sub(r'(lv2:symbol "(\w+)" ;\s*pset:value )(-?[0-9.eE+-]+)(\s)', port_value, text)
        open(ttl, "w").write(text)
    text = open(session).read()

    def lv2(m):
        return re.sub(r'(<Port symbol="(\w+)" value=")([^"]*)(")', port_value, m.group(0))

    text = re.sub(r'<Processor id="\d+" name="Gainwright"[^>]*type="lv2".*?</Processor>', lv2, text, flags=re.S)

    def vst3(m):
        return re.sub(r"<chunk>([^<]+)</chunk>", lambda c: "<chunk>" + vst3_chunk_with(c.group(1).strip(), state) + "</chunk>", m.group(0))

    # The VST3's saved parameter values would override the state's: Ardour keeps none for it here.
    def drop_ports(block):
        return re.sub(r'\s*<Port id="\d+" value="[^"]*"/>', "", block)

    text = re.sub(r'<Processor id="\d+" name="Gainwright"[^>]*type="vst3".*?</Processor>', lambda m: drop_ports(vst3(m)), text, flags=re.S)
    open(session, "w").write(text)


def only(src, dst, keep):
    text = open(src).read()

    def route(m):
        r = m.group(0)
        name = re.search(r'<Route [^>]*name="([^"]+)"', r).group(1)
        if name in ("Mono", "Stereo", "StereoVST3") and name != keep:
            r = re.sub(r'(<Controllable name="mute" [^>]*value=")0(")', r"\g<1>1\2", r, count=1)
        return r

    open(dst, "w").write(re.sub(r"<Route .*?</Route>", route, text, flags=re.S))


def states(session):
    for track, ttl in lv2_state_files(session):
        m = re.search(r'StateString>\s*"(?:"")?([^"]+)"', open(ttl).read())
        vals = state_values(juce_unb64(m.group(1))) if m else {}
        print(track, " ".join(f"{k}={v:g}" for k, v in sorted(vals.items())))


def host_values(log, tag, params, states_file=None):
    """The values Ardour's controls showed (lines "VALUE TAG TRACK Name=value ...") against the
    processor's: its defaults (`gainwright-host params`), or the values in each track's saved
    state (`states`). Exit 1 on any difference."""
    names = {}
    defaults = {}
    for line in open(params):
        f = line.rstrip("\n").split("\t")
        if len(f) >= 3:
            names[f[1].replace(" ", "_")] = f[0]
            defaults[f[0]] = float(f[2])
    expected = {}
    if states_file:
        for line in open(states_file):
            track, *pairs = line.split()
            expected[track] = {k: float(v) for k, v in (p.split("=") for p in pairs)}
    failures, seen = [], 0
    for line in open(log):
        f = line.split()
        if len(f) < 3 or f[0] != "VALUE" or f[1] != tag or f[2] == "StereoVST3":
            continue
        seen += 1
        want = expected.get(f[2], {}) if states_file else defaults
        shown = {names.get(k, k): float(v) for k, v in (p.split("=") for p in f[3:])}
        for pid, value in sorted(want.items()):
            if pid not in shown:
                failures.append(f"{tag} {f[2]}: Ardour shows no {pid}")
            elif abs(shown[pid] - value) > 1e-3:
                failures.append(f"{tag} {f[2]}: Ardour shows {pid}={shown[pid]:g}, the processor holds {value:g}")
    if seen == 0:
        failures.append(f"no values of the LV2 tracks {tag}")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


def load(path):
    ch = int(subprocess.run(["sox", "--i", "-c", path], capture_output=True, text=True, check=True).stdout)
    raw = subprocess.run(["sox", path, "-t", "f32", "-e", "floating-point", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.float32).astype(np.float64).reshape(-1, ch)


def lag(take, recorded):
    a, b = load(take)[:, 0], load(recorded)[:, 0]
    n = 1 << int(np.ceil(np.log2(len(a) + len(b))))
    xc = np.fft.irfft(np.fft.rfft(b, n) * np.conj(np.fft.rfft(a, n)), n)
    print(int(np.argmax(np.abs(xc[: n // 2]))))


def db(v):
    return 20 * np.log10(v) if v > 0 else -float("inf")


def compare(ref, out, limit):
    r, o = load(ref), load(out)
    m = min(len(r), len(o))
    ch = min(r.shape[1], o.shape[1])
    d = o[:m, :ch] - r[:m, :ch]
    rms, peak = db(np.sqrt(np.mean(d ** 2))), db(np.max(np.abs(d)))
    level = db(np.sqrt(np.mean(r[:m, :ch] ** 2)))
    print(f"{os.path.basename(out)}: {m} frames, difference RMS {rms:.2f} dBFS, peak {peak:.2f} dBFS (reference RMS {level:.2f} dBFS)")
    if limit is not None and not rms < limit:
        sys.exit(f"FAILED: {out} differs from {ref} by {rms:.2f} dBFS RMS (limit {limit} dBFS)")


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "inject":
        inject(*args)
    elif cmd == "only":
        only(*args)
    elif cmd == "states":
        states(*args)
    elif cmd == "host-values":
        host_values(*args)
    elif cmd == "lag":
        lag(*args)
    elif cmd == "compare":
        compare(args[0], args[1], float(args[2]) if len(args) > 2 else None)
    else:
        sys.exit(f"unknown command {cmd}")


if __name__ == "__main__":
    main()
