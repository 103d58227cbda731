// Drawings whose image objects name files that cannot be read as pictures
// (gone, cut short, claiming a giant size, empty, a folder): the drawing
// opens whole, the user is told once which files were not found, each such
// image shows its frame and its file name, and a save keeps every image's
// reference as it was. Images and drawings are made by python3.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <sstream>

#include "DocTestUtil.h"
#include "shapes/VelImageObj.h"
#include "tarnc/PackMgr.h"
#include "tarne/GFont.h"
#include "tarnw/BkImage.h"
#include "tarnw/Font.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace image_file_doc_test {

namespace {

using namespace vdoc;

// The picture files, one row per way a file can fail to be a picture, and
// one sound picture with bytes after its end. python3 writes them into DIR
// (PIL for the JPEG).
const char kMakePictures[] = R"(
import os, struct, zlib, io
from PIL import Image
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
def png(w, h, rows=None):
    rows = rows if rows is not None else b''.join(b'\0' + b'\x00\xff\x00' * w for _ in range(h))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
def bmp(w, h, pixels):
    head = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    return head + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 32, 0, (4 * w * h) & 0xffffffff, 2835, 2835, 0, 0) + pixels
def jpeg(w, h):
    out = io.BytesIO()
    Image.new('RGB', (w, h), (0, 255, 0)).save(out, 'JPEG')
    return out.getvalue()
def put(name, data):
    with open(os.path.join(DIR, name), 'wb') as f:
        f.write(data)
put('padded.png', png(64, 32) + b'\0' * 4096)
put('cut.png', png(64, 32)[:70])
put('cut.bmp', bmp(64, 32, b'\x00\x00\xff\xff' * 100))
put('cut.jpg', jpeg(64, 32)[:300])
put('huge.png', png(100000, 100000, b'\0' * 64))
put('huge.bmp', bmp(100000, 100000, b'\0' * 64))
put('empty.png', b'')
os.mkdir(os.path.join(DIR, 'folder.png'))
)";

// A drawing in VERSION at PATH: one image object for each file of NAMES
// (origins two units apart along x, each two units wide), the third turned
// by 30 degrees; all with colour 0, as a drop makes them.
const char kMakeDrawing[] = R"(
import json, math, struct, sys, velfile, layoutbodies as lb
names = json.loads(sys.stdin.read())
kids = []
for i, name in enumerate(names):
    x = 4.0 * i + 2
    a = math.radians(30) if i == 2 else 0.0
    body = lb.encode(lb.IMAGE, VERSION, {"origin": [x, 2.0, 0.0],
                                         "rightside": [x + math.cos(a), 2.0 + math.sin(a), 0.0],
                                         "filename": name})
    kids.append({"type": lb.IMAGE, "header": {"id": 10 + i}, "body": body.hex(), "children": []})
sheet = {"type": 36, "header": {"id": 5}, "children": kids,
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", VERSION)).hex()}
open(PATH, "wb").write(velfile.build({"version": VERSION, "records": [sheet]}))
)";

// The image objects of a saved drawing, one line each: file name, origin,
// right side, image kind.
const char kReadImages[] = R"(
import velfile, layoutbodies as lb
d = velfile.read_file(PATH)
def visit(recs):
    for r in recs:
        if r['type'] == lb.IMAGE:
            f = lb.decode(lb.IMAGE, d['header']['version'], bytes.fromhex(r['body']))
            print(f['filename'], ' '.join('%g' % v for v in f['origin'] + f['rightside']), f['image_kind'])
        visit(r['children'])
visit(d['records'])
)";

std::string PeerScript(const std::string& path, int version, const char* body) {
  return "import sys\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
         "/plugins/veldb/tests/peer')\nPATH = '" + path + "'\nVERSION = " + std::to_string(version) + "\n" +
         body;
}

constexpr int32_t kW = 1600, kH = 160;  // the view: 40 pixels a unit over 40 x 4 units
constexpr double kPx = 40.0;
constexpr double kPi = 3.14159265358979323846;

