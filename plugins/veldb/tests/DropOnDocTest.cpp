// Data dropped on a drawing: what the document makes of each kind (an
// external link for an address, an image object for an image, a link for a
// file, paragraph text for text, a folder shape for a bookmark folder),
// where it lands, what it refuses, and that following a dropped address
// asks the trust gate first.
#include <algorithm>
#include <map>

#include "DocTestUtil.h"
#include "entities/VelTexts.h"
#include "layout/LayoutClasses.h"
#include "shapes/DropMakers.h"
#include "shapes/VelGShape.h"
#include "tarnc/Array.h"
#include "tarnc/Image.h"
#include "tarne/Attributes.h"
#include "tarne/TrustGate.h"
#include "tarnw/Clipboard.h"
#include "tarnw/ShellSvc.h"

namespace drop_on_doc_test {

namespace {

using namespace vdoc;
using veldb::CVelGShape;
using veldb::CVelImageObj;
using veldb::CVelPText;
using veldb::CVelXLink;

// The window manager's readers of a drop, answering from a table of
// formats; it records what reaches the desktop's opener.
class DropShell : public IMObject {
 public:
  std::map<int32_t, std::u16string> formats;
  std::u16string source;
  bool image = false;
  std::vector<std::u16string> opened;

  // Answers from the fields the test has filled in. A text or data format missing from the table
  // comes back null, which is how a reader learns that the drop does not offer it.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_WMgrDropGetText: {
        const auto* g = reinterpret_cast<const MSGS_WMgrDropGet*>(mp);
        auto it = formats.find(g->index);
        return it == formats.end() ? nullptr : MakeStr(it->second.c_str());
      }
      case MSG_WMgrDropGetData: {
        const auto* g = reinterpret_cast<const MSGS_WMgrDropGet*>(mp);
        // Only the presence of the format counts here: the array is made without the table's text.
        return formats.count(g->index) ? MakeArray(4) : nullptr;
      }
      case MSG_WMgrDropGetFile:
        return image ? MakeImage(40, 20) : nullptr;
      case MSG_WMgrDropGetSourceUrl:
        return source.empty() ? nullptr : MakeStr(source.c_str());
      case MSG_WMgrGetFileIcon:
        return MakeImage(16, 16);
      case MSG_WMgrShellOpen:
        // Keeps the address instead of opening it and reports success, so a test can see what
        // would have reached the desktop.
        opened.emplace_back(reinterpret_cast<const char16_t*>(mp));
        return RtnBool(true);
    }
    return nullptr;
  }
  // The shell is a member of the fixture, so releasing it must not delete it.
  void Release() override {}
};

class DropOnDocTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    m_oldWm = pgp[hWinMgr];
    m_oldCsr = pgp[ppt3Csr];
    m_oldGrid = pgp[ppt3CsrGrid];
    pgp[hWinMgr] = &shell;
    // These two slots carry plain points behind an IMObject pointer. Code that reads them has to
    // cast back to GPOINT3D and may not call Msg on them.
    pgp[ppt3Csr] = reinterpret_cast<IMObject*>(&cursor);
    pgp[ppt3CsrGrid] = reinterpret_cast<IMObject*>(&snapped);
  }
  void TearDown() override {
    // The slots go back before the base class tears down, so nothing run there can reach the
    // fixture's shell or points through them.
    pgp[hWinMgr] = m_oldWm;
    pgp[ppt3Csr] = m_oldCsr;
    pgp[ppt3CsrGrid] = m_oldGrid;
    DocTest::TearDown();
  }
  // Drops what the shell holds on the document: its answer, and the
  // objects the current sheet gained.
  bool Drop(CVelFile* d, std::vector<IDbObject*>* made) {
    IDbObject* sheet = static_cast<IDbObject*>(static_cast<IMObject*>(d->Msg(MSG_DocFileGetInsertList, 0)));
    // New objects are found by comparing the sheet before and after the drop, since the message
    // answers only yes or no. They are appended to made, so a caller who reuses the vector has to
    // clear it first.
    std::vector<IDbObject*> before = Children(sheet);
    // The data object is only handed on to the shell's readers.
    MSGS_WinDrop r{5, 5, &shell};
    const bool ok = AsBool(d->Msg(MSG_WinDrop, MpPtr(&r)));
    for (IDbObject* o : Children(sheet))
      if (std::find(before.begin(), before.end(), o) == before.end()) made->push_back(o);
    return ok;
  }
  // Follows the list, which must not be null, from its first entry to its end marker or a null
  // link. Erased entries and those of type ATR_OTYPE are left out, so the tests' counts do not
  // include them.
  static std::vector<IDbObject*> Children(IDbObject* list) {
    std::vector<IDbObject*> out;
    for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain())
      if (!o->DbIsErased() && AsU32(o->Msg(MSG_DbOType, 0)) != ATR_OTYPE) out.push_back(o);
    return out;
  }

  DropShell shell;
  // Both points hold 3, 4, so the expected place is the same whichever slot is read. The 5, 5 that
  // Drop sends is different, so an object placed by those numbers would be noticed.
  GPOINT3D cursor{3, 4, 0};
  GPOINT3D snapped{3, 4, 0};

 private:
  IMObject* m_oldWm = nullptr;
  IMObject* m_oldCsr = nullptr;
  IMObject* m_oldGrid = nullptr;
};

