// Drawings of the older generations (versions 21 to 25) through the
// document's own open and save: what the loader builds (table entries by
// name, entity classes, colours after the legacy conversion, layers, line
// styles and fonts by name, where each object stands) comes back the same
// from a save as version 25 and as version 49.
//
// The fixtures are built here byte by byte from the file layout: the
// 128-byte header, the drawing header block, the tables with their nested
// entries, then the entity records with the common header of their version.
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "DocTestUtil.h"
#include "TablesTestUtil.h"
#include "doc/DocHeader.h"
#include "doc/DocTable.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "file/FileFormat.h"
#include "tables/FStyleTbl.h"
#include "tables/FontTbl.h"
#include "tables/LStyleTbl.h"
#include "tables/LayerTbl.h"
#include "tables/TableMsgs.h"
#include "tarnc/PaletteMgr.h"
#include "tarne/Cmd.h"
#include "views/VelSheet.h"

namespace old_generations_test {

namespace {

using namespace vdoc;

using Bytes = std::vector<uint8_t>;

// Appends a record whose first word is its own length.
void PutRecord(Bytes* out, const std::function<void(RecWriter&)>& body) {
  Bytes rec;
  RecWriter w(&rec);
  w.Put32(0);
  body(w);
  w.Patch32(0, static_cast<uint32_t>(rec.size()));
  out->insert(out->end(), rec.begin(), rec.end());
}

void PutText8(RecWriter& w, const char* text) {
  w.PutBytes(text, std::strlen(text));
  w.Put8(0);
}

struct OldLayer {
  uint16_t number;
  const char* name;
};

// The table-block frame below version 40: type 0 and the kind, then six
// bytes more below version 25.
void PutBlockFront(RecWriter& w, uint32_t version, uint32_t kind) {
  w.Put8(0);
  w.Put8(kind);
  if (version < kVersionOlder) w.PutZeros(6);
}

// The drawing header block: revision 4 (legacy colours), colour entry 0.
void PutOldHeader(Bytes* out, uint32_t version) {
  if (version >= kVersionOlder) {
    RecWriter w(out);
    CVelHdr().WriteRecord(w, version, true);
    return;
  }
  PutRecord(out, [&](RecWriter& w) {
    PutBlockFront(w, version, 0);
    w.Put8(4);
    w.Put8(version);
    w.PutZeros(55);
  });
}

// The layer table with its layers nested in its body (old kind 3, kind 4
// from version 25).
void PutLayerTable(Bytes* out, uint32_t version, std::initializer_list<OldLayer> layers) {
  PutRecord(out, [&](RecWriter& w) {
    const bool oldest = version < kVersionOlder;
    PutBlockFront(w, version, oldest ? 3 : 4);
    if (oldest) {
      w.Put16(0);    // format
      w.Put16(300);  // next number
    } else {
      w.Put8(0);
      w.Put16(300);
      w.Put16(1);  // the current layer's number
      w.Put32(0);
    }
    for (const OldLayer& l : layers) {
      const uint32_t size = 4 + 2 + (oldest ? 4 : 6) + static_cast<uint32_t>(std::strlen(l.name)) + 1;
      w.Put32(size);
      w.Put16(l.number);
      if (oldest) {
        w.Put16(0);  // flags
        w.Put16(0);
      } else {
        w.Put8(0);
        w.Put8(0);
        w.Put32(0);
      }
      PutText8(w, l.name);
    }
    w.Put32(0);
  });
}

// The font table below version 25 (old kind 17): entry count, then in
// versions 23 and 24 format, next number and each entry with its 32-byte
// name field, below 23 the entries of 80 bytes each; from version 25
// (kind 8) the entries are nested like the layers.
void PutFontTable(Bytes* out, uint32_t version, std::initializer_list<OldLayer> fonts) {
  PutRecord(out, [&](RecWriter& w) {
    const bool oldest = version < kVersionOlder;
    PutBlockFront(w, version, oldest ? 17 : 8);
    if (oldest && version < 23) {
      // Below 23: the count, then 80-byte entries without a length, the
      // number first and the name at 48.
      w.Put16(static_cast<uint32_t>(fonts.size()));
      for (const OldLayer& f : fonts) {
        char entry[80] = {};
        entry[0] = static_cast<char>(f.number & 0xFF);
        entry[1] = static_cast<char>(f.number >> 8);
        std::strncpy(entry + 48, f.name, 31);
        w.PutBytes(entry, sizeof entry);
      }
      return;
    }
    if (oldest) {
      w.Put16(static_cast<uint32_t>(fonts.size()));
      w.Put16(1);
      w.Put16(300);
      for (const OldLayer& f : fonts) {
        w.Put32(4 + 2 + 2 + 32 + 1);
        w.Put16(f.number);
        w.Put16(0);
        char field[32] = {};
        std::strncpy(field, f.name, sizeof field - 1);
        w.PutBytes(field, sizeof field);
        w.Put8(0);  // flags
      }
      return;
    }
    w.Put8(1);
    w.Put16(300);
    w.Put16(0);  // the current font's number
    w.Put32(0);
    for (const OldLayer& f : fonts) {
      w.Put32(4 + 2 + 1 + 1 + 8 + static_cast<uint32_t>(std::strlen(f.name)) + 1);
      w.Put16(f.number);
      w.Put8(0);
      w.Put8(0);
      w.PutZeros(8);
      PutText8(w, f.name);
    }
    w.Put32(0);
  });
}

// The common entity header below version 40. Below version 25 the colour
// is a palette index; from version 25 a legacy colour (0x00BBGGRR direct,
// 0x01000000 | i an entry).
struct OldFront {
  uint32_t type;
  uint32_t colour;  // index below 25
  uint16_t layer;   // number
  uint16_t lineStyle = 0;
};

void PutEntityFront(RecWriter& w, uint32_t version, const OldFront& f) {
  if (version < kVersionOlder) {
    w.Put8(f.type);
    w.Put8(0);  // kind
    if (version == 24) {
      w.Put8(0);
      w.Put8(f.colour);
      w.Put8(f.colour);  // fill colour index
      w.Put8(0);         // pen code
      w.Put16(0);
      w.Put16(f.layer);
      w.Put16(f.lineStyle);
      w.Put16(0);
      w.Put16(0);  // fill-style number
    } else {
      w.Put8(f.colour);
      w.Put8(0);
      w.Put16(f.layer);
      w.Put16(f.lineStyle);
      w.Put16(0);
      w.Put16(0);
    }
    w.PutFloat(0.0f);
    w.Put32(0);  // object id
    return;
  }
  w.Put8(f.type);
  w.Put8(0);
  w.Put32(f.colour);
  w.Put32(f.colour);  // fill colour
  w.Put16(0);         // fill-style number
  w.Put16(f.lineStyle);
  w.Put16(0);
  w.Put16(f.layer);
  w.PutFloat(0.0f);
  w.Put16(0);
  w.Put32(0);
}

void PutLine(Bytes* out, uint32_t version, const OldFront& f) {
  PutRecord(out, [&](RecWriter& w) {
    PutEntityFront(w, version, f);
    for (double v : {1.0, 2.0, 3.0, 4.0})
      if (version < kVersionOlder)
        w.PutFloat(static_cast<float>(v));
      else
        w.PutDouble(v);
  });
}

// Type 3 of the oldest files: byte 28 (the first of the body) makes a
// spline, bit 7 of byte 40 closes it.
void PutOldPolyline(Bytes* out, uint32_t version, const OldFront& f, uint8_t spline, uint8_t closed) {
  PutRecord(out, [&](RecWriter& w) {
    PutEntityFront(w, version, f);
    w.Put8(spline);
    w.Put8(8);  // segments
    w.PutFloat(0.0f);
    w.PutFloat(1.0f);
    w.Put16(3);
    w.Put8(closed);
    w.Put8(0);
    for (float v : {0.0f, 0.0f, 4.0f, 0.0f, 4.0f, 3.0f}) w.PutFloat(v);
  });
}

// A text naming its font by the entry's number.
void PutText(Bytes* out, uint32_t version, const OldFront& f, uint16_t font, const char* text) {
  PutRecord(out, [&](RecWriter& w) {
    PutEntityFront(w, version, f);
    if (version < kVersionOlder) {
      w.Put16(font);
      for (float v : {5.0f, 6.0f, 0.25f, 1.0f, 0.0f, 150.0f}) w.PutFloat(v);
      w.Put16(0);
      w.Put16(0);
      w.Put16(0);
    } else {
      w.PutDouble(5.0);
      w.PutDouble(6.0);
      w.PutZeros(33);
      w.Put16(0);  // style id
      for (float v : {0.25f, 1.0f, 0.0f, 150.0f}) w.PutFloat(v);
      w.Put16(font);
      w.Put16(0);
      w.Put8(0);
    }
    PutText8(w, text);
  });
}

void PutSheet(Bytes* out, uint32_t version, const OldFront& f, uint32_t flags, const char* name) {
  PutRecord(out, [&](RecWriter& w) {
    PutEntityFront(w, version, f);
    w.Put32(flags);
    PutText8(w, name);
  });
}

void PutRecordBytes(Bytes* out, const Bytes& rec) { out->insert(out->end(), rec.begin(), rec.end()); }

// A drawing of version 49 as a current program writes one: the header, the
// default layer and line-style tables, and entities on the standard layer
// drawn solid, each with an id of its own below the header's counter.
class Drawing49 {
 public:
  Drawing49() : m_layers(&m_ids, false), m_styles(&m_ids, false) {}