// The drawing's fonts as a session has them: the built-in pack's faces
// through the drawing font manager.
class SessionFonts {
 public:
  SessionFonts() {
    m_old = pgp[hFontMgr];
    m_registry = MakeIntFontMgr();
    m_layouts = MakeFontMgr2();
    m_mgr = MakeFontMgr();
    pgp[hFontMgr] = m_mgr;
  }
  ~SessionFonts() {
    pgp[hFontMgr] = m_old;
    for (IMObject* o : {m_mgr, m_layouts, m_registry})
      if (o) o->Release();
  }
  bool Ready() const { return m_registry && m_layouts && m_mgr; }

 private:
  IMObject* m_old = nullptr;
  IMObject* m_registry = nullptr;
  IMObject* m_layouts = nullptr;
  IMObject* m_mgr = nullptr;
};

class ImageFileDocTest : public DocTest {
 protected:
  static void SetUpTestSuite() {
    DocTest::SetUpTestSuite();
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    if (packs && packs->PackAddMem(pack, size)) packs->PackEnum(nullptr, pgp[hRscMgr], MSG_PackOnPack);
  }
  void SetUp() override {
    DocTest::SetUp();
    m_images = MakeImageMgr();
    ASSERT_NE(m_images, nullptr);
    m_fonts = std::make_unique<SessionFonts>();
    ASSERT_TRUE(m_fonts->Ready());
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython("DIR = '" + m_dir + "'\n" + kMakePictures, "", &out, &err,
                                 "python3 with PIL (python3-pil) writes the pictures"))
        << err;
  }
  void TearDown() override {
    DocTest::TearDown();
    m_fonts.reset();
    if (m_images) m_images->Release();
  }

  IMObject* m_images = nullptr;
  std::unique_ptr<SessionFonts> m_fonts;
};

// The view's pixels, rows bottom first as images keep them, looked at by
// device point (rows from the top).
struct Picture {
  std::vector<uint32_t> px;
  uint32_t At(long x, long y) const { return px[size_t(kH - 1 - y) * kW + size_t(x)]; }
  // Ink within a pixel of the point.
  bool Ink(double x, double y) const {
    const long cx = std::lround(x), cy = std::lround(y);
    for (long dy = -1; dy <= 1; ++dy)
      for (long dx = -1; dx <= 1; ++dx) {
        const long u = cx + dx, v = cy + dy;
        if (u >= 0 && v >= 0 && u < kW && v < kH && At(u, v) != px[0]) return true;
      }
    return false;
  }
  // Pixels of ink (or of the pictures' green) inside the device box, three
  // pixels in from its edges.
  int InkInside(double x0, double y0, double x1, double y1, bool greenOnly = false) const {
    int n = 0;
    for (long v = std::lround(y0) + 3; v <= std::lround(y1) - 3; ++v)
      for (long u = std::lround(x0) + 3; u <= std::lround(x1) - 3; ++u) {
        if (u < 0 || v < 0 || u >= kW || v >= kH) continue;
        const uint32_t c = At(u, v);  // alpha, red, green, blue from the top byte
        if (c != px[0] &&
            (!greenOnly || (((c >> 8) & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) < 0x40 && (c & 0xFF) < 0x40)))
          ++n;
      }
    return n;
  }
};