TEST_F(DropOnDocTest, EachKindOfDataMakesItsObjectAtTheCursor) {
  struct Case {
    const char* what;
    std::map<int32_t, std::u16string> formats;
    std::u16string source;
    bool image;
    uint32_t code;        // the class made
    std::u16string text;  // the link's or paragraph's text
    int32_t display;      // a link's display mode
  };
  // An address may bring its title after a line break: the first row expects the text Example,
  // while the rows without a title expect the address itself. The file row offers both a file
  // address and a file name, and expects the name without folder or extension, /home/user/plan.pdf
  // giving plan, with display mode 2.
  const Case cases[] = {
      {"an address and its title",
       {{CLIPIDX_URLW, u"https://example.org/a\r\nExample"}},
       u"",
       false,
       veldb::kClassXLink,
       u"Example",
       0},
      {"an 8-bit address",
       {{CLIPIDX_URL, u"http://example.org/b"}},
       u"",
       false,
       veldb::kClassXLink,
       u"http://example.org/b",
       0},
      {"a file name that is an address",
       {{CLIPIDX_FILENAMEW, u"https://example.org/c"}},
       u"",
       false,
       veldb::kClassXLink,
       u"https://example.org/c",
       0},
      {"a bitmap", {}, u"", true, veldb::kClassImageObj, u"", 0},
      {"a file with its file address",
       {{CLIPIDX_URLW, u"file:///home/user/plan.pdf"}, {CLIPIDX_FILENAMEW, u"/home/user/plan.pdf"}},
       u"",
       false,
       veldb::kClassXLink,
       u"plan",
       2},
      {"plain text",
       {{CLIPIDX_UNICODETEXT, u"a dropped note"}},
       u"",
       false,
       veldb::kClassPText,
       u"a dropped note",
       0},
      {"8-bit text from a page",
       {{CLIPIDX_TEXT, u"quoted"}},
       u"https://example.org/page",
       false,
       veldb::kClassPText,
       u"quoted",
       0},
  };
  CVelFile* d = NewDoc("drop.vmdwg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell.formats = c.formats;
    shell.source = c.source;
    shell.image = c.image;
    // The rows share one document, so the flag is cleared here to make each drop set it again.
    d->SetModified(false);
    std::vector<IDbObject*> made;
    ASSERT_TRUE(Drop(d, &made));
    EXPECT_TRUE(d->Modified());
    ASSERT_EQ(made.size(), 1u);
    IMObject* o = made[0];
    EXPECT_EQ(AsU32(o->Msg(MSG_DbOType, 0)), c.code);
    EXPECT_EQ(d->Msg(MSG_IdxGet, MpU32(made[0]->DbId())), o) << "the object is found by its id";
    if (auto* l = dynamic_cast<CVelXLink*>(o)) {
      EXPECT_EQ(l->m_text.Get(), c.text);
      EXPECT_EQ(l->m_display, c.display);
      EXPECT_EQ(l->m_box.origin.x, 3.0);
      EXPECT_EQ(l->m_box.origin.y, 4.0);
    } else if (auto* t = dynamic_cast<CVelPText*>(o)) {
      EXPECT_EQ(t->m_t.text, c.text);
      EXPECT_EQ(t->m_t.box.origin.x, 3.0);
      EXPECT_EQ(t->m_t.box.origin.y, 4.0);
      EXPECT_EQ(t->m_t.style.height, 0.22);
      // Text from a page opens its page on a double click.
      MSGS_DbFindEvent f{4, nullptr};
      // Only the last row has a source page, so only its paragraph should answer with an event;
      // the plain text row has to answer null.
      EXPECT_EQ(o->Msg(MSG_DbFindEvent, MpPtr(&f)) != nullptr, !c.source.empty());
    } else if (auto* i = dynamic_cast<CVelImageObj*>(o)) {
      EXPECT_EQ(i->m_origin.x, 3.0);
      EXPECT_EQ(i->m_right.x, 4.0);
      // The shell's bitmap is 40 by 20, so a width of 2 gives a height of 2 * 20 / 40 = 1.
      EXPECT_NEAR(i->m_h, 1.0, 1e-12) << "two units wide at the bitmap's aspect";
      EXPECT_EQ(i->m_localCopy, 1);
    }
  }
}

