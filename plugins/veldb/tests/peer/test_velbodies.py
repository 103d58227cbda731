#!/usr/bin/env python3
"""Self-test of velbodies.py: round trips of every class in the written
versions, the old layouts read from hand-made bytes, and damaged bodies."""

import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import velbodies as vb
import velfile
from velbodies import BodyError


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


STYLE = {"height": 0.25, "stretch": 1.5, "line_spacing": 1.5, "bearing": 0.5,
         "flags": 0x104, "styleid": 7, "justification": 18}

DSTY = {"styleid": 3, "dflags": 0x310, "ldrext": 0.25, "ldrofst": 0.125, "tolplus": 0.0625,
        "tolminus": -0.5, "spacing": 0.5, "valscale": 2.0,
        "arrowstyle": {"length": 0.25, "height": 0.125, "astyle": 2, "thick": 1},
        "dtdecp": 2, "lnthick": 1, "txheight": 0.375, "fontid": 9, "txlnthick": 1, "vpos": 2,
        "hpos": 3, "unnamed": 5, "tolfmt": 1, "fmttext": "dim <> mm"}

# (record type, fields, {version: body size}); every value is exact in float32
# where the layout stores float32, so that round trips compare equal.
CASES = [
    (vb.POINT2, {"pt": [1.5, -2.25]}, {49: 16, 25: 16}),
    (vb.LINE2, {"p1": [0.0, 1.0], "p2": [2.0, 3.0]}, {49: 32, 25: 32}),
    (vb.LINE3, {"p1": [0.0, 1.0, 2.0], "p2": [3.0, 4.0, 5.0]}, {49: 48, 25: 48}),
    (vb.CIR2, {"center": [1.0, 2.0], "radius": 3.0}, {49: 24, 25: 24}),
    (vb.ARC2, {"center": [1.0, 2.0], "radius": 3.0, "starting_angle": 0.1, "arc_width": 1.2},
     {49: 40, 25: 40}),
    (vb.CIR3, {"center": [1.0, 2.0, 3.0], "radius": 4.0, "orientation_angles": [0.1, 0.2, 0.3]},
     {49: 56, 25: 56}),
    (vb.ARC3, {"center": [1.0, 2.0, 3.0], "radius": 4.0, "orientation_angles": [0.1, 0.2, 0.3],
               "starting_angle": 0.5, "arc_width": math.pi}, {49: 72, 25: 72}),
    (vb.PATH2, {"nodelist2": [[0.0, 0.0], [1.0, 2.0], [3.0, 4.0]]}, {49: 50, 25: 50}),
    (vb.POLY2, {"nodelist2": [[0.0, 0.0], [1.0, 0.0], [1.0, 1.0], [0.0, 0.0]]},
     {49: 66, 25: 66}),
    (vb.PATH3, {"nodelist3": [[0.0, 0.0, 1.0], [1.0, 2.0, 3.0]]}, {49: 50, 25: 50}),
    (vb.POLY3, {"nodelist3": []}, {49: 2, 25: 2}),
    (vb.MPOLY2, {}, {49: 0, 25: 0}),
    (vb.MPOLY3, {}, {49: 0, 25: 0}),
    (vb.ELP2, {"center": [1.0, 2.0], "radius": 3.0, "eccentricity": 0.5, "inclination": 0.25},
     {49: 40, 25: 40}),
    (vb.ELA2, {"center": [1.0, 2.0], "radius": 3.0, "eccentricity": 0.5,
               "inclination_angle": 0.25, "starting_angle": 1.0, "arc_width": 2.0},
     {49: 56, 25: 56}),
    (vb.TEXT2, {"origin": [1.0, 2.0], "text": "Straße €", "font": 4, "txstyle": STYLE,
                "dropped": False}, {49: 72 + 18, 25: None}),
    (vb.SPLINE2, {"smtype": 1, "segres": 8, "startparm": 0.0, "endparm": 2.0,
                  "nodelist2": [[0.0, 0.0], [1.0, 1.0], [2.0, 0.0]]}, {49: 68, 25: 68}),
    (vb.SPOLY2, {"smtype": 2, "segres": 0, "startparm": 0.5, "endparm": 1.0,
                 "nodelist2": [[0.0, 0.0]]}, {49: 36, 25: 36}),
    (vb.SPLINE3, {"smtype": 1, "segres": 4, "startparm": 0.0, "endparm": 1.0,
                  "nodelist3": [[0.0, 0.0, 0.0], [1.0, 1.0, 1.0]]}, {49: 68, 25: 68}),
    (vb.SPOLY3, {"smtype": 1, "segres": 4, "startparm": 0.0, "endparm": 1.0,
                 "nodelist3": [[0.0, 0.0, 0.0]]}, {49: 44, 25: 44}),
    (vb.BEZIER2, {"smtype": 1, "segres": 0, "startparm": 0.0, "endparm": 1.0,
                  "nodelist2": [[0.0, 0.0], [1.0, 2.0], [3.0, 2.0], [4.0, 0.0]]},
     {49: 84, 25: 84}),
    (vb.ARROW, {"ArrowStyle": {"length": 0.25, "height": 0.125, "astyle": 3, "thick": 1},
                "hasStartArrow": False, "hasEndArrow": True, "DrawAsSpline": True,
                "nodelist2": [[0.0, 0.0], [5.0, 5.0]]}, {49: 45, 25: 45}),
    (vb.LDIM2, {"dimstyle": DSTY, "origin": [1.0, 2.0], "txorg": [3.0, 4.0], "bang": 0.5,
                "ldrlen0": -1.0, "ldrlen1": 1.0, "realdist": -3.0, "dispdist": 0.0,
                "arrows": 1, "flags": 2, "dimtext": "<> x"},
     {49: 51 + 20 + 74 + 10, 25: 116 + 74 + 5}),
    (vb.ADIM2, {"dimstyle": DSTY, "center": [1.0, 2.0], "radius": 1.0, "starting_angle": 0.0,
                "arc_width": math.pi, "L0_radius": 0.5, "L1_radius": 0.5, "txorg": [0.0, 0.0],
                "dispdist": 0.0, "arrows": 0, "flags": 0x13, "dimtext": ""},
     {49: 51 + 20 + 82 + 2, 25: 116 + 82 + 1}),
    (vb.CDIM2, {"dimstyle": DSTY, "origin": [0.0, 0.0], "arworg": [2.5, 0.0],
                "bendorg": [3.0, 1.0], "ldrorg": [4.0, 1.0], "txorg": [4.0, 1.0],
                "dispdist": 0.0, "flags": 0x9, "dimtext": "R"},
     {49: 51 + 20 + 97 + 4, 25: 116 + 97 + 2}),
    (vb.ODIM2, {"dimstyle": DSTY, "bearing": 0.5, "origin": [1.0, 2.0], "orglen": -1.0,
                "odsets": [[-2.0, 1.0], [3.0, 0.5]]},
     {49: 51 + 20 + 30 + 32, 25: 116 + 30 + 32}),
    (vb.MTEXT, {"origin": [1.0, 2.0], "text": "two\r\nlines", "size": [4.0, 1.0],
                "txstyle": dict(STYLE, line_spacing=1.25), "factory": 1, "font": 3,
                "dropped": False}, {49: 56 + 22, 25: 56 + 11}),
    (vb.PTEXT, {"subversion": 4, "txcolor": 0xFF0000FF, "origin": [1.0, 2.0],
                "size": [5.8, 0.4], "txheight": 0.22, "txmargin": [0.1, 0.03],
                "txflags": 0x200, "factory": 0, "outline": 1, "autosize": 1,
                "checkstate": 1, "hascheckbox": 1, "justify": 3, "drop_shadow": 1,
                "font": 12, "text": "para", "dropped": False}, {49: 77 + 10, 25: 77 + 5}),
    (vb.TXITEM, {"item_type": 3, "item_fmt": 1, "origin": [1.0, 2.0], "tag_name": "Item No",
                 "font": 2, "txstyle": STYLE}, {49: 47 + 16, 25: 47 + 8}),
    (vb.TXITEM, {"item_type": 0, "item_fmt": 0, "origin": [1.0, 2.0], "tag_name": "",
                 "font": 2, "txstyle": STYLE}, {49: 47, 25: 47}),
    (vb.GROUP, {}, {49: 0, 25: 0}),
    (vb.SYMDEF, {"value": 77, "origin": [1.0, 2.0, 3.0], "symname": "Bolt"},
     {49: 28 + 10, 25: 28 + 5}),
    (vb.SYMREF, {"factory": 1, "symname": "Bolt",
                 "tmat": [[2.0, 0.0, 0.0, 0.0], [0.0, 2.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0],
                          [5.0, 6.0, 0.0, 1.0]]}, {49: 100 + 10, 25: 100 + 5}),
]


