#!/usr/bin/env python3
"""What a loader builds from a drawing file, and old drawings to load.

Written from the description of the drawing file (file header, tables and
their entries, the common entity header, legacy colours, the old record
numbering, sheets and the loader's record walk) alone, without looking at
the program's code. velfile.py reads the record stream and velbodies.py
the entity bodies; this module adds what they leave to the loader:

- the table kinds of files below version 25 (0 header, 3 layers, 4 grids,
  6 line styles, 7 fill styles, 17 fonts) and the entries nested in the
  table records of files below version 40, in every layout;
- entity numbers of layers, styles and fonts turned into the entries they
  name (old files store numbers, current files object ids);
- colours after the legacy conversion of the drawing header's flag;
- the class of the old polyline record, chosen by its bytes;
- the sheet or list each entity lands in.

describe(path) answers a dict that names everything by name, so that a
file and the same drawing saved again (as its own version or as 49) can be
compared with ==. make(version) writes the test drawing of versions 21, 24,
25 (and 49, the same drawing as a current file).

    oldgen.py describe FILE        canonical JSON of what a loader builds
    oldgen.py make VERSION OUT     the test drawing in that version
    oldgen.py compare FILE1 FILE2  where the two drawings differ (not in
                                   their version); exit status 1 when they do
"""

import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import velbodies  # noqa: E402
import velfile  # noqa: E402


class OldGenError(Exception):
    pass


# ------------------------------------------------------------------ bytes

def _u8(b, o):
    if o + 1 > len(b):
        raise OldGenError("byte at %d runs past a record of %d bytes" % (o, len(b)))
    return b[o]


def _unpack(fmt, b, o):
    size = struct.calcsize("<" + fmt)
    if o < 0 or o + size > len(b):
        raise OldGenError("field at %d runs past a record of %d bytes" % (o, len(b)))
    return struct.unpack_from("<" + fmt, b, o)


def _u16(b, o):
    return _unpack("H", b, o)[0]


def _u32(b, o):
    return _unpack("I", b, o)[0]


def _f32(b, o):
    return _unpack("f", b, o)[0]


def _text(b, o, version):
    """A stored text at o: answers (text, offset after its terminator)."""
    try:
        return velfile.read_str(b, o, version)
    except velfile.FormatError as e:
        raise OldGenError(str(e))


def _field_text(b, o, size):
    """An 8-bit text in a fixed field of the old layouts."""
    field = b[o:o + size]
    end = field.find(b"\0")
    return "".join(chr(c) for c in field[:end if end >= 0 else len(field)])


def _nested(body, start):
    """The entries nested in a table body from start: each a uint32 length
    counting itself, the list closed by a uint32 0. Answers
    [(offset of the length field, entry data)]."""
    out = []
    o = start
    while o + 4 <= len(body):
        n = _u32(body, o)
        if n == 0:
            break
        if n < 4 or o + n > len(body):
            raise OldGenError("nested entry at %d of length %d runs past its table" % (o, n))
        out.append((o, body[o + 4:o + n]))
        o += n
    return out


def rnd(x):
    """Floats are compared to six significant digits: old files keep 32-bit
    floats and the percent line spacing of texts is scaled on each read."""
    return float("%.6g" % x)


def _round_all(v):
    if isinstance(v, float):
        return rnd(v)
    if isinstance(v, list):
        return [_round_all(x) for x in v]
    if isinstance(v, dict):
        return {k: _round_all(x) for k, x in v.items()}
    return v


def hexc(c):
    return "0x%08X" % c if isinstance(c, int) else c


# ------------------------------------------------------------------ colours

SYSTEM_COLOURS = {16: "system:button_face", 17: "system:button_text", 18: "system:button_shadow"}


def convert_colour(c, legacy):
    """A colour of a file below version 40 as the loader keeps it: with the
    header's legacy flag a direct colour 0x00RRGGBB gains alpha 0xFF and
    palette entry i (0x01000000 | i) becomes the palette reference 0x100 + i,
    entries 16 to 18 the system's button colours (named, since their value is
    the system's)."""
    if not legacy:
        return c
    if c <= 0xFFFFFF:
        return c | 0xFF000000
    if c >> 24 == 0x01:
        i = c & 0xFF
        return SYSTEM_COLOURS.get(i, 0x100 + i)
    return c


def write_colour(c):
    """How a writer of versions below 40 stores a colour: a colour above
    0xFFFFFF as its low 24 bits, any other value v as palette entry v & 0xFF."""
    if c > 0xFFFFFF:
        return c & 0xFFFFFF
    return 0x01000000 | (c & 0xFF)


# ------------------------------------------------------------------ classes

CLASS_NAMES = {
    1: "CVelPoint2", 2: "CVelLine2", 3: "CVelPath2", 4: "CVelPoly2", 5: "CVelText2",
    6: "CVelCir2", 7: "CVelArc2", 8: "CVelElp2", 9: "CVelElA2", 10: "CVelGroup",
    11: "CVelSymDef", 12: "CVelSymRef", 13: "CVelMPoly2", 14: "CVelLine3", 15: "CVelPath3",
    16: "CVelPoly3", 21: "CVelCir3", 22: "CVelArc3", 24: "CVelMPoly3", 26: "CVelSpline2",
    27: "CVelSPoly2", 28: "CVelLDim2", 29: "CVelCDim2", 30: "CVelADim2", 31: "CVelODim2",
    32: "CVelXPEnt", 36: "CVelSheet", 41: "CVelSpline3", 42: "CVelSPoly3", 45: "CVelBezier2",
    50: "CVelTxItem", 58: "CVelMText", 60: "CVelGShape", 61: "CVelGSLink", 70: "CVelPText",
    71: "CVelXLink", 72: "CVelPage", 73: "CVelBook", 74: "CVelDGrid", 75: "CVelIndex",
    80: "CVelArrow", 220: "CVelImageObj", 224: "CVelToolPalette", 225: "CVelFactory",
    226: "CVelCalendar", 227: "CVelDayData",
}

SHEET = 36

# Record types of files below version 25 and today's type of their class
# (3, the polyline family, is chosen by the record's bytes).
OLD_TYPES = {1: 1, 2: 2, 4: 32, 5: 5, 6: 6, 7: 7, 8: 8, 9: 9, 17: 13, 18: 10, 28: 11,
             29: 12, 41: SHEET}

# Table kinds: today's numbering (versions 25 and up) and the old one.
TABLE_KINDS = {0: "header", 2: "grids", 4: "layers", 5: "fill_styles", 7: "line_styles",
               8: "fonts", 20: "colours"}
OLD_TABLE_KINDS = {0: "header", 3: "layers", 4: "grids", 6: "line_styles", 7: "fill_styles",
                   17: "fonts"}


