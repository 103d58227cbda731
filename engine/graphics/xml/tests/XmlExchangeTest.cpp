// XML exchange of entity trees: the exact layout of what is written, values
// that need references, long values, the writer's failure, well-formedness
// judged by xmllint and python3's expat, and what import may change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "graphics/entity/tests/EntityTestImpl.h"
#include "tarne/Xml.h"

namespace xml_exchange_test {

namespace {

using namespace enttest;

std::string Utf8(const std::u16string& s) {
  std::string o;
  for (char16_t c : s) {
    if (c < 0x80) {
      o += static_cast<char>(c);
    } else if (c < 0x800) {
      o += static_cast<char>(0xC0 | (c >> 6));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      o += static_cast<char>(0xE0 | (c >> 12));
      o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return o;
}

// The clipboard of the window manager's slot: text in, text out.
class Clip final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WMgrCopyText) {
      text = MPARMPTR(IStr*)->StrPtr();
      return RtnBool(true);
    }
    if (idMsg == MSG_WMgrPasteText) return has ? MakeStr(text.c_str()) : nullptr;
    return nullptr;
  }
  void Release() override {}
  std::u16string text;
  bool has = true;
};

// Answers every question of the trust gate at once with one choice.
class Asker final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_TrustAsk) return nullptr;
    ++asked;
    last = MPARMPTR(const TRUSTASK*)->text;
    return RtnInt(16 + choice);
  }
  void Release() override {}
  int32_t choice = TRUSTCHOICE_REFUSE;
  int asked = 0;
  std::u16string last;
};

// A test entity that reports its fields and its attributes' fields, as the
// drawing entities do.
class XmlEnt final : public TestEnt {
 public:
  using TestEnt::TestEnt;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_MDMEnumData) return TestEnt::Msg(idMsg, mp);
    const auto* e = MPARMPTR(const MSGS_MDMEnumData*);
    MDPARM p{e->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
    EnumDataStart(&p, e->svc, u"XmlEnt");
    if (auto* en = static_cast<IDbEnumObj*>(Msg(MSG_DbGetEnum, 0))) {
      while (IDbObject* child = en->DbEnumNext())
        if (AsBool(child->Msg(MSG_DbIsAtr, 0))) child->Msg(MSG_MDMEnumData, mp);
      en->Release();
    }
    return EnumDataEnd(&p, e->svc);
  }
};

class XmlExchangeTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    Put(hWinMgr, &clip);
    TrustGateSetAsker(&asker);
  }
  XmlEnt* Ent(IMObject* parent, uint32_t id) {
    auto* e = new XmlEnt(&doc, parent ? parent : root);
    doc.Add(e, id);
    return e;
  }
  // The exported text of an entity through the clipboard.
  std::u16string Export(TestEnt* e) {
    EXPECT_EQ(ExportXML(AsEntity(e->Obj()), nullptr), 0);
    return clip.text;
  }
  std::string TempDir() {
    char dir[] = "/tmp/xmlexXXXXXX";
    EXPECT_TRUE(mkdtemp(dir));
    dirs.push_back(dir);
    return dir;
  }
  void TearDown() override {
    for (const std::string& d : dirs) std::system(("rm -rf " + d).c_str());
    EntityTest::TearDown();
  }
  Clip clip;
  Asker asker;
  std::vector<std::string> dirs;
};

// Lines of a text split at CR LF.
std::vector<std::u16string> Lines(const std::u16string& t) {
  std::vector<std::u16string> out;
  size_t p = 0;
  for (size_t q; (q = t.find(u"\r\n", p)) != std::u16string::npos; p = q + 2)
    out.push_back(t.substr(p, q - p));
  if (p < t.size()) out.push_back(t.substr(p));
  return out;
}

TEST_F(XmlExchangeTest, EntityWithoutSublistLayout) {
  TestEnt* e = Ent(nullptr, 42);
  const std::vector<std::u16string> l = Lines(Export(e));
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0], u"<?xml version=\"1.0\"?>");
  EXPECT_EQ(l[1], u"<document docname = \"/tmp/drawing.vmdwg\">");
  EXPECT_EQ(l[2], u"");
  EXPECT_EQ(l[3].substr(0, 21), u"  <entity entid=\"42\" ");
  EXPECT_EQ(l[3].substr(l[3].size() - 2), u"\">");
  for (size_t i = 4; i + 3 < l.size(); ++i) {
    EXPECT_EQ(l[i].substr(0, 5), u"    <") << Utf8(l[i]);
    EXPECT_NE(l[i][4], u' ');
  }
  EXPECT_EQ(l[l.size() - 3], u"  </entity>");
  EXPECT_EQ(l[l.size() - 2], u"");
  EXPECT_EQ(l[l.size() - 1], u"</document>");
}