TEST_F(DropOnDocTest, AddressesTheDesktopWouldRunAreRefused) {
  CVelFile* d = NewDoc("refuse.vmdwg");
  // These come in the same format as the accepted https link in the test above, so it is the
  // address itself that decides.
  for (const char16_t* url : {u"javascript:alert(1)", u"smb://host/share", u"data:text/html,x"}) {
    shell.formats = {{CLIPIDX_URLW, url}};
    std::vector<IDbObject*> made;
    EXPECT_FALSE(Drop(d, &made));
    EXPECT_TRUE(made.empty());
  }
  // A mail message is taken and makes nothing.
  shell.formats = {{CLIPIDX_MOZMESSAGE, u"x"}, {CLIPIDX_UNICODETEXT, u"subject"}};
  std::vector<IDbObject*> made;
  // The text offered beside the message would make a paragraph on its own, so the message format
  // has to win over it.
  EXPECT_TRUE(Drop(d, &made));
  EXPECT_TRUE(made.empty());
}

TEST_F(DropOnDocTest, ABookmarkFolderBecomesAShapeOfLinks) {
  CVelFile* d = NewDoc("marks.vmdwg");
  shell.formats = {{CLIPIDX_MOZPLACE, u"{}"},
                   {CLIPIDX_TEXTHTML,
                    u"<DL><DT><H3>Site%20plans</H3></DT>"
                    u"<DT><A HREF=\"https://example.org/one\" ADD_DATE=\"1\">One</A>"
                    u"<DT><A HREF=\"http://example.org/two%20b\">Two &amp; more</A>"
                    u"<DT><A HREF=\"https://example.org/three\">Three</A></DL>"}};
  std::vector<IDbObject*> made;
  ASSERT_TRUE(Drop(d, &made));
  ASSERT_EQ(made.size(), 1u);
  auto* shape = dynamic_cast<CVelGShape*>(static_cast<IMObject*>(made[0]));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->m_kind, veldb::kShapeFolder);
  // The label keeps %20 as it was written, while the ampersand entity in the second link's title
  // is decoded.
  EXPECT_EQ(shape->m_label.Get(), u"Site%20plans");
  EXPECT_NE(made[0]->DbId(), 0u);
  // The links sit in the folder shape's own sublist, which is why the sheet gained one object and
  // not four.
  const std::vector<IDbObject*> links = Children(made[0]);
  ASSERT_EQ(links.size(), 3u);
  const std::u16string texts[] = {u"One", u"Two & more", u"Three"};
  for (size_t i = 0; i < 3; ++i) {
    auto* l = dynamic_cast<CVelXLink*>(static_cast<IMObject*>(links[i]));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->m_text.Get(), texts[i]);
    // The links step down by 0.6 from the drop point's y of 4: 3.4, 2.8 and 2.2. Rounding in these
    // sums calls for a tolerance.
    EXPECT_NEAR(l->m_box.origin.y, 4.0 - 0.6 * double(i + 1), 1e-12);
    EXPECT_EQ(l->m_box.w, 5.0);
    EXPECT_EQ(l->m_txHeight, 0.12);
    EXPECT_NE(links[i]->DbId(), 0u);
  }
  // One bookmark alone is just its link.
  shell.formats[CLIPIDX_TEXTHTML] = u"<DL><DT>Solo</DT><DT><A HREF='https://example.org/x'>X</A></DL>";
  made.clear();
  ASSERT_TRUE(Drop(d, &made));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(AsU32(made[0]->Msg(MSG_DbOType, 0)), veldb::kClassXLink);
}

