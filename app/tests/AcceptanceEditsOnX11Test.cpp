// The edit, text, symbol, shape and output keywords of the drawing command
// set typed and clicked in the running program on an Xvfb server, driven
// by xdotool alone. Each result is judged in the saved file by the outside
// python3 reader: the geometry, the entity properties, the order of the
// records and the children of the containers.
#include "AcceptanceSessionImpl.h"

namespace acceptance_edits_on_x11_test {

using namespace acceptsession;
namespace {

// Every record of the saved drawing in list order: a line "ent" with its
// depth, type, number of children and the common header's properties
// (layer, colour, line style, pen, fill style, fill colour), then one line
// a field: "num" with its numbers, "txt" with its text in hexadecimal
// UTF-8. The page-layout objects are decoded here from their record
// bodies' tables; the rest by the outside reader. Containers that are not
// entities (sheets, tables, the symbol definitions) give a line "list".
// "end" last.
constexpr char kEditsReadBack[] = R"(
import velbodies
version = d['header']['version']
def text_at(b, o):
    units = []
    while o + 2 <= len(b):
        u = struct.unpack_from('<H', b, o)[0]
        if u == 0:
            break
        units.append(u)
        o += 2
    return struct.pack('<%dH' % len(units), *units).decode('utf-16-le')
# Record type: (field, format, offset) and the text at its offset.
LAYOUT = {
    60: ([('center', '2d', 1), ('size', '2d', 17), ('kind', 'H', 57)], ('label', 62)),
    61: ([('link_kind', 'B', 1)], None),
    71: ([('origin', '2d', 2), ('size', '2d', 18), ('txheight', 'd', 34)], ('text', 62)),
    72: ([('origin', '2d', 6), ('size', '2d', 22), ('show_margin', 'B', 68)], ('title', 77)),
    73: ([('origin', '2d', 6), ('size', '2d', 22), ('page_origin', '2d', 38), ('page_size', '2d', 54),
          ('show_margin', 'B', 110)], None),
    75: ([('origin', '2d', 6), ('size', '2d', 22)], None),
    220: ([('origin', '3d', 2), ('rightside', '3d', 26)], ('filename', 55)),
    224: ([('origin', '3d', 6), ('size', '3d', 30)], ('label', 91)),
    225: ([('displayid', 'I', 2), ('protoid', 'I', 6)], None),
    226: ([('origin', '2d', 2), ('size', '2d', 18)], ('name', 63)),
}
def flat(prefix, v, out):
    if isinstance(v, dict):
        for k in sorted(v):
            flat(prefix + k + '.', v[k], out)
    elif isinstance(v, str):
        out.append('txt %s %s' % (prefix[:-1], v.encode('utf-8').hex()))
    else:
        nums = []
        def take(x):
            if isinstance(x, (list, tuple)):
                for y in x:
                    take(y)
            elif isinstance(x, (int, float)):
                nums.append(float(x))
        take(v)
        out.append('num %s %s' % (prefix[:-1], ' '.join(repr(round(x, 9) + 0.0) for x in nums)))
def walk(recs, depth):
    for r in recs:
        h = r.get('header')
        if h is None:
            print('list', depth, r['type'], len(r['children']))
        else:
            fill = h.get('fill') or {}
            print('ent', depth, r['type'], len(r['children']), h.get('layer', 0), h.get('colour', 0),
                  h.get('line_style', 0), h.get('pen', 0), fill.get('style', 0), fill.get('colour', 0))
            out = []
            b = bytes.fromhex(r['body'])
            if r['type'] in LAYOUT:
                fields, text = LAYOUT[r['type']]
                for name, fmt, o in fields:
                    vals = struct.unpack_from('<' + fmt, b, o)
                    flat(name + '.', list(vals), out)
                if text:
                    flat(text[0] + '.', text_at(b, text[1]), out)
            else:
                try:
                    flat('', velbodies.decode_record(r, version, exact=True), out)
                except Exception:
                    out.append('raw body ' + r['body'])
            for l in out:
                print(l)
        walk(r['children'], depth + 1)
walk(d['records'], 0)
print('end')
)";

// The record type of a sheet, whose children are the sheet's entities.
constexpr int kSheet = 36;

// A saved record as kEditsReadBack prints it.
struct Rec {
  bool entity = false;
  int depth = 0, type = 0, children = 0;
  uint32_t layer = 0, colour = 0, lineStyle = 0, pen = 0, fillStyle = 0, fillColour = 0;
  std::map<std::string, std::vector<double>> num;
  std::map<std::string, std::string> txt;
  std::string Show() const {
    std::ostringstream s;
    s << (entity ? "ent " : "list ") << depth << " " << type << " (" << children << ") lyr " << layer
      << " col " << colour << " ls " << lineStyle << " pen " << pen << " fill " << fillStyle << "/"
      << fillColour;
    for (const auto& [k, v] : num) {
      s << " " << k << "=";
      for (double x : v) s << x << ",";
    }
    for (const auto& [k, v] : txt) s << " " << k << "='" << v << "'";
    return s.str();
  }
};

// Whether two lists of numbers agree within a millionth.
bool Near(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6) return false;
  return true;
}

