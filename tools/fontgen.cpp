// Writes the stroke (".fnt") and shape (".shx") fonts of the built-in pack
// from the Hershey vector fonts (public-domain glyph data, Debian's
// hershey-fonts-data, ".jhf" files): fontgen <hershey folder> <out folder>.
//
// Each font is drawn from the Hershey family closest to it (table below).
// Hershey glyphs are polylines on a grid with y down, capitals from y -12 to
// the baseline at y 9 (21 units), in ASCII order from the blank. Beside the
// ASCII glyphs every font gets the degree sign, plus-minus and the diameter
// sign (circles as arcs), and the unifont fonts get 'À' and 'É' built from
// 'A' and 'E' as subshapes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pt {
  int x;
  int y;  // Hershey: down
};
struct Glyph {
  int left = 0;
  int right = 0;
  std::vector<std::vector<Pt>> strokes;
};
using Family = std::map<int, Glyph>;  // by character code

enum class Form { Stroke, Unifont, Shapes };
struct FontRow {
  const char* name;
  const char* family;  // the Hershey file, without ".jhf"
  Form form;
  double xScale;  // narrow forms
  double slant;   // x shift per unit of height, oblique forms
};

// The closest Hershey family of each font the pack carries.
constexpr FontRow kFonts[] = {
    {"avg-l.fnt", "futural", Form::Stroke, 1.0, 0.0},     // plain sans
    {"fancy.fnt", "scripts", Form::Stroke, 1.0, 0.0},     // script
    {"fancym.fnt", "scriptc", Form::Stroke, 1.0, 0.0},    // script, double stroke
    {"greek.fnt", "greeks", Form::Stroke, 1.0, 0.0},      // Greek
    {"hand.fnt", "cursive", Form::Stroke, 1.0, 0.0},      // hand writing
    {"handw.fnt", "cursive", Form::Stroke, 1.25, 0.0},    // hand writing, wide
    {"helv.fnt", "futural", Form::Stroke, 1.0, 0.0},      // sans
    {"Helvnrw.fnt", "futural", Form::Stroke, 0.75, 0.0},  // sans, narrow
    {"hlv-l.fnt", "futural", Form::Stroke, 1.0, 0.0},     // sans light
    {"hlv-lo.fnt", "futural", Form::Stroke, 1.0, 0.25},   // sans light oblique
    {"hlv-lt.fnt", "futural", Form::Stroke, 0.9, 0.0},    // sans light, tight
    {"serif.fnt", "rowmans", Form::Stroke, 1.0, 0.0},     // roman
    {"slant.fnt", "futural", Form::Stroke, 1.0, 0.25},    // sans oblique
    {"smooth.fnt", "futuram", Form::Stroke, 1.0, 0.0},    // sans, double stroke
    {"stdcolum.fnt", "futural", Form::Stroke, 0.8, 0.0},  // sans, narrow columns
    {"stdtext.fnt", "futural", Form::Stroke, 1.0, 0.0},   // sans
    {"stdtextm.fnt", "futuram", Form::Stroke, 1.0, 0.0},  // sans, double stroke
    {"arch.shx", "futuram", Form::Shapes, 1.0, 0.0},      // architectural lettering
    {"complex.shx", "rowmand", Form::Unifont, 1.0, 0.0},  // roman, double stroke
    {"gdt.shx", "futural", Form::Shapes, 1.0, 0.0},       // tolerance lettering
    {"isocp.shx", "futural", Form::Unifont, 1.0, 0.0},    // sans
    {"isoct2.shx", "futuram", Form::Unifont, 1.0, 0.0},   // sans, double stroke
    {"isoct3.shx", "futuram", Form::Unifont, 1.2, 0.0},   // sans, double stroke, wide
    {"romans.shx", "rowmans", Form::Unifont, 1.0, 0.0},   // roman simplex
    {"romant.shx", "rowmant", Form::Unifont, 1.0, 0.0},   // roman triplex
    {"simplex.shx", "futural", Form::Unifont, 1.0, 0.0},  // simplex sans
    {"txt.shx", "futural", Form::Unifont, 0.9, 0.0},      // plain lettering
};

constexpr int kBaseline = 9;  // Hershey y of the baseline
constexpr int kCap = 21;      // capital height in Hershey units

