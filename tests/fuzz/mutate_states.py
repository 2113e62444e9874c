#!/usr/bin/env python3
"""Writes mutated project states for a hand-made fuzz run: structure-aware changes of the XML
(deep nesting, many attributes, entities, processing instructions, odd numbers, changed frame
counts, repeated or removed elements, other seeds spliced in) and raw byte changes (bits flipped,
bytes inserted or dropped, cut short, broken UTF-8, a damaged wrapper), one to three per state.

    tests/fuzz/mutate_states.py OUT_FOLDER [--count 10000] [--seed 1] [SEED_STATE ...]

Without seed states it uses tests/fuzz/seeds. The same arguments always give the same files.
Load them with gw_state_fuzz (each file given runs once) or gainwright-host play --state-in.
"""
import argparse
import os
import random
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def unwrap(data):
    end = data.find(b"\0", 8)
    return data[8:end if end >= 0 else len(data)]


def wrap(xml):
    return b"VC2!" + struct.pack("<I", len(xml) + 1) + xml + b"\0"


def block_text(raw):
    """The framework's memory-block text form of raw bytes."""
    out, bits, held, nxt = [], 0, 0, 0
    for _ in range((len(raw) * 8 + 5) // 6):
        if held < 6:
            bits |= (raw[nxt] if nxt < len(raw) else 0) << held
            nxt += 1
            held += 8
        out.append(ALPHABET[bits & 63])
        bits >>= 6
        held -= 6
    return ("%d." % len(raw)) + "".join(out)


def tags(x):
    return re.findall(rb"<([A-Za-z][A-Za-z0-9_:.-]*)", x) or [b"a"]


def element_starts(x):
    return [m.start() for m in re.finditer(rb"<[A-Za-z]", x)] or [0]


def nest(r, x):
    depth = r.choice([2, 10, 62, 63, 64, 65, 100, 1000, 4500, 27000])
    tag = r.choice(tags(x))
    at = r.choice([m.end() for m in re.finditer(rb">", x)] or [len(x)])
    inner = b"<" + tag + b">"
    close = b"</" + tag + b">" if r.random() < 0.8 else b""
    return x[:at] + inner * depth + close * depth + x[at:]


def many_attributes(r, x):
    n = r.choice([127, 128, 129, 500, 5000])
    same = r.random() < 0.3
    attrs = b"".join(b' %s="%d"' % (b"a" if same else b"a%d" % i, i) for i in range(n))
    at = r.choice(element_starts(x))
    end = x.find(b" ", at)
    if end < 0:
        return x
    return x[:end] + attrs + x[end:]


def entity(r, x):
    forms = [b"&foo;", b"&#0;", b"&#xD800;", b"&#99999999;", b"&#x110000;", b"&amp", b"&#;", b"&#x;",
             b"&#12", b"&lt;a&gt;", b"&#60;a>", b"&<a><a>;", b"&AMP;", b"&#x1F600;", b"&#1114111;"]
    at = r.randrange(len(x) + 1)
    return x[:at] + r.choice(forms) + x[at:]


def markup(r, x):
    forms = [b"<?p x?>", b"<?p x?>text", b"<!-- c -->", b"<!-- open", b"<![CDATA[<a><a>]]>", b"<![CDATA[",
             b"<!DOCTYPE G [<!ENTITY e \"<a>\">]>", b"<!x>", b"< a/>", b"<a", b"</", b"</>", b">", b"\"", b"'"]
    at = r.randrange(len(x) + 1)
    return x[:at] + r.choice(forms) + x[at:]


def number(r, x):
    found = list(re.finditer(rb"-?\d+(\.\d+)?", x))
    if not found:
        return x
    m = r.choice(found)
    value = r.choice([b"-1", b"0", b"1", b"1e308", b"-1e308", b"nan", b"inf", b"1e99999", b"9223372036854775807",
                      b"9223372036854775808", b"-9223372036854775809", b"4611686018427387904", b"2147483648",
                      b"9" * r.choice([20, 400]), b"0.5", b"1.5", b"3", b"200000", b"65537", b"7999"])
    return x[:m.start()] + value + x[m.end():]


def frame_count(r, x):
    m = re.search(rb'frames2?="(\d+)\.', x)
    if not m:
        return x
    count = int(m.group(1))
    new = r.choice([0, 1, 27, 28, 29, 56, max(0, count - 1), count + 1, count * 2, 2 ** 31 - 1, 2 ** 31, 10 ** 12])
    return x[:m.start(1)] + b"%d" % new + x[m.end(1):]


def frame_records(r, x):
    """Takes whose records make sense to the parser but not to the audio: few, reordered, extreme."""
    m = re.search(rb'frames2="([^"]*)"', x)
    if not m:
        return x
    records = []
    for _ in range(r.choice([1, 2, 3, 11, 12, 13, 200])):
        hop = r.choice([0, 1, -1, r.randrange(-10 ** 6, 10 ** 6), 2 ** 62, -(2 ** 62), 2 ** 63 - 1])
        values = [r.choice([0.0, -1.0, 1e-30, 1e-3, 1.0, 1e30, float("inf"), float("nan")]) for _ in range(5)]
        records.append(struct.pack("<qfffff", hop, *values))
    return x[:m.start(1)] + block_text(b"".join(records)).encode() + x[m.end(1):]


def repeat_element(r, x):
    found = [m for m in re.finditer(rb"<[A-Za-z][^<>]*/>", x) if len(m.group(0)) < 200]
    if not found:
        return x
    m = r.choice(found)
    return x[:m.end()] + m.group(0) * r.choice([2, 100, 10000, 100000]) + x[m.end():]


def remove_piece(r, x):
    found = list(re.finditer(rb"<[^<>]*>", x))
    if not found:
        return x
    m = r.choice(found)
    return x[:m.start()] + x[m.end():]


def rename_tag(r, x):
    old = r.choice(tags(x))
    new = r.choice([b"params", b"Gainwright", b"Analysis", b"P", b"D", b"L", b"C", b"x\xc3\xa9", b"1", b"_"])
    return x.replace(b"<" + old, b"<" + new, 1)


def splice(r, x, seeds):
    other = unwrap(r.choice(seeds))
    a, b = r.randrange(len(x) + 1), r.randrange(len(other) + 1)
    return x[:a] + other[b:]


def flip_bits(r, data):
    if not data:
        return data
    data = bytearray(data)
    for _ in range(r.randint(1, 20)):
        i = r.randrange(len(data))
        data[i] ^= 1 << r.randrange(8)
    return bytes(data)


def insert_bytes(r, data):
    at = r.randrange(len(data) + 1)
    return data[:at] + bytes(r.randrange(256) for _ in range(r.randint(1, 16))) + data[at:]


def drop_bytes(r, data):
    a = r.randrange(len(data) + 1)
    return data[:a] + data[a + r.randint(1, 64):]


def cut(r, data):
    return data[:r.randrange(len(data) + 1)]


def broken_utf8(r, data):
    at = r.randrange(8, len(data) + 1) if len(data) > 8 else len(data)
    return data[:at] + r.choice([b"\xc3", b"\xe2\x82", b"\xf0\x9f\x98", b"\xc0\xaf", b"\xed\xa0\x80", b"\xff"]) + data[at:]


def wrapper(r, data):
    data = bytearray(data)
    choice = r.randrange(3)
    if choice == 0 and len(data) >= 4:
        data[r.randrange(4)] ^= 0xff
    elif choice == 1 and len(data) >= 8:
        data[4:8] = struct.pack("<I", r.choice([0, 1, 2 ** 31, 2 ** 32 - 1]))
    else:
        data = data[:r.randrange(12)]
    return bytes(data)


XML_STEPS = [nest, many_attributes, entity, markup, number, number, frame_count, frame_records, repeat_element,
             remove_piece, rename_tag]
RAW_STEPS = [flip_bits, insert_bytes, drop_bytes, cut, broken_utf8, wrapper]


largest = 4 * 1024 * 1024  # no further step once a state is this big


def mutate(r, seeds):
    x = unwrap(r.choice(seeds))
    for _ in range(r.randint(1, 3)):
        if len(x) > largest:
            break
        if r.random() < 0.1:
            x = splice(r, x, seeds)
        else:
            x = r.choice(XML_STEPS)(r, x)
    data = wrap(x)
    if r.random() < 0.35:
        for _ in range(r.randint(1, 2)):
            data = r.choice(RAW_STEPS)(r, data)
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("seeds", nargs="*")
    args = parser.parse_args()

    paths = args.seeds or sorted(os.path.join(HERE, "seeds", f) for f in os.listdir(os.path.join(HERE, "seeds")))
    seeds = [open(p, "rb").read() for p in paths]
    r = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)
    for i in range(args.count):
        with open(os.path.join(args.out, "state-%05d" % i), "wb") as f:
            f.write(mutate(r, seeds))
    print("wrote %d mutated states to %s" % (args.count, args.out))


if __name__ == "__main__":
    sys.exit(main())
