#!/usr/bin/env python3
"""An independent reader and writer of the record bodies of drawing entities.

Written from the published description of the entity record bodies alone,
without looking at the program's own code. velfile.py hands over each
entity record's body (the bytes after the common entity header and, for the
closed classes, the fill record); decode() turns such a body into the
class's fields, named as the attribute lists name them, and encode() makes
the body of a written version (49 or 25) from such fields.

Every count and length is checked against the body: a body that ends
before what it declares raises BodyError.

From the command line, `velbodies.py dump FILE` prints the records of a
drawing file as JSON, each entity's body decoded into "fields" (or the
reason it could not be read in "body_error").
"""

import json
import struct
import sys


class BodyError(Exception):
    """A record body that cannot be read: too short, or a count or text
    that runs past its end."""


class _Cursor:
    def __init__(self, data, rtype):
        self.data = bytes(data)
        self.o = 0
        self.rtype = rtype

    def take(self, n, what):
        if n < 0 or self.o + n > len(self.data):
            raise BodyError("record type %d: %s runs past the body (needs %d bytes at %d, body has %d)"
                            % (self.rtype, what, n, self.o, len(self.data)))
        b = self.data[self.o:self.o + n]
        self.o += n
        return b

    def unpack(self, fmt, what):
        fmt = "<" + fmt
        return struct.unpack(fmt, self.take(struct.calcsize(fmt), what))

    def one(self, fmt, what):
        return self.unpack(fmt, what)[0]

    def skip(self, n, what):
        self.take(n, what)

    def count(self, what, unsigned=False):
        n = self.one("H" if unsigned else "h", what + " count")
        if n < 0:
            raise BodyError("record type %d: negative %s count %d" % (self.rtype, what, n))
        return n

    def nodes(self, n, dim, fmt, what="node list"):
        raw = self.take(n * dim * struct.calcsize(fmt), "%s of %d nodes" % (what, n))
        vals = struct.unpack("<" + fmt * (n * dim), raw)
        return [list(vals[i * dim:(i + 1) * dim]) for i in range(n)]

    def text(self, version, what="text"):
        if version >= 40:
            units = []
            while True:
                u = self.one("H", what + " (no terminator)")
                if u == 0:
                    break
                units.append(u)
            raw = struct.pack("<%dH" % len(units), *units)
            return raw.decode("utf-16-le", errors="surrogatepass")
        end = self.data.find(b"\0", self.o)
        if end < 0:
            raise BodyError("record type %d: %s without its terminator" % (self.rtype, what))
        s = "".join(chr(c) for c in self.data[self.o:end])
        self.o = end + 1
        return s


def _f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def _text_bytes(text, version):
    text = text or ""
    if version >= 40:
        return text.encode("utf-16-le", errors="surrogatepass") + b"\0\0"
    return bytes(c if c < 256 else ord("_") for c in (ord(ch) for ch in text)) + b"\0"


def _pack(fmt, *vals):
    return struct.pack("<" + fmt, *vals)


def _pack_nodes(nodes, dim, fmt="d"):
    out = bytearray()
    for p in nodes:
        if len(p) != dim:
            raise ValueError("node %r is not %d-dimensional" % (p, dim))
        out += _pack(fmt * dim, *[float(v) for v in p])
    return bytes(out)


def _count(nodes):
    if len(nodes) > 32767:
        raise ValueError("more than 32767 nodes do not fit a signed 16-bit count")
    return len(nodes)


# ------------------------------------------------------------------ types

POINT2, LINE2, PATH2, POLY2, TEXT2, CIR2, ARC2, ELP2, ELA2 = 1, 2, 3, 4, 5, 6, 7, 8, 9
GROUP, SYMDEF, SYMREF, MPOLY2, LINE3, PATH3, POLY3 = 10, 11, 12, 13, 14, 15, 16
CIR3, ARC3, MPOLY3, SPLINE2, SPOLY2 = 21, 22, 24, 26, 27
LDIM2, CDIM2, ADIM2, ODIM2, SPLINE3, SPOLY3, BEZIER2 = 28, 29, 30, 31, 41, 42, 45
TXITEM, MTEXT, PTEXT, ARROW = 50, 58, 70, 80


# ------------------------------------------------------------------ simple geometry
#
# Fixed layouts of doubles (versions 25 and up) or floats (below 25).
# Each entry: field names with their widths (1 a number, 2 or 3 a point),
# and whether files below 25 keep doubles ("the same layout").

