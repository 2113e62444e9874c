#!/usr/bin/python3
"""Helpers of ardour_window_edits.sh for an Ardour 7 session holding Gainwright (LV2 and VST3).

  saved_edits.py open-windows SESSION.ardour    the session reopens with every Gainwright's window
                                                open (Ardour keeps open plug-in windows in the
                                                session's <Extra><UI> as <Window name="P-ROUTE-ID"
                                                visible="1" .../>)
  saved_edits.py decisions SESSION.ardour       TRACK FORMAT decisions=N rejects=N, per Gainwright
                                                as the session saved it
"""
import base64
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from juce_state import juce_unb64  # noqa: E402


def gainwrights(session):
    """(track, format, route id, processor element) of every Gainwright in the session."""
    for route in ET.parse(session).getroot().iter("Route"):
        for p in route.iter("Processor"):
            if p.get("name") == "Gainwright" and p.get("type") in ("lv2", "vst3"):
                yield route.get("name"), p.get("type"), route.get("id"), p


def open_windows(session):
    text = open(session).read()
    windows = "".join(
        f'<Window name="P-{rid}-{p.get("id")}" visible="1" x-off="{40 + 60 * i}" y-off="{40 + 40 * i}" x-size="1120" y-size="700"/>'
        for i, (_, _, rid, p) in enumerate(gainwrights(session)))
    ui = f"<UI>{windows}</UI>"
    if "<Extra>" in text:
        text = text.replace("<Extra>", "<Extra>" + ui, 1)
    else:
        text = text.replace("</Session>", f"<Extra>{ui}</Extra></Session>", 1)
    open(session, "w").write(text)


def processor_state(session, fmt, p):
    """The processor's own state block ("VC2!" + size + XML) as the session holds it."""
    if fmt == "lv2":
        ttl = os.path.join(os.path.dirname(os.path.abspath(session)), "plugins", p.get("id"),
                           p.find("lv2").get("state-dir"), "state.ttl")
        m = re.search(r'StateString>\s*"(?:"")?([^"]+)"', open(ttl).read())
        return juce_unb64(m.group(1)) if m else b""
    chunk = p.find(".//chunk")
    return base64.b64decode(chunk.text.strip()) if chunk is not None and chunk.text else b""


def decisions(session):
    for track, fmt, _, p in gainwrights(session):
        state = processor_state(session, fmt, p)
        i = state.find(b"VC2!")
        found = []
        if i >= 0:
            n = struct.unpack_from("<I", state, i + 4)[0]
            found = re.findall(rb'<D f="-?\d+" d="(\d+)"', state[i + 8:i + 8 + n])
        rejects = sum(1 for d in found if d == b"2")
        print(f"{track} {fmt} decisions={len(found)} rejects={rejects}")


def main():
    cmd, session = sys.argv[1], sys.argv[2]
    {"open-windows": open_windows, "decisions": decisions}[cmd](session)


if __name__ == "__main__":
    main()
