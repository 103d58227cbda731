/*
 * Exercises the resource manager by feeding it scripts from strings, files and packs, then reading
 * back the texts, pictures and byte arrays they leave under their ids. An id joins a table number
 * and an item number, and a plain number such as 400 reads table 0. Managers are found through the
 * global slots in pgp, so the tests share that state with the code they call. The order of calls
 * matters: the resource manager is created on first use, and a pack has to be registered before
 * that for its scripts to be read at creation.
 */
#include "services/resources/tests/PackTestUtil.h"
#include "tarnc/Array.h"
#include "tarnc/Image.h"

namespace rsc_mgr_test {

using packtest::MakePack;
using packtest::W;

namespace {

// Answers the plug-in manager's module-slot question from a table.
class FakeXPMgr : public IMObject {
 public:
  // The module id travels in mp itself, cast to a number, not behind a pointer. Id 4101 gets slot
  // 17 and other ids get -1, which stands for no slot. Messages other than this one answer null.
  void* Msg(MSGDISPATCH) override {
    if (idMsg != (MSGC_XP | 0x02)) return nullptr;
    return RtnInt(static_cast<int32_t>(mp) == 4101 ? 17 : -1);
  }
};

// Adds a pack manager and a lazily made resource manager to the shared fixture. Neither pointer is
// released here: the base TearDown releases both managers through their pgp slots, the resource
// manager first.
class RscMgrTest : public packtest::Fixture {
 protected:
  void SetUp() override {
    // The base has to run first, because it resets the pgp slots and creates the services object;
    // managers made earlier would lose their slots.
    Fixture::SetUp();
    m_packs = MakePackMgr();
    ASSERT_NE(m_packs, nullptr);
  }
  // Creation is put off until the first call so that a test can register packs, or check behaviour
  // with no manager at all, beforehand. Later calls return the same object, so tables build up
  // over a test.
  IRscMgr* Rsc() {
    if (!m_rsc) m_rsc = MakeRscMgr();
    return m_rsc;
  }
  // Returns a copy, so the result stays valid when a later parse or allocation moves the table's
  // store.
  std::u16string Text(uint32_t id) { return Rsc()->RscGetText(id); }
  // The pack the program builds in; the manager reads the scripts of every
  // pack registered before it.
  void AddBuiltinPack() {
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    // A failed ASSERT leaves only this helper, not the test that called it. That is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(m_packs->PackAddMem(pack, size));
  }
  bool Parse(const char16_t* s) { return Rsc()->RscParse(s); }