_FIXED = {
    POINT2: ([("pt", 2)], False),
    LINE2: ([("p1", 2), ("p2", 2)], False),
    LINE3: ([("p1", 3), ("p2", 3)], True),
    CIR2: ([("center", 2), ("radius", 1)], False),
    ARC2: ([("center", 2), ("radius", 1), ("starting_angle", 1), ("arc_width", 1)], False),
    CIR3: ([("center", 3), ("radius", 1), ("orientation_angles", 3)], True),
    ARC3: ([("center", 3), ("radius", 1), ("orientation_angles", 3), ("starting_angle", 1),
            ("arc_width", 1)], True),
    ELP2: ([("center", 2), ("radius", 1), ("eccentricity", 1), ("inclination", 1)], False),
    ELA2: ([("center", 2), ("radius", 1), ("eccentricity", 1), ("inclination_angle", 1),
            ("starting_angle", 1), ("arc_width", 1)], False),
}


def _decode_fixed(c, rtype, version):
    layout, old_doubles = _FIXED[rtype]
    fmt = "d" if version >= 25 or old_doubles else "f"
    out = {}
    for name, width in layout:
        vals = list(c.unpack(fmt * width, name))
        out[name] = vals[0] if width == 1 else vals
    return out


def _encode_fixed(rtype, version, f):
    layout, _ = _FIXED[rtype]
    out = bytearray()
    for name, width in layout:
        v = f[name]
        vals = [v] if width == 1 else list(v)
        if len(vals) != width:
            raise ValueError("%s needs %d values" % (name, width))
        out += _pack("d" * width, *[float(x) for x in vals])
    return bytes(out)


# ------------------------------------------------------------------ node lists

def _decode_old_shared(c, rtype):
    """The shared path/polygon/spline record of files below version 25."""
    smtype, segres, start, end = c.unpack("BBff", "spline fields")
    n = c.count("node")
    c.skip(2, "spare word")
    nodes = c.nodes(n, 2, "f")
    return {"smtype": smtype, "segres": segres, "startparm": start, "endparm": end,
            "nodelist2": nodes}


def _decode_path(c, rtype, version):
    dim = 3 if rtype in (PATH3, POLY3) else 2
    key = "nodelist%d" % dim
    if dim == 2 and version < 25:
        nodes = _decode_old_shared(c, rtype)["nodelist2"]
        if rtype == POLY2 and nodes:
            nodes.append(list(nodes[0]))
        return {key: nodes}
    n = c.count("node")
    return {key: c.nodes(n, dim, "d")}


def _encode_path(rtype, version, f):
    dim = 3 if rtype in (PATH3, POLY3) else 2
    nodes = f["nodelist%d" % dim]
    return _pack("h", _count(nodes)) + _pack_nodes(nodes, dim)


def _decode_spline(c, rtype, version):
    dim = 3 if rtype in (SPLINE3, SPOLY3) else 2
    if dim == 2 and version < 25:
        return _decode_old_shared(c, rtype)
    smtype, segres, start, end = c.unpack("BBdd", "spline fields")
    n = c.count("node")
    return {"smtype": smtype, "segres": segres, "startparm": start, "endparm": end,
            "nodelist%d" % dim: c.nodes(n, dim, "d")}


def _encode_spline(rtype, version, f):
    dim = 3 if rtype in (SPLINE3, SPOLY3) else 2
    nodes = f["nodelist%d" % dim]
    head = _pack("BBdd", int(f.get("smtype", 0)) & 0xFF, int(f.get("segres", 0)) & 0xFF,
                 float(f.get("startparm", 0.0)), float(f.get("endparm", 0.0)))
    return head + _pack("h", _count(nodes)) + _pack_nodes(nodes, dim)


def _decode_bezier(c, rtype, version):
    smtype, segres, start, end = c.unpack("BBdd", "curve fields")
    n = c.count("node", unsigned=True)
    return {"smtype": smtype, "segres": segres, "startparm": start, "endparm": end,
            "nodelist2": c.nodes(n, 2, "d")}


def _encode_bezier(rtype, version, f):
    nodes = f["nodelist2"]
    if len(nodes) > 65535:
        raise ValueError("more than 65535 nodes do not fit the count")
    return _pack("BBddH", int(f.get("smtype", 1)) & 0xFF, int(f.get("segres", 0)) & 0xFF,
                 float(f.get("startparm", 0.0)), float(f.get("endparm", 0.0)),
                 len(nodes)) + _pack_nodes(nodes, 2)


