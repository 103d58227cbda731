#!/usr/bin/python3
# Writes the binary seeds of the shell's fuzz targets: cursor files, a BMP
# and a PNG offered on the clipboard, and fonts, whole and damaged (cut
# short, tables overwritten), among them an OTF whose glyph is a vertical
# line, which renders to rows of no width.
#   make_shell_seeds.py <fuzz/seeds folder>
import io
import pathlib
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

out = pathlib.Path(sys.argv[1])


def cursor(w, h, hot, bpp=32):
    pixels = bytes([0x40, 0x80, 0x20, 0xFF]) * (w * h)
    mask = bytes(((w + 31) // 32) * 4 * h)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return struct.pack("<HHH", 0, 2, 1) + entry + image


def bmp(w, h):
    pixels = bytes([0x20, 0x40, 0x80, 0]) * (w * h)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    return info + pixels  # the clipboard's form: no file header


def png(w, h):
    raw = b"".join(b"\0" + bytes([0x80, 0x40, 0x20]) * w for _ in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def font(cff):
    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder([".notdef", "A", "g"])
    fb.setupCharacterMap({ord("A"): "A", ord("g"): "g"})
    if cff:
        def glyph(points):
            pen = T2CharStringPen(600, None)
            pen.moveTo(points[0])
            for p in points[1:]:
                pen.lineTo(p)
            pen.closePath()
            return pen.getCharString()
        empty = T2CharStringPen(500, None).getCharString()
        # "A" is a vertical line on the origin: rows, no width.
        fb.setupCFF("Seed", {"FullName": "Seed"},
                    {".notdef": empty, "A": glyph([(0, 0), (0, 700), (0, 350)]),
                     "g": glyph([(50, -200), (550, -200), (300, 500)])}, {})
    else:
        def glyph(points):
            pen = TTGlyphPen(None)
            pen.moveTo(points[0])
            for p in points[1:]:
                pen.lineTo(p)
            pen.closePath()
            return pen.glyph()
        fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": glyph([(0, 0), (0, 700), (0, 350)]),
                      "g": glyph([(50, -200), (550, -200), (300, 500)])})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (600, 0), "g": (600, 50)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seed", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    b = io.BytesIO()
    fb.save(b)
    return b.getvalue()


(out / "cursor").mkdir(parents=True, exist_ok=True)
(out / "cursor" / "arrow.cur").write_bytes(cursor(16, 16, (3, 2)))
(out / "cursor" / "big.cur").write_bytes(cursor(0, 0, (40, 40)))  # 0 stands for 256
(out / "cursor" / "short.cur").write_bytes(cursor(32, 32, (1, 1))[:70])
(out / "clipconv").mkdir(parents=True, exist_ok=True)
(out / "clipconv" / "bmp").write_bytes(b"\x04" + bmp(4, 3))
(out / "clipconv" / "png").write_bytes(b"\x08" + png(3, 2))
(out / "font").mkdir(parents=True, exist_ok=True)
for name, data in (("line.ttf", font(False)), ("line.otf", font(True))):
    (out / "font" / name).write_bytes(data)
    (out / "font" / ("cut-" + name)).write_bytes(data[: len(data) // 2])
    damaged = bytearray(data)
    for k in range(64, len(damaged), 97):
        damaged[k] ^= 0x5A
    (out / "font" / ("flipped-" + name)).write_bytes(bytes(damaged))
