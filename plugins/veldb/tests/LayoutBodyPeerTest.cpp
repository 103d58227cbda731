// The record bodies of the page-layout objects, shapes and links judged by
// the outside python3 writer (tests/peer/layoutbodies.py): we read every
// body it writes, in the UTF-16 and the 8-bit generations, and write the
// same bytes back, of the size we declare; the peer reads our bytes back to
// the fields it was given.
#include <functional>
#include <sstream>

#include "layout/LayoutClasses.h"
#include "layout/VelBook.h"
#include "layout/VelCalendar.h"
#include "layout/VelIndex.h"
#include "layout/VelPage.h"
#include "shapes/VelGSLink.h"
#include "shapes/VelGShape.h"
#include "shapes/VelImageObj.h"
#include "shapes/VelToolPalette.h"
#include "shapes/VelXLink.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace layout_body_peer_test {

namespace {

using namespace veldb;
using namespace enttest;

// Two lowercase digits a byte, high half first, so 0x2F becomes "2f". An empty body gives an empty
// string.
std::string Hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// Takes the digits in pairs. Writing the bound as i + 1 keeps an empty string from wrapping round,
// and an odd last digit is ignored. std::stoi throws if a pair does not start with a hex digit.
std::vector<uint8_t> Unhex(const std::string& s) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return b;
}

// Runs a piece of python with sys, json and the peer module (as lb) already imported. The body is
// appended at the top level of the script, so its lines must start at column zero. A failed run is
// recorded but does not stop the caller, which has to notice the short output itself.
std::string Peer(const std::string& body, const std::string& input) {
  const std::string script = "import sys, json\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer')\nimport layoutbodies as lb\n" + body;
  std::string out, err;
  if (!vtest::RunPython(script, input, &out, &err, "record bodies are judged by the outside python3 writer"))
    ADD_FAILURE() << err;
  return out;
}

// One class with the fields the peer writes (a JSON object) and a check of
// what our reader made of them.
struct Case {
  // Selects the class that Make creates on our side; the record type below is the number the peer
  // knows the same object by.
  uint32_t code;
  uint32_t type;
  // This JSON travels as one column of a tab-separated line, so it must hold no raw tab or line
  // break. The adjacent literals join into a single line.
  const char* fields;
  std::function<void(CVelEntity*, uint32_t version)> check;
};

class LayoutBodyPeerTest : public EntTest {};