std::string ShowAll(const std::vector<Rec>& recs) {
  std::string s;
  for (const Rec& r : recs) s += "\n  " + r.Show();
  return s;
}

// What one saved entity must hold: its type and number of children, the
// numbers and texts of the fields named, and the header's properties named
// ("lyr", "col", "ls", "pen", "fs", "fc").
struct Want {
  int type = 0;
  std::vector<std::pair<std::string, std::vector<double>>> num;
  std::vector<std::pair<std::string, std::string>> txt = {};
  int children = 0;
  std::vector<std::pair<std::string, uint32_t>> props = {};
};

uint32_t Prop(const Rec& r, const std::string& name) {
  return name == "lyr"   ? r.layer
         : name == "col" ? r.colour
         : name == "ls"  ? r.lineStyle
         : name == "pen" ? r.pen
         : name == "fs"  ? r.fillStyle
                         : r.fillColour;
}

bool Matches(const Rec& r, const Want& w) {
  if (r.type != w.type || r.children != w.children) return false;
  for (const auto& [k, v] : w.num) {
    auto f = r.num.find(k);
    if (f == r.num.end() || !Near(f->second, v)) return false;
  }
  for (const auto& [k, v] : w.txt) {
    auto f = r.txt.find(k);
    if (f == r.txt.end() || f->second != v) return false;
  }
  for (const auto& [k, v] : w.props)
    if (Prop(r, k) != v) return false;
  return true;
}

std::string ShowWant(const Want& w) {
  std::ostringstream s;
  s << w.type << " (" << w.children << ")";
  for (const auto& [k, v] : w.num) {
    s << " " << k << "=";
    for (double x : v) s << x << ",";
  }
  for (const auto& [k, v] : w.txt) s << " " << k << "='" << v << "'";
  for (const auto& [k, v] : w.props) s << " " << k << "=" << v;
  return s.str();
}

// Each wanted entity found once among the saved ones, and nothing else.
void ExpectExactly(std::vector<Rec> saved, const std::vector<Want>& want) {
  std::string missing;
  for (const Want& w : want) {
    auto hit = std::find_if(saved.begin(), saved.end(), [&](const Rec& r) { return Matches(r, w); });
    if (hit == saved.end())
      missing += "\n  " + ShowWant(w);
    else
      saved.erase(hit);
  }
  EXPECT_TRUE(missing.empty() && saved.empty())
      << "missing:" << missing << "\nnot asked for:" << ShowAll(saved);
}