def old_polyline_type(version, body):
    """The class of an old polyline record (versions below 25): byte 28 of
    the record nonzero makes a spline, bit 7 of byte 40 a closed one.

    Read relative to the version-24 record (28-byte header), that is bytes 0
    and 12 of the body: the smoothing type and the spare word of the old
    shared path record. Below version 24 the header is 24 bytes long, and
    bytes 28 and 40 of such a record would fall inside the start parameter
    and the first node; the body offsets are the reading a loader needs (the
    fixtures of version 21 satisfy both readings)."""
    spline = _u8(body, 0) != 0
    closed = bool(_u8(body, 12) & 0x80)
    if spline:
        return 27 if closed else 26
    return 4 if closed else 3


def entity_type(record, version):
    """Today's record type of an entity record, or None when no class of
    the tables takes it (the loader keeps it as an unknown record)."""
    t = record["type"]
    if version >= 25:
        return t if t in CLASS_NAMES else None
    if t == 3:
        return old_polyline_type(version, bytes.fromhex(record["body"]))
    return OLD_TYPES.get(t)


# ------------------------------------------------------------------ tables

def _font_kind(name):
    low = name.lower()
    if low.endswith(".fnt"):
        return 0
    if low.endswith(".shx"):
        return 2
    return 1


def _read_header(body, version):
    hdr = {}
    if version < 25:
        revision = _u8(body, 0)
        hdr["sheet_solo"] = bool(_u16(body, 2) & 4)
        line = 0x01000000 | _u16(body, 6)
        fill = line
        hdr["current_sheet_id"] = 0
    else:
        revision = _u8(body, 0)
        line = _u32(body, 2)
        hdr["sheet_solo"] = bool(_u32(body, 90) & 0x80)
        # below version 40 the fill colour becomes the line colour
        fill = line if version < 40 else _u32(body, 111)
        hdr["current_sheet_id"] = _u32(body, 217)
    legacy = revision <= 4
    hdr["legacy"] = legacy
    hdr["line_colour"] = convert_colour(line, legacy)
    hdr["fill_colour"] = convert_colour(fill, legacy)
    return hdr


def _layer_entry(data, version, frame_id=None):
    if version < 25:
        number, flags = _unpack("HH", data, 0)
        name, _ = _text(data, 6, version)
        level = 0
    else:
        number, level, _, flags = _unpack("HBBI", data, 0)
        name, _ = _text(data, 8, version)
    return {"name": name, "number": number, "level": level, "hidden": bool(flags & 1),
            "locked": bool(flags & 2), "protected": bool(flags & 8),
            "no_print": bool(flags & 16), "id": frame_id}


def _font_entry(data, version, frame_id=None):
    if version < 23:
        number = _u16(data, 0)
        name = _field_text(data, 48, 32)
        flags = 0
    elif version < 25:
        number = _u16(data, 0)
        name = _field_text(data, 4, 32)
        flags = _u8(data, 36)
    else:
        number, _, flags = _unpack("HBB", data, 0)
        name, _ = _text(data, 12, version)
    return {"name": name, "number": number, "kind": _font_kind(name), "flags": flags,
            "id": frame_id}


def _line_style_entry(data, version, frame_id=None):
    """data starts at D+4 (the byte after a nested entry's length) below
    version 40 and after the 12-byte frame from 40 on."""
    if version < 25:
        number = _u16(data, 0)
        if number != 0:
            number += 1
        scale = _f32(data, 6)
        n, state = _unpack("HH", data, 10)
        name = _field_text(data, 14, 32)
        segs = list(_unpack("%df" % n, data, 46))
        return {"name": name, "number": number, "kind": 1, "flags": 0, "scale": scale,
                "segments": segs, "id": frame_id}
    number, kind, flags = _unpack("HBB", data, 0)
    name, o = _text(data, 5, version)
    # bit 7 is the used mark of the used scan, not part of the style
    out = {"name": name, "number": number, "kind": kind, "flags": flags & ~0x80,
           "id": frame_id}
    if kind == 0:
        a, b, pattern, scale = _unpack("BBIf", data, o)
        out.update({"repeats": a, "bits": b, "pattern": "0x%08X" % pattern, "scale": scale})
    else:
        n, _state, scale = _unpack("HHf", data, o)
        o += 8 + (8 if version >= 47 else 0)
        out.update({"scale": scale, "segments": list(_unpack("%df" % n, data, o))})
    return out


FILL_KIND_NAMES = {0: "hollow", 1: "solid", 2: "brush", 3: "hatch", 4: "bitmap", 5: "symbol",
                   6: "acad_hatch", 7: "gradient"}


def _fill_style_entry(data, version, frame_id=None):
    """data starts at D+4 below version 40 (offsets in the record are from
    D, the first byte of the nested length) and after the 12-byte frame
    from 40 on (offsets from D, the frame's first byte)."""
    if version < 25:
        old_class, offset, number, flags = _unpack("BBHB", data, 0)
        if old_class == 0:
            kind = 0 if number == 0 else 1 if number == 1 else 2
        elif old_class in (1, 2, 3):
            kind = old_class + 2
        else:
            return None
        name, _ = _text(data, 5, version)
        skip = 4
    else:
        number, kind, offset, flags = _unpack("HBBB", data, 0)
        if kind > 7:
            return None
        name, _ = _text(data, 5, version)
        skip = 4 if version < 40 else 12
    out = {"name": name, "number": number, "kind": FILL_KIND_NAMES[kind], "flags": flags & ~0x80,
           "id": frame_id}
    if kind == 2:
        out["pattern"] = data[offset - skip:offset - skip + 8].hex()
    return out


def _grid_entry(data, version, frame_id=None):
    if version < 25:
        name, o = _text(data, 2, version)
        vals = _unpack("6f", data, o + 1)
        snap, flags = _unpack("HH", data, o + 25)
        kind = 0
        # the kind of an old grid is the 16-bit value at offset 38 of its
        # nested record, counted from the record's length field
        if len(data) >= 36:
            kind = _u16(data, 34)
    else:
        kind, flags, _ = _unpack("IIB", data, 0)
        name, o = _text(data, 9, version)
        vals = _unpack("6d", data, o)
        snap = _unpack("i", data, o + 48)[0]
    origin, spacing = list(vals[:3]), list(vals[3:])
    if version < 40:
        if spacing[0] == 0:
            spacing[0] = 1.0
        for i in (1, 2):
            if spacing[i] == 0:
                spacing[i] = spacing[0]
    return {"name": name, "kind": kind, "origin": origin, "spacing": spacing, "nsnap": snap,
            "square": bool(flags & 1), "triangular": bool(flags & 2), "id": frame_id}


