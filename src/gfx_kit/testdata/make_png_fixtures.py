#!/usr/bin/env python3
"""Writes the small PNG fixtures the decoder tests read (run from this folder).

Each image is built here byte by byte so that every colour type, bit depth
and the Adam7 interlace are exactly what the test expects.
"""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, color_type, rows, interlace=0, extra=b""):
    """rows: a list of raw scanline bytes (filter byte added here) or, for
    interlaced images, the list of the seven passes' scanlines."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# 2x2 opaque RGB: red, green / blue, white.
write("opaque_rgb.png", png(2, 2, 8, 2, [bytes([255, 0, 0, 0, 255, 0]),
                                         bytes([0, 0, 255, 255, 255, 255])]))
# 2x1 RGBA: opaque red, then white at alpha 128.
write("alpha_rgba.png", png(2, 1, 8, 6, [bytes([255, 0, 0, 255, 255, 255, 255, 128])]))
# 8x1 grey, 1 bit: 10110000 -> white, black, white, white, black...
write("grey_1bit.png", png(8, 1, 1, 0, [bytes([0b10110000])]))
# 3x1 palette (red, green, blue) with tRNS: index 1 transparent, index 2 alpha 64.
plte = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
trns = chunk(b"tRNS", bytes([255, 0, 64]))
write("palette_trns.png", png(3, 1, 8, 3, [bytes([0, 1, 2])], extra=plte + trns))
# 2x1 RGB 16 bits per sample: (0x12ff, 0x34ff, 0x56ff), (0xffff, 0, 0x8000).
write("rgb_16bit.png", png(2, 1, 16, 2, [struct.pack(">6H", 0x12FF, 0x34FF, 0x56FF,
                                                     0xFFFF, 0, 0x8000)]))


def adam7(width, height, pixel):
    """Scanlines of the seven Adam7 passes of an 8-bit RGB image."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
              (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    rows = []
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            rows.append(b"".join(bytes(pixel(x, y)) for x in xs))
    return rows


def gradient(x, y):
    return (x * 30, y * 30, 200)


# 7x5 interlaced RGB with a distinct colour per pixel.
write("interlaced_rgb.png", png(7, 5, 8, 2, adam7(7, 5, gradient), interlace=1))
# The same opaque image cut short inside its pixel data.
whole = png(7, 5, 8, 2, [b"".join(bytes(gradient(x, y)) for x in range(7)) for y in range(5)])
write("truncated.png", whole[:len(whole) - 30])
# The same images whose compressed data ends cleanly before the last rows.
write("short_rows.png", png(7, 5, 8, 2, [b"".join(bytes(gradient(x, y)) for x in range(7))
                                         for y in range(3)]))
write("short_passes.png", png(7, 5, 8, 2, adam7(7, 5, gradient)[:-2], interlace=1))