class Edits : public AcceptanceSessionOnX11 {
 protected:
  // The saved drawing's records in list order (the drawing is saved first);
  // the reader's output in *out.
  std::vector<Rec> Records(std::string* out = nullptr) {
    std::string said;
    if (!out) out = &said;
    *out = SavedHolding("end");
    const std::string script = ReadBackScript(drawing, kEditsReadBack);
    std::string err;
    if (!Peer(script, out, &err, "the saved drawing is read by the outside python3 reader")) {
      ADD_FAILURE() << "the reader failed: " << err << Said();
      return {};
    }
    std::vector<Rec> recs;
    std::istringstream in(*out);
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string kind;
      l >> kind;
      if (kind == "ent" || kind == "list") {
        Rec r;
        r.entity = kind == "ent";
        l >> r.depth >> r.type >> r.children;
        if (r.entity) l >> r.layer >> r.colour >> r.lineStyle >> r.pen >> r.fillStyle >> r.fillColour;
        recs.push_back(r);
      } else if (kind == "num" && !recs.empty()) {
        std::string key;
        l >> key;
        std::vector<double>& v = recs.back().num[key];
        for (double x; l >> x;) v.push_back(x);
      } else if (kind == "txt" && !recs.empty()) {
        std::string key, hex, text;
        l >> key >> hex;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) text += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        recs.back().txt[key] = text;
      } else if (kind == "raw" && !recs.empty()) {
        std::string key, hex;
        l >> key >> hex;
        recs.back().txt[key] = hex;
      } else if (kind == "end") {
        ended = true;
      }
    }
    EXPECT_TRUE(ended) << "the reader did not read the saved drawing: " << *out << Said();
    return recs;
  }
  // The top-level entities of the drawing's sheets, in list order (a sheet
  // is a record of the top list), the calibration line left out.
  std::vector<Rec> Drawn(const std::vector<Rec>& recs) {
    std::vector<Rec> out;
    for (const Rec& r : recs)
      if (r.entity && r.depth == 1 && !IsCalibration(r)) out.push_back(r);
    return out;
  }
  // Types each step's keys (closing the alert a step answers with) and
  // checks that the drawing then holds what the steps made and nothing
  // else.
  struct EditStep {
    const char* keyword;
    const char* keys;
    std::vector<Want> made;
    bool alert = false;
  };
  void RunEditSteps(const std::vector<EditStep>& steps);
  bool IsCalibration(const Rec& r) const {
    auto p1 = r.num.find("p1"), p2 = r.num.find("p2");
    return r.type == 2 && p1 != r.num.end() && p2 != r.num.end() && p1->second.size() == 2 &&
           p1->second[0] == calibration_.v[0] && p1->second[1] == calibration_.v[1] &&
           p2->second[0] == calibration_.v[2] && p2->second[1] == calibration_.v[3];
  }
};

// The y of each horizontal line among the drawn entities, in list order.
std::vector<double> LineOrder(const std::vector<Rec>& drawn) {
  std::vector<double> ys;
  for (const Rec& r : drawn)
    if (r.type == 2 && r.num.count("p1")) ys.push_back(r.num.at("p1").at(1));
  return ys;
}

// FRONT, BACK, ABOVE and BELOW on lines picked by typed points and by
// clicks: the saved list holds them in the order each step leaves, and the
// lines keep their geometry.
TEST_F(Edits, DrawingOrderFollowsThePicks) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // Lines A to D at y 3 to 6, drawn in that order.
  ASSERT_TRUE(Type("LINE;0,3;4,3;|LINE;0,4;4,4;|LINE;0,5;4,5;|LINE;0,6;4,6;|"));
  struct OrderCase {
    const char* keyword;
    const char* keys;
    std::vector<double> order;  // the lines by their y, first drawn first
  };
  const OrderCase cases[] = {
      // C then A clicked: both go to the end, in the order of the list
      // they came from.
      {"FRONT", "FRONT;{2,5}{2,3};", {4, 6, 3, 5}},
      {"BACK", "BACK;{2,6};", {6, 4, 3, 5}},
      // B above its reference C, picked by a click.
      {"ABOVE", "ABOVE;2,4;{2,5}", {6, 3, 5, 4}},
      // D just below its reference B.
      {"BELOW", "BELOW;2,6;2,4;", {3, 5, 6, 4}},
      // A reference pick on nothing moves nothing.
      {"BELOW", "BELOW;2,3;2,9;", {3, 5, 6, 4}},
  };
  std::vector<Rec> drawn;
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(Keys(c.keys));
    drawn = Drawn(Records());
    EXPECT_EQ(LineOrder(drawn), c.order) << ShowAll(drawn) << Said();
  }
  std::vector<Want> lines;
  for (double y : {3, 4, 5, 6}) lines.push_back({2, {{"p1", {0, y}}, {"p2", {4, y}}}});
  ExpectExactly(drawn, lines);
}

// The first drawn entity of this type whose field starts with these
// numbers; a failure when there is none.
const Rec* Find(const std::vector<Rec>& drawn, int type, const std::string& field,
                std::vector<double> starts) {
  for (const Rec& r : drawn) {
    auto f = r.num.find(field);
    if (r.type == type && f != r.num.end() && f->second.size() >= starts.size() &&
        Near({f->second.begin(), f->second.begin() + long(starts.size())}, starts))
      return &r;
  }
  ADD_FAILURE() << "no entity " << type << " with " << field << " at " << starts.size() << " numbers"
                << ShowAll(drawn);
  return nullptr;
}

