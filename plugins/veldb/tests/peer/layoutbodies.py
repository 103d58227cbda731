#!/usr/bin/env python3
"""An independent reader and writer of the record bodies of the drawing's
page-layout objects, shapes and links: graphic shapes (60), shape
connectors (61), external links (71), pages (72), books (73), data grid
objects (74), indexes (75), image objects (220), tool palettes (224),
factories (225), calendars (226) and day entries (227).

Written from the published description of the record bodies alone, without
looking at the program's own code. Each body is a fixed run of little-endian
fields, then texts (UTF-16 with a 0 unit above version 39, else 8-bit with a
0 byte), then for some classes filler bytes that the record length counts.
encode() writes the body of the written layout; decode() reads every layout
the description names and checks each length against the body.
"""

import struct

from velbodies import BodyError, _Cursor, _text_bytes

GSHAPE, GSLINK, XLINK, PAGE, BOOK, DGRID, INDEX = 60, 61, 71, 72, 73, 74, 75
IMAGE, PALETTE, FACTORY, CALENDAR, DAYDATA = 220, 224, 225, 226, 227

# One row per class: the fixed fields in order (name, struct code), the
# texts that follow them, and the filler bytes counted after the texts.
# A field named "_layout" is the body-layout word written with its value.
_LAYOUT = {
    BOOK: ([("_layout", "H", 1), ("txcolor", "I"), ("origin", "2d"), ("size", "2d"),
            ("page_origin", "2d"), ("page_size", "2d"), ("txheight", "d"),
            ("line_spacing", "d"), ("page_margin", "2d"), ("txflags", "I"), ("factory", "B"),
            ("outline", "B"), ("print_background", "B"), ("show_title", "B"),
            ("show_margin", "B"), ("justify", "B"), ("title_format", "B"), ("font", "I"),
            ("current_page", "I"), ("page_fill_colour", "I"), ("page_fill_style", "I"),
            ("page_fill_third", "I")], ["book_title"], 3),
    PAGE: ([("_layout", "H", 0), ("txcolor", "I"), ("origin", "2d"), ("size", "2d"),
            ("txheight", "d"), ("page_margin", "2d"), ("txflags", "I"), ("factory", "B"),
            ("outline", "B"), ("show_margin", "B"), ("show_title", "B"), ("index_page", "B"),
            ("justify", "B"), ("title_format", "B"), ("font", "I")], ["page_title"], 3),
    INDEX: ([("_layout", "H", 0), ("txcolor", "I"), ("origin", "2d"), ("size", "2d"),
             ("txheight", "d"), ("txmargin", "2d"), ("txflags", "I"), ("outline", "B"),
             ("justify", "B"), ("index_type", "B"), ("font", "I"), ("number", "I")], [], 0),
    DGRID: ([("_layout", "H", 0)], [], 70),
    CALENDAR: ([("_layout", "H", 1), ("origin", "2d"), ("size", "2d"), ("txheight", "d"),
                ("date", "q"), ("txcolor", "I"), ("font", "I"), ("options", "I"),
                ("factory", "B")], ["name"], 1),
    DAYDATA: ([("_layout", "B", 0), ("starttime", "q"), ("endtime", "q")], [], 0),
    GSHAPE: ([("_layout", "B", 2), ("center", "2d"), ("size", "2d"), ("txheight", "d"),
              ("radius", "d"), ("txcolor", "I"), ("font", "I"), ("shape", "H"),
              ("factory", "B"), ("open_container", "B"), ("drop_shadow", "B")], ["label"], 0),
    GSLINK: ([("_layout", "B", 0), ("type", "B"), ("arrow_length", "f"),
              ("arrow_height", "f"), ("arrow_kind", "B"), ("arrow_thick", "B"),
              ("arrow_flags", "B")], [], 0),
    XLINK: ([("_layout", "H", 1), ("origin", "2d"), ("size", "2d"), ("txheight", "d"),
             ("txcolor", "I"), ("flags", "I"), ("font", "I"), ("image_cache_id", "I"),
             ("display_as", "I")], ["text", "image_name"], 0),
    IMAGE: ([("_layout", "H", 0), ("origin", "3d"), ("rightside", "3d"), ("scale", "i"),
             ("factory", "B")], ["filename"], 0),
    PALETTE: ([("_layout", "H", 1), ("txcolor", "I"), ("origin", "3d"), ("size", "3d"),
               ("txheight", "d"), ("txmargin", "2d"), ("radius", "d"), ("reserved", "I"),
               ("factory", "B")], ["label"], 0),
    FACTORY: ([("_layout", "H", 0), ("displayid", "I"), ("protoid", "I"), ("factory", "B")],
              ["tooltip"], 0),
}