def expect_for(rtype, version, fields):
    """What a round trip in this version gives back: float32 fields rounded,
    8-bit strings, and the flags of version 25 that only 40+ stores."""
    exp = dict(fields)
    if rtype in (vb.TEXT2, vb.TXITEM, vb.MTEXT):
        st = {k: (f32(v) if isinstance(v, float) else v) for k, v in exp["txstyle"].items()}
        exp["txstyle"] = st
    if rtype == vb.SYMREF and version < 40:
        exp["factory"] = 0
    return exp


class RoundTrips(unittest.TestCase):
    def test_every_class_in_both_written_versions(self):
        for rtype, fields, sizes in CASES:
            for version in (49, 25):
                with self.subTest(rtype=rtype, version=version):
                    if rtype == vb.TEXT2 and version == 25:
                        fields = dict(fields, text="plain")
                        sizes = {49: sizes[49], 25: 72 + 6}
                    body = vb.encode(rtype, version, fields)
                    self.assertEqual(len(body), sizes[version])
                    self.assertEqual(vb.decode(rtype, version, body, exact=True),
                                     expect_for(rtype, version, fields))
                    with self.assertRaises(BodyError):
                        vb.decode(rtype, version, body + b"\0", exact=True)

    def test_every_type_of_the_frame_is_covered(self):
        self.assertEqual(len(vb.covered_types()), 32)

    def test_only_written_versions_are_encoded(self):
        with self.assertRaises(ValueError):
            vb.encode(vb.LINE2, 24, {"p1": [0, 0], "p2": [1, 1]})

    def test_versions_25_to_39_read_the_same_bodies_as_25(self):
        body = vb.encode(vb.LDIM2, 25, CASES[22][1])
        self.assertEqual(vb.decode(vb.LDIM2, 39, body)["dimtext"], "<> x")
        text = vb.encode(vb.TEXT2, 25, {"text": "t", "txstyle": STYLE})
        self.assertEqual(vb.decode(vb.TEXT2, 30, text)["txstyle"]["line_spacing"], 1.5)