def _read_colour_table(body):
    """The colour definition table: P pages of 256 values, 128 meaning not
    defined. Answers the page count and the defined values by index."""
    pages = _u32(body, 4)
    values = _unpack("%dI" % (pages * 256), body, 8)
    return {"pages": pages,
            "defined": {str(i): hexc(v) for i, v in enumerate(values) if v != 128}}


def _read_old_table(kind_name, body, version, frame):
    """A table record of a version below 40: answers (entries, current),
    current being ("number", n), ("offset", o) or None."""
    if kind_name == "layers":
        if version < 25:
            return [_layer_entry(d, version) for _, d in _nested(body, 4)], None
        cur = _u16(body, 3)
        return [_layer_entry(d, version) for _, d in _nested(body, 9)], ("number", cur)
    if kind_name == "fonts":
        if version < 25:
            count = _u16(body, 0)
            out = []
            if version < 23:
                o = 2
                # no length before an entry: the count alone ends them (an
                # entry numbered 0 starts with zero bytes)
                while len(out) < count and o + 80 <= len(body):
                    out.append(_font_entry(body[o:o + 80], version))
                    o += 80
            else:
                for _, d in _nested(body, 6):
                    if len(out) >= count:
                        break
                    out.append(_font_entry(d, version))
            return out, None
        cur = _u16(body, 3)
        return [_font_entry(d, version) for _, d in _nested(body, 9)], ("number", cur)
    if kind_name == "line_styles":
        if version < 25:
            return [_line_style_entry(d, version) for _, d in _nested(body, 6)], None
        cur = _u16(body, 3)
        return [_line_style_entry(d, version) for _, d in _nested(body, 13)], ("number", cur)
    if kind_name == "fill_styles":
        start = 4 if version < 25 else 9
        out = []
        for _, d in _nested(body, start):
            e = _fill_style_entry(d, version)
            if e is None:
                break
            out.append(e)
        return out, (None if version < 25 else ("number", _u16(body, 3)))
    if kind_name == "grids":
        if version < 25:
            cur, start = _u32(body, 10), 14
        else:
            cur, start = _u32(body, 1), 5
        out = []
        current = None
        for o, d in _nested(body, start):
            g = _grid_entry(d, version)
            if frame + o == cur:
                current = g["name"]
            out.append(g)
        return out, ("name", current)
    return [], None


_ENTRY_READERS = {"layers": _layer_entry, "fonts": _font_entry,
                  "line_styles": _line_style_entry, "fill_styles": _fill_style_entry,
                  "grids": _grid_entry}


def _read_new_table(kind_name, record, version):
    """A table record of version 40 and up with its entries as records of
    its sublist: answers (entries, current)."""
    body = bytes.fromhex(record["body"])
    out = []
    for child in record.get("children", []):
        if child["type"] != 0:
            continue
        e = _ENTRY_READERS[kind_name](bytes.fromhex(child["body"]), version, child.get("id"))
        if e is not None:
            out.append(e)
    if kind_name in ("layers", "fonts", "line_styles"):
        # the current entry's id is stored in 16 bits
        cur = _u16(body, 3)
        return out, ("id16", cur)
    if kind_name == "fill_styles":
        if version >= 43:
            return out, ("id", _u32(body, 3))
        return out, None
    if kind_name == "grids":
        return out, ("id", _u32(body, 1))
    return out, None


def _by(entries, key, value):
    for e in entries:
        if e.get(key) == value:
            return e
    return None


class _Tables:
    """The tables a loader has after reading: entries by number and by id."""

    def __init__(self):
        self.t = {}
        # the number index of a table made with its defaults: an entry's own
        # number need not be the one it is found under
        self.index = {}
        self.current = {}
        self.colours = None
        self.unknown = []

    def entry_by_number(self, kind, n):
        if kind in self.index:
            return self.index[kind].get(n)
        return _by(self.t.get(kind, []), "number", n)

    def no_fill(self):
        """The fill style numbers without a style map to: the last hollow one."""
        hollow = [e for e in self.t.get("fill_styles", []) if e.get("kind") == "hollow"]
        return hollow[-1] if hollow else None

    def entry_by_id(self, kind, i):
        if i is None:
            return None
        return _by(self.t.get(kind, []), "id", i)


DEFAULT_TABLES = {
    "grids": [{"name": "Rectangular", "kind": 0, "origin": [0.0, 0.0, 0.0],
               "spacing": [1.0, 1.0, 1.0], "nsnap": 4, "square": True, "triangular": False}],
    "layers": [{"name": "MERGE", "number": 0, "level": 0, "hidden": False, "locked": False,
                "protected": True, "no_print": False},
               {"name": "STANDARD", "number": 1, "level": 0, "hidden": False, "locked": False,
                "protected": True, "no_print": False}],
    # the two fill styles carry the first numbers of the table's count (256
    # and 257) but are found under 0 and 1 (DEFAULT_REGISTERED)
    "fill_styles": [{"name": "No Fill", "number": 256, "kind": "hollow", "flags": 3},
                    {"name": "Solid", "number": 257, "kind": "solid", "flags": 3}],
    "line_styles": [{"name": "Solid", "number": 0, "kind": 0, "flags": 3, "repeats": 1,
                     "bits": 1, "pattern": "0xFFFFFFFF", "scale": 1.0},
                    {"name": "No Outline", "number": 1, "kind": 0, "flags": 3, "repeats": 1,
                     "bits": 1, "pattern": "0x00000000", "scale": 1.0}],
    "fonts": [{"name": "Arial", "number": 0, "kind": 1, "flags": 1},
              {"name": "smooth.fnt", "number": 1, "kind": 0, "flags": 1},
              {"name": "simplex.shx", "number": 2, "kind": 2, "flags": 1}],
}
# the numbers a table made with its defaults finds its entries under
DEFAULT_REGISTERED = {"layers": {0: "MERGE", 1: "STANDARD"},
                      "fill_styles": {0: "No Fill", 1: "Solid"},
                      "line_styles": {0: "Solid", 1: "No Outline"},
                      "fonts": {0: "Arial", 1: "smooth.fnt", 2: "simplex.shx"}}
DEFAULT_CURRENT = {"grids": "Rectangular", "layers": "STANDARD", "fill_styles": "No Fill",
                   "line_styles": "Solid", "fonts": "Arial"}


