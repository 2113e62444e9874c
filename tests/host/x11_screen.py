#!/usr/bin/env python3
"""Looks at an X display through libX11 (no extra packages): lists the mapped windows of a
given size, and writes a screenshot of the whole screen as a PNG.

    x11_screen.py find WIDTH HEIGHT   prints the ids of mapped windows of that size; exit 1 if none
    x11_screen.py shot OUT.png        writes the screen (24-bit) to OUT.png
"""

import ctypes
import ctypes.util
import struct
import sys
import zlib

ZPIXMAP = 2
IS_VIEWABLE = 2


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
    ]


def open_x():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the X display")
    return x, display


def windows(x, display, window):
    """Every window below `window`, depth first, with its attributes."""
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(count)):
        return
    ids = [children[i] for i in range(count.value)]
    if children:
        x.XFree(children)
    for child in ids:
        attributes = XWindowAttributes()
        if x.XGetWindowAttributes(display, child, ctypes.byref(attributes)):
            yield child, attributes
        yield from windows(x, display, child)


def find(width, height):
    x, display = open_x()
    found = [w for w, a in windows(x, display, x.XDefaultRootWindow(display))
             if a.map_state == IS_VIEWABLE and a.width == width and a.height == height]
    x.XCloseDisplay(display)
    for w in found:
        print(hex(w))
    return 0 if found else 1


def png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


def shot(path):
    x, display = open_x()
    root = x.XDefaultRootWindow(display)
    attributes = XWindowAttributes()
    x.XGetWindowAttributes(display, root, ctypes.byref(attributes))
    w, h = attributes.width, attributes.height
    image = x.XGetImage(display, root, 0, 0, w, h, 0xFFFFFFFF, ZPIXMAP)
    if not image:
        sys.exit("cannot read the screen")
    img = image.contents
    if img.bits_per_pixel != 32:
        sys.exit("unexpected screen format: %d bits a pixel" % img.bits_per_pixel)
    data = ctypes.string_at(img.data, img.bytes_per_line * h)
    rows = []
    for y in range(h):
        line = data[y * img.bytes_per_line: y * img.bytes_per_line + 4 * w]
        # Little-endian 0x00RRGGBB pixels: bytes B, G, R, X.
        rgb = bytearray(3 * w)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    x.XFree(image)
    x.XCloseDisplay(display)
    png(path, w, h, rows)
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "find":
        return find(int(argv[2]), int(argv[3]))
    if len(argv) == 3 and argv[1] == "shot":
        return shot(argv[2])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
