#!/usr/bin/env python3
"""An independent reader and writer of Velmora drawing files.

Written from the published description of the drawing file (header, record
frame, sublist markers, table-block frames, the common entity header of every
version, strings, record types) alone, without looking at the program's own
code, so that the tests can judge the program's files with a second opinion.

It reads all three generations (the 16-byte header of versions 40 and up, the
128-byte header of the older ones) and writes versions 49 and 25 from a plain
description. Imploded bodies are decoded by an outside command named in the
environment variable VELFILE_EXPLODE (it reads the imploded bytes on standard
input and writes the decoded ones on standard output).

Use as a module (read_file, parse, build) or from the command line:
    velfile.py dump FILE            the records as JSON
    velfile.py write LAYOUT.json OUT  a file from a JSON description
"""

import json
import os
import struct
import subprocess
import sys

MAGICS = (b"ZOLV", b"MRQX")
OLD_TEXT = b"VEL (Velmora for Windows) 7.6X.XX"

# Record types whose classes carry a fill record after the common header.
FILL_TYPES = {4, 6, 8, 12, 13, 16, 24, 27, 42, 70,
              # graphic shapes, links, pages, books, data grids, indexes,
              # tool palettes and calendars keep a fill record too
              60, 71, 72, 73, 74, 75, 224, 226}

# Types that are not entities: table blocks, the object cache, the
# named-object index and attributes have no common entity header.
NON_ENTITY_TYPES = {0, 130, 131, 254}

# Old-numbered containers (versions 21 and below): fixed size of the
# container's own data, frame included.
OLD_CONTAINERS = {17: 26, 18: 24, 28: 84, 29: 132}

EXTENSION_VERSIONS = [
    (".vel", 24), (".vmt", 24), (".vsc", 25), (".vm7", 25), (".vt7", 25),
    (".vg7", 25), (".vs7", 25), (".vmdwg", 49), (".vmtpl", 49),
    (".vmlib", 49), (".vmcat", 49),
]

MAX_DEPTH_KEPT = 63


class FormatError(Exception):
    pass


def version_for_path(path):
    """The version a save to this path uses; 24 means nothing is written."""
    lower = path.lower()
    for ext, ver in EXTENSION_VERSIONS:
        if lower.endswith(ext):
            return ver
    return 24


def u16(b, o):
    return struct.unpack_from("<H", b, o)[0]


def u32(b, o):
    return struct.unpack_from("<I", b, o)[0]


def f32(b, o):
    return struct.unpack_from("<f", b, o)[0]


def read_str(body, offset, version):
    """A text at offset: UTF-16LE up to a zero unit from version 40 on,
    8-bit bytes up to a zero byte before. Answers (text, next offset);
    raises FormatError when the terminator is missing."""
    if version >= 40:
        o = offset
        units = []
        while True:
            if o + 2 > len(body):
                raise FormatError("text without its terminator")
            u = u16(body, o)
            o += 2
            if u == 0:
                break
            units.append(u)
        raw = b"".join(struct.pack("<H", u) for u in units)
        return raw.decode("utf-16-le", errors="surrogatepass"), o
    end = body.find(b"\0", offset)
    if end < 0:
        raise FormatError("text without its terminator")
    return "".join(chr(c) for c in body[offset:end]), end + 1


def write_str(text, version):
    if text is None:
        text = ""
    if version >= 40:
        return text.encode("utf-16-le", errors="surrogatepass") + b"\0\0"
    return bytes(c if c < 256 else ord("_") for c in (ord(ch) for ch in text)) + b"\0"