def _load_tables(records, version):
    tables = _Tables()
    hdr = None
    for r in records:
        if r["type"] != 0:
            continue
        kinds = OLD_TABLE_KINDS if version < 25 else TABLE_KINDS
        name = kinds.get(r["kind"])
        body = bytes.fromhex(r["body"])
        if name is None:
            # a block of a kind no table takes is kept as it is
            tables.unknown.append({"kind": r["kind"], "body": body.hex()})
            continue
        if name == "header":
            hdr = _read_header(body, version)
            continue
        if name == "colours":
            tables.colours = _read_colour_table(body)
            continue
        if name in tables.t:
            continue
        if version >= 40:
            entries, cur = _read_new_table(name, r, version)
        else:
            frame = 12 if version < 25 else 6
            entries, cur = _read_old_table(name, body, version, frame)
        tables.t[name] = entries
        tables.current[name] = cur
    if hdr is None:
        hdr = {"legacy": True, "sheet_solo": True, "current_sheet_id": 0,
               "line_colour": 0xFF000000, "fill_colour": 0}
    _finish_tables(tables, version)
    return tables, hdr


def _finish_tables(tables, version):
    """What loading adds after the records: the current entries, the layers
    MERGE and STANDARD a file lacks, the tables a file lacks."""
    for kind, entries in DEFAULT_TABLES.items():
        if kind not in tables.t:
            tables.t[kind] = [dict(e, id=None) for e in entries]
            tables.current[kind] = ("name", DEFAULT_CURRENT[kind])
            if kind in DEFAULT_REGISTERED:
                tables.index[kind] = {n: _by(tables.t[kind], "name", name)
                                      for n, name in DEFAULT_REGISTERED[kind].items()}
    layers = tables.t["layers"]
    if tables.entry_by_number("layers", 0) is None:
        layers.insert(0, dict(DEFAULT_TABLES["layers"][0], protected=False, id=None,
                              number=None))
    if tables.entry_by_number("layers", 1) is None:
        layers.insert(1, dict(DEFAULT_TABLES["layers"][1], protected=False, id=None,
                              number=None))

    def resolve(kind):
        cur = tables.current.get(kind)
        entries = tables.t[kind]
        if cur is None:
            # nothing stored (versions below 25, fill styles of 40 to 42)
            if kind == "layers":
                e = tables.entry_by_number(kind, 0) or layers[0]
            elif kind == "fill_styles":
                # the style numbered 0, else the table's "No Fill" style
                e = tables.entry_by_number(kind, 0) or tables.no_fill()
            elif kind in ("line_styles", "fonts"):
                e = tables.entry_by_number(kind, 0)
            else:
                e = None
        elif cur[0] == "number":
            e = tables.entry_by_number(kind, cur[1])
            if e is None and kind == "layers":
                e = _std_layer(tables)
            if e is None and kind in ("fill_styles", "line_styles"):
                e = tables.entry_by_number(kind, 0)
        elif cur[0] == "id16":
            e = _by(entries, "id", cur[1]) or next(
                (x for x in entries if x.get("id") is not None and x["id"] & 0xFFFF == cur[1]),
                None)
        elif cur[0] == "id":
            e = _by(entries, "id", cur[1])
        else:
            e = _by(entries, "name", cur[1])
        return e

    for kind in ("grids", "layers", "fill_styles", "line_styles", "fonts"):
        e = resolve(kind)
        tables.current[kind] = e["name"] if e else None
        if kind == "layers" and e is not None:
            # making a layer current shows and unlocks it
            e["hidden"] = False
            e["locked"] = False


def _std_layer(tables):
    e = tables.entry_by_number("layers", 1)
    if e is None:
        e = _by(tables.t["layers"], "name", "STANDARD")
    return e


# ------------------------------------------------------------------ entities

def _layer_name(tables, h, version):
    if version >= 40:
        e = tables.entry_by_id("layers", h.get("layer"))
        return e["name"] if e else None
    e = tables.entry_by_number("layers", h.get("layer"))
    if e is None:
        # a layer number without a layer lands on the standard layer
        e = _std_layer(tables)
    return e["name"] if e else None


def _line_style_name(tables, h, version):
    if version >= 47:
        e = tables.entry_by_id("line_styles", h.get("line_style"))
        return e["name"] if e else None
    if version >= 40:
        return tables.current.get("line_styles")
    n = h["line_style_number"] if version >= 25 else h["line_style"]
    e = tables.entry_by_number("line_styles", n) or tables.entry_by_number("line_styles", 0)
    return e["name"] if e else None


def _fill(tables, h, version, legacy):
    """The fill record by name: None when the fill colour is 0 (no fill)."""
    if version >= 40:
        f = h.get("fill") or {}
        colour = f.get("colour", 0)
        if colour == 0:
            return None
        if "style" in f:
            e = tables.entry_by_id("fill_styles", f["style"])
        else:
            e = _fill_style_by_number(tables, f.get("style_number", 0))
        return {"style": e["name"] if e else None, "colour": hexc(colour)}
    number = h["fill_style_number"]
    flt = h["float22"] if version >= 25 else h["float"]
    if flt != 0.0 or number == 0:
        return None
    colour = convert_colour(h["fill_colour"], legacy)
    if colour == 0:
        return None
    e = _fill_style_by_number(tables, number)
    return {"style": e["name"] if e else None, "colour": hexc(colour)}


def _fill_style_by_number(tables, number):
    # a number without a style names the "No Fill" style
    return tables.entry_by_number("fill_styles", number) or tables.no_fill()


def _font_name(tables, stored, version):
    if version >= 40:
        e = tables.entry_by_id("fonts", stored) if stored else None
    else:
        # files before version 40 store the font entry's number
        e = tables.entry_by_number("fonts", stored)
    if e is None:
        # a text whose font is missing takes the current font
        return tables.current.get("fonts")
    return e["name"]


def _describe_entity(r, rtype, version, tables, hdr):
    h = r["header"]
    legacy = hdr["legacy"] and version < 40
    d = {"class": CLASS_NAMES.get(rtype, "CVelUnknown")}
    if rtype is None:
        d["record_type"] = r["type"]
        return d
    colour = h["colour"]
    d["colour"] = hexc(convert_colour(colour, legacy) if version < 40 else colour)
    d["layer"] = _layer_name(tables, h, version)
    d["line_style"] = _line_style_name(tables, h, version)
    d["pen"] = h.get("pen", 0)
    if rtype in velfile.FILL_TYPES:
        d["fill"] = _fill(tables, h, version, legacy)
    body = bytes.fromhex(r["body"])
    try:
        fields = velbodies.decode(rtype, version, body, file_numbering=False)
    except NotImplementedError:
        fields = None
    except velbodies.BodyError as e:
        d["body_error"] = str(e)
        fields = None
    if fields is not None:
        if "font" in fields:
            fields["font"] = _font_name(tables, fields["font"], version)
        fields.pop("dropped", None)
        d["fields"] = _round_all(fields)
    if rtype in (3, 4, 26, 27, 15, 16, 41, 42):
        d["closed"] = rtype in (4, 27, 16, 42)
    return d


def _sheet_fields(r, version):
    body = bytes.fromhex(r["body"])
    flags = _u32(body, 0)
    name, _ = _text(body, 4, version)
    return flags, name