def _decode_arrow(c, rtype, version):
    length, height, astyle, thick, flags = c.unpack("ffBBB", "arrow style")
    n = c.count("node")
    return {"ArrowStyle": {"length": length, "height": height, "astyle": astyle, "thick": thick},
            "hasStartArrow": bool(flags & 1), "hasEndArrow": bool(flags & 2),
            "DrawAsSpline": bool(flags & 4), "nodelist2": c.nodes(n, 2, "d")}


def _encode_arrow(rtype, version, f):
    st = f.get("ArrowStyle", {})
    flags = ((1 if f.get("hasStartArrow", True) else 0) | (2 if f.get("hasEndArrow", True) else 0)
             | (4 if f.get("DrawAsSpline", True) else 0))
    nodes = f["nodelist2"]
    return (_pack("ffBBB", float(st.get("length", 0.0)), float(st.get("height", 0.0)),
                  int(st.get("astyle", 0)), int(st.get("thick", 0)), flags)
            + _pack("h", _count(nodes)) + _pack_nodes(nodes, 2))


def _decode_empty(c, rtype, version):
    return {}


def _encode_empty(rtype, version, f):
    return b""


# ------------------------------------------------------------------ single-line text

def _decode_text2(c, rtype, version):
    if version >= 25:
        x, y = c.unpack("dd", "position")
        c.skip(33, "reserved bytes")
        styleid, height, stretch, bearing, spacing, font, flags, just = c.unpack(
            "HffffHHB", "text style")
        if version < 40:
            spacing = spacing * 0.01
    else:
        font, x, y, height, stretch, bearing, spacing, flags, extra, just = c.unpack(
            "HffffffHHH", "text style")
        # a product of two floats, rounded to single precision
        spacing = _f32(spacing * _f32(0.01))
        if flags & 0x100:
            flags = (flags & ~0x100) | 0x4
        if flags & 0x200:
            flags = (flags & ~0x200) | 0x8
        if extra & 0x1:
            flags |= 0x100
        styleid = 0
    text = c.text(version)
    return {"origin": [x, y], "text": text, "font": font,
            "txstyle": {"height": height, "stretch": stretch, "line_spacing": spacing,
                        "bearing": bearing, "flags": flags, "styleid": styleid,
                        "justification": just},
            "dropped": text == ""}


def _encode_text2(rtype, version, f):
    st = f.get("txstyle", {})
    spacing = float(st.get("line_spacing", 1.5))
    if version < 40:
        spacing *= 100.0
    x, y = f.get("origin", [0.0, 0.0])
    return (_pack("dd", float(x), float(y)) + bytes(33)
            + _pack("HffffHHB", int(st.get("styleid", 0)), float(st.get("height", 0.2)),
                    float(st.get("stretch", 1.0)), float(st.get("bearing", 0.0)), spacing,
                    int(f.get("font", 0)), int(st.get("flags", 0)) & 0xFFFF,
                    int(st.get("justification", 0)))
            + _text_bytes(f.get("text", ""), version))


# ------------------------------------------------------------------ dimensions

DSTY_DEFAULTS = {
    "styleid": 0, "dflags": 0, "ldrext": 0.18, "ldrofst": 0.0625, "tolplus": 0.0,
    "tolminus": 0.0, "spacing": 0.4, "valscale": 1.0,
    "arrowstyle": {"length": 0.18, "height": 0.08, "astyle": 0, "thick": 0},
    "dtdecp": 3, "lnthick": 0, "txheight": 0.2, "fontid": 0, "txlnthick": 0, "vpos": 1,
    "hpos": 0, "unnamed": 0, "tolfmt": 0, "fmttext": "<>",
}

_DSTY_FIXED = "HHffffffffBBBBfHBBBBB"   # 51 bytes, up to the template
_DSTY_FIELD = 64                        # versions 25..39: template field 51..114, byte 115 zero


