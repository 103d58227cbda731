# Reads object-cache records (type 130) from hex lines on standard input,
# from the record layout alone, and prints one line per entry:
# slot, name, second name, A, B, kind, then the payload: a text, the PNG's
# size and its top-left pixel as PIL decodes it, or the packed array's count,
# element size and bytes in hex. The header goes first as "slots written".
import io
import struct
import sys

from PIL import Image


def name(rec, o):
    end = o
    while rec[end:end + 2] != b"\0\0":
        end += 2
    return rec[o:end].decode("utf-16-le"), end + 2


for line in sys.stdin:
    rec = bytes.fromhex(line.strip())
    length, rtype, kind0, slots, count = struct.unpack_from("<IHHII", rec, 0)
    assert length == len(rec) and rtype == 130 and kind0 == 0, (length, rtype, kind0)
    print("header", slots, count)
    o = 16
    for _ in range(count):
        (slot,) = struct.unpack_from("<I", rec, o)
        n1, o = name(rec, o + 4)
        n2, o = name(rec, o)
        a, b, kind = struct.unpack_from("<III", rec, o)
        o += 12
        if kind == 1:
            text, o = name(rec, o)
            payload = text
        elif kind == 2:
            zero, n = struct.unpack_from("<II", rec, o)
            assert zero == 0
            img = Image.open(io.BytesIO(rec[o + 8:o + 8 + n])).convert("RGBA")
            payload = "%dx%d %02x%02x%02x%02x" % ((img.width, img.height) + img.getpixel((0, 0)))
            o += 8 + n
        elif kind == 3:
            zero, count_, size, grow, align = struct.unpack_from("<HIIII", rec, o)
            o += 18
            payload = "%d %d %s" % (count_, size, rec[o:o + count_ * size].hex())
            o += count_ * size
        else:
            payload = "-"
        print(slot, n1 or "-", n2 or "-", a, b, kind, payload)
    assert o == len(rec), (o, len(rec))
