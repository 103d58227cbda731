// A drawing whose image's file is gone, opened by the running program on an
// Xvfb server: the program says once which file was not found, the image
// shows as its frame where it stands, and a save keeps its file name.
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace missing_image_on_x11_test {

using namespace apptest;
namespace {

// The image objects of the saved drawing: file name, image kind.
const char kReadBack[] = R"(
import layoutbodies
def visit(r):
    if r['type'] == 220:
        f = layoutbodies.decode(220, d['header']['version'], bytes.fromhex(r['body']))
        print('image', f['filename'], f['image_kind'])
every_record(visit)
)";

// The drawing at PATH: one image object six units wide linked to PICTURE,
// with colour 0 as a dropped image has it, and a line beside it.
const char kWriteDrawing[] = R"(
import struct
import layoutbodies as lb, velbodies as vb
image = {"type": 220, "header": {"id": 11}, "children": [],
         "body": lb.encode(220, 49, {"origin": [0.0, 0.0, 0.0], "rightside": [3.0, 0.0, 0.0],
                                     "filename": PICTURE}).hex()}
line = vb.make_record(vb.LINE2, 49, {"p1": [-4.0, -4.0], "p2": [-3.0, -4.0]}, record_id=12)
sheet = {"type": 36, "header": {"id": 5}, "children": [image, line],
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", 49)).hex()}
open(PATH, "wb").write(velfile.build({"version": 49, "records": [sheet]}))
print("written")
)";

class MissingImageOnX11 : public ProgramOnX11 {
 protected:
  MissingImageOnX11() : ProgramOnX11("velmora-missing-image", "plan.vmdwg", kReadBack) {}

  bool Closed(const std::string& title) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (!vtest::FindTopLevel(dpy, title)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The red pixels of the drawing's window.
  int RedInWindow() {
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    std::string why;
    if (!Screenshot(&px, &w, &h, &why)) {
      ADD_FAILURE() << why;
      return 0;
    }
    int n = 0;
    for (long y = std::lround(origin.y); y < std::lround(origin.y + size.y) && y < h; ++y)
      for (long x = std::lround(origin.x); x < std::lround(origin.x + size.x) && x < w; ++x) {
        const uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
        n += ((v >> 16) & 0xFF) > 0xC0 && ((v >> 8) & 0xFF) < 0x40 && (v & 0xFF) < 0x40;
      }
    return n;
  }
};

TEST_F(MissingImageOnX11, AnImageWhoseFileIsGoneShowsItsFrameAndKeepsItsName) {
  const std::string picture = home + "/pictures/pump.png";  // never made
  std::string out, err;
  ASSERT_TRUE(Peer(PeerPaths(drawing) + "PICTURE = '" + picture +
                       "'\nimport sys\nsys.path.insert(0, PEERDIR)\n" + "import velfile\n" + kWriteDrawing,
                   &out, &err, "the outside writer makes the drawing"))
      << err;
  ASSERT_EQ(out, "written\n");
  Start();
  ASSERT_FALSE(HasFatalFailure());
  // Told once, naming the file.
  const Window alert = WaitNamed("Images Not Found");
  ASSERT_NE(alert, 0u) << "no message about the missing file: " << Titles() << Said();
  ASSERT_TRUE(Do({"key", "Return"}));
  ASSERT_TRUE(Closed("Images Not Found")) << Titles();

  // The whole drawing in view: the image's frame shows in red, as no colour
  // of the drawing's own is red.
  FocusCanvas();
  ASSERT_TRUE(Type("ZEXT;") && Do({"mousemove", "1275", "895"}));
  int red = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(60); red < 200 && Clock::now() < until;) {
    red = RedInWindow();
    if (red < 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(red, 200) << "the frame of the missing image is not shown" << Said();
  EXPECT_EQ(vtest::FindTopLevel(dpy, "Images Not Found"), 0u) << "told more than once";

  const std::string saved = SavedHolding("image");
  EXPECT_NE(saved.find("image " + picture + " 0"), std::string::npos) << saved << Said();
}

}  // namespace

}  // namespace missing_image_on_x11_test
