// A drawing whose page-layout objects were written by the outside python3
// writer (tests/peer/layoutbodies.py) opens in the document with each
// object made by its class; the saved drawing keeps every body as written,
// and a factory that names itself is dropped. An image object's stored
// copy that cannot be made into a picture is saved back as it was stored.
#include "DocTestUtil.h"
#include "PythonPeer.h"
#include "layout/VelBook.h"
#include "layout/VelPage.h"
#include "shapes/VelGShape.h"

namespace layout_doc_test {

namespace {

using namespace vdoc;
using veldb::CVelBook;
using veldb::CVelGShape;

std::vector<uint8_t> Unhex(const std::string& s) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    b.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return b;
}

// An entity record whose class keeps a fill record before its body.
std::vector<uint8_t> Filled49(uint16_t type, uint32_t id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> data;
  RecWriter w(&data);
  for (uint32_t v : {4u, 0xFF00FF00u, 0u}) w.Put32(v);
  w.PutBytes(body.data(), body.size());
  return Ent49(type, id, data);
}

class LayoutDocTest : public DocTest {};

TEST_F(LayoutDocTest, PeerWrittenLayoutObjectsOpenAndSaveUnchanged) {
  // The bodies, from the peer: a book on page 2, two pages, a shape and a
  // factory that names itself as its display object.
  const std::string script = "import sys\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer')\nimport layoutbodies as lb\n"
                             R"(
print(lb.encode(73, 49, {"txcolor": 255, "origin": [0, 10], "size": [8, 6], "page_origin": [0.5, 9],
      "page_size": [7, 5], "txheight": 0.2, "line_spacing": 1.4, "page_margin": [0.1, 0.05],
      "outline": 1, "show_title": 1, "show_margin": 1, "justify": 3, "title_format": 1,
      "current_page": 2, "page_fill_colour": 4294967295, "book_title": "Field book"}).hex())
print(lb.encode(72, 49, {"origin": [0.5, 9], "size": [7, 5], "txheight": 0.12, "page_margin": [0.1, 0.05],
      "show_title": 1, "justify": 3, "title_format": 1, "page_title": "Survey"}).hex())
print(lb.encode(72, 49, {"origin": [0.5, 9], "size": [7, 5], "txheight": 0.12, "page_margin": [0.1, 0.05],
      "show_title": 1, "justify": 3, "title_format": 1, "page_title": "Levels"}).hex())
print(lb.encode(60, 49, {"center": [12, 3], "size": [2, 1], "txheight": 0.15, "radius": 0.15,
      "shape": 6, "label": "Folder"}).hex())
print(lb.encode(225, 49, {"displayid": 20, "protoid": 0, "factory": 1, "tooltip": "loop"}).hex())
)";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script, "", &out, &err, "the layout bodies come from the outside python3 writer"))
      << err;
  std::istringstream lines(out);
  std::string book, page1, page2, shape, factory;
  ASSERT_TRUE(lines >> book >> page1 >> page2 >> shape >> factory);

  const std::string from = Path("layout.vmdwg");
  WriteFile(from, File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(),
                          Filled49(73, 10, Unhex(book)), vtest::Begin(), Filled49(72, 11, Unhex(page1)),
                          Filled49(72, 12, Unhex(page2)), vtest::End(), Filled49(60, 13, Unhex(shape)),
                          Ent49(225, 20, Unhex(factory)), vtest::End()}));
  CVelFile* d = LoadDoc(from);
  ASSERT_NE(d, nullptr);
  auto* b = dynamic_cast<CVelBook*>(static_cast<IMObject*>(d->Msg(MSG_IdxGet, MpU32(10))));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_title.Get(), u"Field book");
  EXPECT_EQ(b->m_fill.color, 0xFF00FF00u);
  ASSERT_NE(b->CurrentPage(), nullptr);
  EXPECT_EQ(b->CurrentPage()->m_title.Get(), u"Levels");
  EXPECT_EQ(b->PageCount(), 2u);
  auto* s = dynamic_cast<CVelGShape*>(static_cast<IMObject*>(d->Msg(MSG_IdxGet, MpU32(13))));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_kind, veldb::kShapeFolder);
  // The factory that would forward to itself is not kept: the drawing is
  // not read whole and opens read-only, until the user, told, allows saves.
  EXPECT_EQ(d->Msg(MSG_IdxGet, MpU32(20)), nullptr);
  EXPECT_TRUE(d->ReadOnly());
  EXPECT_NE(ToUtf8(d->LoadProblem()).find("1 damaged record could not be read"), std::string::npos);
  d->Msg(MSG_DocFileSetReadOnly, MpBool(false));

  const std::string saved = Path("saved.vmdwg");
  ASSERT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());
  const std::vector<uint8_t> file = ReadFile(saved);
  const std::string bytes(file.begin(), file.end());
  for (const std::string* body : {&book, &page1, &page2, &shape}) {
    const std::vector<uint8_t> raw = Unhex(*body);
    EXPECT_NE(bytes.find(std::string(raw.begin(), raw.end())), std::string::npos)
        << "a body changed on saving";
  }
}