def _decode_dsty(c, version):
    (styleid, dflags, ldrext, ldrofst, tolplus, tolminus, spacing, valscale, alen, aheight,
     astyle, thick, dtdecp, lnthick, txheight, fontid, txlnthick, vpos, hpos, unnamed,
     tolfmt) = c.unpack(_DSTY_FIXED, "dimension style")
    if version >= 40:
        fmttext = c.text(version, "template")
    else:
        field = c.take(_DSTY_FIELD + 1, "template field")
        end = field.find(b"\0")
        fmttext = "".join(chr(b) for b in field[:end if end >= 0 else _DSTY_FIELD])
    return {"styleid": styleid, "dflags": dflags, "ldrext": ldrext, "ldrofst": ldrofst,
            "tolplus": tolplus, "tolminus": tolminus, "spacing": spacing, "valscale": valscale,
            "arrowstyle": {"length": alen, "height": aheight, "astyle": astyle, "thick": thick},
            "dtdecp": dtdecp, "lnthick": lnthick, "txheight": txheight, "fontid": fontid,
            "txlnthick": txlnthick, "vpos": vpos, "hpos": hpos, "unnamed": unnamed,
            "tolfmt": tolfmt, "fmttext": fmttext}


def _encode_dsty(version, d):
    s = dict(DSTY_DEFAULTS)
    s.update(d or {})
    a = dict(DSTY_DEFAULTS["arrowstyle"])
    a.update(s["arrowstyle"] or {})
    out = _pack(_DSTY_FIXED, s["styleid"], s["dflags"], s["ldrext"], s["ldrofst"], s["tolplus"],
                s["tolminus"], s["spacing"], s["valscale"], a["length"], a["height"], a["astyle"],
                a["thick"], s["dtdecp"], s["lnthick"], s["txheight"], s["fontid"], s["txlnthick"],
                s["vpos"], s["hpos"], s["unnamed"], s["tolfmt"])
    if version >= 40:
        return out + _text_bytes(s["fmttext"], version)
    raw = _text_bytes(s["fmttext"], version)[:-1]
    if len(raw) > _DSTY_FIELD:
        raise ValueError("a template of more than %d characters does not fit versions below 40"
                         % _DSTY_FIELD)
    return out + raw + bytes(_DSTY_FIELD + 1 - len(raw))


# The own fields of each dimension class, after the style: (name, format);
# formats of two values make a point.
_DIM_FIELDS = {
    LDIM2: [("origin", "dd"), ("txorg", "dd"), ("bang", "d"), ("ldrlen0", "d"),
            ("ldrlen1", "d"), ("realdist", "d"), ("dispdist", "d"), ("arrows", "B"),
            ("flags", "B")],
    ADIM2: [("center", "dd"), ("radius", "d"), ("starting_angle", "d"), ("arc_width", "d"),
            ("L0_radius", "d"), ("L1_radius", "d"), ("txorg", "dd"), ("dispdist", "d"),
            ("arrows", "B"), ("flags", "B")],
    CDIM2: [("origin", "dd"), ("arworg", "dd"), ("bendorg", "dd"), ("ldrorg", "dd"),
            ("txorg", "dd"), ("dispdist", "d"), ("_zero", "8s"), ("flags", "B")],
}


def _decode_dim(c, rtype, version):
    if version < 25:
        raise BodyError("record type %d: files below version 25 hold no dimensions" % rtype)
    out = {"dimstyle": _decode_dsty(c, version)}
    if rtype == ODIM2:
        n = c.one("H", "ordinate count")
        bearing, ox, oy, orglen = c.unpack("fddd", "ordinate fields")
        out.update({"bearing": bearing, "origin": [ox, oy], "orglen": orglen,
                    "odsets": c.nodes(n, 2, "d", "ordinates")})
        return out
    for name, fmt in _DIM_FIELDS[rtype]:
        vals = c.unpack(fmt, name)
        if name.startswith("_"):
            continue
        out[name] = list(vals) if len(vals) > 1 else vals[0]
    out["dimtext"] = c.text(version, "dimension text")
    return out


def _encode_dim(rtype, version, f):
    out = _encode_dsty(version, f.get("dimstyle"))
    if rtype == ODIM2:
        ods = f.get("odsets", [])
        if len(ods) > 65535:
            raise ValueError("more than 65535 ordinates do not fit the count")
        ox, oy = f.get("origin", [0.0, 0.0])
        return (out + _pack("Hfddd", len(ods), float(f.get("bearing", 0.0)), float(ox), float(oy),
                            float(f.get("orglen", 1.0))) + _pack_nodes(ods, 2))
    for name, fmt in _DIM_FIELDS[rtype]:
        if name.startswith("_"):
            out += bytes(struct.calcsize("<" + fmt))
            continue
        if fmt == "B":
            out += _pack("B", int(f.get(name, 0)) & 0xFF)
        elif fmt == "dd":
            out += _pack("dd", *[float(v) for v in f.get(name, [0.0, 0.0])])
        else:
            out += _pack("d", float(f.get(name, 0.0)))
    return out + _text_bytes(f.get("dimtext", ""), version)