// The property commands on a line and a filled box picked by typed points
// and clicks, their values typed or taken from a clicked entity; Esc or an
// empty answer changes nothing. A second line, never picked, keeps the
// properties every new entity gets.
TEST_F(Edits, PropertyCommandsWriteThePickedEntities) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // A line and a box to change, a line that commands reach without
  // changing it, and a line and a box never picked, which keep the
  // properties every new entity gets.
  ASSERT_TRUE(Type("LINE;0,6;4,6;|LINE;0,7;4,7;|BOX;6,5;8,7;LINE;0,9;4,9;|BOX;6,9;8,10;"));
  ASSERT_TRUE(Keys("CHANGELC;2,6;5;"));
  // The line has no fill: only the box takes the fill colour.
  ASSERT_TRUE(Keys("CHANGEFC;{2,6}{7,5};255;"));
  ASSERT_TRUE(Keys("CHANGELS;{2,6};No Outline;"));
  // The box takes the line style of the line clicked at the style prompt.
  ASSERT_TRUE(Keys("CHANGELS;7,5;{2,6}"));
  ASSERT_TRUE(Keys("CHANGEFS;7,5;Solid;"));
  ASSERT_TRUE(Keys("CHANGELW;2,6;3;"));
  // Nothing typed at the width, an unknown layer, Esc at the colour.
  ASSERT_TRUE(Keys("CHANGELW;2,7;;CHANGELYR;2,7;NOSUCH;CHANGELC;2,7;|"));
  const std::vector<Rec> after = Drawn(Records());
  const Rec* line = Find(after, 2, "p1", {0, 6});
  const Rec* other = Find(after, 2, "p1", {0, 7});
  const Rec* box = Find(after, 4, "nodelist2", {6, 5});
  const Rec* plain = Find(after, 2, "p1", {0, 9});
  const Rec* box0 = Find(after, 4, "nodelist2", {6, 9});
  ASSERT_TRUE(line && other && box && plain && box0) << Said();
  EXPECT_EQ(line->colour, 5u) << line->Show();
  EXPECT_NE(line->lineStyle, plain->lineStyle) << line->Show();
  EXPECT_EQ(line->pen, 3u) << line->Show();
  EXPECT_EQ(line->fillStyle, 0u);
  EXPECT_EQ(box->fillColour, 255u) << box->Show();
  EXPECT_EQ(box->lineStyle, line->lineStyle) << box->Show();
  EXPECT_NE(box->fillStyle, box0->fillStyle) << box->Show();
  EXPECT_EQ(box->colour, box0->colour);
  EXPECT_EQ(box->num.at("nodelist2"), (std::vector<double>{6, 5, 8, 5, 8, 7, 6, 7, 6, 5}));
  // The untouched line as the one never picked, but for its place.
  Rec moved = *other;
  moved.num = plain->num;
  EXPECT_EQ(moved.Show(), plain->Show());
  EXPECT_EQ(after.size(), 5u) << ShowAll(after);
}

// The transform commands, each on a line of its own picked by a typed
// point: the saved line is the moved one, and nothing else changed.
TEST_F(Edits, TransformsMoveThePickedLines) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const char* lines =
      "LINE;10,0;12,0;|LINE;0,-10;2,-10;|LINE;20,0;22,0;|LINE;30,0;32,0;|LINE;0,4;2,4;|"
      "LINE;50,1;52,2;|LINE;5,1;7,2;|LINE;70.1,0.1;71.9,0.1;|";
  ASSERT_TRUE(Type(lines));
  const auto line = [](double x1, double y1, double x2, double y2) {
    return Want{2, {{"p1", {x1, y1}}, {"p2", {x2, y2}}}};
  };
  RunEditSteps({
      // 90 degrees about the vertical through (10, 0); the next run keeps
      // the angle when Enter is pressed at its prompt.
      {"ROTATE", "ROTATE;11,0;90;10,0;;", {}},
      {"ROTATE", "ROTATE;10,1;;10,0;;", {line(10, 0, 8, 0)}},
      // By 3, then by the same factor again after Enter.
      {"SCALE", "SCALE;1,-10;3;0,-10;SCALE;3,-10;;0,-10;", {line(0, -10, 18, -10)}},
      // Twice the direction of (0,0)-(1,1) about the first point; Esc at
      // the next pick keeps the rotation.
      {"ROTALN", "ROTALN;21,0;20,0;0,0;1,1;|", {line(20, 0, 20, 2)}},
      // Towards the final point, seen from the base point.
      {"DYNROT", "DYNROT;31,0;30,0;30,5;", {line(30, 0, 30, 2)}},
      // The factor of the cursor's last place: one unit right of the base
      // point scales by 2.
      {"DYNSCL", "DYNSCL;1,4;0,4;{1,4}", {line(0, 4, 4, 4)}},
      {"MIRROR", "MIRROR;51,1.5;50,0;51,0;", {line(50, -1, 52, -2)}},
      {"MIRCPY", "MIRCPY;6,1.5;{5,0}{6,0}", {line(5, 1, 7, 2), line(5, -1, 7, -2)}},
      // Onto the snap positions of the grid.
      {"RESNAP", "RESNAP;71,0.1;", {line(70, 0, 72, 0)}},
  });
}