  Bytes Start() {
    Bytes tables = vtest::TableBytes(m_layers, 49);
    const Bytes styles = vtest::TableBytes(m_styles, 49);
    tables.insert(tables.end(), styles.begin(), styles.end());
    // The entities' ids come after the tables'; the counter stays above.
    m_nextId = m_ids.AssignId() + 1;
    CVelHdr hdr;
    hdr.RaiseIdCounter(m_nextId + 100);
    Bytes out = File49({});
    RecWriter w(&out);
    hdr.WriteRecord(w, 49, true);
    out.insert(out.end(), tables.begin(), tables.end());
    return out;
  }
  Bytes Line() {
    Bytes body;
    RecWriter w(&body);
    for (double v : {1.0, 2.0, 3.0, 4.0}) w.PutDouble(v);
    return Entity(2, body);
  }
  Bytes Sheet(uint32_t flags, const std::u16string& name) {
    Bytes body;
    RecWriter w(&body);
    w.Put32(flags);
    WriteRecStr(w, 49, name);
    return Entity(36, body);
  }

 private:
  // The common header: type, colour, line style, pen width, layer, flags, id.
  Bytes Entity(uint16_t type, const Bytes& body) {
    Bytes out;
    RecWriter w(&out);
    w.Put32(0);
    w.Put16(type);
    for (uint32_t v : {0xFF000000u, m_styles.SolidId(), 0u, m_layers.StdId(), 0u, m_nextId++}) w.Put32(v);
    w.PutBytes(body.data(), body.size());
    w.Patch32(0, static_cast<uint32_t>(out.size()));
    return out;
  }

  vtest::TestDoc m_ids;
  CVelLayerTbl m_layers;
  CVelLStyleTbl m_styles;
  uint32_t m_nextId = 0;
};

// A fill as an entity record of the current generation names it: from
// version 44 by the style's id in the fill record; in 40 to 43 by the
// style's number in a chunk, or by no chunk at all (the fill then falls
// back on a number; version 40 keeps a fill colour of its own).
struct CurrentFill {
  uint32_t id = 0;  // the fill record's style id (44 and up)
  uint32_t colour = 0;
  std::optional<uint16_t> chunkNumber;  // 40 to 43: the chunk's style number
  uint32_t oldColour = 0;               // 40: the colour of the old layout
};

// A fill record naming a style by its id.
CurrentFill FillOf(uint32_t id, uint32_t colour) { return {id, colour, std::nullopt, 0}; }

// A drawing of the current generation in the layout of its version, with
// the tables a drawing made by the program has, and entries a user added:
// the fill styles "No Fill" and "Solid" (numbered 256 and 257) and "Checks"
// (a brush, 258), the layer "Walls", the line style "Dashes" and the font
// "Courier" after the three default fonts.
class CurrentDrawing {
 public:
  explicit CurrentDrawing(uint32_t version)
      : m_version(version),
        m_layers(&m_ids, false),
        m_lines(&m_ids, false),
        m_fills(&m_ids, false),
        m_fonts(&m_ids, false) {
    m_walls = m_layers.Add(u"Walls", -1)->Id();
    m_dashes = m_lines.Add(1, u"Dashes", 0)->Id();
    m_checks = m_fills.Add(kFSBrush, u"Checks", 0)->Id();
    m_courier = m_fonts.Add(u"Courier", false, -1)->Id();
  }

  uint32_t Walls() const { return m_walls; }
  uint32_t Dashes() const { return m_dashes; }
  uint32_t Checks() const { return m_checks; }
  uint32_t Courier() const { return m_courier; }
  uint32_t Solid() const { return m_fills.SolidId(); }
  uint32_t NoFill() const { return m_fills.NoFillId(); }

  // The file header, the drawing header (version 49 only: the layouts of
  // other versions differ) and the tables; amongFonts goes into the font
  // table's sub-list after the fonts.
  Bytes Start(const Bytes& amongFonts = {}) {
    Bytes out = File49({});
    out[4] = static_cast<uint8_t>(m_version);
    Bytes fonts = vtest::TableBytes(m_fonts, m_version);
    fonts.insert(fonts.end() - 5, amongFonts.begin(), amongFonts.end());
    for (const Bytes& t :
         {vtest::TableBytes(m_layers, m_version), vtest::TableBytes(m_lines, m_version), FillTable(), fonts})
      out.insert(out.end(), t.begin(), t.end());
    m_nextId = m_ids.AssignId() + 1;
    if (m_version == 49) {
      CVelHdr hdr;
      hdr.RaiseIdCounter(m_nextId + 100);
      Bytes h;
      RecWriter w(&h);
      hdr.WriteRecord(w, 49, true);
      out.insert(out.begin() + kHeaderSizeCurrent, h.begin(), h.end());
    }
    return out;
  }