def describe_bytes(data):
    parsed = velfile.parse(data)
    version = parsed["header"]["version"]
    records = parsed["records"]
    tables, hdr = _load_tables(records, version)
    ids_kept = version >= 40 or parsed["header"]["ids_kept"]

    sheets = []       # in the order of the "Entities" list
    top = []          # entities left at the top of the "Entities" list
    symdefs = []
    unknown = []
    default = None    # the sheet that takes entities that come before any sheet
    state = {"sheet_seen": False, "auto": None}

    def entity_tree(r):
        if "header" not in r:
            # attributes (type 254) and records too short for their header
            return {"record_type": r["type"], "kind": r.get("kind"),
                    "damaged": "damaged" in r}
        rtype = entity_type(r, version)
        d = _describe_entity(r, rtype, version, tables, hdr)
        kids = [entity_tree(c) for c in r.get("children", []) if c["type"] != 0]
        if kids:
            d["children"] = kids
        return d

    for r in records:
        if r["type"] == 0 or r["type"] in (130, 131):
            continue
        if "header" not in r:
            unknown.append(r["type"])
            continue
        rtype = entity_type(r, version)
        if rtype == SHEET:
            flags, name = _sheet_fields(r, version)
            s = _describe_entity(dict(r, body=""), rtype, version, tables, hdr)
            s.update({"name": name, "flags": flags & ~1, "id": r["header"].get("id"),
                      "entities": [entity_tree(c) for c in r.get("children", [])
                                   if c["type"] != 0]})
            sheets.append(s)
            state["sheet_seen"] = True
            if flags & 0x80:
                default = s
            continue
        if rtype == 11:
            symdefs.append(entity_tree(r))
            continue
        if not state["sheet_seen"] and state["auto"] is None:
            # the loader makes the COMMON sheet at the first entity that
            # comes before any sheet, and such entities land in it; once the
            # file's sheets have come, top-level entities stay in the list
            # the file put them in
            state["auto"] = {"class": "CVelSheet", "name": "COMMON", "flags": 0x82, "id": None,
                             "entities": []}
            sheets.append(state["auto"])
            if default is None:
                default = state["auto"]
        if state["auto"] is not None:
            state["auto"]["entities"].append(entity_tree(r))
        else:
            top.append(entity_tree(r))

    current = None
    if ids_kept and hdr["current_sheet_id"]:
        current = next((s for s in sheets if s["id"] == hdr["current_sheet_id"]), None)
    if current is None:
        current = default
    if current is not None:
        # a sheet made current is shown and unlocked
        current["flags"] = (current["flags"] | 2) & ~8
        if hdr["sheet_solo"]:
            for s in sheets:
                if s is not current and not s["flags"] & 0x90:
                    s["flags"] &= ~2
    for s in sheets:
        s.pop("id", None)

    def clean(entries):
        return [{k: v for k, v in e.items() if k != "id"} for e in entries]

    out = {
        "version": version,
        "header": {"line_colour": hexc(hdr["line_colour"]),
                   "fill_colour": hexc(hdr["fill_colour"]),
                   "sheet_solo": hdr["sheet_solo"]},
        "tables": {k: _round_all(clean(v)) for k, v in tables.t.items()},
        "current": dict(tables.current),
        "sheets": sheets,
        "current_sheet": current["name"] if current else None,
        "entities": top,
        "symbol_definitions": symdefs,
    }
    if tables.colours is not None:
        out["tables"]["colours"] = tables.colours
    if tables.unknown:
        out["unknown_blocks"] = tables.unknown
    if unknown:
        out["unknown_records"] = unknown
    if parsed["stopped"]:
        out["stopped"] = parsed["stopped"]
    return out


def describe(path):
    with open(path, "rb") as f:
        return describe_bytes(f.read())


def canonical(d):
    return json.dumps(d, sort_keys=True, indent=1, ensure_ascii=False) + "\n"


def differences(a, b, path=""):
    """Where two descriptions differ, as "path: left != right" lines; the
    file version is not compared (a drawing saved as another version is the
    same drawing)."""
    out = []
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b)):
            if not path and k == "version":
                continue
            if k not in a or k not in b:
                out.append("%s/%s: %s != %s" % (path, k, json.dumps(a.get(k, "(missing)")),
                                                 json.dumps(b.get(k, "(missing)"))))
            else:
                out += differences(a[k], b[k], "%s/%s" % (path, k))
    elif isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (x, y) in enumerate(zip(a, b)):
            out += differences(x, y, "%s/%d" % (path, i))
    elif a != b:
        out.append("%s: %s != %s" % (path or "/", json.dumps(a), json.dumps(b)))
    return out


# ------------------------------------------------------------------ the test drawing

# One drawing, written in each version. Colours are given as a loader of
# version 25 keeps them after the legacy conversion; versions 21 and 24 store
# only palette entries in entity records, so their entities use those.
LAYERS = [  # name, number, level, hidden, locked, protected, no print
    ("MERGE", 0, 0, False, False, True, False),
    ("STANDARD", 1, 0, False, False, True, False),
    ("Walls", 2, 0, False, False, False, False),
    ("Doors", 3, 1, True, True, False, False),
    ("Notes", 4, 0, False, False, False, True),
]
GRIDS = [("G1", [0.0, 0.0, 0.0], [0.5, 0.5, 0.5], 2, True),
         ("G2", [1.0, 2.0, 0.0], [0.125, 0.25, 0.125], 4, False)]
FONTS = [("Arial", 0, 1), ("smooth.fnt", 1, 1), ("simplex.shx", 2, 1), ("Courier", 3, 0)]
FILL_STYLES = [("No Fill", 0, 0, 3, bytes(8)), ("Solid", 1, 1, 3, b"\xff" * 8),
               ("Checks", 2, 2, 0, bytes([0xAA, 0x55] * 4))]
# name, number as loaded, kind (0 bit pattern, 1 segments), flags, values
LINE_STYLES_25 = [("Solid", 0, 0, 3, (1, 1, 0xFFFFFFFF, 1.0)),
                  ("No Outline", 1, 0, 3, (1, 1, 0, 1.0)),
                  ("Dashed", 2, 1, 0, (1.0, [0.25, 0.125])),
                  ("Dotted", 3, 1, 0, (2.0, [0.0625, 0.0625]))]
# old files hold segment styles only; numbers other than 0 are stored one lower
LINE_STYLES_OLD = [("Long", 0, 1, 0, (1.0, [1.0, 0.25])),
                   ("Dashed", 2, 1, 0, (1.0, [0.25, 0.125])),
                   ("Dotted", 3, 1, 0, (2.0, [0.0625, 0.0625]))]

CURRENT = {"layers": 2, "fonts": 1, "fill_styles": 2, "line_styles": 2, "grid": 1}


