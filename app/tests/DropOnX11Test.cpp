// A file dropped on the running program's drawing from a real XDND source
// (python3-xlib, as a file manager drags): a picture becomes an image object
// that keeps its own copy of the picture, shown where it was dropped, and
// the saved drawing holds it for the outside python3 reader.
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace drop_on_x11_test {

using namespace apptest;
namespace {

// The image objects of a saved drawing: the file name, the image kind and
// its pixel size.
const char kReadBack[] = R"(
import layoutbodies
def visit(r):
    if r['type'] == 220:
        f = layoutbodies.decode(220, d['header']['version'], bytes.fromhex(r['body']))
        print('image', f['filename'], f['image_kind'], f.get('image_w', 0), f.get('image_h', 0))
every_record(visit)
)";

// A red picture of 40 by 20 pixels, as a PNG file.
const char kWritePng[] = R"(
import struct, sys, zlib
w, h = 40, 20
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
rows = b''.join(b'\0' + b'\xff\x00\x00' * w for _ in range(h))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
open(sys.stdin.read().strip(), 'wb').write(png)
)";

class DropOnX11 : public ProgramOnX11 {
 protected:
  DropOnX11() : ProgramOnX11("velmora-drop", "plan.vmdwg", kReadBack) {}
};

// The red pixels of the screen within the box around a point.
int RedIn(const std::vector<uint32_t>& px, int32_t w, int32_t h, Pt c, int r) {
  int n = 0;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const long x = std::lround(c.x) + dx, y = std::lround(c.y) + dy;
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      const uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
      n += ((v >> 16) & 0xFF) > 0xC0 && ((v >> 8) & 0xFF) < 0x40 && (v & 0xFF) < 0x40;
    }
  return n;
}

TEST_F(DropOnX11, ADroppedPictureFileBecomesAnImageOfTheDrawing) {
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython("import Xlib\n", "", &out, &err,
                               "the XDND source needs python3-xlib (scripts/deps.sh)"))
      << err;
  const std::string picture = home + "/red square.png";
  ASSERT_TRUE(vtest::RunPython(kWritePng, picture, &out, &err, "python3 writes the dropped picture")) << err;
  Start();
  const Pt at{origin.x + 0.5 * size.x, origin.y + 0.5 * size.y};
  // Nothing red before the drop.
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  std::string why;
  ASSERT_TRUE(Screenshot(&px, &w, &h, &why)) << why;
  ASSERT_EQ(RedIn(px, w, h, at, 10), 0);

  std::string log;
  const std::string script = std::string(VELMORA_SOURCE_DIR) + "/app/tests/xdnd_drop.py";
  const int rc =
      vtest::RunTool({"/usr/bin/python3", script, xvfb.Display(), std::to_string(std::lround(at.x)),
                      std::to_string(std::lround(at.y)), "file://" + home + "/red%20square.png"},
                     xvfb.Display(), &log);
  ASSERT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("status 1 XdndActionCopy"), std::string::npos) << log << Said();
  ASSERT_NE(log.find("finished 1 XdndActionCopy"), std::string::npos) << log << Said();

  // The picture shows where it was dropped.
  bool shown = false;
  for (const auto until = Clock::now() + std::chrono::seconds(60); !shown && Clock::now() < until;) {
    ASSERT_TRUE(Screenshot(&px, &w, &h, &why)) << why;
    shown = RedIn(px, w, h, at, 3) > 20;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shown) << Said();

  // The drawing keeps its own copy: a PNG of the picture's size, under the
  // file's name.
  ASSERT_TRUE(Click({origin.x + 0.9 * size.x, origin.y + 0.2 * size.y}));
  const std::string saved = SavedHolding("image");
  EXPECT_NE(saved.find("image " + picture + " 2 40 20"), std::string::npos) << saved << "\n" << Said();
}

}  // namespace

}  // namespace drop_on_x11_test
