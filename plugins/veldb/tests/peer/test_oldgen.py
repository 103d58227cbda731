#!/usr/bin/env python3
"""Self-test of oldgen.py: the test drawing of each version read back as a
loader builds it, with the values the file format's description gives, the
legacy colours, the old polyline classes and the loader's placement of
entities in sheets."""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import oldgen
import velbodies
import velfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "oldgen")
FIXTURES = {21: "v21.vel", 24: "v24.vel", 25: "v25.vm7"}


def entities_of(d):
    """(list, class, colour, layer, fill, closed, font) of every entity."""
    out = []
    for s in d["sheets"]:
        for e in s["entities"]:
            out.append((s["name"],) + _key(e))
    for e in d["entities"]:
        out.append(("top",) + _key(e))
    return out


def _key(e):
    return (e["class"], e["colour"], e["layer"], e.get("fill"), e.get("closed"),
            e.get("fields", {}).get("font"))


FILL_CHECKS = lambda c: {"style": "Checks", "colour": c}  # noqa: E731
FILL_SOLID = lambda c: {"style": "Solid", "colour": c}  # noqa: E731

# What a loader of each version builds from the test drawing, from the
# description: palette entry i reads as 0x100 + i, a direct colour gains
# alpha 0xFF; version 21 fills with the colour itself; texts name their
# font by number before version 40.
EXPECTED_ENTITIES = {
    21: [("COMMON", "CVelLine2", "0x0000010C", "Walls", None, None, None),
         ("COMMON", "CVelPoly2", "0x00000103", "Walls", FILL_CHECKS("0x00000103"), True, None),
         ("COMMON", "CVelText2", "0x00000102", "Notes", None, None, "smooth.fnt"),
         ("Plan B", "CVelSpline2", "0x00000105", "Doors", None, False, None),
         ("Plan B", "CVelSPoly2", "0x00000106", "Doors", FILL_SOLID("0x00000106"), True, None),
         ("Plan B", "CVelPath2", "0x00000104", "Walls", None, False, None),
         ("Plan B", "CVelText2", "0x00000108", "STANDARD", None, None, "Courier"),
         ("top", "CVelLine2", "0x0000010B", "Notes", None, None, None)],
    24: [("COMMON", "CVelLine2", "0x0000010C", "Walls", None, None, None),
         ("COMMON", "CVelPoly2", "0x00000103", "Walls", FILL_CHECKS("0x0000010A"), True, None),
         ("COMMON", "CVelText2", "0x00000102", "Notes", None, None, "smooth.fnt"),
         ("Plan B", "CVelSpline2", "0x00000105", "Doors", None, False, None),
         ("Plan B", "CVelSPoly2", "0x00000106", "Doors", FILL_SOLID("0x00000109"), True, None),
         ("Plan B", "CVelPath2", "0x00000104", "Walls", None, False, None),
         ("Plan B", "CVelText2", "0x00000108", "STANDARD", None, None, "Courier"),
         ("top", "CVelLine2", "0x0000010B", "Notes", None, None, None)],
    25: [("COMMON", "CVelLine2", "0xFF0000FF", "Walls", None, None, None),
         ("COMMON", "CVelPoly2", "0x00000103", "Walls", FILL_CHECKS("0xFF00FF00"), True, None),
         ("COMMON", "CVelText2", "0x00000102", "Notes", None, None, "smooth.fnt"),
         ("Plan B", "CVelSpline2", "0xFF336699", "Doors", None, False, None),
         ("Plan B", "CVelSPoly2", "0x00000106", "Doors", FILL_SOLID("0x00000109"), True, None),
         ("Plan B", "CVelPath2", "0x00000104", "Walls", None, False, None),
         ("Plan B", "CVelText2", "0xFF808080", "STANDARD", None, None, "Courier"),
         ("top", "CVelLine2", "0xFF123456", "Notes", None, None, None)],
}
EXPECTED_ENTITIES[49] = EXPECTED_ENTITIES[25]

LAYERS = ["MERGE", "STANDARD", "Walls", "Doors", "Notes"]
FONTS = ["Arial", "smooth.fnt", "simplex.shx", "Courier"]
FILLS = ["No Fill", "Solid", "Checks"]
# old files hold segment styles only, their numbers other than 0 stored one lower
LINE_STYLES = {21: ["Long", "Dashed", "Dotted"], 24: ["Long", "Dashed", "Dotted"],
               25: ["Solid", "No Outline", "Dashed", "Dotted"],
               49: ["Solid", "No Outline", "Dashed", "Dotted"]}
