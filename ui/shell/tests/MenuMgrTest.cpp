// The menu manager: the pack's menu files, hand-written menu texts (also
// malformed and over-long ones), bar numbers, accelerators and pack entries.
#include <string>
#include <vector>

#include "tarnw/MenuMgr.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace menu_mgr_test {

using namespace shelltest;

namespace {

// Feeds menu texts to the manager registered at hMenuMgr and reads back the item table of the bar
// they name. The texts arrive by three routes: a file through MSG_MenuLoad, a string through
// MSG_MenuParse and a pack entry through MSG_PackOnFile. The checks then go through Items, which
// copies a bar's records up to the one whose menu is 0. Parse and load answer 1 for a clean text
// and 0 otherwise, but 0 does not mean that nothing was stored, so the tests look at answer and
// table separately. The accelerator test also puts recorders in place of the window and script
// managers, to set the modifier keys and catch the command that runs.
class MenuMgr : public ShellTest {
 protected:
  IMenuMgr* Menus() { return GPObj<IMenuMgr>(hMenuMgr); }

  // The items of a bar before its terminating record.
  std::vector<MENUITEM> Items(int32_t bar) {
    std::vector<MENUITEM> out;
    // A bar without a table gives null and so an empty vector, the same as a bar with no items. A
    // test that must tell the two apart has to ask MenuGetItems itself.
    for (const MENUITEM* i = Menus()->MenuGetItems(bar); i && i->menu; ++i) out.push_back(*i);
    return out;
  }