def _entities(version):
    """The entities of the test drawing: (sheet or None, today's type,
    header values, fields). Header colours are stored values of the version."""
    old = version < 25
    pal = lambda i: 0x01000000 | i  # noqa: E731
    direct = (lambda c: c) if version < 40 else (lambda c: c | 0xFF000000)
    palette = pal if version < 40 else (lambda i: 0x100 + i)

    def colour(c, entry):
        # old entity records store a palette entry only
        return palette(entry) if old else direct(c)

    ls_dashed = 1 if old else 2     # stored number of "Dashed"
    # a closed polygon's last node repeats its first
    sq = [[1.0, 0.0], [3.0, 0.0], [3.0, 2.0], [1.0, 2.0], [1.0, 0.0]]
    spl = [[0.0, 0.0], [1.0, 1.5], [2.0, 0.0], [3.0, 1.5]]
    spol = [[1.0, 4.0], [2.0, 5.0], [3.0, 4.0]]
    return [
        ("COMMON", 2, {"colour": colour(0x0000FF, 12), "layer": 2, "ls": ls_dashed, "pen": 2},
         {"p1": [0.0, 0.0], "p2": [4.0, 3.0]}),
        ("COMMON", 4, {"colour": palette(3), "layer": 2, "ls": 0, "pen": 1,
                       "fill": (2, colour(0x00FF00, 10) if version >= 25 else palette(10))},
         {"nodelist2": sq}),
        ("COMMON", 5, {"colour": palette(2), "layer": 4, "ls": 0, "pen": 0},
         {"origin": [1.0, 1.0], "text": "Hello", "font": 1, "height": 0.25}),
        ("Plan B", 26, {"colour": colour(0x336699, 5), "layer": 3, "ls": ls_dashed, "pen": 0},
         {"smtype": 1, "segres": 0, "startparm": 0.25, "endparm": 2.0, "nodelist2": spl}),
        ("Plan B", 27, {"colour": palette(6), "layer": 3, "ls": 0, "pen": 1,
                        "fill": (1, palette(9))},
         {"smtype": 1, "segres": 0, "startparm": 0.25, "endparm": 1.0, "nodelist2": spol}),
        ("Plan B", 3, {"colour": palette(4), "layer": 2, "ls": 0, "pen": 0},
         {"nodelist2": [[2.0, 0.0], [2.5, 1.0], [4.0, 1.0]]}),
        ("Plan B", 5, {"colour": colour(0x808080, 8), "layer": 1, "ls": 0, "pen": 0},
         {"origin": [2.0, 3.0], "text": "World", "font": 3, "height": 0.5}),
        (None, 2, {"colour": colour(0x123456, 11), "layer": 4, "ls": 0, "pen": 1},
         {"p1": [5.0, 5.0], "p2": [6.0, 7.0]}),
    ]


def _sheets(version):
    """The sheets: name, flags and their common header (a sheet names its
    layer and line style and has a colour as every entity does)."""
    old = version < 25
    if version < 40:
        direct, palette = (lambda c: c), (lambda i: 0x01000000 | i)
    else:
        direct, palette = (lambda c: c | 0xFF000000), (lambda i: 0x100 + i)
    return [("COMMON", 0x82, {"colour": palette(14), "layer": 1, "ls": 0, "pen": 0}),
            ("Plan B", 0x02, {"colour": palette(13) if old else direct(0x0A0B0C), "layer": 2,
                              "ls": 1 if old else 2, "pen": 0})]


# Colours a drawing defines for itself (versions 25 and up): 128 is "not
# defined"; a value below 0x1000000 is a reference to another colour.
COLOUR_TABLE = {0: 0xFF112233, 5: 0x105, 255: 0x80FFFFFF}


def _colour_table_record(version):
    values = [COLOUR_TABLE.get(i, 128) for i in range(256)]
    return _table_record(20, struct.pack("<II", 0, 1) + struct.pack("<256I", *values), version)


def _str(text, version):
    return velfile.write_str(text, version)


def _nested_rec(data):
    return struct.pack("<I", 4 + len(data)) + data


def _table_record(kind, body, version, rec_id=0):
    if version >= 40:
        return struct.pack("<IHHI", 12 + len(body), 0, kind, rec_id) + body
    if version >= 25:
        return struct.pack("<IBB", 6 + len(body), 0, kind) + body
    return struct.pack("<IBB", 12 + len(body), 0, kind) + bytes(6) + body


def _header_body(version):
    if version < 25:
        b = bytearray(64)
        b[0] = 4                  # revision: legacy colours
        b[1] = version
        struct.pack_into("<H", b, 2, 0)       # sheet solo off
        struct.pack_into("<H", b, 6, 5)       # line colour: palette entry 5
        struct.pack_into("<H", b, 16, 7)      # background: palette entry 7
        return bytes(b)
    b = bytearray(506)
    b[0] = 4 if version < 40 else 6
    b[1] = version
    line = 0x01000005 if version < 40 else 0x105     # palette entry 5
    for o, c in ((2, line), (6, 0x01000007 if version < 40 else 0x107),
                 (10, line), (14, 0x00F0E0E0 if version < 40 else 0xFFF0E0E0),
                 (18, 0x00FF00FF if version < 40 else 0xAFFF00FF)):
        struct.pack_into("<I", b, o, c)
    struct.pack_into("<I", b, 90, 0x03)           # grid shown, snap; sheet solo off
    struct.pack_into("<d", b, 98, 1.0)
    b[106:111] = bytes([0, 0, 5, 4, 0])
    struct.pack_into("<I", b, 111, line)          # fill colour (read from 40 on)
    b[119:121] = bytes([8, 5])
    struct.pack_into("<ff", b, 195, 0.18, 0.08)
    struct.pack_into("<I", b, 217, 0)             # current sheet: none stored
    return bytes(b)


class _Ids:
    def __init__(self):
        self.n = 100

    def __call__(self):
        self.n += 1
        return self.n


def _layers_record(version, ids, idmap):
    if version < 25:
        body = struct.pack("<HH", 1, 256)
        for name, num, _lvl, hid, lck, prot, nop in LAYERS:
            flags = hid | lck << 1 | prot << 3 | nop << 4
            body += _nested_rec(struct.pack("<HHH", num, flags, 0) + _str(name, version))
        return _table_record(3, body + bytes(4), version), []
    entries = []
    for name, num, lvl, hid, lck, prot, nop in LAYERS:
        flags = hid | lck << 1 | prot << 3 | nop << 4
        data = struct.pack("<HBBI", num, lvl, lvl, flags) + _str(name, version)
        if version >= 40:
            data += _str("", version) + _str("", version)
        entries.append((num, data))
    if version >= 40:
        recs = []
        for num, data in entries:
            idmap[("layers", num)] = ids()
            recs.append(_table_record(129, data, version, idmap[("layers", num)]))
        cur = idmap[("layers", CURRENT["layers"])]
        return _table_record(4, struct.pack("<BHH", 0, 256, cur & 0xFFFF), version, ids()), recs
    nested = b"".join(_nested_rec(d) for _, d in entries)
    off = 6 + 9 + sum(4 + len(d) for num, d in entries if num < CURRENT["layers"])
    body = struct.pack("<BHHI", 0, 256, CURRENT["layers"], off) + nested + bytes(4)
    return _table_record(4, body, version), []


