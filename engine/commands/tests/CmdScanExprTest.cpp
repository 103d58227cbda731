// The typed-number scanner against python3's arithmetic over the same
// grammar (tests/data/scanexpr_oracle.py), and its limits.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "PythonPeer.h"
#include "commands/tests/CmdTestImpl.h"

namespace cmd_scan_expr_test {

using namespace cmdtest;

namespace {

std::string Utf8(const std::u16string& s) {
  std::string o;
  for (char16_t c : s) o += static_cast<char>(c);  // the table is ASCII
  return o;
}

class CmdScanExprTest : public MgrFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MgrFixture::SetUp());
    ASSERT_NE(pgp[hCmdScanExpr], nullptr);
    scripts.hook = [this](MSGID id, MPPTR mp) -> void* {
      if (id != 24851) return nullptr;
      std::u16string ref = reinterpret_cast<const char16_t*>(mp);
      if (ref.size() < 3 || ref.compare(0, 2, u"$(") != 0) return nullptr;
      auto it = vars.find(ref.substr(2, ref.size() - 3));
      return it == vars.end() ? nullptr : const_cast<char16_t*>(it->second.c_str());
    };
    pgp[hScriptMgr] = &scripts;
  }
  void TearDown() override {
    ReleaseMgr();
    EXPECT_EQ(pgp[hCmdScanExpr], nullptr);
    MgrFixture::TearDown();
  }
  // Scans through the manager's entry; the values come back as doubles.
  int Scan(const std::u16string& text, int32_t mode, int32_t count, std::vector<double>* out,
           char16_t* end = nullptr, int32_t* overflow = nullptr) {
    const char16_t* p = text.c_str();
    double d[12] = {};
    int32_t n[12] = {};
    for (int k = 0; k < 12; ++k) d[k] = n[k] = -7777;  // marks what was not written
    MSGS_CmdMgrScanExpr r{&p, mode, -1, mode == SCANEXPR_INT ? static_cast<void*>(n) : d, count, 0, end};
    const int got = AsInt(mgr->Msg(MSG_CmdMgrScanExpr, MpPtr(&r)));
    if (overflow) *overflow = r.overflow;
    if (out) {
      out->clear();
      for (int k = 0; k < 12; ++k) out->push_back(mode == SCANEXPR_INT ? n[k] : d[k]);
    }
    return got;
  }
  Recorder scripts;
  std::map<std::u16string, std::u16string> vars;
};

TEST_F(CmdScanExprTest, AgreesWithPython) {
  vars = {{u"W", u"4"}, {u"H", u"2.5"}, {u"E", u"1+2"}, {u"N", u"$(W)"}, {u"X", u"0x10"}};
  struct Case {
    int32_t mode;
    std::u16string text;
  };
  std::vector<Case> cases;
  const std::u16string texts[] = {
      u"3+4*2",
      u"10,20",
      u"0x1F",
      u".5e1",
      u"7.9",
      u"1e3",
      u"-2*-3",
      u"8/3",
      u"-8/3",
      u"8/-3",
      u"1-2-3",
      u"2*3+4*5",
      u"1+2*3-4/2",
      u"12/4/3",
      u"0x1f+0XA",
      u"0x",
      u"",
      u"5",
      u"1,2,3",
      u"1,",
      u",1",
      u"1 + 2",
      u" 3 ,  4 ",
      u"1 2",
      u"- 2",
      u"+5",
      u"--5",
      u"1--2",
      u"1.5.2",
      u".",
      u"5.",
      u"2.5e1",
      u"2.5e-1",
      u"1.25E+2",
      u"1.5e",
      u"0.1+0.2",
      u"1/0",
      u"0/0",
      u"1/0.5",
      u"3*0/2",
      u"1.0/0",
      u"4/0x0",
      u"abc",
      u"1a",
      u"1+",
      u"*2",
      u"1,2,3,4,5,6,7,8,9,10",
      u"1,2,3,4,5,6,7,8,9,10,11",
      u"$(W)+1",
      u"$(H)*2",
      u"$(E)*2",
      u"$(N)-1",
      u"$(X)/4",
      u"$(Q)+1",
      u"2*$(W)",
      u"$(W),$(H)",
      u"123456789",
      u"-0x10",
      u"7.25,-0.5e1",
      u"1.0e400",
      u"-1.0e309,5",
      u"1.0e308*10",
      u"1.0e308+1.0e308",
      u"1.0e308*10-1.0e308*10",
      u"1.0e308/0.5e-308",
      u"0.5e-400",
      // Within range, though a power of ten on the way is not.
      u"0.001e310",
      u"0.0e400",
      u"-0."
      u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001e400",
      u"1.0e-330*1.0e300",
      u"100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      u"00000000000000000000000000000000000.0e-300",
      u"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
      u"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
      u"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
      u"99999999999999999999999999999999999999999999",
  };
  for (int32_t mode : {SCANEXPR_NUMBER, SCANEXPR_DIST, SCANEXPR_INT})
    for (const std::u16string& t : texts) cases.push_back({mode, t});
  std::string input;
  for (const auto& v : vars) input += "var\t" + Utf8(v.first) + "\t" + Utf8(v.second) + "\n";
  for (const Case& c : cases) input += std::to_string(c.mode) + "\t" + Utf8(c.text) + "\n";
  std::stringstream script;
  script << std::ifstream(std::string(VELMORA_SOURCE_DIR) + "/engine/commands/tests/data/scanexpr_oracle.py")
                .rdbuf();
  ASSERT_FALSE(script.str().empty()) << "the oracle script is missing";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script.str(), input, &out, &err)) << err;
  std::istringstream lines(out);
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " text '" + Utf8(c.text) + "'");
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream f(line);
    int n = 0;
    f >> n;
    std::vector<double> got;
    EXPECT_EQ(Scan(c.text, c.mode, 10, &got), n) << line;
    if (n == 0) {
      EXPECT_EQ(got[0], -7777) << "nothing is written for an invalid list";
      continue;
    }
    for (int k = 0; k < n && k < 10; ++k) {
      double want = 0;
      f >> want;
      if (c.mode == SCANEXPR_INT)
        EXPECT_EQ(got[static_cast<size_t>(k)], want) << k;
      else
        EXPECT_NEAR(got[static_cast<size_t>(k)], want, 1e-12 * std::fmax(1.0, std::fabs(want))) << k;
    }
  }
}