// Image objects whose stored copies are shaped as the world makes them,
// each linked to a file that is not there: a picture that can be made is
// saved as a PNG of its own; one that cannot (a PNG declaring 60000 x 60000
// pixels, a PNG cut short, bytes that are no image, pixels short of their
// declared size, a kind this program does not know) is saved back byte for
// byte, never dropped.
TEST_F(LayoutDocTest, ImageCopiesThatCannotBeMadeAreSavedAsStored) {
  struct Case {
    const char* name;
    bool made;  // the picture is made, 16 x 16
  } const cases[] = {
      {"a whole PNG followed by padding", true},
      {"a PNG declaring 60000 x 60000 pixels", false},
      {"a PNG cut short", false},
      {"bytes that are no image", false},
      {"pixels short of their size", false},
      {"an unknown kind", false},
  };
  // The bodies in the order of the cases, from the outside writer.
  const std::string script = "import sys, struct, zlib\nsys.path.insert(0, '" +
                             std::string(VELMORA_SOURCE_DIR) +
                             "/plugins/veldb/tests/peer')\nimport layoutbodies as lb\n"
                             R"(
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
def png(w, h, rows):
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
good = png(16, 16, (b'\0' + b'\x80\x20\x10' * 16) * 16)
fields = {'origin': [1, 2, 0], 'rightside': [3, 2, 0], 'filename': 'gone.png'}
def copy(data):
    return lb.encode(220, 49, dict(fields, png=data, image_w=16, image_h=16))
def part(kind, count, w, h, data):
    return lb.encode(220, 49, fields)[:-1] + struct.pack('<BIIIIIB', kind, count, w, h, 0, 0, 0) + data
for body in [copy(good + b'\0' * 4000), part(2, 0, 60000, 60000, png(60000, 60000, b'\0' * 1000)),
             copy(good[:60]), copy(b'not an image ' * 20), part(1, 4 * 16 * 16, 16, 16, b'\x7f' * 100),
             part(7, 12, 1, 3, b'\x01\x02\x03' * 4)]:
    print(body.hex())
)";
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython(script, "", &out, &err, "the image bodies come from the outside python3 writer"))
      << err;
  std::istringstream lines(out);
  std::vector<std::string> bodies(std::size(cases));
  for (std::string& b : bodies) ASSERT_TRUE(lines >> b);

  const std::string from = Path("images.vmdwg");
  std::vector<uint8_t> file = File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin()});
  for (size_t i = 0; i < bodies.size(); ++i) {
    const std::vector<uint8_t> r = Ent49(220, static_cast<uint32_t>(20 + i), Unhex(bodies[i]));
    file.insert(file.end(), r.begin(), r.end());
  }
  const std::vector<uint8_t> end = vtest::End();
  file.insert(file.end(), end.begin(), end.end());
  WriteFile(from, file);
  CVelFile* d = LoadDoc(from);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->ReadOnly()) << ToUtf8(d->LoadProblem());
  const std::string saved = Path("saved.vmdwg");
  ASSERT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());

  // What the outside reader finds in the saved drawing: each image's kind,
  // size and stored bytes, by id.
  std::string read, why;
  ASSERT_TRUE(ReadWithPeer(saved, R"(
import velfile, layoutbodies as lb
d = velfile.read_file(PATH)
def walk(recs):
    for r in recs:
        if r['type'] == 220:
            f = lb.decode(220, 49, bytes.fromhex(r['body']))
            print(r['header']['id'], f['image_kind'], f.get('image_w', 0), f.get('image_h', 0), r['body'])
        walk(r['children'])
walk(d['records'])
)",
                           &read, &why))
      << why;
  std::istringstream found(read);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    uint32_t id = 0, kind = 0, w = 0, h = 0;
    std::string body;
    ASSERT_TRUE(found >> id >> kind >> w >> h >> body) << read;
    EXPECT_EQ(id, 20 + i);
    if (cases[i].made) {
      EXPECT_EQ(kind, 2u);
      EXPECT_EQ(w, 16u);
      EXPECT_EQ(h, 16u);
    } else {
      EXPECT_EQ(body, bodies[i]);
    }
  }
}

}  // namespace

}  // namespace layout_doc_test