  IPackMgr* m_packs = nullptr;
  IRscMgr* m_rsc = nullptr;
};

// What RscGetText answers for an item or table that does not exist. Comparing against it is how
// the tests show that nothing was stored.
constexpr char16_t kBad[] = u"*bad rsc*";

TEST_F(RscMgrTest, StringLineKeepsItsTextAsWritten) {
  EXPECT_TRUE(Parse(u"XPID 0\n*400,Command [%1]: \nEND\n"));
  // The text is all that follows the comma up to the line end, so the trailing space is part of
  // it.
  EXPECT_EQ(Text(400), u"Command [%1]: ");
  // The manager enters itself in its global slot; the fixture's TearDown depends on this to
  // release it.
  EXPECT_EQ(pgp[hRscMgr], m_rsc);
  EXPECT_EQ(Text(401), kBad);
  // A table that was never opened gives the same marker as a missing item in an existing table.
  EXPECT_EQ(Text(RscId(9, 400)), kBad);
  EXPECT_EQ(Rsc()->RscGetObject(400), nullptr);  // a text is not an object
}

// Whole scripts: the parse's answer and what each leaves stored.
TEST_F(RscMgrTest, ScriptsAnswerAndStore) {
  // The cases run in turn on one manager and table 3 survives between them, so a case that expects
  // a text uses an item number of its own. It also means that "VAR before XPID" fails although
  // table 3 already exists: the current table does not carry over from one parse to the next.
  const struct {
    const char* what;
    const char16_t* script;
    // False does not mean that nothing was stored. In "no END" the parse answers false, yet item
    // 11 stays in the table.
    bool answer;
    // For a rejected number this is the item it would hit if cut to 16 bits: 70000 would become
    // 4464 and -1 would become 65535. Finding the marker there shows that the number was refused
    // and not wrapped.
    uint32_t id;
    const char16_t* text;  // expected at id; kBad for nothing
  } cases[] = {
      {"CR LF and comments", u"// head\r\n\r\nXPID 3 // tail\r\n*7,seven\r\n// *8,no\r\nEND\r\n", true,
       RscId(3, 7), u"seven"},
      {"keywords without case", u"xpid 3\nsvar 9,10,abc\nend\n", true, RscId(3, 9), u"abc"},
      {"CR alone ends lines", u"XPID 3\r*10,ten\rEND", true, RscId(3, 10), u"ten"},
      {"no END", u"XPID 3\n*11,eleven\n", false, RscId(3, 11), u"eleven"},
      {"VAR before XPID", u"VAR 12,8\nXPID 3\nEND\n", false, RscId(3, 12), kBad},
      {"string before XPID", u"*13,early\nXPID 3\n*14,late\nEND\n", false, RscId(3, 13), kBad},
      {"unknown keyword", u"XPID 3\nTEXT 15,x\n*15,after\nEND\n", false, RscId(3, 15), kBad},
      {"END inside a line is text", u"XPID 3\n*16,END\nEND\n", true, RscId(3, 16), u"END"},
      {"empty text", u"XPID 3\n*17,\nEND\n", true, RscId(3, 17), u""},
      {"item out of range", u"XPID 3\n*70000,x\nEND\n", false, RscId(3, 70000 & 0xFFFF), kBad},
      {"negative item", u"XPID 3\n*-1,x\nEND\n", false, RscId(3, 0xFFFF), kBad},
      {"item without number", u"XPID 3\n*,x\nEND\n", false, RscId(3, 0), kBad},
      {"XPID without number", u"XPID\n*18,x\nEND\n", false, RscId(3, 18), kBad},
      {"XPID that is no slot", u"XPID -4\n*19,x\nEND\n", false, RscId(3, 19), kBad},
      {"VAR without size", u"XPID 3\nVAR 20\nEND\n", false, RscId(3, 20), kBad},
      {"VAR with negative size", u"XPID 3\nVAR 21,-5\nEND\n", false, RscId(3, 21), kBad},
      {"IMAGE without name", u"XPID 3\nIMAGE 22\nEND\n", false, RscId(3, 22), kBad},
      {"IMAGE with open quote", u"XPID 3\nIMAGE 23,\"x.png\nEND\n", false, RscId(3, 23), kBad},
      {"MLTEXT without item", u"XPID 3\nMLTEXT\nx\n*\nEND\n", false, RscId(3, 0), kBad},
  };
  for (const auto& c : cases) {
    // Parse has to come before the lookup below, and EXPECT lets the remaining cases run after a
    // failure.
    EXPECT_EQ(Parse(c.script), c.answer) << c.what;
    EXPECT_EQ(Text(c.id), c.text) << c.what;
  }
}

// A text longer than its size keeps that many units, and a terminator
// behind them.
TEST_F(RscMgrTest, SvarTextIsCutToItsSizeAndTerminated) {
  // The size counts UTF-16 units without the terminator: abc with size 2 gives ab, and with size 0
  // gives an empty text. Item 7 directly follows the cut item 8, so a missing terminator or an
  // overrun between them could show up in either text.
  ASSERT_TRUE(Parse(
      u"XPID 4\nSVAR 3,10,abc\nSVAR 4,2,abc\nSVAR 5,0,abc\nSVAR 6,4,abc\nSVAR 8,3,abcd\n*7,next\nEND\n"));
  EXPECT_EQ(Text(RscId(4, 3)), u"abc");
  EXPECT_EQ(Text(RscId(4, 4)), u"ab");
  EXPECT_EQ(Text(RscId(4, 5)), u"");
  EXPECT_EQ(Text(RscId(4, 6)), u"abc");
  EXPECT_EQ(Text(RscId(4, 7)), u"next");
  EXPECT_EQ(Text(RscId(4, 8)), u"abc");
}

// Only a line holding a lone star closes the block, so END inside it is plain text and "*2,after"
// behind it is an ordinary string line. CR LF within the block is stored as LF, and a block closed
// at once gives an empty text, not a missing one.
TEST_F(RscMgrTest, MltextRunsToTheStarLine) {
  ASSERT_TRUE(Parse(u"XPID 5\nMLTEXT 1\nDIALOG2,800\r\n{\nEND\n*\n*2,after\nMLTEXT 3\n*\nEND\n"));
  EXPECT_EQ(Text(RscId(5, 1)), u"DIALOG2,800\r\n{\nEND\n");
  EXPECT_EQ(Text(RscId(5, 2)), u"after");
  EXPECT_EQ(Text(RscId(5, 3)), u"");
  // A block that reaches the end of the text is incomplete and not kept.
  EXPECT_FALSE(Parse(u"XPID 5\n*4,kept\nMLTEXT 6\nline one\nline two\n"));
  // Items finished before the broken block stay, even though the parse as a whole answered false.
  EXPECT_EQ(Text(RscId(5, 4)), u"kept");
  EXPECT_EQ(Text(RscId(5, 6)), kBad);
}

TEST_F(RscMgrTest, LongLineEndsTheParse) {
  std::u16string script = u"XPID 6\n*1,short\n*2,";
  // With its prefix "*2," this line is 5003 characters long. The parse stops there: item 1 from
  // before it is kept, while the long item and the one after it are not stored.
  script.append(5000, u'x');
  script += u"\n*3,later\nEND\n";
  EXPECT_FALSE(Parse(script.c_str()));
  EXPECT_EQ(Text(RscId(6, 1)), u"short");
  EXPECT_EQ(Text(RscId(6, 2)), kBad);
  EXPECT_EQ(Text(RscId(6, 3)), kBad);
  // 4095 characters are still one line.
  script = u"XPID 6\n*4,";
  // The prefix "*4," takes 3 of the 4095 characters, which leaves 4092 for the text, the size
  // expected below.
  script.append(4095 - 3, u'y');
  script += u"\nEND\n";
  EXPECT_TRUE(Parse(script.c_str()));
  EXPECT_EQ(Text(RscId(6, 4)).size(), 4092u);
}

TEST_F(RscMgrTest, PluginTablesFollowTheModuleSlot) {
  // Without the plug-in manager the slots are handed out the same way.
  ASSERT_TRUE(Parse(u"XPID 4109\n*12,network\nEND\n"));
  // A second parse with the same module id has to reach the table the first one got, not open a
  // new one.
  ASSERT_TRUE(Parse(u"XPID 4109\n*13,again\nEND\n"));
  uint32_t table = 0;
  // The test does not assume which slot was handed out, so it looks for the table by its content.
  // The search starts at 16, so 0 can stand for not found.
  for (uint32_t t = 16; t < 256 && !table; ++t)
    if (Text(RscId(t, 12)) == u"network") table = t;
  ASSERT_NE(table, 0u);
  EXPECT_EQ(Text(RscId(table, 13)), u"again");

  FakeXPMgr xp;
  // From here on the fake's answer picks the table: 4101 goes to table 17, and the -1 for 4200
  // makes the parse fail.
  pgp[hXPMgr] = &xp;
  EXPECT_TRUE(Parse(u"XPID 4101\n*12,commands\nEND\n"));
  EXPECT_EQ(Text(RscId(17, 12)), u"commands");
  EXPECT_FALSE(Parse(u"XPID 4200\n*12,no slot\nEND\n"));  // a full slot table answers -1
  // xp lives on this function's stack, so the slot must be emptied before it goes away. The checks
  // above are EXPECTs, which do not return early and so cannot skip this line.
  pgp[hXPMgr] = nullptr;
}

TEST_F(RscMgrTest, AllocPadsTheStoreToEightBytes) {
  ASSERT_TRUE(Parse(u"XPID 7\nVAR 1,13\nEND\n"));
  auto* first = static_cast<uint8_t*>(Rsc()->RscAlloc(RscId(7, 2), 8));
  ASSERT_NE(first, nullptr);
  // Pointers are valid until the table grows, so fetch the first item again.
  auto* var = reinterpret_cast<uint8_t*>(Rsc()->RscGetText(RscId(7, 1)));
  // The 13 bytes of item 1 are rounded up to 16, so the next allocation begins 16 bytes behind it.
  EXPECT_EQ(first - var, 16);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(var[i], 0);
  EXPECT_EQ(Rsc()->RscAlloc(RscId(8, 1), 8), nullptr);  // no such table
  // VAR reserves plain bytes; asking for them as an object gives null, as it does for a text.
  EXPECT_EQ(Rsc()->RscGetObject(RscId(7, 1)), nullptr);

  Rsc()->RscInitAlertVars();  // table 0 is not there yet
  EXPECT_EQ(Text(RSC_ALERT_TITLE), kBad);
  // An XPID line alone is enough to create the table, so the second RscInitAlertVars call has
  // somewhere to put its buffers.
  ASSERT_TRUE(Parse(u"XPID 0\nEND\n"));
  Rsc()->RscInitAlertVars();
  auto* title = reinterpret_cast<uint8_t*>(Rsc()->RscGetText(RSC_ALERT_TITLE));
  auto* text = reinterpret_cast<uint8_t*>(Rsc()->RscGetText(RSC_ALERT_TEXT));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(title) % 8, 0u);
  // The distance is in bytes: the title buffer takes 512, which is room for 256 UTF-16 units, and
  // the text buffer follows directly.
  EXPECT_EQ(text - title, 512);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(text[i], 0);
}

TEST_F(RscMgrTest, ScriptFilesNameTheirFolderAndFiles) {
  // The width of 3 is what identifies this picture when it is read back below.
  MRef<IImage> img(MakeImage(3, 2));
  ASSERT_TRUE(img->ImgSaveFileA((m_dir / "dot.png").c_str()));
  Write("blob.bin", std::string("\x01\x02\x03", 3));
  // Covers both spellings of IMAGE, with and without the comma, names relative to the script's
  // folder, a name with a path variable, and files that do not exist.
  Write("app.rsc",
        "XPID 2\nIMAGE 1,\"dot.png\"\nIMAGE 2\"dot.png\"\nIMAGE 3, \"none.png\"\nDATA 4,\"blob.bin\"\n"
        "DATA 5,\"%RscPath/blob.bin\"\nDATA 6,\"none.bin\"\nEND\n");
  // Drops earlier lines so that Logged can only match what this load writes.
  m_sys.log.clear();
  // The load succeeds although none.png and none.bin are missing: a file that cannot be found
  // leaves its item empty without failing the script.
  EXPECT_TRUE(Rsc()->RscLoadFile(u"%RscPath/app.rsc"));
  EXPECT_TRUE(m_sys.Logged((u"Loading .rsc file: " + W((m_dir / "app.rsc").string())).c_str()));
  // Item 0 of table 0 holds the script's folder as the caller wrote it, variable unexpanded and
  // slash included, whereas the log line above shows the expanded path.
  EXPECT_EQ(Text(0), u"%RscPath/");
  EXPECT_EQ(Text(1), u"");

  for (uint32_t item : {1u, 2u}) {
    auto* got = static_cast<IImage*>(Rsc()->RscGetObject(RscId(2, item)));
    ASSERT_NE(got, nullptr) << item;
    EXPECT_EQ(got->ImgGetRaster()->width, 3);
  }
  EXPECT_EQ(Rsc()->RscGetObject(RscId(2, 3)), nullptr);
  for (uint32_t item : {4u, 5u}) {
    auto* data = static_cast<IArray*>(Rsc()->RscGetObject(RscId(2, item)));
    ASSERT_NE(data, nullptr) << item;
    ASSERT_EQ(data->ArCount(), 3u);
    EXPECT_EQ(static_cast<uint8_t*>(data->ArData())[2], 3);
  }
  EXPECT_EQ(Rsc()->RscGetObject(RscId(2, 6)), nullptr);

  m_sys.log.clear();
  EXPECT_FALSE(Rsc()->RscLoadFile(u"%RscPath/missing.rsc"));
  // The line is logged even when the file cannot be loaded, so its presence does not mean success.
  EXPECT_TRUE(m_sys.Logged(u"Loading .rsc file: "));
  // Text loaded from memory has no folder.
  EXPECT_TRUE(
      Rsc()->RscLoadText("XPID 2\n*7,Gr\xC3\xBC\xC3\x9F"
                         "e\nEND\n"));
  // The bytes are read as UTF-8, two for each of the special letters. The literal is split before
  // the e because a hex escape would otherwise take that letter as another digit.
  EXPECT_EQ(Text(RscId(2, 7)), u"Gr\u00FC\u00DFe");
  // The folder left by the earlier file load is cleared, not kept.
  EXPECT_EQ(Text(0), u"");
}

TEST_F(RscMgrTest, BuiltinPackGivesTheFrameworkTable) {
  // This has to come before the first Text or Rsc call, since that call creates the manager.
  ASSERT_NO_FATAL_FAILURE(AddBuiltinPack());
  const struct {
    uint32_t id;
    const char16_t* text;
  } texts[] = {{413, u"Return"},
               {430, u"0-All Files"},
               {460, u"Close this window"},
               {461, u"Maximize this window"},
               {462, u"Minimize this window"},
               {467, u"Continue"},
               {485, u"Restore this window"}};
  for (const auto& t : texts) EXPECT_EQ(Text(t.id), t.text) << t.id;
  // rfind with start 0 can only match at the beginning, so this is a prefix test; the rest of the
  // dialog text is left open.
  EXPECT_EQ(Text(902).rfind(u"DATAGRID,600,", 0), 0u);
  EXPECT_NE(Text(909).find(u"COMBOBOX,610,"), std::u16string::npos);
  for (uint32_t id : {2u, 13u, 20u, 21u, 28u, 29u, 33u, 34u, 39u, 40u, 44u, 46u, 67u, 78u, 79u, 91u, 92u}) {
    auto* img = static_cast<IImage*>(Rsc()->RscGetObject(id));
    ASSERT_NE(img, nullptr) << id;
    EXPECT_TRUE(img->ImgIsImage()) << id;
  }
  EXPECT_EQ(static_cast<IImage*>(Rsc()->RscGetObject(34))->ImgGetRaster()->width, 141);
  auto* bidi = static_cast<IArray*>(Rsc()->RscGetObject(90));
  ASSERT_NE(bidi, nullptr);
  // One byte for each 16-bit value, so a UTF-16 unit can serve directly as the index, as in the
  // next check.
  EXPECT_EQ(bidi->ArCount(), 65536u);
  EXPECT_EQ(static_cast<uint8_t*>(bidi->ArData())[0x05D0], 2);
  EXPECT_EQ(Text(0), u"");
}

// Every prompt and alert text the requests and commands fetch from the
// framework table by its plain number, as the built-in pack gives it: a
// missing one would show the marker in its place.
TEST_F(RscMgrTest, BuiltinPackGivesThePromptsOfRequestsAndCommands) {
  ASSERT_NO_FATAL_FAILURE(AddBuiltinPack());
  // The texts are compared whole, so trailing spaces count: 400 ends in a space after its colon
  // and 408 does not. A changed prompt in the pack needs the same change here.
  const struct {
    uint32_t id;
    const char16_t* text;
  } texts[] = {
      // The command line and the root command's alerts.
      {400, u"Command [%1]: "},
      {401, u"Unknown command: "},
      {402, u"Command not valid for current document: "},
      {506, u"Command unsupported "},
      {2000, u"Unable to complete command:"},
      {2001, u"Unable to create entity in this type of document"},
      {2002, u"You must pick a circle for this command"},
      {2003, u"You must pick an entity for this command"},
      {2004, u"You must pick a 2nd entity for this command"},
      // Picking, boxes, distances, depths and the point modifiers.
      {404, u"Pick entities (%1 selected): "},
      {405, u"Pick in window (%1 selected): "},
      {409, u"Pick by color (%1 selected): "},
      {429, u"Pick Object Id (%1 selected):"},
      {408, u"Opposite corner:"},
      {481, u"Distance to point:"},
      {415, u"Depth [%1]:"},
      {487, u"Pick %1 reference entity:"},
      {488, u"% along:"},
      {489, u"Distance along:"},
      {490, u"Bearing to point:"},
      {491, u"Same X as prior point:"},
      {492, u"Same Y as prior point:"},
      {493, u"Same Z as prior point:"},
      {501, u"Angle delta to entity:"},
      {535, u"@ Reference Point:"},
      {536, u"Fixed distance:"},
      {537, u"Fixed distance towards point:"},
      {538, u"Intersect 1st entity:"},
      {539, u"Intersect with 2nd entity:"},
      // The engine's commands.
      {406, u"New view center: "},
      {407, u"Window corner:"},
      {410, u"Move from point:"},
      {411, u"Move to point:"},
      {412, u"Dynpan: Shift=zoom, R=roll, P=pitch, Y=yaw, F=forward"},
      {414, u"Color [dialog]:"},
      {440, u"Drag origin point:"},
      {441, u"Pick object:"},
      {442, u"Pick object to resize:"},
      {443, u"Resize object:"},
      {444, u"Left button down to drag view"},
      {451, u"Pick Edit Object:"},
      {453, u"Alert dialog title:"},
      {454, u"Alert dialog text:"},
      {455, u"Tooltip text:"},
      {456, u"File name [dialog]:"},
      {457, u"SWITCH cannot find old document to switch out."},
      {458, u"Script name [dialog]:"},
      {459, u"Layer name [dialog]:"},
      {463, u"Drag to position"},
      {464, u"Drag and drop on object"},
      {469, u"Drag window from any point inside the window"},
      {482, u"Pick entities to copy:"},
      {483, u"Copy from:"},
      {484, u"Copy to:"},
      {486, u"Display metadata for entity:"},
      {499, u"Entity to edit:"},
      {500, u"New line endpoint:"},
      {502, u"Move path node (use LEFT / RIGHT / DEL / INS):"},
      {503, u"Add node to path (use LEFT / RIGHT / INS):"},
      {504, u"Starting point: "},
      {505, u"Next point: "},
      {508, u"Toolbar Name:"},
      {509, u"Image center [Send to Clipboard]:"},
      {510, u"Image edge [SHIFT = move]:"},
      {515, u"URL:"},
      {516, u"Insert part at (INS = options):"},
      {524, u"New Document Name:"},
      // The script statements' requests.
      {525, u"Variable Name:"},
      {526, u"Text:"},
      {528, u"Value:"},
      {529, u"Distance:"},
      {530, u"Bearing:"},
      {531, u"Angle:"},
      {532, u"Text line:"},
      {533, u"Pick entities:"},
      {534, u"Pick Entity:"},
      {542, u"Label: "},
      // The command plug-ins' texts of the framework table.
      {494, u"Entity to split:"},
      {495, u"Split at point[pick pt]:"},
      {496, u"Entity to break:"},
      {497, u"Break from point[pick pt]:"},
      {498, u"Break to point:"},
      {507, u"Sound File Name:"},
      {511, u"Width in pixels [%1w %2h]:"},
      {512, u"Height in pixels:"},
      {513, u"Save image to file[dialog]:"},
      {522, u"Directory Path [prior path]:"},
      {523, u"New Directory Name:"},
      {543, u"Entity to trim to:"},
      {544, u"Entity to trim:"},
      {545, u"Trim to point:"},
      {546, u"Trim to Int of:"},
      {547, u"Trim to Int with:"},
      {548, u"Trim to length:"},
      {549, u"Pick bounding entity (%1 selected):"},
      {550, u"Entity to trim:"},
  };
  // EXPECT with the id in the message reports every wrong text in one run instead of stopping at
  // the first.
  for (const auto& t : texts) EXPECT_EQ(Text(t.id), t.text) << t.id;
}

TEST_F(RscMgrTest, PackScriptsAreReadWhenTheirSizesAgree) {
  // Only a.rsc should be read. The 5 makes the original size of b.RSC 26 against 21 stored bytes,
  // so the sizes disagree and it is skipped; c.txt holds a valid script but lacks the extension.
  const std::vector<uint8_t> pack = MakePack({{"a.rsc", "XPID 8\n*1,plain\nIMAGE 2,\"p.png\"\nEND\n"},
                                              {"b.RSC", "XPID 8\n*3,packed\nEND\n", 5},
                                              {"c.txt", "XPID 8\n*4,not a script\nEND\n"},
                                              {"p.png", ""}});
  ASSERT_TRUE(m_packs->PackAddMem(pack.data(), static_cast<uint32_t>(pack.size())));
  // Called for its effect: creating the manager now makes it read the scripts of the pack
  // registered above.
  Rsc();
  EXPECT_EQ(Text(RscId(8, 1)), u"plain");
  EXPECT_EQ(Rsc()->RscGetObject(RscId(8, 2)), nullptr);  // an empty picture decodes to nothing
  EXPECT_EQ(Text(RscId(8, 3)), kBad);
  EXPECT_EQ(Text(RscId(8, 4)), kBad);
  // Offering the pack again reads its scripts again.
  ASSERT_TRUE(Parse(u"XPID 8\n*1,changed\nEND\n"));
  // Item 1 was changed just before, so the old text can only return if the pack's script is read
  // again and replaces the stored item.
  m_packs->PackEnum(nullptr, m_rsc, MSG_PackOnPack);
  EXPECT_EQ(Text(RscId(8, 1)), u"plain");
}

// The helpers with a built-in text fetch through RscTextOr: a text the
// tables lack is the fallback, never the manager's marker.
TEST_F(RscMgrTest, TextOrFallsBackOnATextTheTablesLack) {
  // Must stay ahead of the first Parse or Rsc call, because those create the manager whose absence
  // is tested here.
  EXPECT_EQ(std::u16string(RscTextOr(RscId(3, 1), u"built in")), u"built in") << "without a resource manager";
  // Item 3 differs from the marker only by the missing final star, so a test for the marker's
  // beginning alone would wrongly treat it as missing.
  ASSERT_TRUE(Parse(u"XPID 3\n*1,stored\n*2,\n*3,*bad rsc\nEND\n"));
  const struct {
    const char* what;
    uint32_t id;
    const char16_t* want;
  } cases[] = {
      {"a stored text", RscId(3, 1), u"stored"},
      {"an empty text", RscId(3, 2), u"built in"},
      {"a text like the marker", RscId(3, 3), u"*bad rsc"},
      {"an item the table lacks", RscId(3, 4), u"built in"},
      {"a table that is not loaded", RscId(9, 1), u"built in"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(RscTextOr(c.id, u"built in")), c.want) << c.what;
  // A null fallback is handed back as it is, so callers may pass null to learn that there is no
  // text.
  EXPECT_EQ(RscTextOr(RscId(3, 4), nullptr), nullptr);

  // What callers without a fallback of their own test for.
  EXPECT_TRUE(RscTextMissing(nullptr));
  EXPECT_TRUE(RscTextMissing(Rsc()->RscGetText(RscId(3, 4))));
  // An empty text counts as present here, although RscTextOr replaces it with the fallback. The
  // two helpers differ on this point.
  EXPECT_FALSE(RscTextMissing(Rsc()->RscGetText(RscId(3, 2))));
  EXPECT_FALSE(RscTextMissing(Rsc()->RscGetText(RscId(3, 1))));
}

}  // namespace

}  // namespace rsc_mgr_test