TEST_F(DropOnDocTest, FollowingADroppedAddressAsksTheTrustGate) {
  class Asker : public IMObject {
   public:
    int32_t choice = TRUSTCHOICE_REFUSE;
    int asked = 0;
    // Counts the questions and answers with the current choice plus 16; other messages get null
    // and are not counted.
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_TrustAsk) return nullptr;
      ++asked;
      return RtnInt(16 + choice);
    }
    void Release() override {}
  } asker;
  // The gate is given a pointer to a local object, so it has to be taken back before the test
  // ends.
  TrustGateSetAsker(&asker);
  CVelFile* d = NewDoc("gate.vmdwg");
  shell.formats = {{CLIPIDX_URLW, u"https://example.org/follow"}};
  std::vector<IDbObject*> made;
  ASSERT_TRUE(Drop(d, &made));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(asker.asked, 0) << "a drop opens nothing";
  MOUSEPKT pkt{};
  made[0]->Msg(MSG_EntDblClick, MpPtr(&pkt));
  EXPECT_EQ(asker.asked, 1);
  EXPECT_TRUE(shell.opened.empty()) << "refused";
  // The same object is clicked again and now has to open, so the earlier refusal must not be
  // remembered against its address.
  asker.choice = TRUSTCHOICE_ONCE;
  made[0]->Msg(MSG_EntDblClick, MpPtr(&pkt));
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0], u"https://example.org/follow");
  TrustGateSetAsker(nullptr);
  TrustGateReset();
}

TEST_F(DropOnDocTest, TextsBecomeObjectsOfTheirKind) {
  CVelFile* d = NewDoc("paste.vmdwg");
  GPOINT3D at{1, 2, 0};
  const std::pair<int32_t, uint32_t> cases[] = {{0, veldb::kClassPText}, {2, veldb::kClassXLink}};
  for (const auto& [kind, code] : cases) {
    // Both kinds get the same text, so the kind number alone decides: 0 makes a paragraph, even
    // though the text reads as an address, and 2 makes a link.
    MSGS_DocFileMakeFromText r{&at, MakeStr(u"https://example.org/p"), kind, 0};
    auto* o = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeFromText, MpPtr(&r)));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(AsU32(o->Msg(MSG_DbOType, 0)), code);
  }
  // Kind 1 takes an image in the field that holds the string for kinds 0 and 2.
  MSGS_DocFileMakeFromText image{&at, MakeImage(10, 10), 1, 0};
  auto* img =
      dynamic_cast<CVelImageObj*>(static_cast<IMObject*>(d->Msg(MSG_DocFileMakeFromText, MpPtr(&image))));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->m_localCopy, 1);
  // An unknown kind such as 7 has to give null, not fall back to a paragraph.
  MSGS_DocFileMakeFromText other{&at, MakeStr(u"x"), 7, 0};
  EXPECT_EQ(d->Msg(MSG_DocFileMakeFromText, MpPtr(&other)), nullptr);
}

}  // namespace

}  // namespace drop_on_doc_test
