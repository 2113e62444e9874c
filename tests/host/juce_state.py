"""JUCE's forms of a processor state, shared by the host checks that drive real hosts.

JUCE's LV2 wrapper keeps the processor state as the text of MemoryBlock::toBase64Encoding
("SIZE." + 6-bit groups, little-endian bit order, alphabet ".A-Za-z0-9+"); the processor state
itself is JUCE's copyXmlToBinary block ("VC2!" + uint32 size + XML text).
"""
import struct
import xml.etree.ElementTree as ET

ALPHA = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_b64(data):
    nchars = (len(data) * 8 + 5) // 6
    out = []
    for g in range(0, len(data), 3):
        v = int.from_bytes(data[g:g + 3], "little")
        out.extend(ALPHA[(v >> (6 * k)) & 63] for k in range(4))
    return f"{len(data)}." + "".join(out[:nchars])


def juce_unb64(text):
    size, body = text.strip().split(".", 1)
    size = int(size)
    out = bytearray(size + 3)
    rev = {c: i for i, c in enumerate(ALPHA)}
    for i, ch in enumerate(body):
        v = rev[ch]
        for k in range(6):
            if (v >> k) & 1:
                b = i * 6 + k
                if b // 8 < len(out):
                    out[b // 8] |= 1 << (b % 8)
    return bytes(out[:size])


def state_values(state):
    """id -> value of the parameters inside a processor state."""
    i = state.find(b"VC2!")
    if i < 0:
        return {}
    n = struct.unpack_from("<I", state, i + 4)[0]
    root = ET.fromstring(state[i + 8:i + 8 + n].rstrip(b"\0").decode())
    return {e.get("id"): float(e.get("value")) for e in root.iter() if e.get("id") and e.get("value")}