LINE_NUMBERS = {21: [0, 2, 3], 24: [0, 2, 3], 25: [0, 1, 2, 3], 49: [0, 1, 2, 3]}
# files below 25 store no current entry: layer, fill style, line style and
# font numbered 0 become current; the grid is found by its stored offset
CURRENT = {21: {"layers": "MERGE", "fonts": "Arial", "fill_styles": "No Fill",
                "line_styles": "Long", "grids": "G2"},
           24: {"layers": "MERGE", "fonts": "Arial", "fill_styles": "No Fill",
                "line_styles": "Long", "grids": "G2"},
           25: {"layers": "Walls", "fonts": "smooth.fnt", "fill_styles": "Checks",
                "line_styles": "Dashed", "grids": "G2"}}
CURRENT[49] = CURRENT[25]


def describe_version(version):
    return oldgen.describe_bytes(oldgen.make_bytes(version))


class TestDrawingByVersion(unittest.TestCase):
    def test_tables_and_entities(self):
        for version in (21, 24, 25, 49):
            with self.subTest(version=version):
                d = describe_version(version)
                self.assertEqual(d["version"], version)
                t = d["tables"]
                self.assertEqual([e["name"] for e in t["layers"]], LAYERS)
                self.assertEqual([e["name"] for e in t["fonts"]], FONTS)
                self.assertEqual([e["kind"] for e in t["fonts"]], [1, 0, 2, 1])
                self.assertEqual([e["name"] for e in t["fill_styles"]], FILLS)
                self.assertEqual([e["kind"] for e in t["fill_styles"]],
                                 ["hollow", "solid", "brush"])
                self.assertEqual(t["fill_styles"][2]["pattern"], "aa55aa55aa55aa55")
                self.assertEqual([e["name"] for e in t["line_styles"]], LINE_STYLES[version])
                self.assertEqual([e["number"] for e in t["line_styles"]],
                                 LINE_NUMBERS[version])
                self.assertEqual([(g["name"], g["spacing"], g["nsnap"], g["square"])
                                  for g in t["grids"]],
                                 [("G1", [0.5, 0.5, 0.5], 2, True),
                                  ("G2", [0.125, 0.25, 0.125], 4, False)])
                self.assertEqual(d["current"], CURRENT[version])
                self.assertEqual(entities_of(d), EXPECTED_ENTITIES[version])
                self.assertEqual(d["header"]["line_colour"], "0x00000105")
                self.assertEqual(d["header"]["fill_colour"], "0x00000105")

    def test_layer_flags(self):
        # a current layer is shown and unlocked; below 25 levels are not stored
        for version, doors_level in ((21, 0), (24, 0), (25, 1), (49, 1)):
            with self.subTest(version=version):
                layers = {e["name"]: e for e in describe_version(version)["tables"]["layers"]}
                self.assertEqual((layers["Doors"]["hidden"], layers["Doors"]["locked"],
                                  layers["Doors"]["level"]), (True, True, doors_level))
                self.assertTrue(layers["Notes"]["no_print"])
                self.assertTrue(layers["MERGE"]["protected"] and layers["STANDARD"]["protected"])

    SHEETS = {  # name, flags, colour, layer and line style of each sheet
        21: [("COMMON", 0x82, "0x0000010E", "STANDARD", "Long"),
             ("Plan B", 0x02, "0x0000010D", "Walls", "Dashed")],
        24: [("COMMON", 0x82, "0x0000010E", "STANDARD", "Long"),
             ("Plan B", 0x02, "0x0000010D", "Walls", "Dashed")],
        25: [("COMMON", 0x82, "0x0000010E", "STANDARD", "Solid"),
             ("Plan B", 0x02, "0xFF0A0B0C", "Walls", "Dashed")],
    }
    SHEETS[49] = SHEETS[25]

    def test_sheets(self):
        for version in (21, 24, 25, 49):
            with self.subTest(version=version):
                d = describe_version(version)
                self.assertEqual([(s["name"], s["flags"], s["colour"], s["layer"],
                                   s["line_style"]) for s in d["sheets"]], self.SHEETS[version])
                self.assertEqual(d["current_sheet"], "COMMON")

    def test_colour_table(self):
        # the old numbering has no colour table; from 25 on its values are
        # kept as stored, with no legacy conversion
        for version, colours in ((21, None), (24, None),
                                 (25, {"0": "0xFF112233", "5": "0x00000105",
                                       "255": "0x80FFFFFF"})):
            with self.subTest(version=version):
                t = describe_version(version)["tables"].get("colours")
                self.assertEqual(t and t["defined"], colours)

    def test_polylines_keep_their_nodes(self):
        for version in (21, 24, 25, 49):
            with self.subTest(version=version):
                d = describe_version(version)
                poly = d["sheets"][0]["entities"][1]
                self.assertEqual(poly["fields"]["nodelist2"],
                                 [[1.0, 0.0], [3.0, 0.0], [3.0, 2.0], [1.0, 2.0], [1.0, 0.0]])
                spline = d["sheets"][1]["entities"][0]["fields"]
                self.assertEqual((spline["smtype"], spline["startparm"], spline["endparm"]),
                                 (1, 0.25, 2.0))

    def test_current_file_describes_like_version_25(self):
        a, b = describe_version(25), describe_version(49)
        a.pop("version")
        b.pop("version")
        self.assertEqual(a, b)

    def test_committed_fixtures_are_what_make_writes(self):
        for version, name in FIXTURES.items():
            with self.subTest(version=version):
                with open(os.path.join(DATA, name), "rb") as f:
                    self.assertEqual(f.read(), oldgen.make_bytes(version))

    def test_old_polyline_bytes_agree_in_both_readings(self):
        # bytes 28 and 40 of the record, counted from the record's start,
        # and the same bytes of the version-24 layout (body bytes 0 and 12)
        # choose the same class in the fixtures of both old versions
        for version in (21, 24):
            parsed = velfile.parse(oldgen.make_bytes(version))
            seen = []
            for r in parsed["records"]:
                for c in r["children"]:
                    if c["type"] == 3:
                        body = bytes.fromhex(c["body"])
                        seen.append(oldgen.old_polyline_type(version, body))
                        self.assertEqual(velbodies.current_type(3, version, body), seen[-1])
            self.assertEqual(sorted(seen), [3, 4, 26, 27])


