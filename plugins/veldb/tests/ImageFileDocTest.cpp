// Drawings whose image objects name files that cannot be read as pictures
// (gone, cut short, claiming a giant size, empty, a folder): the drawing
// opens whole, the user is told once which files were not found, each such
// image shows its frame and its file name, and a save keeps every image's
// reference as it was. Images and drawings are made by python3.
#include <algorithm>
#include <cmath>
#include <cstring>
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

// Writes a PNG of w x h green pixels, or of the rows given, in python3:
// the head of the scripts that make pictures.
const char kPngWriter[] = R"(
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
def png(w, h, rows=None):
    rows = rows if rows is not None else b''.join(b'\0' + b'\x00\xff\x00' * w for _ in range(h))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
)";

// The picture files, one row per way a file can fail to be a picture, and
// one sound picture with bytes after its end. python3 writes them into DIR
// (PIL for the JPEG).
const char kMakePictures[] = R"(
import os, io
from PIL import Image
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

// A drawing in VERSION at PATH from OBJECTS: one image object each (centres
// four units apart along x, each two units wide), the third turned by 30
// degrees, all with colour 0 as a drop makes them. An object names its
// file, and with "tail" holds the stored image part that follows the file
// name (hex) in place of the kind byte 0 of a linked image.
const char kMakeDrawing[] = R"(
import math, struct, velfile, layoutbodies as lb
kids = []
for i, o in enumerate(OBJECTS):
    x = 4.0 * i + 2
    a = math.radians(30) if i == 2 else 0.0
    body = lb.encode(lb.IMAGE, VERSION, {"origin": [x, 2.0, 0.0],
                                         "rightside": [x + math.cos(a), 2.0 + math.sin(a), 0.0],
                                         "filename": o.get("filename", "")})
    if "tail" in o:
        body = body[:-1] + bytes.fromhex(o["tail"])
    kids.append({"type": lb.IMAGE, "header": {"id": 10 + i}, "body": body.hex(), "children": []})
sheet = {"type": 36, "header": {"id": 5}, "children": kids,
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", VERSION)).hex()}
open(PATH, "wb").write(velfile.build({"version": VERSION, "records": [sheet]}))
)";

// Copies kept in the drawing (no file name), in the order of the cases of
// EmbeddedCopies: the image part after the file name.
const char kEmbeddedObjects[] = R"(
def part(kind, w, h, data):
    return (struct.pack('<BIIIIIB', kind, (4 * w * h) & 0xffffffff, w, h, 0, 0, 0) + data).hex()
OBJECTS = [{"tail": part(2, 64, 32, png(64, 32)[:70])},
           {"tail": part(2, 100000, 100000, png(100000, 100000, b'\0' * 64))},
           {"tail": part(1, 100000, 100000, b'\x7f' * 64)},
           {"tail": part(2, 64, 32, b'')},
           {"tail": part(2, 64, 32, png(64, 32) + b'\0' * 4096)}]
)";

// The image objects of a saved drawing, one line each: file name (- for
// none), origin, right side, image kind, its width and height, the body.
const char kReadImages[] = R"(
import velfile, layoutbodies as lb
d = velfile.read_file(PATH)
def visit(recs):
    for r in recs:
        if r['type'] == lb.IMAGE:
            f = lb.decode(lb.IMAGE, d['header']['version'], bytes.fromhex(r['body']))
            print(f['filename'] or '-', ' '.join('%g' % v for v in f['origin'] + f['rightside']),
                  f['image_kind'], f.get('image_w', 0), f.get('image_h', 0), r['body'])
        visit(r['children'])
visit(d['records'])
)";

std::string PeerScript(const std::string& path, int version, const char* body) {
  return "import sys\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
         "/plugins/veldb/tests/peer')\nPATH = '" + path + "'\nVERSION = " + std::to_string(version) + "\n" +
         body;
}

constexpr int32_t kW = 1920, kH = 160;  // the view: 40 pixels a unit over 48 x 4 units
constexpr double kPx = 40.0;
constexpr double kPi = 3.14159265358979323846;

// The generations that hold image objects, by the extension saved with.
struct Generation {
  int version;
  const char* ext;
};
constexpr Generation kGenerations[] = {{49, ".vmdwg"}, {25, ".vm7"}};