class ThroughTheFileFrame(unittest.TestCase):
    def test_bodies_survive_a_whole_file(self):
        for version in (49, 25):
            with self.subTest(version=version):
                records = []
                for i, (rtype, fields, _) in enumerate(CASES):
                    if rtype == vb.TEXT2 and version == 25:
                        fields = dict(fields, text="plain")
                    fill = {"fill": {"style": 1, "colour": 0xFF00FF00, "third": 0}}
                    records.append(vb.make_record(rtype, version, fields, fill, i + 1))
                records[-1]["children"] = [vb.make_record(vb.LINE2, version,
                                                          CASES_BY_TYPE[vb.LINE2])]
                parsed = velfile.parse(velfile.build({"version": version, "records": records}))
                self.assertIsNone(parsed["stopped"])
                got = parsed["records"]
                self.assertEqual(len(got), len(CASES))
                for (rtype, fields, _), rec in zip(CASES, got):
                    if rtype == vb.TEXT2 and version == 25:
                        fields = dict(fields, text="plain")
                    self.assertEqual(rec["type"], rtype)
                    self.assertEqual(vb.decode_record(rec, version, exact=True),
                                     expect_for(rtype, version, fields))
                child = got[-1]["children"][0]
                self.assertEqual(vb.decode_record(child, version), CASES_BY_TYPE[vb.LINE2])


    def test_dump_command_decodes_and_reports_damage(self):
        records = [vb.make_record(vb.LINE2, 49, CASES_BY_TYPE[vb.LINE2]),
                   {"type": vb.PATH2, "header": {}, "body": "0500", "children": []}]
        here = os.path.dirname(os.path.abspath(__file__))
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "d.vmdwg")
            with open(path, "wb") as f:
                f.write(velfile.build({"version": 49, "records": records}))
            out = subprocess.run([sys.executable, os.path.join(here, "velbodies.py"), "dump", path],
                                 capture_output=True, check=True, text=True).stdout
        got = json.loads(out)["records"]
        self.assertEqual(got[0]["fields"], CASES_BY_TYPE[vb.LINE2])
        self.assertIn("runs past the body", got[1]["body_error"])