class TestColours(unittest.TestCase):
    CASES = [  # stored, legacy flag, as loaded
        (0x000000FF, True, 0xFF0000FF),
        (0x00000000, True, 0xFF000000),
        (0x00FFFFFF, True, 0xFFFFFFFF),
        (0x01000000, True, 0x100),
        (0x01000005, True, 0x105),
        (0x010000FF, True, 0x1FF),
        (0x01000010, True, "system:button_face"),
        (0x01000011, True, "system:button_text"),
        (0x01000012, True, "system:button_shadow"),
        (0x01000013, True, 0x113),
        (0xFF00FF00, True, 0xFF00FF00),
        (0x000000FF, False, 0x000000FF),
        (0x01000005, False, 0x01000005),
    ]

    def test_convert(self):
        for stored, legacy, loaded in self.CASES:
            with self.subTest(stored=hex(stored), legacy=legacy):
                self.assertEqual(oldgen.convert_colour(stored, legacy), loaded)

    def test_written_colour_reads_back(self):
        for loaded, stored in ((0xFF0000FF, 0x0000FF), (0x105, 0x01000005),
                               (0x1FF, 0x010000FF), (0xFF123456, 0x123456)):
            with self.subTest(loaded=hex(loaded)):
                self.assertEqual(oldgen.write_colour(loaded), stored)
                self.assertEqual(oldgen.convert_colour(stored, True), loaded)

    def test_header_revision_sets_the_legacy_flag(self):
        data = bytearray(oldgen.make_bytes(25))
        self.assertEqual(oldgen.describe_bytes(bytes(data))["sheets"][0]["entities"][0]["colour"],
                         "0xFF0000FF")
        data[128 + 6] = 5   # header revision above 4: colours stay as stored
        d = oldgen.describe_bytes(bytes(data))
        self.assertEqual(d["sheets"][0]["entities"][0]["colour"], "0x000000FF")
        self.assertEqual(d["header"]["line_colour"], "0x01000005")