TEST_F(XmlExchangeTest, SublistsIndentAndWellFormedForOutsideReaders) {
  if (system("command -v xmllint >/dev/null") != 0) FAIL() << "xmllint is missing (libxml2-utils)";
  TestEnt* parent = Ent(nullptr, 7);
  TestEnt* child = Ent(parent->Obj(), 8);
  // A long value with the three characters that need references.
  std::u16string tip = u"a \"quoted\" <tip> & more ";
  while (tip.size() < 3000) tip += u"0123456789";
  MakeAtrTooltip(AsEntity(child->Obj()), tip.c_str());
  const std::string dir = TempDir();
  const std::u16string path =
      std::u16string(u"/tmp/") + std::u16string(dir.begin() + 5, dir.end()) + u"/out.xml";
  ASSERT_EQ(ExportXML(AsEntity(parent->Obj()), path.c_str()), 0);
  const std::string file = Utf8(path);
  EXPECT_EQ(system(("xmllint --noout '" + file + "'").c_str()), 0);
  const std::string py =
      "/usr/bin/python3 -c \"import sys, xml.parsers.expat as E; p = E.ParserCreate(); "
      "p.ParseFile(open(sys.argv[1], 'rb')); print('ok')\" '" +
      file + "'";
  EXPECT_EQ(system(py.c_str()), 0);
  const std::u16string t = Export(parent);
  EXPECT_NE(t.find(u"\r\n    <sublist>\r\n"), std::u16string::npos);
  EXPECT_NE(t.find(u"\r\n      <entity entid=\"8\" "), std::u16string::npos);
  EXPECT_NE(t.find(u"\r\n    </sublist>\r\n\r\n  </entity>"), std::u16string::npos);
  // Written whole, with references.
  std::u16string escaped = tip;
  for (auto [from, to] :
       {std::pair<std::u16string, std::u16string>{u"&", u"&amp;"}, {u"\"", u"&quot;"}, {u"<", u"&lt;"}})
    for (size_t p = 0; (p = escaped.find(from, p)) != std::u16string::npos; p += to.size())
      escaped.replace(p, 1, to);
  EXPECT_NE(t.find(escaped), std::u16string::npos);
  // And read back unchanged into the document.
  MakeAtrTooltip(AsEntity(child->Obj()), u"other");
  EXPECT_EQ(ImportXML(AsEntity(parent->Obj()), path.c_str()), 0);
  EXPECT_NE(Export(parent).find(escaped), std::u16string::npos);
}

TEST_F(XmlExchangeTest, WriterFailureIsAnswered) {
  TestEnt* e = Ent(nullptr, 5);
  EXPECT_NE(ExportXML(AsEntity(e->Obj()), u"/nonexistent-folder/x/out.xml"), 0);
}

TEST_F(XmlExchangeTest, ImportRefusesReadOnlyFieldsAndUnknownIds) {
  TestEnt* e = Ent(nullptr, 5);
  const std::u16string before = Export(e);
  struct Case {
    const char16_t* text;
    int32_t rc;
  } cases[] = {
      {u"<document><entity entid=\"5\"><entid> \"77\" </entid><enttype> \"x\" </enttype></entity></document>",
       0},
      {u"<document><entity entid=\"99\"><entid> \"77\" </entid></entity></document>", 0},
      {u"<document><entity entid=\"5\"><entid> \"77\" </entid>", 8},
  };
  for (const Case& c : cases) {
    clip.text = c.text;
    EXPECT_EQ(ImportXML(AsEntity(e->Obj()), nullptr), c.rc);
    EXPECT_EQ(Export(e), before);
    EXPECT_EQ(e->Obj()->Msg(MSG_DbId, 0), reinterpret_cast<void*>(5));
  }
  clip.has = false;
  EXPECT_EQ(ImportXML(AsEntity(e->Obj()), nullptr), 15);
}

TEST_F(XmlExchangeTest, EventActionAndScriptChangeOnlyThroughTheGate) {
  TestEnt* e = Ent(nullptr, 5);
  MakeAtrEvent(AsEntity(e->Obj()), EVENT_LCLICK, ACTION_OPENURL, u"https://example.org/", nullptr);
  const std::u16string before = Export(e);
  std::u16string changed = before;
  const size_t at = changed.find(u"https://example.org/");
  ASSERT_NE(at, std::u16string::npos);
  changed.replace(at, 20, u"rm -rf /");
  // Unchanged texts ask nothing.
  clip.text = before;
  EXPECT_EQ(ImportXML(AsEntity(e->Obj()), nullptr), 0);
  EXPECT_EQ(asker.asked, 0);
  // Refused: nothing changes.
  clip.text = changed;
  EXPECT_EQ(ImportXML(AsEntity(e->Obj()), nullptr), 0);
  EXPECT_EQ(asker.asked, 1);
  EXPECT_NE(asker.last.find(u"rm -rf /"), std::u16string::npos);
  EXPECT_EQ(Export(e), before);
  // Allowed once: the new script is set.
  asker.choice = TRUSTCHOICE_ONCE;
  clip.text = changed;  // the export above used the clipboard
  EXPECT_EQ(ImportXML(AsEntity(e->Obj()), nullptr), 0);
  EXPECT_EQ(asker.asked, 2);
  EXPECT_EQ(Export(e), changed);
}

}  // namespace

}  // namespace xml_exchange_test