bool ReadFamily(const std::string& path, Family* out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string text, line;
  while (std::getline(in, line)) text += line + '\n';
  size_t pos = 0;
  int code = 32;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == '\n') ++pos;
    if (pos + 8 > text.size()) break;
    const int count = std::atoi(text.substr(pos + 5, 3).c_str());
    pos += 8;
    std::string pairs;
    while (pos < text.size() && static_cast<int>(pairs.size()) < count * 2) {
      if (text[pos] != '\n') pairs += text[pos];
      ++pos;
    }
    if (static_cast<int>(pairs.size()) < count * 2 || count < 1) return false;
    Glyph g;
    g.left = pairs[0] - 'R';
    g.right = pairs[1] - 'R';
    std::vector<Pt> stroke;
    for (int i = 1; i < count; ++i) {
      const char a = pairs[2 * i], b = pairs[2 * i + 1];
      if (a == ' ' && b == 'R') {
        if (stroke.size() > 1) g.strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      stroke.push_back({a - 'R', b - 'R'});
    }
    if (stroke.size() > 1) g.strokes.push_back(stroke);
    (*out)[code++] = g;
  }
  return code > 32 + 94;
}

// A glyph in font units: x from the left bound, y up from the baseline.
struct Shape {
  int advance = 0;
  std::vector<std::vector<Pt>> strokes;  // y up
  struct Circle {
    int cx, cy, r;
  };
  std::vector<Circle> circles;
};

Shape Place(const Glyph& g, const FontRow& f) {
  Shape s;
  s.advance = static_cast<int>(std::lround((g.right - g.left) * f.xScale));
  for (const auto& st : g.strokes) {
    std::vector<Pt> out;
    for (const Pt& p : st) {
      const int y = kBaseline - p.y;
      const int x = static_cast<int>(std::lround((p.x - g.left) * f.xScale + y * f.slant));
      out.push_back({x, y});
    }
    s.strokes.push_back(out);
  }
  return s;
}

// The three signs every font adds, in font units.
Shape Degree() { return {10, {}, {{5, 17, 3}}}; }
Shape PlusMinus() { return {18, {{{9, 18}, {9, 6}}, {{3, 12}, {15, 12}}, {{3, 2}, {15, 2}}}, {}}; }
Shape Diameter() { return {20, {{{3, -1}, {17, 18}}}, {{10, 8, 7}}}; }

void Put16(std::string& b, int v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}

// ".fnt": font units are Hershey units doubled; the grid's bottom is 16
// units below the baseline.
constexpr int kFntK = 2, kFntBase = 32;

std::string FntDef(const Shape& s) {
  std::string d;
  auto gx = [](int x) {
    const int v = x * kFntK;
    return v < 0 ? 0 : v > 126 ? 126 : v;
  };
  auto gy = [](int y) {
    const int v = y * kFntK + kFntBase;
    return v < 0 ? 0 : v > 127 ? 127 : v;
  };
  for (const auto& st : s.strokes)
    for (size_t i = 0; i < st.size(); ++i) {
      d += static_cast<char>(gx(st[i].x) | (i ? 0x80 : 0));
      d += static_cast<char>(gy(st[i].y));
    }
  for (const auto& c : s.circles) {
    d += static_cast<char>(gx(c.cx));
    d += static_cast<char>(gy(c.cy) | 0x80);
    d += static_cast<char>(c.r * kFntK);
    d += static_cast<char>(0);  // start = end: a full circle
    d += static_cast<char>(0);
  }
  d += static_cast<char>(0xFF);
  return d;
}

std::string WriteFnt(const std::map<int, Shape>& shapes) {
  std::string adv(256, '\0'), body;
  std::vector<int> offs(256, 0);
  const int header = 768, empty = header + 14;
  body += static_cast<char>(0xFF);  // the empty definition
  for (const auto& [code, s] : shapes) {
    offs[code] = header + 14 + static_cast<int>(body.size());
    adv[code] = static_cast<char>(s.advance * kFntK);
    body += FntDef(s);
  }
  std::string out = adv;
  for (int c = 0; c < 256; ++c) Put16(out, c == 0 ? header : offs[c] ? offs[c] : empty);
  // Header: height units, -, baseline, -, extra advance, -, -.
  for (int w : {kCap * kFntK, 0, kFntBase, 0, 0, 0, 0}) Put16(out, w);
  return out + body;
}