  // A circle of radius 2 at (1, 1) on "Walls" drawn with "Dashes".
  Bytes Circle(const CurrentFill& fill) {
    Bytes body;
    RecWriter w(&body);
    for (double v : {1.0, 1.0, 2.0}) w.PutDouble(v);
    return Entity(6, fill, body);
  }
  // A text in a font, with a spacing.
  Bytes Text(uint32_t font, const std::u16string& text, float spacing) {
    Bytes body;
    RecWriter w(&body);
    w.PutDouble(5.0);
    w.PutDouble(6.0);
    w.PutZeros(33);
    w.Put16(0);  // style id
    for (float v : {0.25f, 1.0f, 0.0f, spacing}) w.PutFloat(v);
    w.Put16(font);
    w.Put16(0);
    w.Put8(0);
    WriteRecStr(w, m_version, text);
    return Entity(5, std::nullopt, body);
  }

 private:
  // The fill-style table: from version 43 on as the table writes it; 40 to
  // 42 have 18 bytes more before the format byte and no current style.
  Bytes FillTable() {
    Bytes b = vtest::TableBytes(m_fills, m_version >= 43 ? m_version : 49);
    if (m_version >= 43) return b;
    const uint8_t format = b[12];
    const uint16_t next = static_cast<uint16_t>(b[13] | b[14] << 8);
    Bytes table;
    RecWriter t(&table);
    t.PutBytes(b.data(), 12);
    t.PutZeros(18);
    t.Put8(format);
    t.Put16(next);
    t.Patch32(0, static_cast<uint32_t>(table.size()));
    const uint32_t length = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    table.insert(table.end(), b.begin() + length, b.end());
    return table;
  }

  // The common header of the version: type, colour, then the fields the
  // version has, the fill, and (45 to 48) an empty attribute chain.
  Bytes Entity(uint16_t type, const std::optional<CurrentFill>& fill, const Bytes& body) {
    const uint32_t v = m_version;
    Bytes out;
    RecWriter w(&out);
    w.Put32(0);
    w.Put16(type);
    w.Put32(0xFF000000u);
    if (v == 40) w.Put32(fill ? fill->oldColour : 0);
    if (v >= 47) w.Put32(m_dashes);
    if (v >= 48) w.Put32(0);  // pen width
    w.Put32(m_walls);
    const bool chunk = fill && fill->chunkNumber && v <= 43;
    w.Put32(chunk ? 1u : 0u);
    w.Put32(m_nextId++);
    if (chunk) {
      w.Put32(4 + 10);
      w.Put32(256);
      w.Put16(*fill->chunkNumber);
      w.Put32(fill->colour);
      w.Put32(0);
    }
    if (fill && v >= 44) {
      w.Put32(fill->id);
      w.Put32(fill->colour);
      w.Put32(0);
    }
    if (v >= 45 && v <= 48) w.Put32(0);
    w.PutBytes(body.data(), body.size());
    w.Patch32(0, static_cast<uint32_t>(out.size()));
    return out;
  }

  uint32_t m_version;
  vtest::TestDoc m_ids;
  CVelLayerTbl m_layers;
  CVelLStyleTbl m_lines;
  CVelFStyleTbl m_fills;
  CVelFontTbl m_fonts;
  uint32_t m_walls = 0, m_dashes = 0, m_checks = 0, m_courier = 0;
  uint32_t m_nextId = 0;
};

void PutBegin(Bytes* out) { out->insert(out->end(), {5, 0, 0, 0, kMarkerBegin}); }
void PutEnd(Bytes* out) { out->insert(out->end(), {5, 0, 0, 0, kMarkerEnd}); }

Bytes OldFileHeader(uint32_t version) {
  Bytes out;
  RecWriter w(&out);
  WriteOldHeader(w, version);
  return out;
}

// ---------------------------------------------------------------------------
// What the loader built, by name.

std::string Utf8(const std::u16string& s) { return ToUtf8(s); }

class Described {
 public:
  // sheetFronts: the layer and colour of each sheet too (a sheet the loader
  // made has none until it is saved).
  explicit Described(CVelFile* d, bool sheetFronts = false) : m_doc(d), m_sheetFronts(sheetFronts) {}

  std::string Text() {
    std::ostringstream out;
    for (uint32_t kind : {kKindLayerTbl, kKindLStyleTbl, kKindFStyleTbl, kKindFontTbl, kKindGridTbl}) {
      out << "table " << kind << ":";
      if (CVelTable* t = Table(kind))
        for (size_t i = 0; i < t->Count(); ++i) out << " [" << Utf8(t->At(i)->Name()) << "]";
      out << "\n";
    }
    Walk(out, m_doc->Entities(), 0);
    return out.str();
  }

 private:
  CVelTable* Table(uint32_t kind) const {
    auto* block = dynamic_cast<CDocTable*>(m_doc->Block(kind));
    return block ? block->Table() : nullptr;
  }
  // Id 0 is written below version 40 as number 0, the entry numbered 0.
  std::string EntryName(uint32_t kind, uint32_t id) const {
    CVelTable* t = Table(kind);
    CVelEntry* e = t ? t->FindId(id) : nullptr;
    if (!e && t && id == 0 && (kind == kKindLStyleTbl || kind == kKindLayerTbl)) e = t->ByNumber(0);
    return e ? Utf8(e->Name()) : "id " + std::to_string(id);
  }

  // A fill by its style's name and its colour; a hollow style, or none,
  // fills nothing whatever its colour.
  std::string FillText(const GFILLREC& fill) const {
    CVelTable* t = Table(kKindFStyleTbl);
    const auto* style = t ? static_cast<const CVelFStyle*>(t->FindId(fill.styleId)) : nullptr;
    if (fill.color == 0 || (style && style->FsKind() == kFSHollow)) return "none";
    std::ostringstream out;
    out << "[" << EntryName(kKindFStyleTbl, fill.styleId) << "] " << std::hex << fill.color;
    return out.str();
  }

