// The "Fill Styles" page over stand-in styles: current style, copy, delete
// and a popup closed with a key.
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"

namespace styles_page_test {

namespace {

using namespace dlgdoc;

constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

class StylesPageTest : public DocDlgTest {
 protected:
  // A style: deletes itself unless protected, copies itself into the table.
  class Style : public Entry {
   public:
    Style(StylesPageTest* t, uint32_t id, const std::u16string& name) : Entry(id, name), m_t(t) {}
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_FSDelete) {
        if (rec.permanent) return RtnInt(0);
        m_t->Erase(this);
        return RtnInt(1);
      }
      if (idMsg == MSG_EntCopy) return m_t->Add(Name());  // MSG_EntCopy
      return Entry::Msg(idMsg, mp);
    }

   private:
    StylesPageTest* m_t;
  };

  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    Add(u"Solid");
    Add(u"Hatch");
    Add(u"Dots");
    cur = styles[1]->rec.id;
    doc.answer = [this](MSGID id, MPPTR mp) -> void* {
      switch (id) {
        case MSG_FSEnum:
          for (auto& s : styles) reinterpret_cast<IMObject*>(mp)->Msg(MSG_FSEnumItem, MpPtr(s.get()));
          return nullptr;
        case MSG_FSGetCur:
          for (auto& s : styles)
            if (s->rec.id == cur) return s.get();
          return nullptr;
        case MSG_FSSetCurId:
          cur = static_cast<uint32_t>(mp);
          return nullptr;
        case MSG_FSGetSolidId:
          return RtnU32(styles[0]->rec.id);
      }
      return nullptr;
    };
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    auto* sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
    ASSERT_NE(sheet, nullptr);
    IPSPage* p = MakeFStylesPSPage(reinterpret_cast<IDocFile*>(&doc), sheet);
    ASSERT_NE(p, nullptr);
    page = p;
    sheet->PSShowPage(p->PSGetPageRec());
    Pump();
    thumbs = Child(page, 1410);
    ASSERT_NE(thumbs, nullptr);
  }
  IMObject* Add(const std::u16string& name) {
    styles.push_back(std::make_unique<Style>(this, 200 + static_cast<uint32_t>(styles.size()), name));
    return styles.back().get();
  }
  void Erase(Entry* e) {
    for (auto it = styles.begin(); it != styles.end(); ++it)
      if (it->get() == e) {
        pending.push_back(std::move(*it));  // freed after the page's answer
        styles.erase(it);
        return;
      }
  }
  void RightClick(IMObject* style) {
    MOUSEPKT p{};
    p.kind = MOUSE_RDOWN;
    MSGS_ThumbItemMouse r{style, &p};
    page->Msg(MSG_ThumbItemMouse, MpPtr(&r));
  }
  IMObject* CurThumb() { return static_cast<IMObject*>(thumbs->Msg(MSG_ThumbGetCur, 0)); }

  std::vector<std::unique_ptr<Entry>> styles, pending;
  uint32_t cur = 0;
  dlgtest::Owner owner;
  IDlgCtl* host = nullptr;
  IMObject* page = nullptr;
  IControl* thumbs = nullptr;
};

TEST_F(StylesPageTest, ClickCopyDeleteAndAClosedPopup) {
  EXPECT_EQ(CurThumb(), styles[1].get());
  page->Msg(MSG_ThumbPicked, MpPtr(styles[2].get()));
  EXPECT_EQ(cur, styles[2]->rec.id);
  EXPECT_EQ(CurThumb(), styles[2].get());

  // A copy is named "Copy of " and the old name, and becomes the current
  // thumbnail while the table's current style stays.
  RightClick(styles[1].get());
  EXPECT_EQ(LastPopup().texts, u"Copy style|Edit Style|Continue|Delete Style|");
  Choose(1);
  ASSERT_EQ(styles.size(), 4u);
  EXPECT_EQ(styles[3]->Name(), u"Copy of Hatch");
  EXPECT_EQ(CurThumb(), styles[3].get());
  EXPECT_EQ(cur, styles[2]->rec.id);

  // A protected style stays and stays marked; another goes and "Solid" becomes current.
  styles[1]->rec.permanent = 1;
  RightClick(styles[1].get());
  Choose(4);
  EXPECT_EQ(styles.size(), 4u);
  EXPECT_EQ(CurThumb(), styles[1].get());
  RightClick(styles[2].get());
  Choose(4);
  EXPECT_EQ(styles.size(), 3u);
  EXPECT_EQ(cur, styles[0]->rec.id);
  EXPECT_EQ(CurThumb(), styles[0].get());

  // A key closes the popup: the list comes back with no current thumbnail.
  RightClick(styles[0].get());
  Choose(0);
  EXPECT_EQ(CurThumb(), nullptr);
  EXPECT_GE(doc.Count(MSG_DocFileSetChanged), 1);
}

}  // namespace

}  // namespace styles_page_test