// A shape program: moves with code 8 (pen up or down), circles as octant
// arcs (code 10), the pen brought to the advance at the end.
std::string Program(const Shape& s) {
  std::string p;
  int cx = 0, cy = 0;
  auto move = [&](int x, int y) {
    int dx = x - cx, dy = y - cy;
    while (dx || dy) {
      const int sx = dx < -127 ? -127 : dx > 127 ? 127 : dx, sy = dy < -127 ? -127 : dy > 127 ? 127 : dy;
      p += '\x08';
      p += static_cast<char>(sx);
      p += static_cast<char>(sy);
      dx -= sx;
      dy -= sy;
    }
    cx = x;
    cy = y;
  };
  for (const auto& st : s.strokes) {
    p += '\x02';
    move(st[0].x, st[0].y);
    p += '\x01';
    for (size_t i = 1; i < st.size(); ++i) move(st[i].x, st[i].y);
  }
  for (const auto& c : s.circles) {
    p += '\x02';
    move(c.cx + c.r, c.cy);
    p += '\x01';
    p += '\x0A';
    p += static_cast<char>(c.r);
    p += '\x00';  // from octant 0, all eight, counter-clockwise
  }
  p += '\x02';
  move(s.advance, 0);
  p += '\x00';
  return p;
}

// 'À' and 'É': the letter as a subshape, then the accent from the point the
// letter ended, which is popped back so the advance stays the letter's.
std::string Accented(int letter, const Shape& base) {
  const int mid = base.advance / 2;
  std::string p = {'\x07', '\x00', static_cast<char>(letter), '\x05', '\x02', '\x08'};
  p += static_cast<char>(mid - 2 - base.advance);
  p += static_cast<char>(27);
  p += '\x01';
  p += '\x08';
  p += static_cast<char>(4);
  p += static_cast<char>(-3);
  p += {'\x06', '\x00'};
  return p;
}

std::string WriteShx(const FontRow& f, const std::map<int, Shape>& shapes) {
  const std::string fontName = std::string(f.name).substr(0, std::string(f.name).size() - 4);
  std::vector<std::pair<int, std::string>> recs;  // number, program
  for (const auto& [code, s] : shapes) {
    const int number = code == 176 ? 256 : code == 177 ? 257 : code == 248 ? 258 : code;
    recs.push_back({number, Program(s)});
  }
  std::string out;
  if (f.form == Form::Unifont) {
    for (int letter : {'A', 'E'})
      recs.push_back({letter == 'A' ? 192 : 201, Accented(letter, shapes.at(letter))});
    out = "VelmoraSHX unifont 1.0\r\n\x1a";
    std::string desc = fontName + '\0';
    desc += {static_cast<char>(kCap), static_cast<char>(7), '\0', '\0', '\0', '\0'};
    out += std::string(4, '\0');
    const uint32_t n = static_cast<uint32_t>(recs.size()) + 1;
    for (int i = 0; i < 4; ++i) out[out.size() - 4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    Put16(out, static_cast<int>(desc.size()));
    out += desc;
    for (const auto& [number, prog] : recs) {
      const std::string body = std::string(1, '\0') + prog;  // an empty name
      Put16(out, number);
      Put16(out, static_cast<int>(body.size()));
      out += body;
    }
    return out;
  }
  // The shape form: shape 0 holds above, below and modes.
  recs.insert(recs.begin(), {0, std::string{static_cast<char>(kCap), static_cast<char>(7), '\0', '\0'}});
  out = "VelmoraSHX shapes 1.0\r\n\x1a";
  Put16(out, 0);
  Put16(out, recs.back().first);
  Put16(out, static_cast<int>(recs.size()));
  std::vector<std::string> bodies;
  for (const auto& [number, prog] : recs) {
    bodies.push_back((number == 0 ? fontName : std::string()) + '\0' + prog);
    Put16(out, number);
    Put16(out, static_cast<int>(bodies.back().size()));
  }
  for (const auto& b : bodies) out += b;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen <hershey folder> <out folder>\n");
    return 2;
  }
  std::map<std::string, Family> families;
  for (const FontRow& f : kFonts) {
    if (families.count(f.family)) continue;
    Family fam;
    const std::string path = std::string(argv[1]) + "/" + f.family + ".jhf";
    if (!ReadFamily(path, &fam)) {
      std::fprintf(stderr, "fontgen: cannot read %s\n", path.c_str());
      return 1;
    }
    families[f.family] = fam;
  }
  for (const FontRow& f : kFonts) {
    std::map<int, Shape> shapes;
    for (const auto& [code, g] : families[f.family])
      if (code < 127) shapes[code] = Place(g, f);
    // Stroke fonts keep the signs where the drawing code looks for them.
    const bool stroke = f.form == Form::Stroke;
    shapes[stroke ? 248 : 176] = Degree();
    shapes[stroke ? 241 : 177] = PlusMinus();
    shapes[stroke ? 237 : 248] = Diameter();
    const std::string data = stroke ? WriteFnt(shapes) : WriteShx(f, shapes);
    const std::string path = std::string(argv[2]) + "/" + f.name;
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
      std::fprintf(stderr, "fontgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