def pen_from_code(code):
    return 0 if code == 0 else max(1, (code + 13) // 26)


def legacy_colour_index(c):
    return 0x01000000 | c


def old_line_style(n):
    if n == 0:
        return 0
    r = n + 1
    return 0 if r == 22 else r


# ---------------------------------------------------------------- header

def parse_header(data):
    if len(data) >= 4 and data[:4] in MAGICS:
        if len(data) < 16:
            raise FormatError("file shorter than its 16-byte header")
        return {
            "generation": "current",
            "magic": data[:4].decode("ascii"),
            "version": u16(data, 4),
            "reserved6": data[6],
            "compressed": data[7] == 1,
            "reserved8": data[8:16].hex(),
            "ids_kept": True,
            "size": 16,
        }
    if len(data) < 128:
        raise FormatError("file shorter than its 128-byte header")
    return {
        "generation": "older" if data[47] >= 25 else "oldest",
        "version": data[47],
        "compressed": data[48] != 0,
        "ids_kept": data[49] != 0,
        "byte127": data[127],
        "size": 128,
    }


def build_header(version, keep=None):
    """keep: the 16 header bytes read, for a current file written back."""
    if version >= 40:
        head = bytearray(keep[:16] if keep else bytes(16))
        head[0:4] = b"ZOLV"
        struct.pack_into("<H", head, 4, version)
        head[7] = 0
        return bytes(head)
    head = bytearray(128)
    text = OLD_TEXT + b" " * (44 - len(OLD_TEXT))
    head[0:44] = text
    head[44:46] = b"\r\n"
    head[46] = 0x1A
    head[47] = version
    head[127] = 0xFF
    return bytes(head)


# ---------------------------------------------------------------- entity header

def parse_entity_header(rec, version, ids_kept, rtype):
    """The common entity header of one record: the fields and the offset
    where the class's own data starts."""
    h = {}
    has_fill = rtype in FILL_TYPES
    if version >= 40:
        if len(rec) < 10:
            raise FormatError("entity record shorter than its header")
        h["colour"] = u32(rec, 6)
        o = 10
        if version == 40:
            names = ["old_fill_colour", "layer", "flags", "id"]
        elif version <= 46:
            names = ["layer", "flags", "id"]
        elif version == 47:
            names = ["line_style", "layer", "flags", "id"]
        else:
            names = ["line_style", "pen", "layer", "flags", "id"]
        for n in names:
            if o + 4 > len(rec):
                raise FormatError("entity record shorter than its header")
            h[n] = u32(rec, o)
            o += 4
        fill = None
        if 40 <= version <= 43 and (h["flags"] & 1):
            h["flags"] &= ~1
            chunks = []
            while True:
                if o + 4 > len(rec):
                    raise FormatError("fill chunk chain runs past the record")
                n = u32(rec, o)
                if n == 0:
                    o += 4
                    break
                if n < 4 or o + n > len(rec):
                    raise FormatError("bad fill chunk length")
                data = rec[o + 4:o + n]
                chunks.append(data.hex())
                if len(data) >= 10 and u32(data, 0) == 256:
                    fill = {"style_number": u16(data, 4), "colour": u32(data, 6), "third": 0}
                o += n
            h["fill_chunks"] = chunks
        if version >= 44 and has_fill:
            if o + 12 > len(rec):
                raise FormatError("entity record shorter than its fill record")
            fill = {"style": u32(rec, o), "colour": u32(rec, o + 4), "third": u32(rec, o + 8)}
            o += 12
        elif fill is None and has_fill:
            if version == 40:
                fill = {"style_number": 1, "colour": h["old_fill_colour"], "third": 0}
            else:
                fill = {"style_number": 0, "colour": 0, "third": 0}
        if has_fill:
            h["fill"] = fill
        if 45 <= version <= 48:
            attrs = []
            while True:
                if o + 4 > len(rec):
                    raise FormatError("attribute chain runs past the record")
                n = u32(rec, o)
                if n == 0:
                    o += 4
                    break
                if n < 8 or o + n > len(rec):
                    raise FormatError("bad attribute chunk length")
                attrs.append({"type": u32(rec, o + 4), "data": rec[o + 8:o + n].hex()})
                o += n
            h["attributes"] = attrs
        return h, o
    if version >= 25:
        if len(rec) < 32:
            raise FormatError("entity record shorter than its header")
        h["pen"] = pen_from_code(rec[5])
        h["colour"] = u32(rec, 6)
        h["fill_colour"] = u32(rec, 10)
        h["fill_style_number"] = u16(rec, 14)
        h["line_style_number"] = u16(rec, 16)
        h["third"] = u16(rec, 18)
        h["layer"] = u16(rec, 20)
        h["float22"] = f32(rec, 22)
        h["id"] = u32(rec, 28) if ids_kept else 0
        return h, 32
    if version == 24:
        if len(rec) < 28:
            raise FormatError("entity record shorter than its header")
        h["colour"] = legacy_colour_index(rec[7])
        h["fill_colour"] = legacy_colour_index(rec[8])
        h["pen"] = pen_from_code(rec[9])
        h["layer"] = u16(rec, 12)
        h["line_style"] = old_line_style(u16(rec, 14))
        h["fill_style_number"] = u16(rec, 18)
        h["float"] = f32(rec, 20)
        h["id"] = u32(rec, 24) if ids_kept else 0
        return h, 28
    if len(rec) < 24:
        raise FormatError("entity record shorter than its header")
    h["colour"] = legacy_colour_index(rec[6])
    h["fill_colour"] = h["colour"]
    h["pen"] = 0
    h["layer"] = u16(rec, 8)
    h["line_style"] = old_line_style(u16(rec, 10))
    h["fill_style_number"] = u16(rec, 14)
    h["float"] = f32(rec, 16)
    h["id"] = u32(rec, 20) if ids_kept else 0
    return h, 24


# ---------------------------------------------------------------- records

def _frame(rec, version):
    if version >= 40:
        return u16(rec, 4), u16(rec, 6)
    return rec[4], rec[5]


def _table_entries(body, version):
    """Entries nested in a table's body (versions below 40): each a uint32
    length counting itself, then the entry's data."""
    entries = []
    o = 0
    while o + 4 <= len(body):
        n = u32(body, o)
        if n < 4 or o + n > len(body):
            break
        entries.append({"data": body[o + 4:o + n].hex()})
        o += n
    return entries


def _make_record(rec, start, version, ids_kept):
    rtype, kind = _frame(rec, version)
    r = {"offset": start, "length": len(rec), "type": rtype, "children": []}
    if rtype == 0:
        r["kind"] = kind
        if version >= 40:
            r["id"] = u32(rec, 8) if len(rec) >= 12 else 0
            r["body"] = rec[12:].hex()
        elif version >= 25:
            body = rec[6:]
            r["body"] = body.hex()
            r["entries"] = _table_entries(body, version)
        else:
            body = rec[12:]
            r["body"] = body.hex()
            r["entries"] = _table_entries(body, version)
    elif rtype == 254 and version >= 40:
        r["kind"] = kind
        r["body"] = rec[8:].hex()
    elif rtype in (130, 131) and version >= 25:
        r["body"] = rec.hex()
    else:
        try:
            h, o = parse_entity_header(rec, version, ids_kept, rtype)
            r["header"] = h
            r["body"] = rec[o:].hex()
        except FormatError as e:
            r["damaged"] = str(e)
            r["body"] = rec.hex()
    return r


def parse(data):
    """Parses a whole file: answers {"header": ..., "records": [...],
    "stopped": reason or None}."""
    head = parse_header(data)
    body = data[head["size"]:]
    if head["compressed"]:
        body = explode(body)
    version = head["version"]
    ids_kept = head["ids_kept"]
    top = []
    stack = []          # lists kept to return to
    current = top
    last = None         # the object a begin marker opens
    o = 0
    stopped = None
    depth = 0
    old_container_ends = []  # (end offset, list to return to) for version <= 21
    while o < len(body):
        while old_container_ends and o >= old_container_ends[-1][0]:
            current = old_container_ends.pop()[1]
        if o + 4 > len(body):
            stopped = "truncated length"
            break
        n = u32(body, o)
        if n == 0:
            stopped = "record of length 0"
            break
        if n == 4:
            if old_container_ends:
                current = old_container_ends.pop()[1]
            elif stack:
                current = stack.pop()
            depth = max(0, depth - 1)
            last = None
            o += 4
            continue
        if n == 5:
            if o + 5 > len(body):
                stopped = "truncated marker"
                break
            b = body[o + 4]
            if b == 0:
                if last is not None:
                    depth += 1
                    if depth <= MAX_DEPTH_KEPT:
                        stack.append(current)
                    current = last["children"]
                    last = None
            elif b == 1:
                if stack:
                    current = stack.pop()
                depth = max(0, depth - 1)
                last = None
            o += 5
            continue
        if n < 6 or o + n > len(body):
            stopped = "record runs past the data"
            break
        rec = body[o:o + n]
        r = _make_record(rec, o, version, ids_kept)
        current.append(r)
        last = None if r["type"] == 221 else r
        if version <= 21 and r["type"] in OLD_CONTAINERS:
            fixed = OLD_CONTAINERS[r["type"]]
            r["body"] = rec[:fixed].hex()
            old_container_ends.append((o + n, current))
            current = r["children"]
            o += fixed
            continue
        o += n
    return {"header": head, "records": top, "stopped": stopped}


def explode(data):
    cmd = os.environ.get("VELFILE_EXPLODE")
    if not cmd:
        raise FormatError("imploded body and no VELFILE_EXPLODE command to decode it")
    out = subprocess.run(cmd, shell=True, input=data, capture_output=True, check=True)
    return out.stdout


def read_file(path):
    with open(path, "rb") as f:
        return parse(f.read())


# ---------------------------------------------------------------- writer

def _entity_header_bytes(rtype, h, version, body_len):
    """The common entity header in the written layouts (49 and 25)."""
    if version >= 40:
        fill = h.get("fill") if rtype in FILL_TYPES else None
        size = 30 + (12 if rtype in FILL_TYPES else 0)
        out = struct.pack("<IHIIIIII", size + body_len, rtype, h.get("colour", 0),
                          h.get("line_style", 0), h.get("pen", 0), h.get("layer", 0),
                          h.get("flags", 0), h.get("id", 0))
        if rtype in FILL_TYPES:
            fill = fill or {}
            out += struct.pack("<III", fill.get("style", 0), fill.get("colour", 0),
                               fill.get("third", 0))
        return out
    return struct.pack("<IBBIIHHHHfHI", 32 + body_len, rtype, h.get("pen", 0) * 26,
                       h.get("colour", 0), h.get("fill_colour", 0),
                       h.get("fill_style_number", 0), h.get("line_style_number", 0),
                       h.get("third", 0), h.get("layer", 0), 0.0, 0, h.get("id", 0))


def _record_bytes(r, version):
    rtype = r["type"]
    body = bytes.fromhex(r.get("body", ""))
    if rtype == 0:
        if version >= 40:
            return struct.pack("<IHHI", 12 + len(body), 0, r.get("kind", 0), r.get("id", 0)) + body
        entries = b"".join(struct.pack("<I", 4 + len(bytes.fromhex(e["data"])))
                           + bytes.fromhex(e["data"]) for e in r.get("entries", []))
        return struct.pack("<IBB", 6 + len(body) + len(entries), 0, r.get("kind", 0)) + body + entries
    if rtype == 254:
        return struct.pack("<IHH", 8 + len(body), 254, r.get("kind", 0)) + body
    if rtype in (130, 131):
        return body
    return _entity_header_bytes(rtype, r.get("header", {}), version, len(body)) + body


def _write_list(records, version, out):
    for r in records:
        out += _record_bytes(r, version)
        kids = r.get("children", [])
        if kids:
            out += struct.pack("<IB", 5, 0)
            _write_list(kids, version, out)
            out += struct.pack("<IB", 5, 1)


def build(layout):
    """A file from {"version": 49 or 25, "records": [...]} where each record
    is {"type", "kind", "id", "header": {...}, "body": hex, "children": [...]}
    (table entries of version 25 as "entries": [{"data": hex}])."""
    version = layout.get("version", 49)
    if version < 25:
        raise FormatError("versions below 25 are not written")
    keep = bytes.fromhex(layout["keep_header"]) if layout.get("keep_header") else None
    out = bytearray(build_header(version, keep))
    _write_list(layout["records"], version, out)
    return bytes(out)


def main(argv):
    if len(argv) >= 3 and argv[1] == "dump":
        json.dump(read_file(argv[2]), sys.stdout, indent=1)
        print()
        return 0
    if len(argv) >= 4 and argv[1] == "write":
        with open(argv[2]) as f:
            layout = json.load(f)
        with open(argv[3], "wb") as f:
            f.write(build(layout))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