  void Walk(std::ostringstream& out, IDbObject* list, int depth) {
    if (!list || !list->DbHasSL()) return;
    for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain()) {
      out << std::string(static_cast<size_t>(depth) * 2, ' ');
      if (auto* sheet = dynamic_cast<CVelSheet*>(o)) {
        const auto* props = static_cast<const ENTPROPS*>(o->Msg(MSG_EntGetProps, 0));
        out << "sheet [" << Utf8(sheet->Name()) << "] flags " << std::hex << (sheet->Flags() & ~kSheetCurrent)
            << std::dec;
        if (m_sheetFronts)
          out << " layer [" << EntryName(kKindLayerTbl, props ? props->layer : 0) << "] colour " << std::hex
              << (props ? props->color : 0) << std::dec;
        out << "\n";
      } else if (auto* e = dynamic_cast<CVelEntity*>(o)) {
        const VelClassInfo* info = FindVelClass(o->DbOType());
        out << (info ? info->className : "class " + std::to_string(o->DbOType())) << " layer ["
            << EntryName(kKindLayerTbl, e->Props().layer) << "] style ["
            << EntryName(kKindLStyleTbl, e->Props().lstyle) << "] colour " << std::hex << e->Props().color
            << std::dec;
        if (const GFILLREC* fill = e->FillRecord()) out << " fill " << FillText(*fill);
        if (uint32_t* font = e->BodyFontId()) out << " font [" << EntryName(kKindFontTbl, *font) << "]";
        out << "\n";
      } else {
        out << "object " << std::hex << o->DbOType() << std::dec << "\n";
      }
      Walk(out, o, depth + 1);
    }
  }

  CVelFile* m_doc;
  bool m_sheetFronts;
};

// Runs a script with the outside reader's modules (tests/peer) at hand;
// what it prints, or empty with why set. what: what the check asks of it.
std::string RunPeer(const std::string& body, const char* what, std::string* why) {
  const std::string script = "import sys\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer')\n" + body;
  std::string out;
  if (!vtest::RunPython(script, "", &out, why, what)) return {};
  return out;
}

// What the outside reader (tests/peer/oldgen.py, written from the file
// format's text) says a loader builds from a file, without the version.
std::string PeerDescription(const std::string& path, std::string* why) {
  return RunPeer("import oldgen\nd = oldgen.describe('" + path +
                     "')\nd.pop('version', None)\nsys.stdout.write(oldgen.canonical(d))\n",
                 "the drawing is described by the outside python3 reader", why);
}

// Where the outside reader finds the drawing saved in `saved` different from
// the one in `original` (empty when it finds none). The versions differ in
// what they can say, and only what both say is compared: a sheet the loader
// made for entities that come before any sheet has no record in the
// original, so the reader names no colour, layer, line style or pen for it,
// while its save carries them. A file below version 40 stores the made "No
// Fill" and "Solid" under the numbers entities of that version name them by,
// 0 and 1, where a drawing that made them numbers them 256 and 257; nor
// does it keep a fill colour of its own in its header: it reads as the line
// colour.
std::string PeerDifferences(const std::string& original, const std::string& saved, std::string* why) {
  return RunPeer(
      "import oldgen\n"
      "a = oldgen.describe('" +
          original +
          "')\n"
          "b = oldgen.describe('" +
          saved +
          "')\n"
          "for sa, sb in zip(a['sheets'], b['sheets']):\n"
          "    if 'colour' not in sa:\n"
          "        for k in ('colour', 'layer', 'line_style', 'pen'):\n"
          "            sb.pop(k, None)\n"
          "if b.get('version', 49) < 40:\n"
          "    for ea, eb in zip(a['tables']['fill_styles'], b['tables']['fill_styles']):\n"
          "        if (ea['name'], ea['number'], eb['number']) in (('No Fill', 256, 0), ('Solid', 257, 1)):\n"
          "            eb['number'] = ea['number']\n"
          "    if b['header']['fill_colour'] == b['header']['line_colour']:\n"
          "        b['header']['fill_colour'] = a['header']['fill_colour']\n"
          "sys.stdout.write(''.join(x + '\\n' for x in oldgen.differences(a, b)) or 'same')\n",
      "the drawings are compared by the outside python3 reader", why);
}

// The drawing fonts the font entries hand out come from the font manager.
class OldGenerations : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    m_oldFonts = pgp[hFontMgr];
    m_fonts = MakeFontMgr();
    pgp[hFontMgr] = m_fonts;
  }
  void TearDown() override {
    DocTest::TearDown();
    pgp[hFontMgr] = m_oldFonts;
    if (m_fonts) m_fonts->Release();
  }

  // Opens the file, then saves it as version 25 (the oldest written) and
  // as 49 and opens each save: every one describes the same drawing, to us
  // and to the outside reader. Answers our description.
  std::string OpenAndResave(const std::string& name) {
    std::string why;
    const std::string peer = PeerDescription(Path(name), &why);
    EXPECT_FALSE(peer.empty()) << why;
    CVelFile* d = LoadDoc(Path(name));
    EXPECT_NE(d, nullptr) << name;
    if (!d) return {};
    EXPECT_FALSE(d->ReadOnly()) << ToUtf8(d->LastAlert());
    const std::string first = Described(d).Text();
    for (const char* ext : {".vm7", ".vmdwg"}) {
      SCOPED_TRACE(ext);
      const std::string saved = Path(name + ".saved" + ext);
      EXPECT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());
      CVelFile* again = LoadDoc(saved);
      EXPECT_NE(again, nullptr);
      if (again) {
        EXPECT_EQ(Described(again).Text(), first);
      }
      EXPECT_EQ(PeerDifferences(Path(name), saved, &why), "same") << why;
    }
    return first;
  }

  IMObject* m_fonts = nullptr;
  IMObject* m_oldFonts = nullptr;
};

bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// The tables of the oldest files, kinds 3 (layers) and 17 (fonts), hold
// what the entities name by number.
TEST_F(OldGenerations, TablesOfTheOldestFilesAreTranslated) {
  for (uint32_t version : {23u, 24u}) {
    SCOPED_TRACE(version);
    Bytes file = OldFileHeader(version);
    PutOldHeader(&file, version);
    PutLayerTable(&file, version, {{0, "MERGE"}, {1, "STANDARD"}, {7, "Walls"}});
    PutFontTable(&file, version, {{0, "Arial"}, {1, "smooth.fnt"}});
    PutLine(&file, version, {2, 5, 7});
    PutText(&file, version, {5, 5, 1}, 1, "Door");
    const std::string name = "tables" + std::to_string(version) + ".vel";
    WriteFile(Path(name), file);
    const std::string got = OpenAndResave(name);
    EXPECT_TRUE(Has(got, "table 4: [MERGE] [STANDARD] [Walls]\n")) << got;
    EXPECT_TRUE(Has(got, "table 8: [Arial] [smooth.fnt]\n")) << got;
    EXPECT_TRUE(Has(got, "CVelLine2 layer [Walls]")) << got;
    EXPECT_TRUE(Has(got, "CVelText2 layer [STANDARD]")) << got;
    EXPECT_TRUE(Has(got, "font [smooth.fnt]")) << got;
  }
}