// An image object as the outside reader finds it in a saved drawing.
struct SavedImage {
  std::string file, x, y, z, rx, ry, rz;
  int kind = -1;
  uint32_t w = 0, h = 0;
  std::string body;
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
  // Device centre of the i-th object of kMakeDrawing.
  static double CentreX(size_t i) { return (4.0 * double(i) + 2) * kPx; }
  static constexpr double kCentreY = kH - 2 * kPx;
  // The i-th object shows its picture: one unit high, green.
  bool ShowsPicture(size_t i) const {
    const double cx = CentreX(i), cy = kCentreY;
    return InkInside(cx - kPx, cy - kPx / 2, cx + kPx, cy + kPx / 2, true) > 40 * 40 * 3 / 4;
  }
  // The i-th object, without a picture, shows every edge of its two-unit
  // square (aspect 1), turned as kMakeDrawing turns it, and no green.
  void ExpectFrame(size_t i) const {
    const double a = i == 2 ? kPi / 6 : 0.0, c = std::cos(a), s = std::sin(a);
    const double cx = CentreX(i), cy = kCentreY;
    const double local[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k)
      for (double t = 0.1; t < 1.0; t += 0.2) {
        const double* p = local[k];
        const double* q = local[(k + 1) % 4];
        const double lx = p[0] + (q[0] - p[0]) * t, ly = p[1] + (q[1] - p[1]) * t;
        EXPECT_TRUE(Ink(cx + kPx * (lx * c - ly * s), cy - kPx * (lx * s + ly * c)))
            << "edge " << k << " at " << t;
      }
    EXPECT_EQ(InkInside(cx - 1.4 * kPx, cy - 1.4 * kPx, cx + 1.4 * kPx, cy + 1.4 * kPx, true), 0)
        << "a picture is shown";
  }
};

class ImageFileDocTest : public DocTest {
 protected:
  static void SetUpTestSuite() {
    DocTest::SetUpTestSuite();
    SessionFonts::AddBuiltinPack();
  }
  void SetUp() override {
    DocTest::SetUp();
    m_images = MakeImageMgr();
    ASSERT_NE(m_images, nullptr);
    m_fonts = std::make_unique<SessionFonts>();
    ASSERT_TRUE(m_fonts->Ready());
  }
  void TearDown() override {
    DocTest::TearDown();
    m_fonts.reset();
    if (m_images) m_images->Release();
  }

  // The drawing of the objects that the python lines define in OBJECTS,
  // written by the outside writer in the generation and opened; not read-only.
  CVelFile* Open(const Generation& g, const std::string& objects) {
    const std::string path = Path(std::string("plan") + g.ext);
    std::string out, err;
    if (!vtest::RunPython(PeerScript(path, g.version, (objects + kMakeDrawing).c_str()), "", &out, &err,
                          "the outside writer makes the drawing")) {
      ADD_FAILURE() << err;
      return nullptr;
    }
    const std::clock_t cpu = std::clock();
    CVelFile* d = LoadDoc(path);
    // No picture is decoded, or memory asked for, at a size it only claims.
    EXPECT_LT(double(std::clock() - cpu) / CLOCKS_PER_SEC, 20.0);
    if (!d) {
      ADD_FAILURE() << "the drawing does not open";
      return nullptr;
    }
    EXPECT_FALSE(d->ReadOnly()) << ToUtf8(d->LoadProblem());
    return d;
  }
  static Picture Render(CVelFile* d) {
    enttest::PixelView view(kW, kH, {{0, 0, 0}, {48, 4, 0}, 1, {}});
    view.gd->Msg(MSG_GPClear, MpU32(0xFFFFFFFF));
    d->DefaultSheet()->Msg(MSG_EntDraw, MpPtr(view.gd));
    return Picture{view.Pixels()};
  }
  // The image objects of a drawing file as the outside reader reads them.
  std::vector<SavedImage> Read(const std::string& path, const Generation& g) {
    std::string read, err;
    if (!vtest::RunPython(PeerScript(path, g.version, kReadImages), "", &read, &err,
                          "the outside reader reads the drawing")) {
      ADD_FAILURE() << err;
      return {};
    }
    std::vector<SavedImage> images;
    std::istringstream lines(read);
    for (SavedImage i;
         lines >> i.file >> i.x >> i.y >> i.z >> i.rx >> i.ry >> i.rz >> i.kind >> i.w >> i.h >> i.body;)
      images.push_back(i);
    return images;
  }
  // Saves the drawing in its own generation and reads it back.
  std::vector<SavedImage> Save(CVelFile* d, const Generation& g) {
    const std::string saved = Path(std::string("saved") + g.ext);
    if (!d->SaveAs(FromUtf8(saved).c_str())) {
      ADD_FAILURE() << ToUtf8(d->LastAlert());
      return {};
    }
    return Read(saved, g);
  }

  IMObject* m_images = nullptr;
  std::unique_ptr<SessionFonts> m_fonts;
};