  // The record only borrows the path's characters, so the string has to outlive the Msg call.
  int32_t Load(const std::u16string& path) {
    MSGS_SysOnFile file{path.c_str(), SYS_ENUM_FILE, 0};
    return AsInt(Menus()->Msg(MSG_MenuLoad, MpPtr(&file)));
  }
};

// Widens char by char without decoding, which is right for ASCII only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// A null pointer becomes a visible word, so a missing field differs from an empty one in
// comparisons and no string is built from null.
std::u16string Text(const char16_t* p) { return p ? std::u16string(p) : u"<null>"; }

TEST_F(MenuMgr, MadeByTheWindowManager) { ASSERT_NE(Menus(), nullptr); }

TEST_F(MenuMgr, PackMenusLoad) {
  struct Case {
    const char* file;
    int32_t bar;
    size_t items;
  };
  // The counts leave out the terminating record and have to follow any edit of these pack files.
  const Case cases[] = {{"vel.mnu", 5, 87}, {"qr.mnu", 2, 21}, {"minimal.mnu", 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Load(Wide(std::string(VELMORA_SOURCE_DIR) + "/resources/pack/" + c.file)), 1);
    const std::vector<MENUITEM> items = Items(c.bar);
    ASSERT_EQ(items.size(), c.items);
    EXPECT_EQ(items[0].menu, 1);
    EXPECT_EQ(items[0].link, -2);
    EXPECT_EQ(Text(items[0].label), u"File");
    // Items already stops at 0, so what this can still catch is a negative menu number.
    for (const MENUITEM& i : items) EXPECT_GE(i.menu, 1);
  }
  // Items of the main bar.
  const std::vector<MENUITEM> vel = Items(5);
  // Gives the first item with that label. Without a match the record is all zero, and its null
  // texts make the expectations below fail instead of crashing.
  auto find = [&](const std::u16string& label) {
    for (const MENUITEM& i : vel)
      if (Text(i.label) == label) return i;
    return MENUITEM{};
  };
  // Ctrl+S is kept as its control character: 'S' is 0x53, less 0x40 gives 0x13.
  EXPECT_EQ(find(u"Save").key, 0x13);
  EXPECT_EQ(find(u"Save").flags, MENUF_CTRL);
  EXPECT_EQ(Text(find(u"Save").command), u"|SAVE;");
  EXPECT_EQ(find(u"Zoom Extents").key, u'E');
  EXPECT_EQ(find(u"Redraw").key, 0xF105);
  EXPECT_EQ(find(u"Back...").kind, MENUKIND_NAVIGATION);
  EXPECT_EQ(find(u"Back...").link, -5);
  EXPECT_EQ(Text(find(u"Back...").imageText), u"back");
  // The separator line "2" of the minimal bar.
  const std::vector<MENUITEM> minimal = Items(1);
  EXPECT_EQ(minimal[4].menu, 2);
  EXPECT_EQ(minimal[4].label, nullptr);
  EXPECT_EQ(minimal[4].command, nullptr);
}

TEST_F(MenuMgr, ItemLines) {
  struct Case {
    const char16_t* text;
    int32_t answer;
    size_t count;  // items in the bar
    // The last item.
    int32_t menu, link, kind;
    uint16_t flags, key;
    const char16_t* label;
    const char16_t* accel;
    const char16_t* imageText;
    const char16_t* command;
  };
  // The case table holds bare pointers into these two strings, so they must live as long as it
  // does.
  static const std::u16string longLabel(100000, u'x');
  static const std::u16string longLine = u"7\n2,0,0," + longLabel + u",,|X;\n";
  // A line reads menu, link, kind, label, image, command, and the command takes the rest of the
  // line, commas included. A tab splits the accelerator from the label. Function keys become
  // 0xF100 plus their number, so F10 is 0xF10A, while a lone F is the letter. ^S gives 0x13 with
  // MENUF_CTRL, but ctrl+shift+c keeps 'c' and sets two flags. The image text loses its .ico
  // ending. One bad line turns the answer to 0 while the good lines around it stay.
  const Case cases[] = {
      {u"7 a bar\n1,-2,0,File,file.ico,\n", 1, 1, 1, -2, 0, 0, 0, u"File", nullptr, u"file", u""},
      {u"7\n14\n", 1, 1, 14, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
      {u"7\n2,0,0,Save\t^S,Save.ico,|SAVE;\n", 1, 1, 2, 0, 0, MENUF_CTRL, 0x13, u"Save", u"^S", u"Save",
       u"|SAVE;"},
      {u"7\n2,0,0,A\tF10,,x\n", 1, 1, 2, 0, 0, 0, 0xF10A, u"A", u"F10", nullptr, u"x"},
      {u"7\n2,0,0,A\tF1,,x\n", 1, 1, 2, 0, 0, 0, 0xF101, u"A", u"F1", nullptr, u"x"},
      {u"7\n2,0,0,A\tf5,,x\n", 1, 1, 2, 0, 0, 0, 0xF105, u"A", u"f5", nullptr, u"x"},
      {u"7\n2,0,0,A\tF,,x\n", 1, 1, 2, 0, 0, 0, u'F', u"A", u"F", nullptr, u"x"},
      {u"7\n2,0,0,Copy\tctrl+shift+c,,x\n", 1, 1, 2, 0, 0, MENUF_CTRL | MENUF_SHIFT, u'c', u"Copy",
       u"ctrl+shift+c", nullptr, u"x"},
      {u"7\n2,0,0,Q\tAlt+Q,,x\n", 1, 1, 2, 0, 0, MENUF_ALT, u'Q', u"Q", u"Alt+Q", nullptr, u"x"},
      {u"7\n2,0,0,A\t,,x\n", 1, 1, 2, 0, 0, 0, 0, u"A", u"", nullptr, u"x"},
      {u"7\n2,0,0,Pts,,EPTS;^D;,x,y\n", 1, 1, 2, 0, 0, 0, 0, u"Pts", nullptr, nullptr, u"EPTS;^D;,x,y"},
      {u"7\n2,0,0,Go,main,|X;\n", 1, 1, 2, 0, 0, 0, 0, u"Go", nullptr, u"main", u"|X;"},
      {u"7\r\n2,0,0,>Next,,a\r2,0,0,<Prev,,b\r\n", 1, 2, 2, 0, 0, 0, 0, u"\u2190Prev", nullptr, nullptr,
       u"b"},
      {u"7\n/ a comment,1,2\n\n2,-3,1,Main...,,\n", 1, 1, 2, -3, 1, 0, 0, u"Main...", nullptr, nullptr, u""},
      // Lines that end before their command field are kept; the answer tells.
      {u"7\n2,0,0,NoCmd\n", 0, 1, 2, 0, 0, 0, 0, u"NoCmd", nullptr, nullptr, nullptr},
      {u"7\n2,0,0,A,img\n", 0, 1, 2, 0, 0, 0, 0, u"A", nullptr, u"img", nullptr},
      {u"7\n2,x,0,A,,x\n", 0, 1, 2, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
      {u"7\n2,0\n", 0, 1, 2, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
      // Without a menu number of its own a line is dropped, never a 0 that ends the table.
      {u"7\nabc,0,0,A,,x\n2,0,0,B,,y\n", 0, 1, 2, 0, 0, 0, 0, u"B", nullptr, nullptr, u"y"},
      {u"7\n0,0,0,A,,x\n2,0,0,B,,y\n", 0, 1, 2, 0, 0, 0, 0, u"B", nullptr, nullptr, u"y"},
      {u"7\n99999999999,0,0,A,,x\n2,0,0,B,,y\n", 0, 1, 2, 0, 0, 0, 0, u"B", nullptr, nullptr, u"y"},
      {u"7\n", 1, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr},
      {longLine.c_str(), 1, 1, 2, 0, 0, 0, 0, longLabel.c_str(), nullptr, nullptr, u"|X;"},
  };
  for (const Case& c : cases) {
    // Cut to 60 characters, or the over-long case would flood a failure report.
    SCOPED_TRACE(std::string(c.text, c.text + std::min<size_t>(60, Text(c.text).size())));
    EXPECT_EQ(AsInt(Menus()->Msg(MSG_MenuParse, MpPtr(c.text))), c.answer);
    const std::vector<MENUITEM> items = Items(7);
    // Tells a bar with no items, as in the text "7" alone, from a bar that was never stored.
    ASSERT_NE(Menus()->MenuGetItems(7), nullptr);
    ASSERT_EQ(items.size(), c.count);
    // back() on an empty vector is undefined.
    if (items.empty()) continue;
    const MENUITEM& i = items.back();
    EXPECT_EQ(i.menu, c.menu);
    EXPECT_EQ(i.link, c.link);
    EXPECT_EQ(i.kind, c.kind);
    EXPECT_EQ(i.flags, c.flags);
    EXPECT_EQ(i.key, c.key);
    EXPECT_EQ(Text(i.label), Text(c.label));
    EXPECT_EQ(Text(i.accelText), Text(c.accel));
    EXPECT_EQ(Text(i.imageText), Text(c.imageText));
    EXPECT_EQ(Text(i.command), Text(c.command));
    // Parsing fills in the image's name only; the image pointer stays null.
    EXPECT_EQ(i.image, nullptr);
  }
}

TEST_F(MenuMgr, BarNumbers) {
  ASSERT_EQ(AsInt(Menus()->Msg(MSG_MenuParse, MpPtr(u"7\n2,0,0,Keep,,x\n"))), 1);
  const MENUITEM* kept = Menus()->MenuGetItems(7);
  // Bars run from 1 to 63. Refused are 0, 64 and above, negative, non-numeric and overflowing
  // numbers, an empty text and a null pointer.
  const char16_t* refused[] = {u"0\n2,0,0,A,,x\n",   u"70\n2,0,0,A,,x\n",
                               u"64\n2,0,0,A,,x\n",  u"-7\n2,0,0,A,,x\n",
                               u"abc\n2,0,0,A,,x\n", u"",
                               u"99999999999999\n",  nullptr};
  for (const char16_t* text : refused) {
    EXPECT_EQ(AsInt(Menus()->Msg(MSG_MenuParse, MpPtr(text))), 0);
    // Comparing the pointer shows that a refused text leaves the old table itself in place, not an
    // equal copy.
    EXPECT_EQ(Menus()->MenuGetItems(7), kept);
    EXPECT_EQ(Text(Items(7).at(0).label), u"Keep");
  }
  // 0, 64 and -1 are out of range; 8 and 63 are valid but not loaded yet. Both kinds answer null.
  for (int32_t bar : {0, 64, -1, 8, 63}) EXPECT_EQ(Menus()->MenuGetItems(bar), nullptr) << bar;
  // The bar's edges; a second text of a bar replaces the first whole.
  EXPECT_EQ(AsInt(Menus()->Msg(MSG_MenuParse, MpPtr(u"63\n2,0,0,Last,,x\n"))), 1);
  EXPECT_EQ(Text(Items(63).at(0).label), u"Last");
  EXPECT_EQ(AsInt(Menus()->Msg(MSG_MenuParse, MpPtr(u"7\n3,0,0,New,,y\n3\n"))), 1);
  ASSERT_EQ(Items(7).size(), 2u);
  EXPECT_EQ(Text(Items(7)[0].label), u"New");
}

TEST_F(MenuMgr, AcceleratorsRunTheirCommand) {
  bool shift = false, ctrl = false, alt = false;
  Recorder wm, scripts;
  // Captures the three flags by reference, so each case sets the modifier state by assigning them.
  wm.answer = [&](MSGID id, MPPTR) -> void* {
    if (id == MSG_WMgrIsShiftDown) return RtnBool(shift);
    if (id == MSG_WMgrIsCtrlDown) return RtnBool(ctrl);
    if (id == MSG_WMgrIsAltDown) return RtnBool(alt);
    return nullptr;
  };
  Put(hScriptMgr, &scripts);
  ASSERT_EQ(AsInt(Menus()->Msg(
                MSG_MenuParse,
                MpPtr(u"9\n2,0,0,Save\t^S,,|SAVE;\n2,0,0,Quit\tAlt+Q,,|EXIT;\n2,0,0,Nothing\tF2,,\n"))),
            1);
  Put(hWinMgr, &wm);
  struct Case {
    int32_t bar;
    uint16_t key;
    bool shift, ctrl, alt;
    int32_t answer;
    const char16_t* command;
  };
  // An extra Shift does not stop ^S, but a missing Ctrl or Alt stops its item. 'S' with Ctrl finds
  // nothing, because the item's key is 0x13. F2 matches an item whose command is empty, so nothing
  // runs and the answer is false.
  const Case cases[] = {
      {9, 0x13, false, true, false, 1, u"|SAVE;"},  {9, 0x13, true, true, false, 1, u"|SAVE;"},
      {9, 0x13, false, false, false, 0, nullptr},   {9, u'S', false, true, false, 0, nullptr},
      {9, u'Q', false, false, true, 1, u"|EXIT;"},  {9, u'Q', false, false, false, 0, nullptr},
      {9, 0xF102, false, false, false, 0, nullptr}, {9, 0, false, false, false, 0, nullptr},
      {8, 0x13, false, true, false, 0, nullptr},    {64, 0x13, false, true, false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bar << " " << c.key << " " << c.ctrl);
    shift = c.shift, ctrl = c.ctrl, alt = c.alt;
    // Without this the commands of earlier cases would be counted again.
    scripts.got.clear();
    EXPECT_EQ(Menus()->MenuFindCmd(c.bar, c.key), c.answer != 0);
    const std::vector<MPPTR> ran = scripts.Args(MSG_ScriptRunText);
    ASSERT_EQ(ran.size(), c.command ? 1u : 0u);
    if (c.command) {
      // The recorder kept the raw argument, so the text is read after MenuFindCmd has returned and
      // must still exist then.
      EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(ran[0])), c.command);
    }
  }
  EXPECT_FALSE(AsBool(Menus()->Msg(MSG_MenuFindCmd, 0)));
}

TEST_F(MenuMgr, PackEntriesAndFiles) {
  // A stored entry is read within its size: no terminator follows it.
  const std::string text = "11 from a pack\n2,0,0,Packed,,x\n";
  std::vector<uint8_t> stored(text.begin(), text.end());
  // Equal stored and original sizes mark an entry that is not compressed.
  MSGS_PackOnFile entry{nullptr, stored.data(), static_cast<int32_t>(stored.size()),
                        static_cast<int32_t>(stored.size())};
  Menus()->Msg(MSG_PackOnFile, MpPtr(&entry));
  ASSERT_EQ(Items(11).size(), 1u);
  EXPECT_EQ(Text(Items(11)[0].label), u"Packed");
  // Compressed or broken entries are not menus.
  const std::string other = "12\n2,0,0,A,,x\n";
  std::vector<uint8_t> bytes(other.begin(), other.end());
  // 4 against 20 stands for a compressed entry, -1 for a broken one.
  for (auto [s, o] : {std::pair{4, 20}, std::pair{-1, -1}}) {
    MSGS_PackOnFile e{nullptr, bytes.data(), s, o};
    Menus()->Msg(MSG_PackOnFile, MpPtr(&e));
    EXPECT_EQ(Menus()->MenuGetItems(12), nullptr);
  }
  // Files: a missing file, and a record that is not a file.
  EXPECT_EQ(Load(u"/nonexistent/folder/x.mnu"), 0);
  const std::u16string path = Wide(std::string(VELMORA_SOURCE_DIR) + "/resources/pack/minimal.mnu");
  // The same path names a loadable file, so only the folder type can be the reason for the
  // refusal.
  MSGS_SysOnFile folder{path.c_str(), SYS_ENUM_FOLDER, 0};
  EXPECT_EQ(AsInt(Menus()->Msg(MSG_MenuLoad, MpPtr(&folder))), 0);
  EXPECT_EQ(Menus()->MenuGetItems(1), nullptr);
  // A path of 5000 characters has to fail like a missing file.
  EXPECT_EQ(Load(std::u16string(5000, u'a')), 0);
}

}  // namespace

}  // namespace menu_mgr_test