class Layouts(unittest.TestCase):
    def test_text_line_spacing_in_percent_below_40(self):
        body = vb.encode(vb.TEXT2, 49, {"text": "a", "txstyle": STYLE})
        at = 16 + 33 + 2 + 12
        self.assertEqual(struct.unpack_from("<f", body, at)[0], 1.5)
        old = bytearray(vb.encode(vb.TEXT2, 25, {"text": "a", "txstyle": STYLE}))
        self.assertEqual(struct.unpack_from("<f", old, at)[0], 150.0)
        self.assertEqual(vb.decode(vb.TEXT2, 39, bytes(old))["txstyle"]["line_spacing"], 1.5)
        self.assertEqual(old[72:], b"a\0")

    def test_text_field_spacing_and_tag_only_for_tags(self):
        body = vb.encode(vb.TXITEM, 25, {"item_type": 0, "tag_name": "ignored",
                                         "txstyle": STYLE})
        self.assertEqual(len(body), 47)
        self.assertEqual(struct.unpack_from("<f", body, 38)[0], 150.0)

    def test_empty_texts_are_marked_dropped(self):
        for rtype in (vb.TEXT2, vb.MTEXT, vb.PTEXT):
            with self.subTest(rtype=rtype):
                self.assertTrue(vb.decode(rtype, 49, vb.encode(rtype, 49, {"text": ""}))["dropped"])

    def test_dimension_template_field_below_40(self):
        body = vb.encode(vb.LDIM2, 25, {"dimstyle": {"fmttext": "<>"}, "origin": [7.0, 8.0]})
        self.assertEqual(body[51:54], b"<>\0")
        self.assertEqual(body[115], 0)
        self.assertEqual(struct.unpack_from("<dd", body, 116), (7.0, 8.0))
        with self.assertRaises(ValueError):
            vb.encode(vb.LDIM2, 25, {"dimstyle": {"fmttext": "x" * 65}})
        full = vb.encode(vb.LDIM2, 25, {"dimstyle": {"fmttext": "y" * 64}})
        self.assertEqual(vb.decode(vb.LDIM2, 25, full)["dimstyle"]["fmttext"], "y" * 64)

    def test_dimension_defaults_and_field_offsets(self):
        body = vb.encode(vb.LDIM2, 49, {"arrows": 0x102, "flags": 0x2})
        d = vb.decode(vb.LDIM2, 49, body)
        self.assertEqual(d["dimstyle"]["fmttext"], "<>")
        self.assertEqual(d["dimstyle"]["vpos"], 1)
        self.assertEqual(d["dimstyle"]["dtdecp"], 3)
        self.assertEqual(body[51:57], "<>".encode("utf-16-le") + b"\0\0")
        own = 57
        self.assertEqual((body[own + 72], body[own + 73]), (2, 2))  # low bytes only

    def test_ordinate_bearing_is_single_precision(self):
        body = vb.encode(vb.ODIM2, 49, {"bearing": 0.1, "odsets": []})
        self.assertEqual(vb.decode(vb.ODIM2, 49, body)["bearing"], f32(0.1))

    def test_circular_dimension_zero_bytes_before_flags(self):
        body = vb.encode(vb.CDIM2, 49, {"flags": 1, "dimtext": ""})
        own = 57
        self.assertEqual(body[own + 88:own + 96], bytes(8))
        self.assertEqual(body[own + 96], 1)

    def test_bezier_count_is_unsigned(self):
        body = bytearray(vb.encode(vb.BEZIER2, 49, {"nodelist2": []}))
        struct.pack_into("<H", body, 18, 40000)
        body += bytes(16 * 40000)
        self.assertEqual(len(vb.decode(vb.BEZIER2, 49, bytes(body))["nodelist2"]), 40000)

    def test_arrow_flags_byte(self):
        body = bytearray(vb.encode(vb.ARROW, 49, {"nodelist2": [[0, 0], [1, 0]]}))
        self.assertEqual(body[10], 7)  # a new arrow: both heads, smoothed
        body[10] = 2
        d = vb.decode(vb.ARROW, 49, bytes(body))
        self.assertEqual((d["hasStartArrow"], d["hasEndArrow"], d["DrawAsSpline"]),
                         (False, True, False))

    def test_symbol_reference_matrix_columns(self):
        m = [[1.0, 2.0, 3.0, 0.0], [4.0, 5.0, 6.0, 0.0], [7.0, 8.0, 9.0, 0.0],
             [10.0, 11.0, 12.0, 1.0]]
        body = vb.encode(vb.SYMREF, 49, {"tmat": m, "symname": "S", "factory": 1})
        self.assertEqual(body[:4], b"\0\1\0\0")
        self.assertEqual(struct.unpack_from("<4d", body, 4), (1.0, 4.0, 7.0, 10.0))
        m2 = [row[:] for row in m]
        m2[0][3] = 9.0  # the fourth column is not stored and reads as 0, 0, 0, 1
        self.assertEqual(vb.decode(vb.SYMREF, 49, vb.encode(vb.SYMREF, 49, {"tmat": m2}))["tmat"],
                         [row[:3] + [0.0 if i < 3 else 1.0] for i, row in enumerate(m)])

    def test_paragraph_text_sub_versions(self):
        body = vb.encode(vb.PTEXT, 49, {"text": "p", "font": 12, "drop_shadow": 1,
                                        "checkstate": 5})
        self.assertEqual(body[69], 1)  # flag bytes are 0 or 1
        base = body[2:69]
        text = "p".encode("utf-16-le") + b"\0\0"
        sub3 = struct.pack("<H", 3) + base + b"\1\0\1" + struct.pack("<I", 12) + text
        d = vb.decode(vb.PTEXT, 49, sub3)
        self.assertEqual((d["font"], d["drop_shadow"], d["text"]), (12, 0, "p"))
        sub2 = struct.pack("<H", 2) + base + b"\1\0\2" + text
        d = vb.decode(vb.PTEXT, 49, sub2)
        self.assertEqual((d["font"], d["drop_shadow"], d["justify"], d["text"]), (0, 0, 2, "p"))
        sub0 = bytearray(struct.pack("<H", 0) + base + text)
        sub0[66] = 9  # any nonzero flag byte reads as 1
        d = vb.decode(vb.PTEXT, 49, bytes(sub0))
        self.assertEqual((d["factory"], d["checkstate"], d["justify"]), (1, 0, 1))