# ------------------------------------------------------------------ box texts and text fields

def _no_old(rtype, version):
    if version < 25:
        raise BodyError("record type %d has no layout below version 25" % rtype)


def _decode_mtext(c, rtype, version):
    _no_old(rtype, version)
    ox, oy, w, h, height, stretch, bearing, spacing, styleid, font, flags, just, factory = (
        c.unpack("ddddffffHHHBB", "box and style"))
    text = c.text(version)
    return {"origin": [ox, oy], "text": text, "size": [w, h],
            "txstyle": {"height": height, "stretch": stretch, "line_spacing": spacing,
                        "bearing": bearing, "flags": flags, "styleid": styleid,
                        "justification": just},
            "factory": factory, "font": font, "dropped": text == ""}


def _encode_mtext(rtype, version, f):
    st = f.get("txstyle", {})
    ox, oy = f.get("origin", [0.0, 0.0])
    w, h = f.get("size", [0.0, 0.0])
    return (_pack("ddddffffHHHBB", float(ox), float(oy), float(w), float(h),
                  float(st.get("height", 0.16)), float(st.get("stretch", 1.0)),
                  float(st.get("bearing", 0.0)), float(st.get("line_spacing", 1.25)),
                  int(st.get("styleid", 0)), int(f.get("font", 0)),
                  int(st.get("flags", 0)) & 0xFFFF, int(st.get("justification", 0)),
                  1 if f.get("factory") else 0)
            + _text_bytes(f.get("text", ""), version))


PTEXT_SUBVERSION = 4


def _decode_ptext(c, rtype, version):
    _no_old(rtype, version)
    sub, txcolor, ox, oy, w, h, txheight, mh, mv, txflags, factory, outline, autosize = (
        c.unpack("HIdddddddIBBB", "box"))
    out = {"subversion": sub, "txcolor": txcolor, "origin": [ox, oy], "size": [w, h],
           "txheight": txheight, "txmargin": [mh, mv], "txflags": txflags,
           "factory": int(factory != 0), "outline": int(outline != 0),
           "autosize": int(autosize != 0), "checkstate": 0, "hascheckbox": 0, "justify": 1,
           "drop_shadow": 0, "font": 0}
    if sub >= 1:
        checkstate, hascheckbox = c.unpack("BB", "check box")
        out["checkstate"], out["hascheckbox"] = int(checkstate != 0), int(hascheckbox != 0)
    if sub >= 2:
        out["justify"] = c.one("B", "justify")
    if sub >= 4:
        out["drop_shadow"] = int(c.one("B", "drop shadow") != 0)
    if sub >= 3:
        out["font"] = c.one("I", "font id")
    out["text"] = c.text(version)
    out["dropped"] = out["text"] == ""
    return out


def _encode_ptext(rtype, version, f):
    ox, oy = f.get("origin", [0.0, 0.0])
    w, h = f.get("size", [5.8, 0.4])
    mh, mv = f.get("txmargin", [0.1, 0.03])
    b = lambda k, d: 1 if f.get(k, d) else 0
    return (_pack("HIdddddddIBBBBBBBI", PTEXT_SUBVERSION, int(f.get("txcolor", 0)), float(ox),
                  float(oy), float(w), float(h), float(f.get("txheight", 0.22)), float(mh),
                  float(mv), int(f.get("txflags", 0)), b("factory", 0), b("outline", 1),
                  b("autosize", 1), b("checkstate", 0), b("hascheckbox", 0),
                  int(f.get("justify", 1)), b("drop_shadow", 0), int(f.get("font", 0)))
            + _text_bytes(f.get("text", ""), version))


def _decode_txitem(c, rtype, version):
    _no_old(rtype, version)
    (item_type, item_fmt, x, y, styleid, height, stretch, bearing, spacing, font, flags,
     just) = c.unpack("IIddHffffHHB", "text field")
    if version < 40:
        spacing *= 0.01
    tag = c.text(version, "tag name") if item_type == 3 else ""
    return {"item_type": item_type, "item_fmt": item_fmt, "origin": [x, y], "tag_name": tag,
            "font": font,
            "txstyle": {"height": height, "stretch": stretch, "line_spacing": spacing,
                        "bearing": bearing, "flags": flags, "styleid": styleid,
                        "justification": just}}