// Below version 23 a font entry has no length before it: the table's count
// ends the entries, and the entry numbered 0 begins with zero bytes.
TEST_F(OldGenerations, FontsOfTheOldestFilesAreReadUpToTheirCount) {
  for (uint32_t version : {21u, 22u}) {
    SCOPED_TRACE(version);
    Bytes file = OldFileHeader(version);
    PutOldHeader(&file, version);
    PutLayerTable(&file, version, {{0, "MERGE"}, {1, "STANDARD"}});
    PutFontTable(&file, version, {{0, "Arial"}, {1, "Courier"}});
    PutText(&file, version, {5, 5, 1}, 1, "Door");
    PutText(&file, version, {5, 5, 1}, 0, "Window");
    const std::string name = "fonts" + std::to_string(version) + ".vel";
    WriteFile(Path(name), file);
    const std::string got = OpenAndResave(name);
    EXPECT_TRUE(Has(got, "table 8: [Arial] [Courier]\n")) << got;
    EXPECT_TRUE(Has(got, "font [Courier]\n") && Has(got, "font [Arial]\n")) << got;
  }
}

// Type 3 of the oldest files is a path, a polygon, a spline or a spline
// polygon by bytes 28 and 40 of its record.
TEST_F(OldGenerations, OldPolylinesTakeTheirClassFromTheRecord) {
  const struct {
    uint8_t spline, closed;
    const char* className;
  } cases[] = {
      {0, 0x00, "CVelPath2"},
      {0, 0x80, "CVelPoly2"},
      {1, 0x00, "CVelSpline2"},
      {2, 0x81, "CVelSPoly2"},
  };
  // Bytes 28 and 40 count from the record's start: with the 28-byte front
  // of version 24 they are the spline byte and the byte after the count.
  for (uint32_t version : {24u}) {
    SCOPED_TRACE(version);
    Bytes file = OldFileHeader(version);
    PutOldHeader(&file, version);
    PutLayerTable(&file, version, {{0, "MERGE"}, {1, "STANDARD"}});
    for (const auto& c : cases) PutOldPolyline(&file, version, {3, 4, 1}, c.spline, c.closed);
    const std::string name = "poly" + std::to_string(version) + ".vel";
    WriteFile(Path(name), file);
    const std::string got = OpenAndResave(name);
    std::string want;
    for (const auto& c : cases) want += std::string("  ") + c.className + " layer [STANDARD]";
    std::string classes;
    std::istringstream lines(got);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("  CVel", 0) == 0) classes += line.substr(0, line.find(" style"));
    EXPECT_EQ(classes, want) << got;
    // The polygon closes on its first node.
    CVelFile* d = LoadDoc(Path(name));
    ASSERT_NE(d, nullptr);
    auto* common = static_cast<IDbObject*>(d->DefaultSheet());
    ASSERT_NE(common, nullptr);
    IDbObject* poly = common->DbFirstSL()->DbNextMain();
    auto* nodes = static_cast<IArray*>(poly->Msg(MSG_EntGetNodes2, 0));
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->ArCount(), 4u);
  }
}

// Colours of versions 25 to 39 pass through the header's legacy conversion:
// a direct colour gains alpha 0xFF, entry i becomes the reference 0x100 + i;
// the sheets' fronts too, with their layers by number.
TEST_F(OldGenerations, LegacyColoursAreConvertedOnReading) {
  Bytes file = OldFileHeader(25);
  PutOldHeader(&file, 25);
  PutLayerTable(&file, 25, {{0, "MERGE"}, {1, "STANDARD"}, {7, "Walls"}});
  PutSheet(&file, 25, {36, 0x01000005, 7}, kSheetVisible | kSheetCommon, "COMMON");
  PutBegin(&file);
  PutLine(&file, 25, {2, 0x000000FF, 7});  // red
  PutLine(&file, 25, {2, 0x01000003, 1});  // palette entry 3
  PutEnd(&file);
  PutSheet(&file, 25, {36, 0x0000FF00, 7}, kSheetVisible, "Plan");
  WriteFile(Path("colours.vm7"), file);
  OpenAndResave("colours.vm7");
  CVelFile* d = LoadDoc(Path("colours.vm7.saved.vm7"));
  ASSERT_NE(d, nullptr);
  const std::string got = Described(d, true).Text();
  EXPECT_TRUE(Has(got, "sheet [COMMON] flags 82 layer [Walls] colour 105\n")) << got;
  EXPECT_TRUE(Has(got, "  CVelLine2 layer [Walls] style [Solid] colour ff0000ff\n")) << got;
  EXPECT_TRUE(Has(got, "  CVelLine2 layer [STANDARD] style [Solid] colour 103\n")) << got;
  // Hidden or not as the header's sheets-as-pages switch says.
  EXPECT_TRUE(Has(got, " layer [Walls] colour ff00ff00\n") && Has(got, "sheet [Plan] flags ")) << got;
}

// A current drawing saved in the previous generation shows the header's
// colours it showed: a reference to the old generation's palette (the
// line's) stays a reference, a reference to another palette (the
// background's 194) is written as the colour it gives.
TEST_F(OldGenerations, HeaderColoursLookTheSameInThePreviousGeneration) {
  auto* palettes = static_cast<IPaletteMgr*>(pgp[hPaletteMgr]);
  ASSERT_NE(palettes, nullptr);
  CVelFile* d = NewDoc("plan.vmdwg");
  CVelHdr& h = d->Header()->Hdr();
  h.SetColor(kRoleLine, 0x105);  // palette 1
  const int32_t roles[] = {kRoleLine, kRoleBackground};
  const std::string path = Path("plan.vm7");
  ASSERT_TRUE(d->SaveAs(FromUtf8(path).c_str())) << ToUtf8(d->LastAlert());
  CVelFile* back = LoadDoc(path);
  ASSERT_NE(back, nullptr);
  const CVelHdr& got = back->Header()->Hdr();
  for (const int32_t role : roles)
    EXPECT_EQ(palettes->PalResolve(got.GetColor(role)) & 0xFFFFFF,
              palettes->PalResolve(h.GetColor(role)) & 0xFFFFFF)
        << "role " << role;
  EXPECT_EQ(got.GetColor(kRoleLine), 0x105u);
}

// Texts before version 40 name their font by the entry's number, in both
// directions.
TEST_F(OldGenerations, TextsNameTheirFontByNumber) {
  Bytes file = OldFileHeader(25);
  PutOldHeader(&file, 25);
  PutLayerTable(&file, 25, {{0, "MERGE"}, {1, "STANDARD"}});
  PutFontTable(&file, 25, {{0, "Arial"}, {1, "simplex.shx"}, {2, "smooth.fnt"}});
  PutText(&file, 25, {5, 0, 1}, 2, "North");
  PutText(&file, 25, {5, 0, 1}, 1, "South");
  WriteFile(Path("fonts.vm7"), file);
  const std::string got = OpenAndResave("fonts.vm7");
  EXPECT_TRUE(Has(got, "CVelText2 layer [STANDARD] style [Solid] colour ff000000 font [smooth.fnt]\n"))
      << got;
  EXPECT_TRUE(Has(got, "CVelText2 layer [STANDARD] style [Solid] colour ff000000 font [simplex.shx]\n"))
      << got;
}

