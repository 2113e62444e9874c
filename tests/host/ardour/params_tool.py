#!/usr/bin/python3
"""Helpers of ardour_params.sh: Ardour 7's view of Gainwright's parameters against the processor's.

  params_tool.py descriptors LOG PARAMS     Ardour's descriptors (DESC lines) against `gainwright-host params`
  params_tool.py states SESSION.ardour      TRACK id=value... of each Gainwright's saved processor state
  params_tool.py holds STATES ID=VALUE...   every track's state holds those values

What Ardour is told, and so what its controls offer:
- LV2: each parameter is a control port in its own units: a number's range and step (whole steps
  as integers), a choice's indexes with its labels at them, the switch as on and off.
- VST3: JUCE 7.0.5's wrapper gives every parameter to Ardour normalised to 0..1 (its plain value
  is the normalised one) and marks no choice as a list; Ardour learns the steps from the step
  count, so its control's step over the normalised range must be the processor's step.
"""
import base64
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from juce_state import juce_unb64, state_values  # noqa: E402


def processor_parameters(path):
    """name -> (id, kind, low, high, step, labels) from `gainwright-host params`."""
    out = {}
    for line in open(path):
        f = line.rstrip("\n").split("\t")
        if len(f) < 4:
            continue
        pid, name, spec = f[0], f[1].replace(" ", "_"), f[3]
        m = re.fullmatch(r"(-?[0-9.]+) \.\. (-?[0-9.]+) step ([0-9.]+)", spec)
        if m:
            out[name] = (pid, "number", float(m.group(1)), float(m.group(2)), float(m.group(3)), [])
        else:
            labels = spec.split("|")
            kind = "switch" if labels == ["off", "on"] else "choice"
            out[name] = (pid, kind, 0.0, float(len(labels) - 1), 1.0, labels)
    return out


def descriptors(log):
    """track -> name -> {field: text}."""
    out = {}
    for line in open(log):
        f = line.split()
        if len(f) < 3 or f[0] != "DESC":
            continue
        out.setdefault(f[1], {})[f[2]] = dict(p.split("=", 1) for p in f[3:])
    return out


def close(a, b, tolerance=1e-4):
    return abs(a - b) <= tolerance * max(1.0, abs(b))


def check_descriptors(log, params_file):
    params = processor_parameters(params_file)
    seen = descriptors(log)
    failures = []
    for track in ("LV2", "VST3"):
        shown = seen.get(track, {})
        for name, (pid, kind, low, high, step, labels) in params.items():
            d = shown.get(name)
            if d is None:
                failures.append(f"{track}: Ardour has no parameter {name}")
                continue
            lower, upper, ardour_step = float(d["lower"]), float(d["upper"]), float(d["step"])
            print(f"{track} {name}: lower {lower:g} upper {upper:g} step {ardour_step:g} integer {d['integer']} "
                  f"enumeration {d['enumeration']} toggled {d['toggled']} points {d['points'] or '-'}")

            def want(what, ok):
                if not ok:
                    failures.append(f"{track} {name}: {what} (Ardour: {d})")

            if kind == "switch":
                want("not a switch", d["toggled"] == "true")
                continue
            if track == "LV2":
                want(f"range is not {low:g} .. {high:g}", close(lower, low) and close(upper, high))
                want(f"step is not {step:g}", close(ardour_step, step))
                want("whole steps are not integers", (d["integer"] == "true") == (step == 1.0))
                if kind == "choice":
                    want("not an enumeration", d["enumeration"] == "true")
                    points = dict(p.rsplit(":", 1) for p in d["points"].split("|")) if d["points"] else {}
                    expected = {label.replace(" ", "_"): f"{i:g}" for i, label in enumerate(labels)}
                    want(f"labels are not {expected}", points == expected)
            else:
                want("not normalised to 0 .. 1", close(lower, 0.0) and close(upper, 1.0))
                want(f"step over the range is not {step:g}", close(ardour_step * (high - low), step))
    for f in failures:
        print("FAILED:", f)
    return not failures


def saved_states(session):
    """(track, values) of each Gainwright's processor state in a saved session."""
    folder = os.path.dirname(os.path.abspath(session))
    for route in ET.parse(session).getroot().iter("Route"):
        for p in route.iter("Processor"):
            if p.get("name") != "Gainwright":
                continue
            if p.get("type") == "lv2" and p.find("lv2") is not None:
                ttl = os.path.join(folder, "plugins", p.get("id"), p.find("lv2").get("state-dir"), "state.ttl")
                m = re.search(r'StateString>\s*"(?:"")?([^"]+)"', open(ttl).read())
                yield route.get("name"), state_values(juce_unb64(m.group(1))) if m else {}
            elif p.get("type") == "vst3":
                chunk = p.find(".//chunk")
                yield route.get("name"), state_values(base64.b64decode(chunk.text.strip())) if chunk is not None else {}


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "descriptors":
        sys.exit(0 if check_descriptors(*args) else 1)
    elif cmd == "states":
        for track, values in saved_states(args[0]):
            print(track, " ".join(f"{k}={v:g}" for k, v in sorted(values.items())))
    elif cmd == "holds":
        want = {k: float(v) for k, v in (a.split("=") for a in args[1:])}
        failures = []
        tracks = 0
        for line in open(args[0]):
            track, *pairs = line.split()
            tracks += 1
            values = {k: float(v) for k, v in (p.split("=") for p in pairs)}
            for pid, value in want.items():
                if pid not in values or not close(values[pid], value):
                    failures.append(f"{track}: the processor holds {pid}={values.get(pid)}, not {value:g}")
        if tracks < 2:
            failures.append(f"states of {tracks} plug-ins, not of the LV2 and the VST3")
        for f in failures:
            print("FAILED:", f)
        sys.exit(1 if failures else 0)
    else:
        sys.exit(f"unknown command {cmd}")


if __name__ == "__main__":
    main()