// The text keywords: boxes by typed corners, fields placed by a click
// (they stay where the cursor put them), the tag name typed. A paragraph
// text's editor opens when its command ends: its text is typed there and
// a click away ends the editing (a box left empty is not kept). The tool
// palette's editor is left with Esc.
TEST_F(Edits, TextKeywordsMakeTheirBoxesAndFields) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // Enter starts a new line, Shift+Enter ends the box.
  ASSERT_TRUE(Keys("MTEXT;0,10;4,8;Hi;there"));
  ASSERT_TRUE(Do({"key", "shift+Return"}));
  // Corners in either order give the box by its top left corner; its
  // height then follows its text.
  ASSERT_TRUE(Keys("PTEXT;14,8;10,10;Note{7,-1}"));
  ASSERT_TRUE(Keys("PTEXTWH;4;2;{2,2}Box{7,-1}"));
  ASSERT_TRUE(Keys("TDATE;{0,5}TTIME;{2,5}TFILENAME;{4,5}TXTAG;Owner;{6,5}"));
  ASSERT_TRUE(Keys("TOOLPALETTE;20,10;24,8;|"));
  const auto field = [](double item, double x, double y) {
    return Want{50, {{"item_type", {item}}, {"origin", {x, y}}}};
  };
  Want tag = field(3, 6, 5);
  tag.txt = {{"tag_name", "Owner"}};
  ExpectExactly(Drawn(Records()),
                {
                    {58, {{"origin", {0, 10}}, {"size", {4, 2}}}, {{"text", "Hi\nthere"}}},
                    {70, {{"origin", {10, 10}}}, {{"text", "Note"}}},
                    {70,
                     {{"origin", {2, 2}}, {"size", {4, 2}}, {"outline", {1}}, {"autosize", {0}}},
                     {{"text", "Box"}}},
                    field(0, 0, 5),
                    field(1, 2, 5),
                    field(2, 4, 5),
                    tag,
                    {224, {{"origin", {20, 10, 0}}, {"size", {4, 2, 0}}}},
                });
}

// The shape keywords and the boxes made by two corners: each shape's kind,
// centre and size (a circle as high as wide), the page's and the
// calendar's and index box's corners. Each shape's text editor opens when
// its command ends; Esc leaves it.
TEST_F(Edits, ShapeAndBoxKeywordsMakeTheirObjects) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const auto shape = [](double kind, double cx, double cy, double w, double h) {
    return Want{60, {{"kind", {kind}}, {"center", {cx, cy}}, {"size", {w, h}}}};
  };
  struct ShapeCase {
    const char* keys;
    Want made;
  };
  const ShapeCase shapes[] = {
      {"GSRRECT;10,10;13,8", shape(1, 10, 10, 6, 4)},    {"GSDIAMOND;20,10;21,9", shape(2, 20, 10, 2, 2)},
      {"GSTERMINAL;30,10;33,9", shape(3, 30, 10, 6, 2)}, {"GSCIRCLE;40,10;43,8", shape(4, 40, 10, 4, 4)},
      {"GSELLIPSE;50,10;52,9", shape(5, 50, 10, 4, 2)},  {"GSFOLDER;60,10;61,9", shape(6, 60, 10, 2, 2)},
  };
  std::vector<Want> want;
  for (const ShapeCase& c : shapes) {
    ASSERT_TRUE(Keys(std::string(c.keys) + ";|")) << c.keys;
    want.push_back(c.made);
  }
  // A page, whose text editor opens after it; a calendar and an index box
  // by their corners in any order. The document makes no data grid for a
  // command ("Unable to create entity in this type of document").
  ASSERT_TRUE(Keys("PAGE;0,40;20,30;|"));
  want.push_back({72, {{"origin", {0, 40}}, {"size", {20, 10}}, {"show_margin", {1}}}});
  ASSERT_TRUE(Keys("CALENDAR;35,31;32,34;"));
  want.push_back({226, {{"origin", {32, 34}}, {"size", {3, 3}}}});
  ASSERT_TRUE(Keys("INDEX;45,35;41,39;"));
  want.push_back({75, {{"origin", {41, 39}}, {"size", {4, 4}}}});
  ASSERT_TRUE(Keys("DGRID;50,30;"));
  std::string why;
  EXPECT_TRUE(CloseAlert(&why)) << why << Said();
  FocusCanvas();
  ExpectExactly(Drawn(Records()), want);
}