class TestOldPolylineClass(unittest.TestCase):
    CASES = [  # byte 0 (smoothing type), byte 12 (spare word), class
        (0, 0x00, 3), (0, 0x80, 4), (1, 0x00, 26), (1, 0x80, 27), (2, 0xFF, 27),
        (0, 0x7F, 3),
    ]

    def test_bytes_choose_the_class(self):
        for smtype, spare, rtype in self.CASES:
            with self.subTest(smtype=smtype, spare=spare):
                body = bytes([smtype]) + bytes(11) + bytes([spare, 0]) + bytes(2)
                self.assertEqual(oldgen.old_polyline_type(24, body), rtype)


def _v25_file(records):
    out = bytearray(velfile.build_header(25))
    out += oldgen._table_record(0, oldgen._header_body(25), 25)
    for r in records:
        out += r
    return bytes(out)


def _v25_line(layer, p1, p2):
    body = struct.pack("<4d", *(p1 + p2))
    return struct.pack("<IBBIIHHHHfHI", 32 + len(body), 2, 0, 0x0000FF, 0, 0, 0, 0, layer,
                       0.0, 0, 0) + body


def _v25_sheet(name, flags):
    body = struct.pack("<I", flags) + velfile.write_str(name, 25)
    return struct.pack("<IBBIIHHHHfHI", 32 + len(body), 36, 0, 0, 0, 0, 0, 0, 1, 0.0, 0,
                       0) + body


def _v25_filled(fill_number, fill_colour):
    """A v25 file holding one circle filled with the style of that number."""
    body = struct.pack("<3d", 0.0, 0.0, 1.0)
    rec = struct.pack("<IBBIIHHHHfHI", 32 + len(body), 6, 0, 0x0000FF, fill_colour,
                      fill_number, 0, 0, 1, 0.0, 0, 0) + body
    return _v25_file([rec])


def _v42_filled(fill_number, fill_colour):
    """A v42 file holding one circle whose fill chunk names a style number."""
    body = struct.pack("<3d", 0.0, 0.0, 1.0)
    chunk = struct.pack("<IIHI", 14, 256, fill_number, fill_colour)
    rest = chunk + struct.pack("<I", 0) + body
    rec = struct.pack("<IHIIII", 22 + len(rest), 6, 0xFF0000FF, 0, 1, 7) + rest
    return velfile.build_header(42) + rec


BEGIN, END = struct.pack("<IB", 5, 0), struct.pack("<IB", 5, 1)


class TestLoaderPlacement(unittest.TestCase):
    def test_lists(self):
        cases = [
            # entities before any sheet land in the COMMON sheet the loader makes
            ("before", [_v25_line(1, [0.0, 0.0], [1.0, 1.0])],
             [("COMMON", 0x82, 1)], 0),
            # an entity after the sheets stays at the top of the drawing
            ("after", [_v25_sheet("COMMON", 0x82), BEGIN, _v25_line(1, [0.0, 0.0], [1.0, 1.0]),
                       END, _v25_line(1, [2.0, 2.0], [3.0, 3.0])],
             [("COMMON", 0x82, 1)], 1),
            # a hidden, locked COMMON sheet is made current: shown and unlocked
            ("current", [_v25_sheet("S", 0x02), _v25_sheet("COMMON", 0x88)],
             [("S", 0x02, 0), ("COMMON", 0x82, 0)], 0),
        ]
        for name, records, sheets, top in cases:
            with self.subTest(case=name):
                d = oldgen.describe_bytes(_v25_file(records))
                self.assertEqual([(s["name"], s["flags"], len(s["entities"]))
                                  for s in d["sheets"]], sheets)
                self.assertEqual(len(d["entities"]), top)
                self.assertEqual(d["current_sheet"], "COMMON")

    def test_missing_tables_and_layers(self):
        # a file without tables gains the defaults; an entity whose layer
        # number names no layer lands on STANDARD
        d = oldgen.describe_bytes(_v25_file([_v25_line(7, [0.0, 0.0], [1.0, 1.0])]))
        self.assertEqual([e["name"] for e in d["tables"]["layers"]], ["MERGE", "STANDARD"])
        self.assertEqual([e["name"] for e in d["tables"]["fonts"]],
                         ["Arial", "smooth.fnt", "simplex.shx"])
        self.assertEqual(d["sheets"][0]["entities"][0]["layer"], "STANDARD")
        self.assertEqual(d["current"]["layers"], "STANDARD")

    def test_default_entries_numbers(self):
        # the numbers the made entries carry; the fill styles are found under
        # 0 and 1 although they carry 256 and 257
        d = oldgen.describe_bytes(_v25_file([]))
        numbers = {kind: [(e["name"], e.get("number")) for e in d["tables"][kind]]
                   for kind in ("layers", "fill_styles", "line_styles", "fonts")}
        self.assertEqual(numbers, {
            "layers": [("MERGE", 0), ("STANDARD", 1)],
            "fill_styles": [("No Fill", 256), ("Solid", 257)],
            "line_styles": [("Solid", 0), ("No Outline", 1)],
            "fonts": [("Arial", 0), ("smooth.fnt", 1), ("simplex.shx", 2)]})
        self.assertEqual(d["current"]["fill_styles"], "No Fill")

    def test_default_fill_styles_by_number(self):
        # a file without a fill-style table: the number an entity names is
        # looked up in the made table's index; a number without a style
        # gives "No Fill"
        cases = [(1, "Solid"), (0x100, "No Fill"), (0x101, "No Fill"), (2, "No Fill")]
        for version in (25, 42):
            for number, style in cases:
                with self.subTest(version=version, number=number):
                    maker = _v25_filled if version == 25 else _v42_filled
                    d = oldgen.describe_bytes(maker(number, 0x00FF00))
                    fill = d["sheets"][0]["entities"][0]["fill"]
                    self.assertEqual(fill["style"], style)