def _encode_txitem(rtype, version, f):
    st = f.get("txstyle", {})
    spacing = float(st.get("line_spacing", 1.5))
    if version < 40:
        spacing *= 100.0
    x, y = f.get("origin", [0.0, 0.0])
    item_type = int(f.get("item_type", 2))
    out = _pack("IIddHffffHHB", item_type, int(f.get("item_fmt", 0)), float(x), float(y),
                int(st.get("styleid", 0)), float(st.get("height", 0.2)),
                float(st.get("stretch", 1.0)), float(st.get("bearing", 0.0)), spacing,
                int(f.get("font", 0)), int(st.get("flags", 0)) & 0xFFFF,
                int(st.get("justification", 0)))
    if item_type == 3:
        out += _text_bytes(f.get("tag_name", ""), version)
    return out


# ------------------------------------------------------------------ symbols and groups

IDENTITY = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0],
            [0.0, 0.0, 0.0, 1.0]]


def _decode_symdef(c, rtype, version):
    if version < 25:
        c.skip(28, "unread bytes")
        return {"value": 0, "origin": [0.0, 0.0, 0.0], "symname": c.text(version, "symbol name")}
    value, x, y, z = c.unpack("Iddd", "definition fields")
    return {"value": value, "origin": [x, y, z], "symname": c.text(version, "symbol name")}


def _encode_symdef(rtype, version, f):
    x, y, z = f.get("origin", [0.0, 0.0, 0.0])
    return (_pack("Iddd", int(f.get("value", 0)), float(x), float(y), float(z))
            + _text_bytes(f.get("symname", ""), version))


def _matrix(vals):
    """tmat[row][col] from the twelve stored values (three columns of four)."""
    m = [[0.0, 0.0, 0.0, 0.0] for _ in range(4)]
    for col in range(3):
        for row in range(4):
            m[row][col] = vals[col * 4 + row]
    m[3][3] = 1.0
    return m


def _decode_symref(c, rtype, version):
    if version < 25:
        c.skip(24, "unread bytes")
        field = c.take(36, "symbol name field")
        end = field.find(b"\0")
        name = "".join(chr(b) for b in field[:end if end >= 0 else len(field)])
        vals = c.unpack("f" * 12, "matrix")
        return {"factory": 0, "tmat": _matrix(vals), "symname": name}
    if version >= 40:
        _, factory, _ = c.unpack("BBH", "flags")
    else:
        c.skip(4, "zero word")
        factory = 0
    vals = c.unpack("d" * 12, "matrix")
    return {"factory": int(factory != 0), "tmat": _matrix(vals),
            "symname": c.text(version, "symbol name")}


def _encode_symref(rtype, version, f):
    m = f.get("tmat", IDENTITY)
    head = _pack("BBH", 0, 1 if f.get("factory") else 0, 0) if version >= 40 else bytes(4)
    vals = [float(m[row][col]) for col in range(3) for row in range(4)]
    return head + _pack("d" * 12, *vals) + _text_bytes(f.get("symname", ""), version)


# ------------------------------------------------------------------ old numbering

# Record types of files below version 25 that name another class than the
# same number does now; the polyline family (3) is told apart by its body.
_OLD_TYPES = {17: MPOLY2, 18: GROUP, 28: SYMDEF, 29: SYMREF}
_OLD_SAME = {POINT2, LINE2, TEXT2, CIR2, ARC2, ELP2, ELA2}


def current_type(record_type, version, body_bytes):
    """The record type of today's numbering for a record of a file below
    version 25 (the family of type 3 chosen by the bytes of its record:
    record byte 28 nonzero makes a spline, bit 7 of record byte 40 a closed
    shape). None for types that hold none of these classes."""
    if version >= 25:
        return record_type
    if record_type in _OLD_SAME:
        return record_type
    if record_type in _OLD_TYPES:
        return _OLD_TYPES[record_type]
    if record_type == 3:
        head = 28 if version == 24 else 24
        at = lambda i: body_bytes[i - head] if 0 <= i - head < len(body_bytes) else 0
        closed = bool(at(40) & 0x80)
        if at(28):
            return SPOLY2 if closed else SPLINE2
        return POLY2 if closed else PATH2
    return None


# ------------------------------------------------------------------ table