def _fonts_record(version, ids, idmap):
    if version < 25:
        if version < 23:
            body = struct.pack("<H", len(FONTS))
            for name, num, flags in FONTS:
                e = bytearray(80)
                # bytes 2..3 carry the kind as in later layouts, so that an
                # entry numbered 0 never starts with a 32-bit 0
                struct.pack_into("<HH", e, 0, num, _font_kind(name) + 1)
                raw = _str(name, version)
                e[48:48 + len(raw)] = raw
                body += bytes(e)
            return _table_record(17, body + bytes(4), version), []
        body = struct.pack("<HHH", len(FONTS), 1, len(FONTS))
        for name, num, flags in FONTS:
            field = _str(name, version).ljust(32, b"\0")
            body += _nested_rec(struct.pack("<HH", num, _font_kind(name)) + field
                                + bytes([flags]))
        return _table_record(17, body + bytes(4), version), []
    entries = [(num, struct.pack("<HBB", num, _font_kind(name), flags) + bytes(8)
                + _str(name, version)) for name, num, flags in FONTS]
    if version >= 40:
        recs = []
        for num, data in entries:
            idmap[("fonts", num)] = ids()
            recs.append(_table_record(130, data, version, idmap[("fonts", num)]))
        cur = idmap[("fonts", CURRENT["fonts"])]
        return _table_record(8, struct.pack("<BHH", 0, len(FONTS), cur & 0xFFFF), version,
                             ids()), recs
    off = 6 + 9 + sum(4 + len(d) for num, d in entries if num < CURRENT["fonts"])
    body = (struct.pack("<BHHI", 0, len(FONTS), CURRENT["fonts"], off)
            + b"".join(_nested_rec(d) for _, d in entries) + bytes(4))
    return _table_record(8, body, version), []


def _line_style_data(name, num, kind, flags, vals, version):
    raw = _str(name, version)
    head = struct.pack("<HBBB", num, kind, flags, len(raw) + 9) + raw
    if kind == 0:
        a, b, pattern, scale = vals
        return head + struct.pack("<BBIf", a, b, pattern, scale) + bytes(8)
    scale, segs = vals
    tail = struct.pack("<HHf", len(segs), 1, scale)
    if version >= 47:
        tail += bytes(8)
    return head + tail + struct.pack("<%df" % len(segs), *segs)


def _line_styles_record(version, ids, idmap):
    if version < 25:
        body = struct.pack("<HHH", 0, 4, 0)
        for name, num, _kind, _flags, (scale, segs) in LINE_STYLES_OLD:
            stored = num - 1 if num else 0
            rec = (struct.pack("<H", stored) + bytes(4) + struct.pack("<fHH", scale, len(segs), 1)
                   + _str(name, version).ljust(32, b"\0")
                   + struct.pack("<%df" % len(segs), *segs))
            body += _nested_rec(rec)
        return _table_record(6, body + bytes(4), version), []
    entries = [(num, _line_style_data(name, num, kind, flags, vals, version))
               for name, num, kind, flags, vals in LINE_STYLES_25]
    if version >= 40:
        recs = []
        for (num, data), st in zip(entries, LINE_STYLES_25):
            idmap[("line_styles", num)] = ids()
            recs.append(_table_record(131 + st[2], data, version, idmap[("line_styles", num)]))
        cur = idmap[("line_styles", CURRENT["line_styles"])]
        return _table_record(7, struct.pack("<BHHf", 1, 4, cur & 0xFFFF, 1.0), version,
                             ids()), recs
    off = 6 + 13 + sum(4 + len(d) for num, d in entries if num < CURRENT["line_styles"])
    body = (struct.pack("<BHHIf", 1, 4, CURRENT["line_styles"], off, 1.0)
            + b"".join(_nested_rec(d) for _, d in entries) + bytes(4))
    return _table_record(7, body, version), []


def _fill_styles_record(version, ids, idmap):
    if version < 25:
        body = struct.pack("<HH", 0, 3)
        for name, num, _kind, flags, pattern in FILL_STYLES:
            raw = _str(name, version)
            rec = struct.pack("<BBHB", 0, 9 + len(raw), num, flags) + raw + pattern
            body += _nested_rec(rec)
        return _table_record(7, body + bytes(4), version), []
    entries = []
    for name, num, kind, flags, pattern in FILL_STYLES:
        raw = _str(name, version)
        skip = 12 if version >= 40 else 4
        entries.append((num, kind, struct.pack("<HBBB", num, kind, skip + 5 + len(raw), flags)
                        + raw + pattern))
    if version >= 40:
        recs = []
        for num, kind, data in entries:
            idmap[("fill_styles", num)] = ids()
            recs.append(_table_record(138 + kind, data, version, idmap[("fill_styles", num)]))
        cur = idmap[("fill_styles", CURRENT["fill_styles"])]
        return _table_record(5, struct.pack("<BHI", 4, 3, cur), version, ids()), recs
    off = 6 + 9 + sum(4 + len(d) for num, _k, d in entries if num < CURRENT["fill_styles"])
    body = (struct.pack("<BHHI", 0, 3, CURRENT["fill_styles"], off)
            + b"".join(_nested_rec(d) for _, _k, d in entries) + bytes(4))
    return _table_record(5, body, version), []


def _grids_record(version, ids, idmap):
    datas = []
    for name, origin, spacing, snap, square in GRIDS:
        flags = 1 if square else 0
        raw = _str(name, version)
        if version < 25:
            d = (bytes(2) + raw + bytes(1) + struct.pack("<6f", *(origin + spacing))
                 + struct.pack("<HH", snap, flags))
            # the kind (0, rectangular) stands at offset 38 of the nested
            # record; zeros up to there read as 0 whether that offset counts
            # the length field or not
            d = d.ljust(40, b"\0")
        else:
            d = (struct.pack("<IIB", 0, flags, len(raw) + 13) + raw
                 + struct.pack("<6d", *(origin + spacing)) + struct.pack("<i", snap))
            if version >= 40:
                d += struct.pack("<iiII", 5, 1, 0x30C0C0C0, 0x60FFB080)
        datas.append(d)
    if version >= 40:
        recs = []
        for i, d in enumerate(datas):
            idmap[("grids", i)] = ids()
            recs.append(_table_record(145, d, version, idmap[("grids", i)]))
        return _table_record(2, struct.pack("<BI", 4, idmap[("grids", CURRENT["grid"])]),
                             version, ids()), recs
    frame, fixed = (12, 14) if version < 25 else (6, 5)
    off = frame + fixed + sum(4 + len(d) for d in datas[:CURRENT["grid"]])
    head = (bytes(10) + struct.pack("<I", off)) if version < 25 else struct.pack("<BI", 4, off)
    body = head + b"".join(_nested_rec(d) for d in datas) + bytes(4)
    return _table_record(4 if version < 25 else 2, body, version), []