// The entity records of the drawing, the children of containers
// included, the sheets left out.
std::vector<Rec> Entities(const std::vector<Rec>& recs) {
  std::vector<Rec> out;
  for (const Rec& r : recs)
    if (r.entity && r.type != kSheet) out.push_back(r);
  return out;
}

// Groups, multi-polygons and symbols: the picked entities become the
// container's children; references name their definition; a used
// definition is not deleted, an unused one is; an unknown name is told.
TEST_F(Edits, GroupsAndSymbols) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(
      Type("LINE;0,3;4,3;|LINE;0,4;4,4;|LINE;0,5;4,5;|BOX;6,0;8,2;BOX;6.5,0.5;7.5,1.5;"
           "CIR2;30,0;32,0;|LINE;20,1;22,1;|"));
  const auto line = [](double x1, double y1, double x2, double y2) {
    return Want{2, {{"p1", {x1, y1}}, {"p2", {x2, y2}}}};
  };
  const auto ref = [](const char* name) { return Want{12, {}, {{"symname", name}}}; };
  RunEditSteps({
      {"GROUP",
       "GROUP;{2,3}{2,4}{2,5};",
       {{10, {}, {}, 3}, line(0, 3, 4, 3), line(0, 4, 4, 4), line(0, 5, 4, 5)}},
      {"MPOLY", "MPOLY;{6,0}{6.5,0.5};", {{13, {}, {}, 2}, {4, {}}, {4, {}}}},
      {"SYMDEF",
       "SYMDEF;Part;30,0;32,0;",
       {{11, {{"origin", {30, 0, 0}}}, {{"symname", "Part"}}, 1},
        {6, {{"center", {31, 0}}, {"radius", {1}}}}}},
      // One reference a click until Enter.
      {"SYMREF", "SYMREF;Part;{0,6}{3,6};", {ref("Part"), ref("Part")}},
      {"SYMREFM", "SYMREFM;Part;2;90;{6,6};", {ref("Part")}},
      {"INSSYM", "INSSYM;Part;;;{6,4};", {ref("Part")}},
      {"SYMREF", "SYMREF;Nope;", {}, true},
      {"DELSYM", "DELSYM;Part;", {}, true},
      {"DELSYM", "SYMDEF;Spare;20,0;21,1;DELSYM;Spare;", {}},
      // One reference a definition, in the window's first cell.
      {"LAYOUTSYMS", "LAYOUTSYMS;30,0;40,10;", {ref("Part")}},
  });
}