// An object at the top of the entities in a file whose sheets come first
// stays there; one that comes before any sheet goes into the COMMON sheet
// made for it, and so do the top-level objects after it.
TEST_F(OldGenerations, TopLevelObjectsStayWhereTheFilePutThem) {
  const struct {
    bool lineFirst;
    const char* shape;
  } layouts[] = {
      {false, "sheet [Plan]\n  CVelLine2\nCVelLine2\n"},
      {true, "sheet [COMMON]\n  CVelLine2\n  CVelLine2\nsheet [Plan]\n  CVelLine2\n"},
  };
  for (uint32_t version : {24u, 25u, 49u})
    for (const auto& c : layouts) {
      SCOPED_TRACE(std::to_string(version) + (c.lineFirst ? " line first" : " sheet first"));
      Bytes file;
      if (version >= kVersionWide) {
        Drawing49 drawing;
        file = drawing.Start();
        if (c.lineFirst) PutRecordBytes(&file, drawing.Line());
        PutRecordBytes(&file, drawing.Sheet(kSheetVisible, u"Plan"));
        PutBegin(&file);
        PutRecordBytes(&file, drawing.Line());
        PutEnd(&file);
        PutRecordBytes(&file, drawing.Line());
      } else {
        file = OldFileHeader(version);
        PutOldHeader(&file, version);
        PutLayerTable(&file, version, {{0, "MERGE"}, {1, "STANDARD"}});
        if (c.lineFirst) PutLine(&file, version, {2, 1, 1});
        PutSheet(&file, version, {version < kVersionOlder ? 41u : 36u, 1, 1}, kSheetVisible, "Plan");
        PutBegin(&file);
        PutLine(&file, version, {2, 1, 1});
        PutEnd(&file);
        PutLine(&file, version, {2, 1, 1});
      }
      const std::string name = "top" + std::to_string(version) + (c.lineFirst ? "a" : "b") +
                               (version >= kVersionWide ? ".vmdwg" : ".vel");
      WriteFile(Path(name), file);
      const std::string got = OpenAndResave(name);
      std::string shape;
      std::istringstream lines(got);
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("table", 0) != 0)
          shape +=
              line.substr(0, line.find(line.find("sheet") != std::string::npos ? " flags" : " layer")) + "\n";
      EXPECT_EQ(shape, c.shape) << got;
    }
}

// A file with two COMMON sheets, the second among the first one's objects:
// the second becomes the drawing's COMMON sheet, and the first stays a sheet
// of its own with every object it holds, in every generation.
TEST_F(OldGenerations, ASecondCommonSheetLeavesTheFirstWithItsObjects) {
  const uint32_t common = kSheetVisible | kSheetCommon;
  for (uint32_t version : {21u, 25u, 49u}) {
    SCOPED_TRACE(version);
    Bytes file;
    if (version >= kVersionWide) {
      Drawing49 drawing;
      file = drawing.Start();
      PutRecordBytes(&file, drawing.Sheet(common, u"First"));
      PutBegin(&file);
      PutRecordBytes(&file, drawing.Line());
      PutRecordBytes(&file, drawing.Sheet(common, u"Second"));
      PutRecordBytes(&file, drawing.Line());
      PutEnd(&file);
    } else {
      const uint32_t sheet = version < kVersionOlder ? 41u : 36u;
      file = OldFileHeader(version);
      PutOldHeader(&file, version);
      PutLayerTable(&file, version, {{0, "MERGE"}, {1, "STANDARD"}});
      PutSheet(&file, version, {sheet, 1, 1}, common, "First");
      PutBegin(&file);
      PutLine(&file, version, {2, 1, 1});
      PutSheet(&file, version, {sheet, 1, 1}, common, "Second");
      PutLine(&file, version, {2, 1, 1});
      PutEnd(&file);
    }
    const std::string name =
        "common" + std::to_string(version) + (version >= kVersionWide ? ".vmdwg" : ".vel");
    WriteFile(Path(name), file);
    // The nesting is beyond what the outside reader models: each save is
    // judged by what we read back.
    CVelFile* d = LoadDoc(Path(name));
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->ReadOnly()) << ToUtf8(d->LastAlert());
    const std::string got = Described(d).Text();
    for (const char* ext : {".vm7", ".vmdwg"}) {
      const std::string saved = Path(name + ".saved" + ext);
      ASSERT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());
      CVelFile* again = LoadDoc(saved);
      ASSERT_NE(again, nullptr);
      EXPECT_FALSE(again->ReadOnly()) << ToUtf8(again->LastAlert());
      EXPECT_EQ(Described(again).Text(), got) << ext;
    }
    std::string shape;
    std::istringstream lines(got);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("table", 0) != 0) shape += line.substr(0, line.find(" layer")) + "\n";
    EXPECT_EQ(shape, "sheet [First] flags 82\n  CVelLine2\n  CVelLine2\nsheet [Second] flags 82\n") << got;
  }
}

// A drawing made by the program numbers "No Fill" and "Solid" 256 and 257;
// a file below version 40 names them 0 and 1 in its table, and its shapes
// name their fill styles, as their layers, line styles and fonts, by the
// numbers the tables write.
TEST_F(OldGenerations, EntitiesNameTheirTableEntriesAsTheTablesNumberThem) {
  CurrentDrawing drawing(49);
  Bytes file = drawing.Start();
  for (const CurrentFill& fill : {FillOf(drawing.Solid(), 0xFF00FF00), FillOf(drawing.Checks(), 0xFF0000FF),
                                  FillOf(drawing.NoFill(), 0)})
    PutRecordBytes(&file, drawing.Circle(fill));
  PutRecordBytes(&file, drawing.Text(drawing.Courier(), u"North", 1.5f));
  WriteFile(Path("numbers.vmdwg"), file);
  const std::string got = OpenAndResave("numbers.vmdwg");
  for (const char* fill : {"fill [Solid] ff00ff00\n", "fill [Checks] ff0000ff\n", "fill none\n"})
    EXPECT_TRUE(Has(got, std::string("CVelCir2 layer [Walls] style [Dashes] colour ff000000 ") + fill))
        << got;
  EXPECT_TRUE(Has(got, "CVelText2 layer [Walls] style [Dashes] colour ff000000 font [Courier]\n")) << got;
}