// Every way a linked picture can fail, in both generations that hold
// images: the drawing opens whole and not read-only; one message names each
// unread file once (not the sound one); each unread image shows its frame,
// turned as the object is, with its file name inside, while the padded
// picture shows itself; a save keeps every reference as it was read.
TEST_F(ImageFileDocTest, UnreadPicturesShowTheirFramesAndKeepTheirFiles) {
  struct Case {
    const char* file;
    bool picture;  // a picture is made of it
  } const cases[] = {
      {"gone.png", false},  {"cut.png", false},  {"cut.bmp", false},   {"cut.jpg", false},
      {"huge.png", false},  {"huge.bmp", false}, {"empty.png", false}, {"folder.png", false},
      {"padded.png", true}, {"gone.png", false},  // a second object of the same file
  };
  std::string list = "[";
  for (const Case& c : cases) list += std::string(list.size() > 1 ? ", " : "") + "\"" + Path(c.file) + "\"";
  list += "]";

  for (const auto& [version, ext] : {std::pair<int, const char*>{49, ".vmdwg"}, {25, ".vm7"}}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const std::string path = Path(std::string("plan") + ext);
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython(PeerScript(path, version, kMakeDrawing), list, &out, &err,
                                 "the peer writes the drawing"))
        << err;
    const std::clock_t cpu = std::clock();
    CVelFile* d = LoadDoc(path);
    ASSERT_NE(d, nullptr) << ToUtf8(d ? d->ReadFailure() : u"");
    // No picture is decoded, or memory asked for, at its claimed size.
    EXPECT_LT(double(std::clock() - cpu) / CLOCKS_PER_SEC, 20.0);
    EXPECT_FALSE(d->ReadOnly()) << ToUtf8(d->LoadProblem());

    const std::string told = ToUtf8(d->LastAlert());
    for (const Case& c : cases) {
      const std::string line = "\n" + Path(c.file) + "\n";
      const size_t at = told.find(line);
      if (c.picture) {
        EXPECT_EQ(at, std::string::npos) << c.file << " is a picture: " << told;
      } else {
        EXPECT_NE(at, std::string::npos) << c.file << " is not named: " << told;
        EXPECT_EQ(told.find(line, at + 1), std::string::npos) << c.file << " is named twice: " << told;
      }
    }

    enttest::PixelView view(kW, kH, {{0, 0, 0}, {40, 4, 0}, 1, {}});
    view.gd->Msg(MSG_GPClear, MpU32(0xFFFFFFFF));
    d->DefaultSheet()->Msg(MSG_EntDraw, MpPtr(view.gd));
    const Picture pic{view.Pixels()};
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].file);
      // The box in device pixels: centre (4i + 2, 2), two units wide.
      const double a = i == 2 ? kPi / 6 : 0.0, c = std::cos(a), s = std::sin(a);
      const double cx = (4.0 * i + 2) * kPx, cy = kH - 2 * kPx;
      if (cases[i].picture) {
        // 64 x 32 pixels: one unit high.
        EXPECT_GT(pic.InkInside(cx - kPx, cy - kPx / 2, cx + kPx, cy + kPx / 2, true), 40 * 40 * 3 / 4);
        continue;
      }
      // Unread: one unit square (aspect 1); every edge drawn.
      const double local[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int k = 0; k < 4; ++k)
        for (double t = 0.1; t < 1.0; t += 0.2) {
          const double* p = local[k];
          const double* q = local[(k + 1) % 4];
          const double lx = p[0] + (q[0] - p[0]) * t, ly = p[1] + (q[1] - p[1]) * t;
          EXPECT_TRUE(pic.Ink(cx + kPx * (lx * c - ly * s), cy - kPx * (lx * s + ly * c)))
              << "edge " << k << " at " << t;
        }
      if (i != 2) {
        // The file name: ink inside the frame, not red.
        EXPECT_GT(pic.InkInside(cx - kPx, cy - kPx, cx + kPx, cy + kPx), 20);
        EXPECT_EQ(pic.InkInside(cx - kPx, cy - kPx, cx + kPx, cy + kPx, true), 0) << "no picture is shown";
      }
    }

    // Saved in its own generation, each image names its file as read.
    const std::string saved = Path(std::string("saved") + ext);
    ASSERT_TRUE(d->SaveAs(FromUtf8(saved).c_str())) << ToUtf8(d->LastAlert());
    std::string read;
    ASSERT_TRUE(vtest::RunPython(PeerScript(saved, version, kReadImages), "", &read, &err,
                                 "the outside reader reads the saved drawing"))
        << err;
    std::istringstream lines(read);
    for (size_t i = 0; i < std::size(cases); ++i) {
      std::string file, x0, y0, z0, x1, y1, z1;
      int kind = -1;
      ASSERT_TRUE(lines >> file >> x0 >> y0 >> z0 >> x1 >> y1 >> z1 >> kind) << read;
      EXPECT_EQ(file, Path(cases[i].file));
      EXPECT_EQ(x0 + " " + y0, std::to_string(4 * i + 2) + " 2");
      EXPECT_EQ(kind, 0) << "a linked image stays linked";
    }
  }
}

}  // namespace

}  // namespace image_file_doc_test
