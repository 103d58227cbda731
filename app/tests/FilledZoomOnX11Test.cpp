// A drawing of filled circles and polygons in the running program on an
// Xvfb server, opened where a large filled circle holds the view and zoomed
// by typed commands: the fills stay inside the canvas, so the window's menu
// bar above it shows what it shows over a drawing of nothing.
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace filled_zoom_on_x11_test {

using namespace apptest;
namespace {

class FilledZoomOnX11 : public ProgramOnX11 {
 protected:
  FilledZoomOnX11() : ProgramOnX11("velmora-filled-zoom", "spread.vmdwg", "") {}
};

// Pixels of two boxes of the same size that differ.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = a.size() == b.size() ? 0 : -1;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

TEST_F(FilledZoomOnX11, FillsHoldingTheViewLeaveTheMenuBarAlone) {
  // The menu bar over a new drawing: nothing on the canvas, which is light.
  Start();
  if (HasFatalFailure()) return;
  const double top = CanvasTop();
  ASSERT_GT(top, origin.y + 2) << "no menu bar above the canvas\n" << Said();
  const Pt bar = origin, place = origin, extent = size;
  const int barW = static_cast<int>(size.x), barH = static_cast<int>(std::lround(top - origin.y));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  const std::vector<uint32_t> menu = Box(bar, barW, barH);
  ASSERT_FALSE(menu.empty());
  program.Kill();
  for (const auto until = Clock::now() + std::chrono::seconds(60);
       vtest::FindTopLevel(dpy, drawing) && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Spread over a 1000-unit square as a drafter draws, every fifth entity
  // filled, some circles of radius up to 400; saved where one holds the view.
  std::error_code ec;
  ASSERT_TRUE(fs::copy_file(std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/data/spread/saved.vmdwg",
                            drawing, ec))
      << ec.message();
  Start();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(origin.x == place.x && origin.y == place.y && size.x == extent.x && size.y == extent.y)
      << "the window opened elsewhere: " << W(origin) << " " << W(size);
  const Pt view{origin.x, top};
  const int viewW = barW, viewH = static_cast<int>(std::lround(size.y - (top - origin.y)));
  FocusCanvas();
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  const std::vector<uint32_t> opened = Box(view, viewW, viewH);
  EXPECT_EQ(Differing(Box(bar, barW, barH), menu), 0) << "the menu bar changed as the drawing opened\n"
                                                      << Said();

  // The whole drawing, then two steps in.
  ASSERT_TRUE(Type("ZEXT;ZIN;ZIN;") && Do({"mousemove", "1275", "895"}));
  std::vector<uint32_t> zoomed;
  for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
    zoomed = Box(view, viewW, viewH);
    if (Differing(zoomed, opened) > viewW * viewH / 20) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(Differing(zoomed, opened), viewW * viewH / 20) << "the view did not change\n" << Said();
  const int changed = Differing(Box(bar, barW, barH), menu);
  EXPECT_EQ(changed, 0) << "of " << barW * barH << " pixels of the menu bar, " << changed
                        << " changed as the view zoomed\n"
                        << Said();
}

}  // namespace

}  // namespace filled_zoom_on_x11_test
