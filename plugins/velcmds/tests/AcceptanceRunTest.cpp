// The drawing run of the acceptance script, typed as a script feeds keys
// (';' Enter, '|' Escape) into the command manager over a new drawing, saved
// with the root's "SAVE" through the document manager, and read back by the
// outside python3 reader of the drawing file and its record bodies. Each
// entity's geometry is checked against the worked values of the commands.
#include <cmath>
#include <sstream>

#include "PythonPeer.h"
#include "tests/ShapeCmdTestUtil.h"

using namespace vctest;

namespace {

// One line per entity record, in file order: its type, then its numbers.
const char kPeerDump[] = R"(
import sys
sys.path.insert(0, PEERDIR)
import velfile, velbodies
d = velfile.read_file(PATH)
version = d['header']['version']
print('version', version, 'stopped', d['stopped'])
def nums(v):
    if isinstance(v, (list, tuple)):
        for x in v:
            yield from nums(x)
    else:
        yield float(v)
def walk(recs):
    for r in recs:
        if r['type'] in (2, 4, 6, 7):
            f = velbodies.decode_record(r, version, exact=True)
            keys = {2: ['p1', 'p2'], 4: ['nodelist2'], 6: ['center', 'radius'],
                    7: ['center', 'radius', 'starting_angle', 'arc_width']}[r['type']]
            vals = [x for k in keys for x in nums(f[k])]
            print(r['type'], ' '.join(repr(x) for x in vals))
        elif 'header' in r and r['type'] != 36:
            print('other', r['type'])
        walk(r['children'])
walk(d['records'])
)";

struct Rec {
  int type;
  std::vector<double> v;
};

class AcceptanceRunTest : public ShapeCmdTest {
 protected:
  void SetUp() override {
    ShapeCmdTest::SetUp();
    // A new drawing of the current format in place of the fixture's.
    static_cast<IDbObject*>(doc)->DbRemove();
    doc->Release();
    path = m_dir + "/plan.vmdwg";
    doc = new veldb::CVelFile();
    const std::u16string p = veldb::FromUtf8(path);
    doc->Msg(veldb::MSG_DocFileInitNew, MpPtr(p.c_str()));
    pgp[hCsrDoc] = doc;
    pgp[hCurDoc] = doc;
    canvas.doc = doc;
  }
  bool ReadBack(std::vector<Rec>* out, std::string* head) {
    const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                               "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\n" + kPeerDump;
    std::string text, err;
    if (!vtest::RunPython(script, "", &text, &err,
                          "the saved drawing is read back by the outside python3 reader")) {
      ADD_FAILURE() << err;
      return false;
    }
    std::istringstream in(text);
    std::getline(in, *head);
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string type;
      l >> type;
      if (type == "other") {
        ADD_FAILURE() << "an unexpected record: " << line;
        continue;
      }
      Rec r{std::stoi(type), {}};
      for (double x; l >> x;) r.v.push_back(x);
      out->push_back(r);
    }
    return true;
  }
  std::string path;
};

TEST_F(AcceptanceRunTest, ScriptedDrawingSavedAndReadBack) {
  Type(u"LINE;0,0;10,0;10,10;|");
  ASSERT_EQ(Entities().size(), 2u);
  // One undo takes both lines of the run; redo gives them back.
  Type(u"UNDO;");
  EXPECT_TRUE(Entities().empty());
  Type(u"REDO;");
  ASSERT_EQ(Entities().size(), 2u);
  Type(u"CIR2;0,0;4,0;|");
  Type(u"BOX;0,0;3,2;");
  Type(u"RPOLY;6;0,0;2,0;");
  Type(u"ARC3;0,0;1,1;2,0;");
  Type(u"DBLN;2;0,30;10,30;10,40;;");
  EXPECT_TRUE(AtRoot());
  Type(u"SAVE;");

  std::vector<Rec> recs;
  std::string head;
  ASSERT_TRUE(ReadBack(&recs, &head));
  EXPECT_EQ(head, "version 49 stopped None");

  std::vector<Rec> want = {
      {2, {0, 0, 10, 0}},
      {2, {10, 0, 10, 10}},
      {6, {2, 0, 2}},
      {4, {0, 0, 3, 0, 3, 2, 0, 2, 0, 0}},
      {4, {}},
      {7, {1, 0, 1, 0, 3.141592653589793}},
  };
  // The hexagon: six vertices at distance 2, 60 degrees apart, closed.
  for (int i = 0; i <= 6; ++i) {
    const double a = 1.047197551196598 * (i % 6);
    want[4].v.push_back(2 * std::cos(a));
    want[4].v.push_back(2 * std::sin(a));
  }
  // The double line of width 2 along (0,30), (10,30), (10,40): mitred at
  // (11,29) outside and (9,31) inside, square at both ends.
  const std::vector<std::vector<double>> dbln = {
      {0, 31, 9, 31}, {0, 29, 11, 29}, {9, 31, 9, 40}, {11, 29, 11, 40}};

  ASSERT_EQ(recs.size(), want.size() + dbln.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recs[i].type, want[i].type);
    ASSERT_EQ(recs[i].v.size(), want[i].v.size());
    for (size_t k = 0; k < want[i].v.size(); ++k) EXPECT_NEAR(recs[i].v[k], want[i].v[k], 1e-9) << k;
  }
  // The double line's four lines, in whatever order they were committed.
  std::vector<bool> seen(dbln.size(), false);
  for (size_t i = want.size(); i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].type, 2);
    ASSERT_EQ(recs[i].v.size(), 4u);
    bool found = false;
    for (size_t k = 0; k < dbln.size() && !found; ++k) {
      bool same = true;
      for (size_t j = 0; j < 4; ++j) same = same && std::fabs(recs[i].v[j] - dbln[k][j]) < 1e-9;
      // A line may run either way.
      bool flipped = true;
      for (size_t j = 0; j < 4; ++j)
        flipped = flipped && std::fabs(recs[i].v[(j + 2) % 4] - dbln[k][j]) < 1e-9;
      if ((same || flipped) && !seen[k]) seen[k] = found = true;
    }
    EXPECT_TRUE(found) << "line " << recs[i].v[0] << "," << recs[i].v[1] << " " << recs[i].v[2] << ","
                       << recs[i].v[3];
  }
}

}  // namespace
