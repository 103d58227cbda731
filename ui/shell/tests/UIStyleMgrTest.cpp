// The UI-style manager: the three built-in styles' tables, selection (also of
// unknown names), the session's name kept in step, redraws and the list.
#include <cstring>
#include <string>

#include "shell/UIStyleMgrImpl.h"
#include "tarnw_testkit/SettingsDirImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace ui_style_mgr_test {

using namespace shelltest;

namespace {

// Returns a copy, so a name taken before a selection can still be compared after it.
std::u16string Name() { return static_cast<const char16_t*>(pgp[hUIStyleMgr]->Msg(MSG_UIStyleGetName, 0)); }
// Reads the name from the session's settings record, not from the style manager, so a test can see
// whether the two agree.
std::u16string SessionName() {
  auto* rec = static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
  return rec->uiStyleName->StrPtr();
}
void Select(const char16_t* name) { pgp[hUIStyleMgr]->Msg(MSG_UIStyleSelect, MpPtr(name)); }

// A window in the control list that records what the style manager sends.
class StubWin : public CDbObject {
 public:
  bool closed = false;
  int draws = 0, refreshes = 0;
  explicit StubWin(IMObject* list) : CDbObject(list, 0) {}
  void* Msg(MSGDISPATCH) override {
    // The closed question is answered here and goes no further. Draws and refreshes are counted
    // and then still passed to the base class.
    if (idMsg == MSG_WinIsClosed) return RtnBool(closed);
    if (idMsg == MSG_WinDraw) ++draws;
    if (idMsg == MSG_CtlRefresh) ++refreshes;
    return CDbObject::Msg(idMsg, mp);
  }
};

class UIStyles : public ShellTest {};

TEST_F(UIStyles, BuiltInTablesNameEveryPartOnce) {
  UISTYLEREC rec;
  const uint32_t extras[6][2] = {};
  EXPECT_TRUE(uistyle::BuildStyle(uistyle::kDarkRows, uistyle::kDarkRowCount, extras, &rec));
  EXPECT_TRUE(uistyle::BuildStyle(uistyle::kLightBlueRows, uistyle::kLightBlueRowCount, extras, &rec));
  // A table that misses a state, or names one twice, is refused.
  const uistyle::UISTYLEROW partial[] = {{0, 0x0F, {}}};
  EXPECT_FALSE(uistyle::BuildStyle(partial, 1, extras, &rec));
  // The array must have room for the whole table and one more row, so a built-in table of 64 rows
  // or more would no longer fit. The copy itself checks no bounds.
  uistyle::UISTYLEROW twice[64];
  std::memcpy(twice, uistyle::kDarkRows, uistyle::kDarkRowCount * sizeof twice[0]);
  // Only the repeated last row differs from a table that was accepted above, so the refusal can
  // only come from the repetition. The count passed below must include it, or the row would not be
  // looked at.
  twice[uistyle::kDarkRowCount] = twice[uistyle::kDarkRowCount - 1];
  EXPECT_FALSE(uistyle::BuildStyle(twice, uistyle::kDarkRowCount + 1, extras, &rec));
}

TEST_F(UIStyles, AttributesOfTheThreeStyles) {
  ASSERT_NE(pgp[hUIStyleMgr], nullptr);
  // Checked before the first selection, because this is the name the fixture starts with.
  EXPECT_EQ(Name(), u"Dark Gradients");
  struct Case {
    const char16_t* style;
    int32_t element, state, attribute;
    uint32_t want;
  };
  // Elements run from 0 to 16, states from 0 to 4 and attributes from 0 to 4. The last rows step
  // just outside each range.
  const Case cases[] = {
      {u"Dark Gradients", 0, 0, 0, 0xFFFFFFFFu},
      {u"Dark Gradients", 0, 1, 0, 0xFFFFDCC5u},
      {u"Dark Gradients", 0, 4, 2, 0xFFE0E0E0u},
      {u"Dark Gradients", 3, 2, 2, 0xFFFFC0A8u},
      {u"Dark Gradients", 4, 2, 3, 0xFF606060u},
      {u"Dark Gradients", 6, 2, 4, 0xFFC0C0C0u},
      {u"Dark Gradients", 8, 4, 3, 0xFFC0C0C0u},
      {u"Dark Gradients", 10, 3, 3, 0xFF707070u},
      {u"Dark Gradients", 11, 0, 3, 0xF0404040u},
      {u"Dark Gradients", 11, 4, 4, 0xF0010101u},
      {u"Dark Gradients", 15, 0, 0, 0xFFFFDCC5u},
      {u"Dark Gradients", 16, 2, 1, 0xFFE0E0E0u},
      {u"Default", 5, 3, 2, 0xFFA0A0A0u},
      {u"Default", 2, 4, 1, 0xFF404040u},
      {u"Light Blue", 0, 1, 1, 0xFFFF0000u},
      {u"Light Blue", 0, 0, 3, 0xFFFFE8E0u},
      {u"Light Blue", 2, 4, 2, 0xFFE0A080u},
      {u"Light Blue", 3, 4, 3, 0xFFF0E0DCu},
      {u"Light Blue", 4, 2, 4, 0xFFD4683Bu},
      {u"Light Blue", 5, 4, 2, 0xFFE0A080u},
      {u"Light Blue", 8, 0, 2, 0xFF000000u},
      {u"Light Blue", 11, 0, 2, 0xFF404040u},
      {u"Light Blue", 12, 0, 0, 0xFFFFFFFFu},
      {u"Light Blue", 16, 0, 4, 0xFFE6CDBBu},
      // Attributes past the fifth, unknown elements and states answer 0.
      {u"Light Blue", 0, 0, 5, 0},
      {u"Default", 0, 0, -1, 0},
      {u"Default", 17, 0, 0, 0},
      {u"Default", -1, 0, 0, 0},
      {u"Default", 0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    // The style is selected again for every row, so the rows can be reordered or added to freely.
    Select(c.style);
    // The first three letters are enough to tell the styles apart in a failure message: "Dar",
    // "Def" or "Lig".
    EXPECT_EQ(UIStyleGetAttr(c.element, c.state, c.attribute), c.want)
        << std::string(c.style, c.style + 3) << " " << c.element << "/" << c.state << "/" << c.attribute;
    // The free function and the static member are two ways to the same value and must not drift
    // apart.
    EXPECT_EQ(CUIStyleMgr::GetStyleAttr(c.element, c.state, c.attribute), c.want);
  }
}

TEST_F(UIStyles, DefaultAndDarkGradientsAreTheSameAndLightBlueDiffers) {
  // Gathers 17 * 5 * 5 = 425 values into one string, so that two styles can be compared with a
  // single ==. Each value takes two units, low half first: 0xFFFFDCC5 becomes 0xDCC5 and then
  // 0xFFFF, so no bits are lost.
  auto attrs = [] {
    std::u16string all;
    for (int32_t e = 0; e < 17; ++e)
      for (int32_t s = 0; s < 5; ++s)
        for (int32_t a = 0; a < 5; ++a) {
          const uint32_t v = UIStyleGetAttr(e, s, a);
          all.push_back(static_cast<char16_t>(v));
          all.push_back(static_cast<char16_t>(v >> 16));
        }
    return all;
  };
  Select(u"Default");
  const std::u16string def = attrs();
  Select(u"Dark Gradients");
  EXPECT_EQ(attrs(), def);
  Select(u"Light Blue");
  // One differing value is enough here; the single colours are checked in the table test above.
  EXPECT_NE(attrs(), def);
}

TEST_F(UIStyles, UnknownNameChangesTheNamesButNotTheParameters) {
  // A known style comes first, so there are definite parameters that the unknown name must leave
  // in place.
  Select(u"Light Blue");
  EXPECT_EQ(SessionName(), u"Light Blue");
  Select(u"No Such Style");
  EXPECT_EQ(Name(), u"No Such Style");
  EXPECT_EQ(SessionName(), u"No Such Style");
  EXPECT_EQ(UIStyleGetAttr(0, 1, 1), 0xFFFF0000u);  // still Light Blue's
  // The style file path follows the session's name.
  auto* m = static_cast<CUIStyleMgr*>(pgp[hUIStyleMgr]);
  EXPECT_EQ(m->Msg(MSG_UIStyleFileName, 0), nullptr);
  std::u16string path = m->FilePath();
  // The expected ending is 25 characters long: 4 for the folder, 13 for the name and 8 for the
  // extension. Change the number together with the text. The folder before it depends on the
  // machine and is not compared.
  EXPECT_EQ(path.substr(path.size() - 25), u"rsc/No Such Style.uistyle");
  EXPECT_EQ(path.find(u'%'), std::u16string::npos);
}

TEST_F(UIStyles, SelectingRedrawsEveryOpenWindow) {
  IMObject* list = pgp[hControlList];
  ASSERT_NE(list, nullptr);
  // The windows are created with the control list as their parent, which is how the style manager
  // finds them. The test keeps plain pointers and does not release them.
  auto* open1 = new StubWin(list);
  auto* shut = new StubWin(list);
  auto* open2 = new StubWin(list);
  // Must be set before the selection, since the window is asked during it whether it is closed.
  shut->closed = true;
  Select(u"Light Blue");
  for (StubWin* w : {open1, open2}) {
    EXPECT_EQ(w->draws, 1);
    EXPECT_EQ(w->refreshes, 1);
  }
  EXPECT_EQ(shut->draws, 0);
  // An unknown name redraws nothing: the parameters did not change.
  Select(u"Nothing");
  // The counter is not reset, so 1 still stands for the redraw of the first selection.
  EXPECT_EQ(open1->draws, 1);
}

TEST_F(UIStyles, FillListInNameOrderAndSelectsTheCurrent) {
  Recorder list;
  std::vector<std::u16string> added;
  list.answer = [&](MSGID id, MPPTR mp) -> void* {
    // The item's text pointer is the first member of the record, so the parameter is read as a
    // pointer to that pointer. The text is copied at once, in the order of arrival.
    if (id == MSG_TreeAddItem) added.emplace_back(*reinterpret_cast<const char16_t* const*>(mp));
    // The 7 is an arbitrary row number. It must come back in MSG_TreeSetSel, which shows that the
    // selection uses the answer of the search and not a position counted by the manager.
    if (id == MSG_TreeFindText) return RtnInt(7);
    return nullptr;
  };
  Select(u"Default");
  pgp[hUIStyleMgr]->Msg(MSG_UIStyleFillList, MpPtr(&list));
  EXPECT_EQ(list.Count(MSG_TreeClear), 1);
  EXPECT_EQ(added, (std::vector<std::u16string>{u"Dark Gradients", u"Default", u"Light Blue"}));
  ASSERT_EQ(list.Args(MSG_TreeFindText).size(), 1u);
  // The recorder keeps the raw parameter, so this reads the name after the message has returned;
  // the text passed to the search must still exist then.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(list.Args(MSG_TreeFindText)[0])), u"Default");
  ASSERT_EQ(list.Args(MSG_TreeSetSel).size(), 1u);
  EXPECT_EQ(list.Args(MSG_TreeSetSel)[0], 7u);
}

TEST_F(UIStyles, AddedStyleReplacesTheOneInUse) {
  IMObject* sys = pgp[hSystemM];
  auto make = [&](uint32_t text) {
    // The record comes from the system's allocator because the style manager takes it over and
    // frees it when the style is replaced. A local or a plain `new` would not match that.
    auto* rec = static_cast<UISTYLEREC*>(sys->Msg(MSG_SysAlloc, sizeof(UISTYLEREC)));
    // Gives the fields other than the text colour a known value as well.
    std::memset(rec, 0, sizeof *rec);
    for (auto& e : rec->element)
      for (auto& p : e) p.textColour = text;
    return rec;
  };
  MSGS_UIStyleAdd add{u"Mine", make(0x11)};
  pgp[hUIStyleMgr]->Msg(MSG_UIStyleAdd, MpPtr(&add));
  Select(u"Mine");
  EXPECT_EQ(UIStyleGetAttr(3, 2, 0), 0x11u);
  // Added again under the same name: the old record is freed, and the parts
  // in use follow the new one.
  MSGS_UIStyleAdd again{u"Mine", make(0x22)};
  pgp[hUIStyleMgr]->Msg(MSG_UIStyleAdd, MpPtr(&again));
  // Mine is not selected again in between. If the manager kept its pointers into the first record,
  // this would read freed memory.
  EXPECT_EQ(UIStyleGetAttr(3, 2, 0), 0x22u);
}

}  // namespace

}  // namespace ui_style_mgr_test
