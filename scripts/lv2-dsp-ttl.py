#!/usr/bin/env python3
"""Mends the LV2 description (dsp.ttl) that JUCE's LV2 helper writes after each build.

  lv2-dsp-ttl.py BUNDLE.lv2 --first-parameter-port N [--unit ID=UNIT ...] [--integer ID ...]
                 [--step ID=STEP ...]

- Choice parameters: the description declares their range as the choices' indexes (0..N-1)
  and the processor reads the value the host sends as an index, but the scale points come out
  on a 0..1 scale (0, 0.2, ... 1), so a host that offers the labels would send the wrong choice
  ("Vocal" as 0.2 reaches the processor as General). Each label is put at its own index.
- Units: a parameter named with --unit gets `units:unit units:UNIT` (pc, db), so hosts show it.
- Control ports: every parameter becomes an input control port (index N, N+1, ... in the
  processor's order, symbol the parameter's ID) with its name, range, default, unit, scale points
  and properties, and is no longer declared as a patch property. The binary's own entry points
  carry the ports' values to the processor; N must follow JUCE's last port.
- Whole steps: a parameter named with --integer moves in whole steps (the processor holds only
  those), and its port says so with lv2:integer, so hosts offer no value between them.
- Finer steps: a parameter named with --step holds only the values its range's low end plus a
  multiple of STEP (0.1 dB), and its port says how many with pprop:rangeSteps, so a host's
  control moves in those steps.
- Presets: JUCE lists one preset per program in manifest.ttl; the plug-in's single program has
  no name and does nothing, and hosts show it as an empty preset. A preset without a label is
  left out.
- The window's size: the plug-in's own size chips and corner grip size the window, and hosts
  must follow them down as well as up, which GTK hosts (jalv, Ardour) do only for a window the
  user may not resize. JUCE declares ui:noUserResize in ui.ttl, which lilv has not read when a
  host asks (it reads a UI's own file only on demand), so hosts make a resizable window that keeps
  its largest size around a smaller plug-in. The UI's entry in manifest.ttl, which every host
  reads first, declares it.
- The maker's mailbox: JUCE writes `foaf:mbox <>` when no address is configured, which tools
  resolve to the file's own URL; the empty field is left out.

The file is rewritten only when something changed, and running it again changes nothing.
Exit code 1 when the file does not look as expected (a choice whose range and scale points do
not line up), so a changed JUCE output fails the build instead of shipping a wrong description.
"""
import argparse
import os
import re
import sys

PARAM_BLOCK = re.compile(r"^plug:(?P<id>[A-Za-z0-9_]+)\n\ta lv2:Parameter ;\n.*?\.\n", re.S | re.M)
SCALE_VALUE = re.compile(r"(rdf:value )(-?[0-9.eE+-]+)( ;)")


def number(block, key):
    m = re.search(r"lv2:" + key + r" (-?[0-9.eE+-]+)", block)
    return float(m.group(1)) if m else None


def fmt(v):
    return str(int(v)) if float(v).is_integer() else repr(v)


def mend_choice(pid, block):
    """Scale points of an enumeration at the indexes its range declares."""
    if "lv2:enumeration" not in block or "lv2:toggled" in block:
        return block
    values = SCALE_VALUE.findall(block)
    lo, hi = number(block, "minimum"), number(block, "maximum")
    if lo is None or hi is None or hi - lo != len(values) - 1:
        raise ValueError(f"{pid}: range {lo}..{hi} does not hold its {len(values)} choices as indexes")
    counter = iter(range(len(values)))
    return SCALE_VALUE.sub(lambda m: m.group(1) + fmt(lo + next(counter)) + m.group(3), block)


def add_unit(block, unit):
    if "units:unit" in block:
        return re.sub(r"units:unit units:[A-Za-z]+", "units:unit units:" + unit, block)
    return re.sub(r"(\tlv2:maximum [^\n;]+?)(\s*;|\s*\.)", lambda m: m.group(1) + " ;\n\tunits:unit units:" + unit + m.group(2), block, count=1)