// Every way a linked picture can fail, in both generations that hold
// images: the drawing opens whole; one message names each unread file once
// (not the sound one); each unread image shows its frame, turned as the
// object is, with its file name inside, while the padded picture shows
// itself; a save keeps every reference as it was read.
TEST_F(ImageFileDocTest, LinkedFilesThatAreNoPicturesShowFramesAndKeepTheirNames) {
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython("DIR = '" + m_dir + "'\n" + std::string(kPngWriter) + kMakePictures, "", &out,
                               &err, "python3 with PIL (python3-pil) writes the pictures"))
      << err;
  struct Case {
    const char* file;  // in the test's folder, or as another machine wrote it
    bool picture;      // a picture is made of it
  } const cases[] = {
      {"gone.png", false},
      {"cut.png", false},
      {"cut.bmp", false},
      {"cut.jpg", false},
      {"huge.png", false},
      {"huge.bmp", false},
      {"empty.png", false},
      {"folder.png", false},
      {"padded.png", true},
      {"gone.png", false},  // a second object of the same file
      {"C:\\Plans\\Pumps\\pump.png", false},
  };
  auto name = [this](const Case& c) {
    return std::strchr(c.file, '\\') ? std::string(c.file) : Path(c.file);
  };
  std::string objects = "OBJECTS = [";
  for (const Case& c : cases) objects += "{'filename': r'" + name(c) + "'}, ";
  objects += "]\n";

  for (const Generation& g : kGenerations) {
    SCOPED_TRACE("version " + std::to_string(g.version));
    CVelFile* d = Open(g, objects);
    ASSERT_NE(d, nullptr);
    const std::string told = ToUtf8(d->LastAlert());
    for (const Case& c : cases) {
      const std::string line = "\n" + name(c) + "\n";
      const size_t at = told.find(line);
      if (c.picture) {
        EXPECT_EQ(at, std::string::npos) << c.file << " is a picture: " << told;
      } else {
        EXPECT_NE(at, std::string::npos) << c.file << " is not named: " << told;
        EXPECT_EQ(told.find(line, at + 1), std::string::npos) << c.file << " is named twice: " << told;
      }
    }

    const Picture pic = Render(d);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].file);
      if (cases[i].picture) {
        EXPECT_TRUE(pic.ShowsPicture(i));
        continue;
      }
      pic.ExpectFrame(i);
      // The file name inside the frame.
      const double cx = Picture::CentreX(i), cy = Picture::kCentreY;
      if (i != 2) {
        EXPECT_GT(pic.InkInside(cx - kPx, cy - kPx, cx + kPx, cy + kPx), 20) << "no file name";
      }
    }

    const std::vector<SavedImage> saved = Save(d, g);
    ASSERT_EQ(saved.size(), std::size(cases));
    for (size_t i = 0; i < saved.size(); ++i) {
      EXPECT_EQ(saved[i].file, name(cases[i]));
      EXPECT_EQ(saved[i].x + " " + saved[i].y, std::to_string(4 * i + 2) + " 2");
      EXPECT_EQ(saved[i].kind, 0) << "a linked image stays linked";
    }
  }
}

// Copies kept in the drawing that are no pictures (a PNG cut short, a PNG
// or raw pixels claiming 100000 x 100000 pixels, no bytes at all), in both
// generations: each shows its frame and is saved back byte for byte, while
// a sound PNG with padding after its end shows and is saved as a PNG.
TEST_F(ImageFileDocTest, KeptCopiesThatAreNoPicturesShowFramesAndAreSavedAsStored) {
  const bool picture[] = {false, false, false, false, true};
  for (const Generation& g : kGenerations) {
    SCOPED_TRACE("version " + std::to_string(g.version));
    CVelFile* d = Open(g, std::string(kPngWriter) + kEmbeddedObjects);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ToUtf8(d->LastAlert()), "") << "copies without a file name name no file";
    const Picture pic = Render(d);
    for (size_t i = 0; i < std::size(picture); ++i) {
      SCOPED_TRACE("copy " + std::to_string(i));
      if (picture[i]) {
        EXPECT_TRUE(pic.ShowsPicture(i));
      } else {
        pic.ExpectFrame(i);
      }
    }
    const std::vector<SavedImage> stored = Read(Path(std::string("plan") + g.ext), g);
    const std::vector<SavedImage> saved = Save(d, g);
    ASSERT_EQ(stored.size(), std::size(picture));
    ASSERT_EQ(saved.size(), stored.size());
    for (size_t i = 0; i < saved.size(); ++i) {
      SCOPED_TRACE("copy " + std::to_string(i));
      if (!picture[i]) {
        EXPECT_EQ(saved[i].body, stored[i].body);
        continue;
      }
      EXPECT_EQ(saved[i].kind, 2);
      EXPECT_EQ(saved[i].w, 64u);
      EXPECT_EQ(saved[i].h, 32u);
    }
  }
}

}  // namespace

}  // namespace image_file_doc_test