_CODECS = {
    POINT2: (_decode_fixed, _encode_fixed), LINE2: (_decode_fixed, _encode_fixed),
    LINE3: (_decode_fixed, _encode_fixed), CIR2: (_decode_fixed, _encode_fixed),
    ARC2: (_decode_fixed, _encode_fixed), CIR3: (_decode_fixed, _encode_fixed),
    ARC3: (_decode_fixed, _encode_fixed), ELP2: (_decode_fixed, _encode_fixed),
    ELA2: (_decode_fixed, _encode_fixed),
    PATH2: (_decode_path, _encode_path), POLY2: (_decode_path, _encode_path),
    PATH3: (_decode_path, _encode_path), POLY3: (_decode_path, _encode_path),
    MPOLY2: (_decode_empty, _encode_empty), MPOLY3: (_decode_empty, _encode_empty),
    TEXT2: (_decode_text2, _encode_text2),
    SPLINE2: (_decode_spline, _encode_spline), SPOLY2: (_decode_spline, _encode_spline),
    SPLINE3: (_decode_spline, _encode_spline), SPOLY3: (_decode_spline, _encode_spline),
    BEZIER2: (_decode_bezier, _encode_bezier), ARROW: (_decode_arrow, _encode_arrow),
    LDIM2: (_decode_dim, _encode_dim), ADIM2: (_decode_dim, _encode_dim),
    CDIM2: (_decode_dim, _encode_dim), ODIM2: (_decode_dim, _encode_dim),
    MTEXT: (_decode_mtext, _encode_mtext), PTEXT: (_decode_ptext, _encode_ptext),
    TXITEM: (_decode_txitem, _encode_txitem),
    GROUP: (_decode_empty, _encode_empty), SYMDEF: (_decode_symdef, _encode_symdef),
    SYMREF: (_decode_symref, _encode_symref),
}

WRITTEN_VERSIONS = (49, 25)


def covered_types():
    return sorted(_CODECS)


def decode(record_type, version, body_bytes, file_numbering=True, exact=False):
    """The fields of one entity's record body (the bytes after the common
    entity header and fill record) of the given file version. The record
    type is the one in the file, which below version 25 is the old
    numbering; with file_numbering False it is today's number whatever the
    version (for the classes the old numbering cannot name). With exact set,
    bytes left over after the body's fields are refused too (a writer must
    put down exactly the body it declares)."""
    if file_numbering:
        rtype = current_type(record_type, version, body_bytes)
    else:
        rtype = record_type
    if rtype not in _CODECS:
        raise NotImplementedError("record type %d of version %d is not decoded"
                                  % (record_type, version))
    c = _Cursor(body_bytes, rtype)
    fields = _CODECS[rtype][0](c, rtype, version)
    if exact and c.o != len(c.data):
        raise BodyError("record type %d: %d bytes left over after the body"
                        % (rtype, len(c.data) - c.o))
    return fields


def encode(record_type, version, fields):
    """The record body of one entity for a written version (49 or 25)."""
    if version not in WRITTEN_VERSIONS:
        raise ValueError("version %d is not written (only 49 and 25)" % version)
    if record_type not in _CODECS:
        raise NotImplementedError("record type %d is not encoded" % record_type)
    return _CODECS[record_type][1](record_type, version, fields)


def decode_record(record, version, exact=False):
    """The fields of an entity record as velfile.parse() hands it over
    (its "type" and its "body" in hex)."""
    return decode(record["type"], version, bytes.fromhex(record["body"]), exact=exact)


def make_record(record_type, version, fields, header=None, record_id=0):
    """An entity record for velfile.build(): the body encoded for the
    version, with the common header fields given (or zeros)."""
    h = dict(header or {})
    h.setdefault("id", record_id)
    return {"type": record_type, "header": h,
            "body": encode(record_type, version, fields).hex(), "children": []}


def _annotate(records, version):
    for r in records:
        if "header" in r:
            try:
                r["fields"] = decode_record(r, version)
            except NotImplementedError:
                pass
            except BodyError as e:
                r["body_error"] = str(e)
        _annotate(r.get("children", []), version)


def main(argv):
    if len(argv) >= 3 and argv[1] == "dump":
        import velfile
        parsed = velfile.read_file(argv[2])
        _annotate(parsed["records"], parsed["header"]["version"])
        json.dump(parsed, sys.stdout, indent=1, ensure_ascii=False)
        print()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