PORT_INDEX = re.compile(r"lv2:index ([0-9]+) ;")
PROPERTY_LIST = re.compile(r"\tpatch:(writable|readable)\n(\t\tplug:[A-Za-z0-9_]+ [,;]\n)+")
LAST_PORT_END = re.compile(r"\t\] ;\n(\topts:supportedOption)")


def port_block(index, pid, block, integers=(), steps=None):
    """The input control port of one parameter block."""
    label = re.search(r'rdfs:label "([^"]*)"', block).group(1)
    lines = [
        "\t\ta lv2:InputPort , lv2:ControlPort ;",
        f"\t\tlv2:index {index} ;",
        f'\t\tlv2:symbol "{pid}" ;',
        f'\t\tlv2:name "{label}" ;',
    ]
    for key in ("default", "minimum", "maximum"):
        v = number(block, key)
        if v is None:
            raise ValueError(f"{pid}: no lv2:{key}")
        lines.append(f"\t\tlv2:{key} {fmt(v)} ;")
    unit = re.search(r"units:unit (units:[A-Za-z]+)", block)
    if unit:
        lines.append(f"\t\tunits:unit {unit.group(1)} ;")
    if steps and pid in steps:
        count = (number(block, "maximum") - number(block, "minimum")) / steps[pid]
        if abs(count - round(count)) > 1e-6 or round(count) < 1:
            raise ValueError(f"{pid}: its range does not hold a whole number of steps of {steps[pid]}")
        lines.append(f"\t\tpprop:rangeSteps {round(count) + 1} ;")
    props = re.search(r"lv2:portProperty ([^;]+?)\s*;", block)
    names = [p.strip() for p in props.group(1).split(",")] if props else []
    if (names or pid in integers) and "lv2:integer" not in names:
        names.append("lv2:integer")
    if names:
        lines.append("\t\tlv2:portProperty " + " , ".join(names) + " ;")
    points = [(m.group(1), m.group(2)) for m in
              re.finditer(r'rdfs:label "([^"]*)" ;\s*rdf:value (-?[0-9.eE+-]+) ;', block)] if "lv2:scalePoint" in block else []
    if points:
        lines.append("\t\tlv2:scalePoint " + " , ".join(
            f'[\n\t\t\trdfs:label "{lab}" ;\n\t\t\trdf:value {val} ;\n\t\t]' for lab, val in points) + " ;")
    return "\n".join(lines)


def as_ports(text, first_port, integers=(), steps=None):
    """The parameters as input control ports after JUCE's last port, instead of properties."""
    blocks = {m.group("id"): m.group(0) for m in PARAM_BLOCK.finditer(text)}
    if not blocks:
        return text  # already ports
    order = re.search(r"\tpatch:writable\n((?:\t\tplug:[A-Za-z0-9_]+ [,;]\n)+)", text)
    if order is None:
        raise ValueError("no patch:writable list of the parameters")
    ids = re.findall(r"plug:([A-Za-z0-9_]+)", order.group(1))
    if sorted(ids) != sorted(blocks):
        raise ValueError("the writable list and the parameters differ")
    used = [int(i) for i in PORT_INDEX.findall(text)]
    if max(used) + 1 != first_port:
        raise ValueError(f"JUCE's last port is {max(used)}, the parameters' ports start at {first_port}")
    ports = "".join("\t] , [\n" + port_block(first_port + n, pid, blocks[pid], integers, steps) + "\n" for n, pid in enumerate(ids))
    text, found = LAST_PORT_END.subn(lambda m: ports + "\t] ;\n" + m.group(1), text, count=1)
    if found != 1:
        raise ValueError("no end of the port list")
    text = PROPERTY_LIST.sub("", text)
    return PARAM_BLOCK.sub("", text)