def covered_types():
    return sorted(_LAYOUT)


def _fixed(rtype, layout_value):
    """The fixed fields of a record in the given body layout: older layouts
    of books, shapes and links lack fields that newer ones added."""
    fields = _LAYOUT[rtype][0]
    if rtype == BOOK and layout_value == 0:
        return [f for f in fields if f[0] != "show_margin"]
    if rtype == GSHAPE and layout_value in (0, 1):
        drop = {"open_container", "drop_shadow"} if layout_value == 0 else {"drop_shadow"}
        return [f for f in fields if f[0] not in drop]
    if rtype == XLINK and layout_value == 0:
        return [f for f in fields if f[0] not in ("image_cache_id", "display_as")]
    return fields


def _read_field(c, code, name):
    vals = c.unpack(code, name)
    return list(vals) if len(vals) > 1 else vals[0]


def decode(rtype, version, body):
    """The fields of a body as a dict; "_layout" holds the layout read."""
    c = _Cursor(body, rtype)
    first = _LAYOUT[rtype][0][0]
    layout_value = c.one(first[1], "body layout")
    out = {"_layout": layout_value}
    for f in _fixed(rtype, layout_value)[1:]:
        out[f[0]] = _read_field(c, f[1], f[0])
    for name in _LAYOUT[rtype][1]:
        out[name] = c.text(version, name)
    if rtype == IMAGE:
        out["image_kind"] = 0
        if c.o < len(c.data):
            out["image_kind"] = c.one("B", "image kind")
            if out["image_kind"] != 0:
                count, w, h, e1, e2, _ = c.unpack("IIIIIB", "image description")
                out.update(image_bytes=count, image_w=w, image_h=h)
                out["image_data"] = c.data[c.o:]
                c.o = len(c.data)
    if rtype == PALETTE:
        out["show_label"] = 1
        if c.o + 3 <= len(c.data):
            marker, show = c.unpack("HB", "trailer")
            if marker >= 1:
                out["show_label"] = show
    filler = _LAYOUT[rtype][2]
    if rtype != IMAGE and rtype != PALETTE:
        c.skip(filler, "filler")
    if rtype == FACTORY:
        if out["protoid"] == 0:
            out["protoid"] = out["displayid"]
        if out["displayid"] == 0:
            out["displayid"] = out["protoid"]
    return out


def encode(rtype, version, fields):
    """The body of the written layout from fields named as decode() names
    them; fields left out are written as 0 (texts as empty)."""
    fixed, texts, filler = _LAYOUT[rtype]
    out = bytearray()
    for f in fixed:
        name, code = f[0], f[1]
        if name == "_layout":
            out += struct.pack("<" + code, f[2])
            continue
        n = struct.calcsize("<" + code) // struct.calcsize("<" + code[-1])
        v = fields.get(name, [0] * n if n > 1 else 0)
        vals = list(v) if isinstance(v, (list, tuple)) else [v]
        if code[-1] in "df":
            vals = [float(x) for x in vals]
        else:
            vals = [int(x) for x in vals]
        out += struct.pack("<" + code, *vals)
    for name in texts:
        out += _text_bytes(fields.get(name, ""), version)
    if rtype == IMAGE:
        png = fields.get("png")
        if png:
            out += struct.pack("<BIIIIIB", 2, 4 * fields["image_w"] * fields["image_h"],
                               fields["image_w"], fields["image_h"], 0, 0, 0)
            out += png
        else:
            out += b"\0"
    if rtype == PALETTE:
        out += struct.pack("<HB", 1, int(fields.get("show_label", 1)))
    out += bytes(filler)
    return bytes(out)


def body_size(rtype, version, fields):
    """The body size the description gives for a class: the fixed part, the
    texts and the filler."""
    def ts(name):
        n = len((fields.get(name) or "").encode("utf-16-le")) // 2 if version >= 40 \
            else len(fields.get(name) or "")
        return 2 * n + 2 if version >= 40 else n + 1
    base = {BOOK: 136, PAGE: 80, INDEX: 77, DGRID: 72, CALENDAR: 64, DAYDATA: 17, GSHAPE: 62,
            GSLINK: 13, XLINK: 62, IMAGE: 56, PALETTE: 94, FACTORY: 11}[rtype]
    size = base + sum(ts(t) for t in _LAYOUT[rtype][1])
    if rtype == IMAGE and fields.get("png"):
        size += 21 + len(fields["png"])
    return size
