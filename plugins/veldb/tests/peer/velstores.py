#!/usr/bin/env python3
"""Reads the two packed records a drawing file keeps beside its entities:
the object cache (record type 130) and the named-object index (131).

Written from the description of the two records alone, so that the tests
judge what the program writes with a second opinion. velfile.py hands these
records over whole (frame included); decode() answers a dict, or raises
FormatError for a record that does not hold together.

    object cache:       {"type": 130, "slots": n, "entries": [
                            {"slot", "name", "name2", "a", "b", "kind",
                             "text" | "png": {"width", "height", "size"} |
                             "array": {"count", "size", "grow", "align",
                                       "data": hex}}]}
    named-object index: {"type": 131, "entries": [{"id", "name"}]}
"""

import struct

PNG_MAGIC = b"\x89PNG\r\n\x1a\n"


class FormatError(Exception):
    pass


class _Cursor:
    def __init__(self, data, pos):
        self.data = data
        self.pos = pos

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise FormatError("field past the end of the record at %d" % self.pos)
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def text(self):
        units = bytearray()
        while True:
            unit = self.take(2)
            if unit == b"\0\0":
                return units.decode("utf-16-le")
            units += unit


def _png(data):
    if len(data) < 24 or data[:8] != PNG_MAGIC or data[12:16] != b"IHDR":
        raise FormatError("image payload is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    return {"width": width, "height": height, "size": len(data)}


def _payload(cur, kind):
    if kind == 1:
        return {"text": cur.text()}
    if kind == 2:
        zero = cur.u32()
        if zero != 0:
            raise FormatError("image payload does not start with 0")
        return {"png": _png(cur.take(cur.u32()))}
    if kind == 3:
        cur.u16()
        count, size, grow, align = (cur.u32() for _ in range(4))
        return {"array": {"count": count, "size": size, "grow": grow, "align": align,
                          "data": cur.take(count * size).hex()}}
    return {}


def decode(record):
    if len(record) < 8:
        raise FormatError("record shorter than its frame")
    length, rtype, zero = struct.unpack_from("<IHH", record)
    if length != len(record):
        raise FormatError("record length %d for %d bytes" % (length, len(record)))
    if zero != 0:
        raise FormatError("frame word after the type is not 0")
    cur = _Cursor(record, 8)
    if rtype == 131:
        count = cur.u32()
        entries = []
        for _ in range(count):
            oid = cur.u32()
            entries.append({"id": oid, "name": cur.text()})
        out = {"type": 131, "entries": entries}
    elif rtype == 130:
        slots = cur.u32()
        count = cur.u32()
        entries = []
        for _ in range(count):
            e = {"slot": cur.u32(), "name": cur.text(), "name2": cur.text(),
                 "a": cur.u32(), "b": cur.u32(), "kind": cur.u32()}
            e.update(_payload(cur, e["kind"]))
            entries.append(e)
        out = {"type": 130, "slots": slots, "entries": entries}
    else:
        raise FormatError("record type %d is neither store" % rtype)
    if cur.pos != len(record):
        raise FormatError("%d bytes after the last entry" % (len(record) - cur.pos))
    return out