// The folder commands make their folder on disk and an object that names
// it (with its double-click action among its children); the prior folder
// is offered again on the right button. MAKEFACTORY turns two picked lines
// into a factory's children.
TEST_F(Edits, FolderAndFactoryKeywords) {
  const std::string work = home + "/work";
  ASSERT_TRUE(fs::create_directories(work));
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // The folder, its name, the centre and the corner.
  ASSERT_TRUE(Keys("MAKEDIRFOLDER;" + work + ";Jobs;{6,5}{7,4}"));
  ASSERT_TRUE(Keys("MAKEDIRXLINK;" + work + ";Books;10,0;;"));
  // The right button at the folder prompt takes the folder of the run
  // before (Enter on an empty line cancels a text prompt).
  ASSERT_TRUE(Keys("MAKEDIRXLINK;"));
  ASSERT_TRUE(Do({"click", "3"}));
  ASSERT_TRUE(Keys("Maps;20,0;21,-1;"));
  ASSERT_TRUE(Keys("LINE;30,0;32,0;|LINE;30,5;32,5;|MAKEFACTORY;31,0;31,5;"));
  for (const char* dir : {"Jobs", "Books", "Maps"})
    EXPECT_TRUE(fs::is_directory(work + "/" + dir)) << dir << " was not made in " << work << Said();
  RunEditSteps({{"checked",
                 "",
                 {
                     {60, {{"kind", {6}}, {"center", {6, 5}}, {"size", {2, 2}}}, {{"label", "Jobs"}}, 2},
                     {71, {{"origin", {8.5, 0.132}}, {"size", {3, 0.264}}}, {{"text", "Books"}}, 2},
                     {71, {{"origin", {19, 1}}, {"size", {2, 2}}}, {{"text", "Maps"}}, 2},
                     {225, {}, {}, 2},
                     {2, {{"p1", {30, 0}}, {"p2", {32, 0}}}},
                     {2, {{"p1", {30, 5}}, {"p2", {32, 5}}}},
                 }}});
}

// The image of picked lines written to a file and to the clipboard at the
// size typed (kept for the next run), and what the clipboard holds pasted
// as a new object: a text as a paragraph text, a web address as a link.
TEST_F(Edits, ImageOutputAndPaste) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const std::string png = home + "/out.png";
  ASSERT_TRUE(Keys("LINE;0,0;4,2;|WRIMGFILE;" + png + ";60;40;2,1;"));
  ASSERT_TRUE(Keys("WRIMGCLIP;;2,1;"));
  // The file: transparent where nothing is drawn; the clipboard's PNG: on
  // white. Each the size typed, with the line's pixels on it.
  const std::string judge = R"(
import io, subprocess, sys, time
from PIL import Image
def show(name, im):
    im = im.convert('RGBA')
    px = list(im.getdata())
    dark = sum(1 for p in px if p[3] > 128 and p[0] + p[1] + p[2] < 384)
    print(name, im.size[0], im.size[1], dark, px[0][3], px[0][0])
show('file', Image.open(PNG))
for _ in range(100):
    r = subprocess.run(['xclip', '-display', DISPLAY, '-o', '-selection', 'clipboard', '-t', 'image/png'],
                       capture_output=True)
    if r.returncode == 0 and r.stdout:
        show('clip', Image.open(io.BytesIO(r.stdout)))
        break
    time.sleep(0.1)
)";
  std::string out, err;
  for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
    if (fs::exists(png)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(vtest::RunPython("PNG = '" + png + "'\nDISPLAY = '" + xvfb.Display() + "'\n" + judge, "", &out,
                               &err, "python3's PIL and xclip judge the written images"))
      << err;
  std::istringstream in(out);
  std::map<std::string, std::vector<long>> seen;
  for (std::string name; in >> name;) {
    std::vector<long>& v = seen[name];
    for (int i = 0; i < 5; ++i) {
      long x = 0;
      in >> x;
      v.push_back(x);
    }
  }
  ASSERT_EQ(seen.count("file"), 1u) << out << Said();
  ASSERT_EQ(seen.count("clip"), 1u) << "nothing on the clipboard" << out << Said();
  EXPECT_EQ(seen["file"][0], 60);
  EXPECT_EQ(seen["file"][1], 40);
  EXPECT_GT(seen["file"][2], 20) << out;
  EXPECT_EQ(seen["file"][3], 0) << "a written image's empty pixels are transparent";
  EXPECT_EQ(seen["clip"][0], 60);
  EXPECT_EQ(seen["clip"][1], 40);
  EXPECT_GT(seen["clip"][2], 20) << out;
  EXPECT_EQ(seen["clip"][3], 255);
  EXPECT_EQ(seen["clip"][4], 255) << "the clipboard's image is on white";
  // Pasted where the cursor is.
  struct PasteCase {
    const char* text;
    Pt at;
    Want made;
  };
  const PasteCase pastes[] = {
      {"Pasted words", {2, 4}, {70, {{"origin", {2, 4}}}, {{"text", "Pasted words"}}}},
      {"HTTP://example.com/a", {6, 4}, {71, {{"origin", {6, 4}}}, {{"text", "HTTP://example.com/a"}}, 2}},
  };
  std::vector<Want> want = {{2, {{"p1", {0, 0}}, {"p2", {4, 2}}}}};
  for (const PasteCase& p : pastes) {
    SCOPED_TRACE(p.text);
    // xclip stays behind to serve the clipboard. It takes the clipboard
    // after its first process has ended, so the script waits until the
    // clipboard answers with the text, as it would for a hand.
    std::string said, err;
    const std::string clip = "['xclip', '-display', '" + xvfb.Display() + "', '-selection', 'clipboard'";
    const std::string text = p.text;
    const std::string script =
        "import subprocess, sys, time\n"
        "p = subprocess.Popen(" +
        clip +
        ", '-i'], stdin=subprocess.PIPE,\n"
        "                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
        "p.communicate(b'" +
        text +
        "')\n"
        "until = time.monotonic() + 60\n"
        "while subprocess.run(" +
        clip + ", '-o'], capture_output=True).stdout != b'" + text +
        "':\n"
        "    if time.monotonic() > until: sys.exit('the clipboard never held the text')\n"
        "    time.sleep(0.02)\n";
    ASSERT_TRUE(vtest::RunPython(script, "", &said, &err, "xclip puts the text on the clipboard")) << err;
    // The paste asks the clipboard for its text; a click that comes
    // before the answer is not taken, so it comes as a hand would, after
    // the keyword's keys.
    ASSERT_TRUE(Type("PASTEOBJ;") && Click(Screen(p.at)));
    want.push_back(p.made);
  }
  ExpectExactly(Drawn(Records()), want);
}