def _old_type(rtype):
    if rtype in (3, 4, 26, 27):
        return 3
    if rtype == SHEET:
        return 41
    return rtype


def _body(rtype, version, f):
    if version >= 25:
        if rtype == 5:
            st = {"height": f["height"], "stretch": 1.0, "line_spacing": 1.5, "bearing": 0.0,
                  "flags": 0, "styleid": 0, "justification": 0}
            f = {"origin": f["origin"], "text": f["text"], "font": f["font"], "txstyle": st}
        return velbodies.encode(rtype, 49 if version >= 40 else 25, f)
    if rtype == 2:
        return struct.pack("<4f", *(f["p1"] + f["p2"]))
    if rtype == 5:
        return (struct.pack("<H6f", f["font"], f["origin"][0], f["origin"][1], f["height"],
                            1.0, 0.0, 150.0)
                + struct.pack("<HHH", 0, 0, 0) + _str(f["text"], version))
    # the shared old path record: smoothing type, resolution, parameters,
    # count, a spare word whose bit 7 marks a closed shape, float nodes
    nodes = f["nodelist2"]
    spline = rtype in (26, 27)
    closed = rtype in (4, 27)
    if rtype == 4:
        nodes = nodes[:-1] if nodes and nodes[-1] == nodes[0] else nodes
    head = struct.pack("<BBffhBB", f.get("smtype", 0) if spline else 0, f.get("segres", 0),
                       f.get("startparm", 0.0), f.get("endparm", 0.0), len(nodes),
                       0x80 if closed else 0, 0)
    return head + b"".join(struct.pack("<2f", *p) for p in nodes)


def _entity_header(rtype, version, h, body_len, idmap):
    colour = h["colour"]
    fill_number, fill_colour = h.get("fill", (0, 0))
    if version >= 40:
        has_fill = rtype in velfile.FILL_TYPES
        out = struct.pack("<IHIIIIII", 30 + (12 if has_fill else 0) + body_len, rtype, colour,
                          idmap[("line_styles", h["ls"])], h["pen"], idmap[("layers", h["layer"])],
                          0, 0)
        if has_fill:
            out += struct.pack("<III", idmap[("fill_styles", fill_number)], fill_colour, 0)
        return out
    if version >= 25:
        return struct.pack("<IBBIIHHHHfHI", 32 + body_len, rtype, h["pen"] * 26, colour,
                           fill_colour, fill_number, h["ls"], 0, h["layer"], 0.0, 0, 0)
    if version >= 24:
        return struct.pack("<IBBBBBBHHHHHfI", 28 + body_len, _old_type(rtype), 0, 0,
                           colour & 0xFF, fill_colour & 0xFF, h["pen"] * 26, 0,
                           h["layer"], h["ls"], 0, fill_number, 0.0, 0)
    # below 24 the fill colour is the colour and there is no pen
    return struct.pack("<IBBBBHHHHfI", 24 + body_len, _old_type(rtype), 0, colour & 0xFF, 0,
                       h["layer"], h["ls"], 0, fill_number if fill_colour else 0, 0.0, 0)


def _record(rtype, version, h, fields, idmap):
    if version >= 40 and "font" in fields:
        fields = dict(fields, font=idmap[("fonts", fields["font"])])
    body = _body(rtype, version, fields)
    if version < 24 and "fill" in h:
        # version 21 has no fill colour of its own: the colour fills
        h = dict(h, fill=(h["fill"][0], h["colour"]))
    if version >= 40 and "fill" not in h and rtype in velfile.FILL_TYPES:
        h = dict(h, fill=(0, 0))
    return _entity_header(rtype, version, h, len(body), idmap) + body


def make_bytes(version):
    if version not in (21, 24, 25, 49):
        raise OldGenError("the test drawing is made in versions 21, 24, 25 and 49")
    ids = _Ids()
    idmap = {}
    out = bytearray(velfile.build_header(version) if version >= 25 else _old_file_header(version))
    out += _table_record(0, _header_body(version), version, 0)
    for maker in (_grids_record, _layers_record, _fill_styles_record, _line_styles_record,
                  _fonts_record):
        rec, entries = maker(version, ids, idmap)
        out += rec
        if entries:
            out += struct.pack("<IB", 5, 0) + b"".join(entries) + struct.pack("<IB", 5, 1)
    if version >= 25:
        out += _colour_table_record(version)
    ents = _entities(version)
    for name, flags, h in _sheets(version):
        out += _sheet_record(version, flags, name, h, idmap)
        out += struct.pack("<IB", 5, 0)
        for sheet, rtype, h, f in ents:
            if sheet == name:
                out += _record(rtype, version, h, f, idmap)
        out += struct.pack("<IB", 5, 1)
    for sheet, rtype, h, f in ents:
        if sheet is None:
            out += _record(rtype, version, h, f, idmap)
    return bytes(out)


def _sheet_record(version, flags, name, h, idmap):
    body = struct.pack("<I", flags) + _str(name, version)
    return _entity_header(SHEET, version, h, len(body), idmap) + body


def _old_file_header(version):
    head = bytearray(velfile.build_header(25))
    head[47] = version
    return bytes(head)


def make(version, path):
    with open(path, "wb") as f:
        f.write(make_bytes(version))


def main(argv):
    if len(argv) == 3 and argv[1] == "describe":
        try:
            d = describe(argv[2])
        except (OSError, OldGenError, velfile.FormatError) as e:
            print("oldgen: %s: %s" % (argv[2], e), file=sys.stderr)
            return 1
        sys.stdout.write(canonical(d))
        return 0
    if len(argv) == 4 and argv[1] == "compare":
        try:
            diff = differences(describe(argv[2]), describe(argv[3]))
        except (OSError, OldGenError, velfile.FormatError) as e:
            print("oldgen: %s" % e, file=sys.stderr)
            return 2
        for line in diff:
            print(line)
        return 1 if diff else 0
    if len(argv) == 4 and argv[1] == "make":
        try:
            make(int(argv[2]), argv[3])
        except (ValueError, OSError, OldGenError) as e:
            print("oldgen: %s" % e, file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