// Versions 40 to 43 name an entity's fill style by its number in a chunk
// of the record, and fall back on a number where there is no chunk: the
// numbers are the fill-style table's.
TEST_F(OldGenerations, FillChunksNameTheirStyleByNumber) {
  const struct {
    uint32_t version;
    std::optional<uint16_t> chunk;
    uint32_t colour;
    const char* fill;
  } cases[] = {
      {40, 258, 0xFF112233, "fill [Checks] ff112233"},
      {41, 258, 0xFF00FF00, "fill [Checks] ff00ff00"},
      {43, 258, 0xFF0000FF, "fill [Checks] ff0000ff"},
      // Without a chunk: style number 1 in version 40 (with the colour of
      // the old layout), 0 in 41 to 43; neither is a style here.
      {40, std::nullopt, 0, "fill none"},
      {42, std::nullopt, 0, "fill none"},
      // From 44 the fill record names the style's id.
      {44, std::nullopt, 0xFF445566, "fill [Checks] ff445566"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    CurrentDrawing drawing(c.version);
    Bytes file = drawing.Start();
    CurrentFill fill{drawing.Checks(), c.colour, c.chunk, 0};
    PutRecordBytes(&file, drawing.Circle(fill));
    const std::string name = "chunks" + std::to_string(c.version) + (c.chunk ? "a" : "b") + ".vmdwg";
    WriteFile(Path(name), file);
    const std::string got = OpenAndResave(name);
    EXPECT_TRUE(Has(got, std::string("CVelCir2 layer [Walls] ")) && Has(got, std::string(c.fill) + "\n"))
        << got;
  }
}

// The line spacing of every text in a file, as the outside reader decodes
// it, one a line.
std::string PeerTextSpacings(const std::string& path, std::string* why) {
  return RunPeer(
      "import velfile, velbodies\n"
      "p = velfile.read_file('" +
          path +
          "')\nv = p['header']['version']\n"
          "def walk(rs):\n"
          "    for r in rs:\n"
          "        if r['type'] == 5:\n"
          "            f = velbodies.decode(5, v, bytes.fromhex(r['body']), file_numbering=False)\n"
          "            print(repr(f['txstyle']['line_spacing']))\n"
          "        walk(r['children'])\n"
          "walk(p['records'])\n",
      "the texts are decoded by the outside python3 reader", why);
}

// Version 25 holds a text's line spacing in percent in a float: a spacing
// the current generation holds near the float's end is written as the
// largest the field holds, which reads back, where the product would be
// infinite and the text refused at the next open.
TEST_F(OldGenerations, ValuesAnOlderGenerationCannotHoldAreWrittenAtItsLimit) {
  const float kNear = -1.7e38f;
  CurrentDrawing drawing(49);
  Bytes file = drawing.Start();
  PutRecordBytes(&file, drawing.Text(drawing.Courier(), u"Low", kNear));
  PutRecordBytes(&file, drawing.Text(drawing.Courier(), u"High", -kNear));
  WriteFile(Path("spacing.vmdwg"), file);
  CVelFile* d = LoadDoc(Path("spacing.vmdwg"));
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(d->ReadOnly()) << ToUtf8(d->LastAlert());
  ASSERT_TRUE(d->SaveAs(FromUtf8(Path("spacing.vm7")).c_str())) << ToUtf8(d->LastAlert());
  CVelFile* again = LoadDoc(Path("spacing.vm7"));
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->ReadOnly()) << ToUtf8(again->LastAlert());
  const std::string got = Described(again).Text();
  EXPECT_EQ(Described(d).Text(), got);
  std::string why;
  std::istringstream spacings(PeerTextSpacings(Path("spacing.vm7"), &why));
  std::vector<double> values;
  for (std::string line; std::getline(spacings, line);) values.push_back(std::strtod(line.c_str(), nullptr));
  ASSERT_EQ(values.size(), 2u) << why;
  // The largest float, in percent.
  const double limit = static_cast<double>(std::numeric_limits<float>::max()) * 0.01;
  EXPECT_TRUE(std::isfinite(values[0]) && values[0] < -0.99 * limit) << values[0];
  EXPECT_TRUE(std::isfinite(values[1]) && values[1] > 0.99 * limit) << values[1];
}

// The records of a file as the outside reader parses them, one a line,
// indented by their depth: "type T" and the whole record in hex for an
// entity, "block K" and the body in hex for a table block.
std::string PeerRecords(const std::string& path, std::string* why) {
  return RunPeer(
      "import velfile\n"
      "data = open('" +
          path +
          "', 'rb').read()\np = velfile.parse(data)\nbase = p['header']['size']\n"
          "def walk(rs, depth):\n"
          "    for r in rs:\n"
          "        if r['type'] == 0:\n"
          "            print('  ' * depth + 'block %d %s' % (r['kind'], r['body']))\n"
          "        else:\n"
          "            raw = data[base + r['offset']:base + r['offset'] + r['length']]\n"
          "            print('  ' * depth + 'type %d %s' % (r['type'], raw.hex()))\n"
          "        walk(r['children'], depth + 1)\n"
          "walk(p['records'], 0)\n",
      "the records are parsed by the outside python3 reader", why);
}

std::string Hex(const Bytes& b) {
  std::ostringstream out;
  for (uint8_t c : b) out << std::hex << (c >> 4) << (c & 15);
  return out.str();
}

// Records the system cannot interpret, kept from a file below version 25,
// go into a save of version 25 as they were read: an entity record whose
// type names no class there either, byte for byte, and a block of a kind
// that names no block there, with a frame of version 25. A save of version
// 40 or later leaves them out, and so does a save of version 25 for a type
// that names a class there (type 10 is a group from version 25 on).
TEST_F(OldGenerations, RecordsKeptFromTheOldestFilesGoIntoOlderSaves) {
  Bytes file = OldFileHeader(24);
  PutOldHeader(&file, 24);
  PutLayerTable(&file, 24, {{0, "MERGE"}, {1, "STANDARD"}});
  Bytes block;
  PutRecord(&block, [](RecWriter& w) {
    PutBlockFront(w, 24, 77);
    PutText8(w, "kept block");
  });
  PutRecordBytes(&file, block);
  Bytes kept, group;
  PutRecord(&kept, [](RecWriter& w) {
    PutEntityFront(w, 24, {99, 5, 1});
    PutText8(w, "kept entity");
  });
  PutRecord(&group, [](RecWriter& w) {
    PutEntityFront(w, 24, {10, 5, 1});
    PutText8(w, "not a group");
  });
  PutRecordBytes(&file, kept);
  PutRecordBytes(&file, group);
  PutLine(&file, 24, {2, 5, 1});
  WriteFile(Path("kept24.vel"), file);
  CVelFile* d = LoadDoc(Path("kept24.vel"));
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(d->ReadOnly()) << ToUtf8(d->LastAlert());
  const std::string keptLine = "type 99 " + Hex(kept) + "\n";
  const std::string blockLine = "block 77 " + Hex(Bytes(block.begin() + 12, block.end())) + "\n";
  const struct {
    const char* ext;
    bool kept;
  } saves[] = {{".vm7", true}, {".vmdwg", false}};
  for (const auto& save : saves) {
    SCOPED_TRACE(save.ext);
    const std::string path = Path(std::string("kept24.saved") + save.ext);
    ASSERT_TRUE(d->SaveAs(FromUtf8(path).c_str())) << ToUtf8(d->LastAlert());
    std::string why;
    const std::string records = PeerRecords(path, &why);
    ASSERT_FALSE(records.empty()) << why;
    EXPECT_EQ(Has(records, keptLine), save.kept) << records;
    EXPECT_EQ(Has(records, blockLine), save.kept) << records;
    EXPECT_FALSE(Has(records, "type 10 ")) << records;
    CVelFile* again = LoadDoc(path);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->ReadOnly()) << ToUtf8(again->LastAlert());
    const std::string got = Described(again).Text();
    EXPECT_EQ(Has(got, "object 600ff\n"), save.kept) << got;
    EXPECT_TRUE(Has(got, "CVelLine2 layer [STANDARD]")) << got;
  }
  // Saved again as version 25, the kept records stay as they are.
  CVelFile* again = LoadDoc(Path("kept24.saved.vm7"));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->SaveAs(FromUtf8(Path("kept24.twice.vm7")).c_str())) << ToUtf8(again->LastAlert());
  std::string why;
  const std::string records = PeerRecords(Path("kept24.twice.vm7"), &why);
  EXPECT_TRUE(Has(records, keptLine) && Has(records, blockLine)) << records << why;
}