def mend(text, units):
    def one(m):
        pid, block = m.group("id"), m.group(0)
        block = mend_choice(pid, block)
        if pid in units:
            block = add_unit(block, units[pid])
        return block

    text = PARAM_BLOCK.sub(one, text)
    return re.sub(r"\n\t\tfoaf:mbox <> ;", "", text)


PRESET = re.compile(r"^<[^>\n]+>\n\ta pset:Preset ;\n(?:\t[^\n]*\n)*?[^\n]*\.\n\n?", re.M)


def without_empty_presets(text):
    """manifest.ttl without the presets that have an empty label."""
    return PRESET.sub(lambda m: "" if re.search(r'rdfs:label "" ;', m.group(0)) else m.group(0), text)


UI_ENTRY = re.compile(r"^(<[^>\n]+>\n\ta ui:X11UI ;\n(?:\t[^\n]*;\n)*?)(\trdfs:seeAlso <ui\.ttl> \.\n)", re.M)
NO_USER_RESIZE = "\tlv2:optionalFeature ui:noUserResize ;\n"


def ui_not_user_resizable(text):
    """manifest.ttl with the UI declaring ui:noUserResize where every host reads it."""
    if "ui:X11UI" not in text:
        return text  # no window
    if NO_USER_RESIZE in text:
        return text
    mended, found = UI_ENTRY.subn(lambda m: m.group(1) + NO_USER_RESIZE + m.group(2), text, count=1)
    if found != 1:
        raise ValueError("no UI entry ending in its rdfs:seeAlso <ui.ttl>")
    return mended


def rewrite(path, text, mended):
    if mended != text:
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(mended)
        os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bundle")
    ap.add_argument("--first-parameter-port", type=int, required=True)
    ap.add_argument("--unit", action="append", default=[], help="ID=UNIT, UNIT one of pc, db")
    ap.add_argument("--integer", action="append", default=[], help="ID of a parameter in whole steps")
    ap.add_argument("--step", action="append", default=[], help="ID=STEP of a parameter in steps finer than 1")
    a = ap.parse_args()
    steps = {}
    for st in a.step:
        pid, _, step = st.partition("=")
        try:
            steps[pid] = float(step)
        except ValueError:
            sys.exit(f"lv2-dsp-ttl: no step in {st!r}")
        if not steps[pid] > 0:
            sys.exit(f"lv2-dsp-ttl: no step in {st!r}")
    units = {}
    for u in a.unit:
        pid, _, unit = u.partition("=")
        if unit not in ("pc", "db"):
            sys.exit(f"lv2-dsp-ttl: unknown unit in {u!r}")
        units[pid] = unit
    path = os.path.join(a.bundle, "dsp.ttl")
    text = open(path, encoding="utf-8").read()
    try:
        mended = mend(text, units)
        missing = [pid for pid in units if not re.search(r"^plug:" + pid + r"\n", mended, re.M)]
        if missing and PARAM_BLOCK.search(mended):
            raise ValueError(f"no parameter {', '.join(missing)}")
        unknown = [pid for pid in a.integer + list(steps) if PARAM_BLOCK.search(mended) and not re.search(r"^plug:" + pid + r"\n", mended, re.M)]
        if unknown:
            raise ValueError(f"no parameter {', '.join(unknown)}")
        mended = as_ports(mended, a.first_parameter_port, set(a.integer), steps)
    except ValueError as e:
        sys.exit(f"lv2-dsp-ttl: {path}: {e}")
    rewrite(path, text, mended)
    manifest = os.path.join(a.bundle, "manifest.ttl")
    if os.path.exists(manifest):
        text = open(manifest, encoding="utf-8").read()
        try:
            mended = ui_not_user_resizable(without_empty_presets(text))
        except ValueError as e:
            sys.exit(f"lv2-dsp-ttl: {manifest}: {e}")
        rewrite(manifest, text, mended)


if __name__ == "__main__":
    main()