class TestOldFontTable(unittest.TestCase):
    def test_entries_below_23_are_read_up_to_the_count(self):
        # entries of 80 bytes without a length: an entry numbered 0 begins
        # with zero bytes, and a closing 0 after the last is no entry
        def entry(number, name):
            e = bytearray(80)
            struct.pack_into("<H", e, 0, number)
            e[48:48 + len(name) + 1] = name.encode() + b"\0"
            return bytes(e)
        for closing in (b"", bytes(4)):
            with self.subTest(closing=len(closing)):
                body = struct.pack("<H", 2) + entry(0, "Arial") + entry(1, "Courier") + closing
                rec = struct.pack("<IBB", 12 + len(body), 0, 17) + bytes(6) + body
                d = oldgen.describe_bytes(velfile.build_header(21) + rec)
                self.assertEqual([(e["name"], e["number"]) for e in d["tables"]["fonts"]],
                                 [("Arial", 0), ("Courier", 1)])


class TestCommandLine(unittest.TestCase):
    def run_cli(self, *args):
        return subprocess.run([sys.executable, os.path.join(HERE, "oldgen.py")] + list(args),
                              capture_output=True, text=True)

    def test_describe_and_make(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "d.vm7")
            r = self.run_cli("make", "25", out)
            self.assertEqual(r.returncode, 0, r.stderr)
            r = self.run_cli("describe", out)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(json.loads(r.stdout), oldgen.describe(out))
            self.assertEqual(r.stdout, oldgen.canonical(oldgen.describe(out)))

    def test_compare(self):
        with tempfile.TemporaryDirectory() as tmp:
            paths = {}
            for version in (24, 25, 49):
                paths[version] = os.path.join(tmp, "d%d" % version)
                oldgen.make(version, paths[version])
            r = self.run_cli("compare", paths[25], paths[49])
            self.assertEqual((r.returncode, r.stdout), (0, ""), r.stderr)
            r = self.run_cli("compare", paths[24], paths[25])
            self.assertEqual(r.returncode, 1)
            self.assertIn("/sheets/0/entities/0/colour: \"0x0000010C\" != \"0xFF0000FF\"",
                          r.stdout.splitlines())

    def test_refusals(self):
        with tempfile.TemporaryDirectory() as tmp:
            for args in (("make", "30", os.path.join(tmp, "x")),
                         ("describe", os.path.join(tmp, "missing.vel"))):
                with self.subTest(args=args[0]):
                    r = self.run_cli(*args)
                    self.assertEqual(r.returncode, 1)
                    self.assertIn("oldgen:", r.stderr)


if __name__ == "__main__":
    unittest.main()