// A record in a table's sub-list that is no entry of the table (a record
// of type 77 among the fonts) stays with the table: a save of the current
// generation writes it in the table's sub-list after the entries, a save of
// version 25, whose entries lie in the table's record, after the table.
TEST_F(OldGenerations, RecordsAmongATablesEntriesAreKept) {
  CurrentDrawing drawing(49);
  const Bytes foreign = Ent49(77, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  Bytes file = drawing.Start(foreign);
  PutRecordBytes(&file, drawing.Circle(FillOf(drawing.Solid(), 0xFF00FF00)));
  WriteFile(Path("among.vmdwg"), file);
  CVelFile* d = LoadDoc(Path("among.vmdwg"));
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(d->ReadOnly()) << ToUtf8(d->LastAlert());
  const struct {
    const char* ext;
    const char* place;  // what stands before the record's line
  } saves[] = {{".vmdwg", "\n  type 77 "}, {".vm7", "\ntype 77 "}};
  for (const auto& save : saves) {
    SCOPED_TRACE(save.ext);
    const std::string path = Path(std::string("among.saved") + save.ext);
    ASSERT_TRUE(d->SaveAs(FromUtf8(path).c_str())) << ToUtf8(d->LastAlert());
    std::string why;
    const std::string records = PeerRecords(path, &why);
    ASSERT_FALSE(records.empty()) << why;
    const size_t fonts = records.find("block 8 ");
    const size_t at = records.find(save.place + Hex(foreign) + "\n");
    EXPECT_TRUE(fonts != std::string::npos && at != std::string::npos && at > fonts) << records;
    CVelFile* again = LoadDoc(path);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->ReadOnly()) << ToUtf8(again->LastAlert());
  }
}

// Records the system cannot interpret, kept from a current file, go into a
// save of version 25 so that the saved file opens whole: a block of any
// kind with the frame of a block of its own (an entry kind, 128 and up,
// included), an entity record byte for byte. A kind or type above 255 does
// not fit the byte the older frame keeps for it: cut short it would name
// another block or class (kind 0x4E04 the layer table, type 260 a polygon)
// whose reader would take the kept bytes for its own, so that record stays
// out of that save, and only of that one.
TEST_F(OldGenerations, RecordsKeptFromCurrentFilesOpenAgainFromOlderSaves) {
  CurrentDrawing drawing(49);
  Bytes file = drawing.Start();
  struct Kept {
    Bytes record;
    std::string line;  // as the outside reader lists it
    bool inOlder;      // written into a save of version 25
  };
  std::vector<Kept> kept;
  for (const uint16_t kind : {77, 200, 0x4E04}) {
    // The body reads as a point's front if its own frame is lost.
    const Bytes body = {1, 0, 0, 0, 'k', 'e', 'p', 't', static_cast<uint8_t>(kind)};
    Bytes withId = {static_cast<uint8_t>(kind & 0xFF), 1, 0, 0};
    withId.insert(withId.end(), body.begin(), body.end());
    kept.push_back(
        {vtest::Rec49(0, kind, withId), "block " + std::to_string(kind) + " " + Hex(body), kind <= 0xFF});
  }
  for (const uint16_t type : {99, 260}) {
    const Bytes record = Ent49(type, 0, Bytes(40, static_cast<uint8_t>(type)));
    kept.push_back({record, "type " + std::to_string(type) + " " + Hex(record), type <= 0xFF});
  }
  for (const Kept& k : kept) PutRecordBytes(&file, k.record);
  PutRecordBytes(&file, drawing.Circle(FillOf(drawing.Solid(), 0xFF00FF00)));
  WriteFile(Path("kept49.vmdwg"), file);
  // What was drawn, less the keepers, which the outside reader judges.
  const auto drawnIn = [](CVelFile* doc) {
    std::istringstream in(Described(doc).Text());
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.find("object ") == std::string::npos) out += line + "\n";
    return out;
  };
  CVelFile* d = LoadDoc(Path("kept49.vmdwg"));
  ASSERT_NE(d, nullptr);
  ASSERT_FALSE(d->ReadOnly()) << ToUtf8(d->LastAlert());
  const std::string drawn = drawnIn(d);
  ASSERT_TRUE(Has(drawn, "CVelCir2 ")) << drawn;

  // Saved as version 25, then that file saved as 25 again; and as 49.
  const struct {
    const char* from;
    const char* to;
    bool older;
  } saves[] = {{"kept49.vmdwg", "kept49.saved.vm7", true},
               {"kept49.saved.vm7", "kept49.twice.vm7", true},
               {"kept49.vmdwg", "kept49.saved.vmdwg", false}};
  for (const auto& save : saves) {
    SCOPED_TRACE(save.to);
    CVelFile* from = LoadDoc(Path(save.from));
    ASSERT_NE(from, nullptr);
    ASSERT_FALSE(from->ReadOnly()) << ToUtf8(from->LastAlert());
    ASSERT_TRUE(from->SaveAs(FromUtf8(Path(save.to)).c_str())) << ToUtf8(from->LastAlert());
    std::string why;
    const std::string records = PeerRecords(Path(save.to), &why);
    ASSERT_FALSE(records.empty()) << why;
    for (const Kept& k : kept)
      EXPECT_EQ(Has(records, k.line + "\n"), !save.older || k.inOlder) << k.line << "\n" << records;
    CVelFile* again = LoadDoc(Path(save.to));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->ReadOnly()) << ToUtf8(again->LastAlert());
    EXPECT_EQ(drawnIn(again), drawn);
  }
}

// The test drawings of versions 21, 24 and 25 (tests/data/oldgen, made by
// the outside writer): saved as version 25 (the oldest written) and as 49,
// each reads as the same drawing, both to the outside reader and to us.
TEST_F(OldGenerations, TestDrawingsOfEveryGenerationSurviveASave) {
  for (const char* fixture : {"v21.vel", "v24.vel", "v25.vm7"}) {
    SCOPED_TRACE(fixture);
    const std::string source =
        std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/data/oldgen/" + fixture;
    const Bytes bytes = ReadFile(source);
    ASSERT_FALSE(bytes.empty()) << source;
    WriteFile(Path(fixture), bytes);
    OpenAndResave(fixture);
  }
}

}  // namespace

}  // namespace old_generations_test