class OldFiles(unittest.TestCase):
    """Bodies of files below version 25, in the old record numbering."""

    def test_float_geometry(self):
        line = struct.pack("<4f", 1.0, 2.0, 3.0, 4.5)
        self.assertEqual(vb.decode(2, 24, line), {"p1": [1.0, 2.0], "p2": [3.0, 4.5]})
        cases = [
            (1, "2f", {"pt": [1.0, 2.0]}),
            (6, "3f", {"center": [1.0, 2.0], "radius": 3.0}),
            (7, "5f", {"center": [1.0, 2.0], "radius": 3.0, "starting_angle": 0.5,
                       "arc_width": 1.5}),
            (8, "5f", {"center": [1.0, 2.0], "radius": 3.0, "eccentricity": 0.5,
                       "inclination": 1.5}),
            (9, "7f", {"center": [1.0, 2.0], "radius": 3.0, "eccentricity": 0.5,
                       "inclination_angle": 1.5, "starting_angle": 0.25, "arc_width": 2.0}),
        ]
        for rtype, fmt, expect in cases:
            with self.subTest(rtype=rtype):
                vals = [v for x in expect.values() for v in (x if isinstance(x, list) else [x])]
                self.assertEqual(vb.decode(rtype, 21, struct.pack("<" + fmt, *vals)), expect)

    def test_three_d_classes_keep_doubles(self):
        body = struct.pack("<6d", 0, 0, 0, 2, 4, 6)
        self.assertEqual(vb.decode(vb.LINE3, 24, body, file_numbering=False),
                         {"p1": [0.0, 0.0, 0.0], "p2": [2.0, 4.0, 6.0]})

    @staticmethod
    def shared(smtype, closed, nodes, start=0.0, end=1.0):
        return (struct.pack("<BBffhBB", smtype, 3, start, end, len(nodes),
                            0x80 if closed else 0, 0)
                + b"".join(struct.pack("<2f", *p) for p in nodes))

    def test_polyline_family(self):
        nodes = [[0.0, 0.0], [1.0, 0.0], [1.0, 1.0], [0.0, 1.0]]
        cases = [(0, False, vb.PATH2), (0, True, vb.POLY2), (1, False, vb.SPLINE2),
                 (2, True, vb.SPOLY2)]
        for smtype, closed, expect in cases:
            with self.subTest(expect=expect):
                body = self.shared(smtype, closed, nodes, 0.5, 2.0)
                self.assertEqual(vb.current_type(3, 24, body), expect)
                d = vb.decode(3, 24, body)
                if expect == vb.POLY2:
                    self.assertEqual(d["nodelist2"], nodes + [nodes[0]])
                else:
                    self.assertEqual(d["nodelist2"], nodes)
                if expect in (vb.SPLINE2, vb.SPOLY2):
                    self.assertEqual((d["smtype"], d["segres"], d["startparm"], d["endparm"]),
                                     (smtype, 3, 0.5, 2.0))

    def test_old_containers_and_numbering(self):
        self.assertEqual(vb.current_type(17, 24, b""), vb.MPOLY2)
        self.assertEqual(vb.current_type(18, 24, b""), vb.GROUP)
        self.assertEqual(vb.decode(18, 24, b""), {})
        symdef = bytes(28) + b"Nut\0"
        self.assertEqual(vb.decode(28, 24, symdef)["symname"], "Nut")
        symref = bytes(24) + b"Nut".ljust(36, b"\0") + struct.pack("<12f", *range(12))
        d = vb.decode(29, 24, symref)
        self.assertEqual(d["symname"], "Nut")
        self.assertEqual(d["tmat"][3], [3.0, 7.0, 11.0, 1.0])
        with self.assertRaises(NotImplementedError):
            vb.decode(4, 24, b"")  # another class in the old numbering

    def test_old_text(self):
        body = (struct.pack("<HffffffHHH", 5, 1.0, 2.0, 0.25, 1.0, 0.0, 150.0, 0x300, 1, 4)
                + b"Hi\xe9\0")
        d = vb.decode(5, 24, body)
        self.assertEqual(d["text"], "Hi\u00e9")
        self.assertEqual(d["font"], 5)
        self.assertEqual(d["origin"], [1.0, 2.0])
        self.assertEqual(d["txstyle"]["line_spacing"], f32(1.5))
        self.assertEqual(d["txstyle"]["flags"], 0x4 | 0x8 | 0x100)
        self.assertEqual(d["txstyle"]["justification"], 4)
        # the percentage is scaled in single precision: 10 % is not the double 0.1
        tenth = bytearray(body)
        struct.pack_into("<f", tenth, 22, 10.0)
        self.assertEqual(vb.decode(5, 24, bytes(tenth))["txstyle"]["line_spacing"],
                         f32(10.0 * f32(0.01)))
        self.assertNotEqual(f32(10.0 * f32(0.01)), f32(0.1))

    def test_no_dimensions_or_box_texts_below_25(self):
        for rtype in (vb.LDIM2, vb.MTEXT, vb.PTEXT, vb.TXITEM):
            with self.subTest(rtype=rtype):
                with self.assertRaises(BodyError):
                    vb.decode(rtype, 24, bytes(300), file_numbering=False)