// A click given right after "PASTEOBJ", while the program that holds the
// clipboard is still slow to answer (the owner written with python3-xlib
// sends its text three seconds late), places the text where it was given:
// the program takes the click once the paste has its text.
TEST_F(Edits, AClickDuringASlowPasteIsWhereItLands) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const std::string owner = std::string(VELMORA_SOURCE_DIR) + "/ui/shell/clipboard/tests/hostile_owner.py";
  const pid_t pid = vtest::SpawnTool({"/usr/bin/python3", owner, "slow", xvfb.Display()}, xvfb.Display());
  ASSERT_NE(pid, 0) << "python3 runs the slow clipboard owner";
  struct Stop {
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  } stop{pid};
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython("import time\nfrom Xlib import display\n"
                       "d = display.Display('" +
                           xvfb.Display() +
                           "')\n"
                           "until = time.monotonic() + 20\n"
                           "while True:\n"
                           "    w = d.get_selection_owner(d.intern_atom('CLIPBOARD'))\n"
                           "    if w and w.get_wm_name() == 'hostile-slow': break\n"
                           "    if time.monotonic() > until: raise SystemExit('the owner never took it')\n"
                           "    time.sleep(0.05)\n",
                       "", &out, &err, "python3-xlib sees the slow owner take the clipboard"))
      << err;
  // The keys and the click in one go, as a quick hand gives them.
  ASSERT_TRUE(Keys("PASTEOBJ;{3,5}"));
  ExpectExactly(Drawn(Records()), {{70, {{"origin", {3, 5}}}, {{"text", "late text"}}}});
}

// The sound keywords: no sound service is installed, so each tells so and
// changes nothing; the program goes on drawing. COPYSHEET copies the
// picked line into the sheet named; the line stays.
TEST_F(Edits, SoundKeywordsWithoutAServiceAndCopySheet) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  for (const char* keys : {"PLAYSOUND;", "STOPSOUND;", "RECORDSOUND;"}) {
    SCOPED_TRACE(keys);
    ASSERT_TRUE(Type(keys));
    std::string why;
    EXPECT_TRUE(CloseAlert(&why)) << why << Said();
  }
  ASSERT_TRUE(Type("LINE;0,5;4,5;|NEWSHEET;Other;NEWSHEET;Third;COPYSHEET;Other;2,5;"));
  ExpectHolds(Saved(),
              {calibration_, {2, 0, {0, 5, 4, 5}, calibration_.sheet}, {2, 0, {0, 5, 4, 5}, "Other"}});
}

void Edits::RunEditSteps(const std::vector<EditStep>& steps) {
  std::vector<Want> want;
  ASSERT_NO_FATAL_FAILURE(TypeSteps(steps, &want));
  std::vector<Rec> all;
  for (const Rec& r : Entities(Records()))
    if (!IsCalibration(r)) all.push_back(r);
  ExpectExactly(all, want);
}

}  // namespace

}  // namespace acceptance_edits_on_x11_test
