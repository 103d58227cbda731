// Layout commands in the running program on an Xvfb server, driven by
// xdotool as a person drives them: a book whose corners are typed while the
// mouse rests elsewhere. The saved drawing is read by the outside python3
// reader.
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace layout_cmds_on_x11_test {

using namespace apptest;
namespace {

// The books of the saved drawing.
const char kReadBack[] = R"(
import layoutbodies
v = d['header']['version']
def visit(r):
    t = r['type']
    if t == 73:
        f = layoutbodies.decode(t, v, bytes.fromhex(r['body']))
        print('book', *f['origin'], *f['size'], *f['page_origin'], *f['page_size'])
every_record(visit)
print('end')
)";

class LayoutCmdsOnX11 : public ProgramOnX11 {
 protected:
  LayoutCmdsOnX11() : ProgramOnX11("velmora-layout", "plan.vmdwg", kReadBack) {}
  // The lines of the saved drawing that start with the word.
  static std::vector<std::string> Lines(const std::string& out, const std::string& word) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(word + " ", 0) == 0) found.push_back(line);
    return found;
  }
};

// A book's corners typed while the mouse rests over the canvas elsewhere:
// the book takes the typed corners, not the mouse's position.
TEST_F(LayoutCmdsOnX11, BookTakesItsTypedCorners) {
  Start();
  FocusCanvas();
  ASSERT_TRUE(Type("BOOK;0,0;10,-8;1,-1;9,-7;|"));
  const std::string out = SavedHolding("book");
  const std::vector<std::string> books = Lines(out, "book");
  ASSERT_EQ(books.size(), 1u) << out << "\n" << Said();
  std::istringstream in(books[0]);
  std::string word;
  double v[8] = {};
  ASSERT_TRUE(in >> word >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6] >> v[7]) << books[0];
  // The size grows right and down from the first corner.
  const double want[8] = {0, 0, 10, 8, 1, -1, 8, 6};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[i], want[i], 1e-9) << i << ": " << books[0];
}

}  // namespace

}  // namespace layout_cmds_on_x11_test