// A valid list with a value beyond the range of a double is refused and
// flagged as such, so that a request can say why; a text the grammar
// refuses is not flagged, and integers never overflow (they wrap).
TEST_F(CmdScanExprTest, OverflowIsFlagged) {
  const std::u16string huge = u"1" + std::u16string(400, u'0');
  struct Case {
    std::u16string text;
    int32_t mode;
    int answer;
    int32_t overflow;
  } cases[] = {
      {u"1.0e400", SCANEXPR_NUMBER, 0, 1},
      {huge + u",0", SCANEXPR_NUMBER, 0, 1},
      {u"0,-" + huge, SCANEXPR_DIST, 0, 1},
      {u"1.0e308*10", SCANEXPR_BRNG, 0, 1},
      {u"1.0e308*10-1.0e308*10", SCANEXPR_AWID, 0, 1},  // not a number at all
      {u"0x1" + std::u16string(300, u'0'), SCANEXPR_NUMBER, 0, 1},
      {u"1e308", SCANEXPR_NUMBER, 0, 0},  // no point before the exponent: not a number
      {u"1.0e400,abc", SCANEXPR_NUMBER, 0, 0},
      {u"1/0", SCANEXPR_NUMBER, 0, 0},
      {u"", SCANEXPR_NUMBER, 0, 0},
      {u"0.001e310", SCANEXPR_NUMBER, 1, 0},
      {u"1.5", SCANEXPR_NUMBER, 1, 0},
      {huge, SCANEXPR_INT, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text.substr(0, 40)));
    std::vector<double> v;
    int32_t overflow = -1;
    EXPECT_EQ(Scan(c.text, c.mode, 2, &v, nullptr, &overflow), c.answer);
    EXPECT_EQ(overflow, c.overflow);
    if (c.answer == 0) {
      EXPECT_EQ(v[0], -7777) << "nothing is written for a refused list";
    }
  }
}

TEST_F(CmdScanExprTest, CountsEndsAndLimits) {
  std::vector<double> v;
  // One value for three asked: one written.
  EXPECT_EQ(Scan(u"5", 0, 3, &v), 1);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], -7777);
  // A 2-D point for a 3-D request gets z = 0.
  EXPECT_EQ(Scan(u"1,2", 1, 3, &v), 2);
  EXPECT_EQ(v[2], 0.0);
  EXPECT_EQ(Scan(u"1,2", 4, 3, &v), 2);
  EXPECT_EQ(v[2], 0.0);
  // At most count values are written; count 0 writes nothing and answers 0.
  EXPECT_EQ(Scan(u"1,2,3", 0, 2, &v), 3);
  EXPECT_EQ(v[2], -7777);
  EXPECT_EQ(Scan(u"1,2,3", 0, 0, &v), 0);
  EXPECT_EQ(v[0], -7777);
  char16_t end = u'?';
  EXPECT_EQ(Scan(u"6", 0, 1, &v, &end), 1);
  EXPECT_EQ(end, 0);
  // Integer division by zero and the extreme quotient do not trap.
  EXPECT_EQ(Scan(u"5/0", 4, 1, &v), 0);
  EXPECT_EQ(Scan(u"-0x8000000000000000/-1", 4, 1, &v), 1);
  EXPECT_EQ(Scan(u"99999999999999999999999*99999999999", 4, 1, &v), 1);
  // Variables nest ten texts deep at most, and a variable naming itself ends.
  vars = {{u"SELF", u"$(SELF)"}};
  EXPECT_EQ(Scan(u"$(SELF)", 0, 1, &v), 0);
  vars.clear();
  vars[u"V0"] = u"1";
  for (int k = 1; k <= 10; ++k)
    vars[u"V" + std::u16string(1, static_cast<char16_t>(u'0' + k))] =
        u"$(V" + std::u16string(1, static_cast<char16_t>(u'0' + k - 1)) + u")";
  EXPECT_EQ(Scan(u"$(V8)", 0, 1, &v), 1);  // nine variable texts over the typed one
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(Scan(u"$(V9)", 0, 1, &v), 0);  // eleven texts in all
  // Without a script manager every variable is unknown.
  pgp[hScriptMgr] = nullptr;
  EXPECT_EQ(Scan(u"$(V0)", 0, 1, &v), 0);
}

}  // namespace

}  // namespace cmd_scan_expr_test