class Damaged(unittest.TestCase):
    def test_counts_and_texts_past_the_end_are_refused(self):
        def grow_count(rtype, at, fmt="<h", value=3):
            def make():
                body = bytearray(vb.encode(rtype, 49, dict(CASES_BY_TYPE[rtype])))
                struct.pack_into(fmt, body, at, value)
                return bytes(body)
            return make

        cases = [
            ("path count", vb.PATH2, 49, grow_count(vb.PATH2, 0, value=4)),
            ("negative count", vb.PATH3, 49, grow_count(vb.PATH3, 0, value=-1)),
            ("spline count", vb.SPLINE3, 49, grow_count(vb.SPLINE3, 18)),
            ("bezier count", vb.BEZIER2, 49, grow_count(vb.BEZIER2, 18, "<H", 0xFFFF)),
            ("arrow count", vb.ARROW, 49, grow_count(vb.ARROW, 11)),
            ("ordinates", vb.ODIM2, 49, lambda: vb.encode(vb.ODIM2, 49, {"odsets": [[1, 1]]})[:-1]),
            ("old shared count", 3, 24, lambda: OldFiles.shared(0, False, [[0, 0]])[:-4]),
            ("short line", vb.LINE2, 49, lambda: bytes(31)),
            ("short old arc", 7, 24, lambda: bytes(19)),
            ("text terminator", vb.TEXT2, 49, lambda: vb.encode(vb.TEXT2, 49, {"text": "ab"})[:-2]),
            ("odd text", vb.TEXT2, 49, lambda: vb.encode(vb.TEXT2, 49, {"text": "ab"})[:-1]),
            ("8-bit text", vb.TEXT2, 25, lambda: vb.encode(vb.TEXT2, 25, {"text": "ab"})[:-1]),
            ("dim text", vb.LDIM2, 49, lambda: vb.encode(vb.LDIM2, 49, {"dimtext": "x"})[:-2]),
            ("template", vb.ADIM2, 49, lambda: vb.encode(vb.ADIM2, 49, {})[:54]),
            ("template field", vb.CDIM2, 25, lambda: vb.encode(vb.CDIM2, 25, {})[:100]),
            ("tag name", vb.TXITEM, 49,
             lambda: vb.encode(vb.TXITEM, 49, {"item_type": 3, "tag_name": "t"})[:-2]),
            ("symbol name", vb.SYMREF, 25, lambda: vb.encode(vb.SYMREF, 25, {"symname": "S"})[:-1]),
            ("paragraph font", vb.PTEXT, 49, lambda: vb.encode(vb.PTEXT, 49, {"text": ""})[:75]),
        ]
        for name, rtype, version, make in cases:
            with self.subTest(name):
                with self.assertRaises(BodyError):
                    vb.decode(rtype, version, make())

    def test_counts_that_do_not_fit_are_not_written(self):
        with self.assertRaises(ValueError):
            vb.encode(vb.PATH2, 49, {"nodelist2": [[0.0, 0.0]] * 32768})


CASES_BY_TYPE = {rtype: fields for rtype, fields, _ in CASES}

if __name__ == "__main__":
    unittest.main()