// For each version the peer encodes all the cases, our classes read them and write them again, and
// the peer then decodes what we wrote. Comparing in both directions catches a field that is read
// and written back consistently but means something else to the peer.
TEST_F(LayoutBodyPeerTest, WeReadThePeersBodiesAndWriteTheSameBytes) {
  const std::vector<Case> cases = {
      {kClassBook, 73,
       R"({"txcolor": 4278255360, "origin": [1.5, 8.25], "size": [6.0, 4.5], "page_origin": [1.75, 7.5],)"
       R"( "page_size": [5.5, 3.25], "txheight": 0.25, "line_spacing": 1.5, "page_margin": [0.125, 0.0625],)"
       R"( "txflags": 512, "factory": 1, "outline": 0, "print_background": 1, "show_title": 0, "show_margin": 0,)"
       R"( "justify": 2, "title_format": 0, "font": 7, "current_page": 3, "page_fill_colour": 4278190335,)"
       R"( "page_fill_style": 12, "page_fill_third": 99, "book_title": "Atlas \u00e9t\u00e9"})",
       [](CVelEntity* e, uint32_t) {
         auto* b = static_cast<CVelBook*>(e);
         EXPECT_EQ(b->m_currentPage, 3u);
         EXPECT_EQ(b->m_pageFill.styleId, 12u);
         // The same value as the 4278190335 in the JSON, written in hex.
         EXPECT_EQ(b->m_pageFill.color, 0xFF0000FFu);
         EXPECT_EQ(b->m_showMargin, 0);
         EXPECT_DOUBLE_EQ(b->m_pageOrigin.y, 7.5);
       }},
      {kClassPage, 72,
       R"({"txcolor": 255, "origin": [-2.0, 3.0], "size": [4.0, 2.5], "txheight": 0.5,)"
       R"( "page_margin": [0.25, 0.125], "txflags": 512, "factory": 0, "outline": 1, "show_margin": 0,)"
       R"( "show_title": 1, "index_page": 1, "justify": 1, "title_format": 1, "font": 4, "page_title": "Chapter 1"})",
       [](CVelEntity* e, uint32_t) {
         auto* p = static_cast<CVelPage*>(e);
         EXPECT_EQ(p->m_indexPage, 1);
         EXPECT_EQ(p->m_title.Get(), u"Chapter 1");
         // The peer gives a margin as a pair, and its second number is the height.
         EXPECT_DOUBLE_EQ(p->m_margin.height, 0.125);
       }},
      {kClassIndex, 75,
       R"({"txcolor": 4294901760, "origin": [0.5, 9.0], "size": [8.0, 3.0], "txheight": 0.3,)"
       R"( "txmargin": [0.1, 0.2], "txflags": 0, "outline": 1, "justify": 3, "index_type": 0, "font": 2, "number": 0})",
       [](CVelEntity* e, uint32_t) {
         auto* x = static_cast<CVelIndex*>(e);
         EXPECT_EQ(x->m_number, 0);
         EXPECT_EQ(x->m_justify, 3u);
         EXPECT_DOUBLE_EQ(x->m_margin.height, 0.2);
       }},
      {kClassDGrid, 74, R"({})", [](CVelEntity*, uint32_t) {}},
      {kClassCalendar, 226,
       R"({"origin": [1.0, 2.0], "size": [7.0, 5.0], "txheight": 0.2, "date": 133000000000000000,)"
       R"( "txcolor": 16711680, "font": 3, "options": 6, "factory": 1, "name": "Plan"})",
       [](CVelEntity* e, uint32_t) {
         auto* c = static_cast<CVelCalendar*>(e);
         EXPECT_EQ(c->m_date, 133000000000000000);
         // Options 6 is binary 110. It comes back unpacked into separate fields: the drop shadow
         // and the week start are 1, the automatic date stays 0.
         EXPECT_EQ(c->m_autoToday, 0);
         EXPECT_EQ(c->m_dropShadow, 1);
         EXPECT_EQ(c->m_weekStarts, 1u);
         EXPECT_EQ(c->m_name.Get(), u"Plan");
       }},
      {kClassGShape, 60,
       R"({"center": [3.0, -1.5], "size": [2.5, 1.25], "txheight": 0.2, "radius": 0.3, "txcolor": 255,)"
       R"( "font": 5, "shape": 9, "factory": 1, "open_container": 1, "drop_shadow": 1, "label": "%CurSheet%"})",
       [](CVelEntity* e, uint32_t) {
         auto* s = static_cast<CVelGShape*>(e);
         EXPECT_EQ(s->m_kind, 9);  // unknown kinds are kept
         EXPECT_EQ(s->m_openContainer, 1);
         EXPECT_DOUBLE_EQ(s->m_radius, 0.3);
       }},
      {kClassGSLink, 61,
       R"({"type": 2, "arrow_length": 0.25, "arrow_height": 0.125, "arrow_kind": 3, "arrow_thick": 1,)"
       R"( "arrow_flags": 3})",
       [](CVelEntity* e, uint32_t) {
         auto* l = static_cast<CVelGSLink*>(e);
         // The peer's type 2 is the curved link.
         EXPECT_EQ(l->m_kind, kLinkCurve);
         // Arrow flags 3 has two bits set, one for each end of the link.
         EXPECT_TRUE(l->m_startArrow && l->m_endArrow);
       }},
      {kClassXLink, 71,
       R"({"origin": [1.0, 5.0], "size": [6.0, 0.5], "txheight": 0.22, "txcolor": 65280, "flags": 2,)"
       R"( "font": 1, "image_cache_id": 4, "display_as": 1, "text": "Example", "image_name": "https://example.org/a.png"})",
       [](CVelEntity* e, uint32_t) {
         auto* l = static_cast<CVelXLink*>(e);
         EXPECT_EQ(l->m_cacheId, 4u);
         EXPECT_EQ(l->m_display, 1);
         // The shadow comes from the flags value 2; the peer has no field of its own for it here.
         EXPECT_EQ(l->m_dropShadow, 1);
         EXPECT_EQ(l->m_imageName, u"https://example.org/a.png");
       }},
      {kClassImageObj, 220,
       R"({"origin": [3.0, 4.0, 0.0], "rightside": [4.0, 4.0, 0.0], "scale": -2, "factory": 1,)"
       R"( "filename": "/nonexistent/plan.png"})",
       [](CVelEntity* e, uint32_t) {
         auto* i = static_cast<CVelImageObj*>(e);
         // The scale is signed, and a negative value must survive the reading.
         EXPECT_EQ(i->m_scale, -2);
         EXPECT_EQ(i->m_localCopy, 0);
         // The peer is given no width, so this value has to be worked out from what the body does
         // hold.
         EXPECT_DOUBLE_EQ(i->m_w, 2.0);
       }},
      {kClassToolPalette, 224,
       R"({"txcolor": 7, "origin": [0.0, 10.0, 0.0], "size": [3.0, 4.0, 0.0], "txheight": 0.15,)"
       R"( "txmargin": [0.1, 0.03], "radius": 0.0, "reserved": 77, "factory": 0, "label": "Tools", "show_label": 0})",
       [](CVelEntity* e, uint32_t) {
         auto* p = static_cast<CVelToolPalette*>(e);
         EXPECT_EQ(p->m_showLabel, 0);
         // A reserved value is kept as read; dropping it would change the bytes written back.
         EXPECT_EQ(p->m_reserved, 77u);
         EXPECT_NEAR(p->HeaderHeight(), 0.21, 1e-12);
       }},
      {kClassDayData, 227, R"({"starttime": 130000000000000000, "endtime": 130000864000000000})",
       [](CVelEntity* e, uint32_t) {
         auto* d = static_cast<CVelDayData*>(e);
         EXPECT_EQ(d->m_range[0], 130000000000000000);
         // A day entry is written only while it holds something.
         EXPECT_EQ(d->BodySize(49), -1);
         // With a child the entry holds something, so the size and byte comparisons that follow
         // this check have a body to work on. Without it BodySize would go on returning -1.
         auto* child = new CVelDayData(nullptr, d->Ent());
         (void)child;
       }},
      {kClassFactory, 225, R"({"displayid": 7, "protoid": 9, "factory": 1, "tooltip": "Valve"})",
       [](CVelEntity* e, uint32_t) {
         auto* f = static_cast<CVelFactory*>(e);
         EXPECT_EQ(f->m_displayId, 7u);
         EXPECT_EQ(f->m_protoId, 9u);
       }},
  };
  // The two versions lie on either side of 40, where the peer's comparison below starts to hold
  // strings to equality.
  for (uint32_t version : {49u, 25u}) {
    std::string input;
    // One line per case, in table order; the replies are matched to the cases by that order alone.
    for (const Case& c : cases)
      input += std::to_string(c.type) + "\t" + std::to_string(version) + "\t" + c.fields + "\n";
    // The peer answers with the hex body and, from a separate function, its size. An empty body,
    // as the grid object may have, is printed as "-", since the stream extraction below skips
    // blanks and would otherwise take the size for the body.
    std::istringstream peer(Peer(R"(
for line in sys.stdin:
    t, v, f = line.rstrip('\n').split('\t')
    t, v, f = int(t), int(v), json.loads(f)
    print(lb.encode(t, v, f).hex() or '-', lb.body_size(t, v, f))
)",
                                 input));
    std::string back;
    for (const Case& c : cases) {
      SCOPED_TRACE("record type " + std::to_string(c.type) + ", version " + std::to_string(version));
      std::string hex;
      int64_t size = 0;
      // Stops the test when the peer gave fewer replies than there are cases, so that no body is
      // read from stale text.
      ASSERT_TRUE(peer >> hex >> size);
      const std::vector<uint8_t> bytes = Unhex(hex == "-" ? "" : hex);
      auto* e = Make(c.code);
      ASSERT_NE(e, nullptr);
      CBDScan scan(bytes.data(), bytes.size());
      ASSERT_TRUE(e->ReadBody(scan, version));
      // Besides the reader's own result, the scan must not have run into an error on the way.
      EXPECT_FALSE(scan.Failed());
      // This has to come before the size and the bytes are compared, because the day entry's check
      // also adds the child that makes it writable.
      c.check(e, version);
      // The declared size is compared with the peer's figure, not with the length of our own
      // output, so a mistake shared by our size and our writer still shows.
      EXPECT_EQ(e->BodySize(version), size);
      const std::vector<uint8_t> ours = Body(e, version);
      // Comparing hex text instead of vectors makes a failure readable as the bytes of a record.
      EXPECT_EQ(Hex(ours), Hex(bytes));
      // The original fields go along with our bytes, so the peer can judge each line without
      // remembering the first run.
      back +=
          std::to_string(c.type) + "\t" + std::to_string(version) + "\t" + Hex(ours) + "\t" + c.fields + "\n";
    }
    // The peer reads our bytes back to the fields it was given.
    const std::string verdict = Peer(R"(
for line in sys.stdin:
    t, v, h, f = line.rstrip('\n').split('\t')
    t, v, f = int(t), int(v), json.loads(f)
    got = lb.decode(t, v, bytes.fromhex(h))
    bad = [k for k in f if k in got and got[k] != f[k] and not (v < 40 and isinstance(f[k], str))]
    print('OK' if not bad else 'DIFF %d %s' % (t, bad))
)",
                                     back);
    // The whole output is compared at once, so a DIFF line, a lost reply or an extra one all fail
    // the test.
    std::string expect;
    for (size_t i = 0; i < cases.size(); ++i) expect += "OK\n";
    EXPECT_EQ(verdict, expect);
  }
}

}  // namespace

}  // namespace layout_body_peer_test
