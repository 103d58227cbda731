/*
 * Checks the palette manager through its messages, with fake colour tables standing for the
 * document and the default document. The fixture makes a fresh manager for each test, and most
 * tests run a table of values through Resolve or Send and compare the answers. Print flags and the
 * global manager slot outlast a single manager, so tests that touch them have to put them back.
 * The expected colours rest on the contents of the built-in tables.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tarnc.h"

namespace {

// A document's colour table: colours by index, 0x80 where it has none and
// 0xFFFFFF beyond its size, as the drawing documents answer.
class FakeColorTable : public IMObject {
 public:
  std::map<uint32_t, uint32_t> colors;
  uint32_t size = 0x1000;
  // False makes the table answer as absent while its colours stay in place, so a test can switch
  // it off and on.
  bool exists = true;
  // Writes are only recorded here; colors does not change, so a later lookup does not see them.
  std::vector<MSGS_ColorTblSet> sets;

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_ColorTblExists:
        return RtnBool(exists);
      case MSG_ColorTblGet: {
        const auto index = static_cast<uint32_t>(mp);
        if (index >= size) return RtnU32(0xFFFFFF);
        auto it = colors.find(index);
        return RtnU32(it == colors.end() ? PAL_UNKNOWN : it->second);
      }
      case MSG_ColorTblSet:
        sets.push_back(*MPARMPTR(const MSGS_ColorTblSet*));
        return RtnBool(true);
    }
    return nullptr;
  }
};

class PaletteMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    m_pal = MakePaletteMgr();
    ASSERT_NE(m_pal, nullptr);
  }
  void TearDown() override {
    // The print flags outlive the manager, so one left on would change the colours of the next
    // test.
    m_pal->Msg(MSG_PalSetAllBlack, 0);
    m_pal->Msg(MSG_PalSetWhiteBlack, 0);
    m_pal->Release();
    // The destructor empties the slot only if it still names this manager, so this fails when
    // another one was left there.
    EXPECT_EQ(pgp[hPaletteMgr], nullptr);
    InitGPPtrs();
  }
  uint32_t Resolve(uint32_t v) { return m_pal->PalResolve(v); }
  uint32_t Send(MSGID id, MPPTR mp = 0) { return AsU32(m_pal->Msg(id, mp)); }
  uint32_t* Table(uint32_t ref) { return static_cast<uint32_t*>(m_pal->Msg(MSG_PalGetTablePtr, ref)); }
  // Gives 1 only when a document's table took the colour; a store into the manager's own tables
  // gives 0.
  uint32_t SetEntry(uint32_t ref, uint32_t color) {
    MSGS_PalSetEntry r{ref, color};
    return Send(MSG_PalSetEntry, MpPtr(&r));
  }

  IPaletteMgr* m_pal = nullptr;
  FakeColorTable m_doc, m_dflt;
};

TEST_F(PaletteMgrTest, ResolvesThroughTheBuiltInTables) {
  struct Case {
    uint32_t value, color;
  };
  const Case cases[] = {
      {0xFF123456, 0xFF123456}, {0x01000000, 0x01000000},          {0, 0},
      {0x00000103, 0xFFFF0000},  // palette 1 entry 3
      {0x00000030, 0xFFC0C0C0},  // palette 0: 0x30 -> 0x01 -> grey
      {0x00000039, 0xFFFFE2D6},  // 0x39 -> 0x31
      {0x000000C2, 0xFFFFF7E2},  // into palette 1 entry 0x4F
      {0x00000025, 0},           // an entry that holds no colour
      {0x00000080, 0xFF808080}, {0x00000000 | 0x0200, 0xFF000000}, {0x000002FF, 0xFFFFFFFF},
      {0x00000500, 0xFF808080},  // palettes 3 and up hold 0x80 at first
      {0x00001005, 0xFF808080},  // a document palette without a colour table
      {0x000001F0, 0xFF1C1C1C},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.value), c.color) << std::hex << c.value;
}

TEST_F(PaletteMgrTest, PrintFlagsAndDimMode) {
  struct Case {
    MSGID on, off;
    uint32_t value, color;
  };
  // White has to match in all 32 bits, so 0xFFFFFFFE and 0x7FFFFFFF stay as they are. Dimming
  // halves only the top byte, so 0x01ABCDEF ends with 0 there.
  const Case cases[] = {
      {MSG_PalSetAllBlack, MSG_PalSetAllBlack, 0xFF00FF00, 0xFF000000},
      {MSG_PalSetAllBlack, MSG_PalSetAllBlack, 0, 0xFF000000},
      {MSG_PalSetWhiteBlack, MSG_PalSetWhiteBlack, 0xFFFFFFFF, 0xFF000000},
      {MSG_PalSetWhiteBlack, MSG_PalSetWhiteBlack, 0x000002FF, 0xFF000000},
      {MSG_PalSetWhiteBlack, MSG_PalSetWhiteBlack, 0xFFFFFFFE, 0xFFFFFFFE},
      {MSG_PalSetWhiteBlack, MSG_PalSetWhiteBlack, 0x7FFFFFFF, 0x7FFFFFFF},
      {MSG_PalDimOn, MSG_PalDimOff, 0xFF00FF00, 0x7F00FF00},
      {MSG_PalDimOn, MSG_PalDimOff, 0x01ABCDEF, 0x00ABCDEF},
      {MSG_PalDimOn, MSG_PalDimOff, 0x00000103, 0x7FFF0000},
  };
  for (const Case& c : cases) {
    const bool dim = c.on == MSG_PalDimOn;
    EXPECT_EQ(Send(c.on, 1), 0u);  // previous state, or nothing for the dim switch
    if (dim) {
      EXPECT_EQ(Send(MSG_PalIsDim), 1u);
    }
    EXPECT_EQ(Resolve(c.value), c.color) << std::hex << c.value;
    // The print switches answer with the state before the call, here on; the dim switch has no
    // such answer.
    EXPECT_EQ(Send(c.off, 0), dim ? 0u : 1u);
    EXPECT_EQ(Send(MSG_PalIsDim), 0u);
    EXPECT_EQ(Resolve(0xFF00FF00), 0xFF00FF00u);
  }
  // The flags belong to the library: a second manager sees them.
  Send(MSG_PalSetAllBlack, 1);
  IPaletteMgr* other = MakePaletteMgr();
  EXPECT_EQ(other->PalResolve(0xFF00FF00), 0xFF000000u);
  other->Release();
  // The second manager took the slot when it was made and emptied it when it went, so the
  // fixture's own is put back.
  pgp[hPaletteMgr] = m_pal;
}

TEST_F(PaletteMgrTest, FollowsTheDocumentsColourTable) {
  // Entry 6 leads into the built-in palette 1 and entry 7 back into the document: 0x1007 goes to
  // 0x1005 and then to 0xFF112233.
  m_doc.colors = {{5, 0xFF112233}, {6, 0x103}, {7, 0x1005}, {0x105, 0xFF0000AA}};
  // Entry 5 differs from the document's, so the result shows which of the two tables answered.
  m_dflt.colors = {{8, 0xFF445566}, {5, 0xFF999999}};
  m_pal->Msg(MSG_PalSetColorTable, MpPtr(&m_doc));
  struct Case {
    uint32_t value, color;
  };
  const Case cases[] = {
      {0x1005, 0xFF112233}, {0x1006, 0xFFFF0000},
      {0x1007, 0xFF112233}, {0x1105, 0xFF0000AA},  // palette 17: index 0x105
      {0x1008, 0xFF808080},                        // no colour, and no default document
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.value), c.color) << std::hex << c.value;

  // Where the document has no colour, or no table, the default document's.
  pgp[hDfltDoc] = &m_dflt;
  EXPECT_EQ(Resolve(0x1008), 0xFF445566u);
  EXPECT_EQ(Resolve(0x1005), 0xFF112233u);
  m_doc.exists = false;
  EXPECT_EQ(Resolve(0x1005), 0xFF999999u);
  m_dflt.exists = false;
  EXPECT_EQ(Resolve(0x1005), 0xFF808080u);

  // With no document table set, the default document is not asked, even though it has a colour for
  // index 5.
  m_pal->Msg(MSG_PalSetColorTable, 0);
  m_doc.exists = m_dflt.exists = true;
  EXPECT_EQ(Resolve(0x1005), 0xFF808080u);
}

// A document answers 0xFFFFFF beyond its table, which is again a reference;
// chains that never end, and cycles, stop at the cap as opaque white.
TEST_F(PaletteMgrTest, EndlessChainsEndAsWhite) {
  m_pal->Msg(MSG_PalSetColorTable, MpPtr(&m_doc));
  // Index 100 is now the first one beyond the table. The answer 0xFFFFFF is a reference whose
  // index lies beyond the table too, so the chain repeats itself.
  m_doc.size = 100;
  EXPECT_EQ(Resolve(0x1000 + 100), PAL_CHAIN_END_COLOR);
  EXPECT_EQ(Resolve(0x00FFFFFF), PAL_CHAIN_END_COLOR);

  // Two entries that name each other.
  m_doc.colors = {{1, 0x1002}, {2, 0x1001}};
  EXPECT_EQ(Resolve(0x1001), PAL_CHAIN_END_COLOR);

  uint32_t table[PAL_ENTRIES];
  // Each entry of palette 3 names the next, and the last wraps round to entry 0.
  for (uint32_t i = 0; i < PAL_ENTRIES; ++i) table[i] = 0x0300 | ((i + 1) & 0xFF);
  MSGS_PalTable t{0x0300, table};
  // The whole table is set because this stores references as they are; single entries would be
  // resolved first.
  ASSERT_EQ(Send(MSG_PalSetTable, MpPtr(&t)), 1u);
  EXPECT_EQ(Resolve(0x0300), PAL_CHAIN_END_COLOR);

  // A long chain within the cap still resolves; one step more does not.
  for (uint32_t n : {PAL_MAX_CHAIN - 1, PAL_MAX_CHAIN}) {
    m_doc.colors.clear();
    m_doc.size = 0x1000;
    // The chain takes n + 1 lookups: n references and then the colour at index n. With
    // PAL_MAX_CHAIN - 1 that just fits the cap; with PAL_MAX_CHAIN a reference is still left over.
    for (uint32_t i = 0; i < n; ++i) m_doc.colors[i] = 0x1000 + i + 1;
    m_doc.colors[n] = 0xFF0000AA;
    EXPECT_EQ(Resolve(0x1000), n < PAL_MAX_CHAIN ? 0xFF0000AAu : PAL_CHAIN_END_COLOR) << n;
  }
  // The cap comes before the print flags.
  Send(MSG_PalSetWhiteBlack, 1);
  // The white that ends the chain is turned black like any other opaque white.
  EXPECT_EQ(Resolve(0x00FFFFFF), 0xFF000000u);
}

TEST_F(PaletteMgrTest, SetEntry) {
  // Palettes 3 to 31 share one table.
  EXPECT_EQ(SetEntry(0x0507, 0xFF010203), 0u);
  for (uint32_t pal = 3; pal < PAL_TABLE_COUNT; ++pal) EXPECT_EQ(Table(pal << 8)[7], 0xFF010203u) << pal;
  EXPECT_EQ(Resolve(0x0307), 0xFF010203u);
  // Palette 2 has a table of its own, so the shared write does not reach it.
  EXPECT_EQ(Table(0x0200)[7], 0xFFFFFFFFu);

  // The colour is resolved before it is stored.
  EXPECT_EQ(SetEntry(0x0105, 0x0103), 0u);
  EXPECT_EQ(Resolve(0x0105), 0xFFFF0000u);

  // A direct colour or no colour as the reference does nothing.
  EXPECT_EQ(SetEntry(0xFF000105, 0xFF0000FF), 0u);
  EXPECT_EQ(SetEntry(0, 0xFF0000FF), 0u);
  // Had 0 been taken as a reference, it would have overwritten this entry.
  EXPECT_EQ(Table(0)[0], 0x81FFFEFDu);

  // Document palettes go to the colour table, when there is one.
  EXPECT_EQ(SetEntry(0x1105, 0xFF0000FF), 0u);
  m_pal->Msg(MSG_PalSetColorTable, MpPtr(&m_doc));
  // The reference becomes index 0x105 and the colour is resolved to 0xFFFF0000 before the document
  // sees either.
  EXPECT_EQ(SetEntry(0x1105, 0x0103), 1u);
  ASSERT_EQ(m_doc.sets.size(), 1u);
  EXPECT_EQ(m_doc.sets[0].index, 0x105);
  EXPECT_EQ(static_cast<uint32_t>(m_doc.sets[0].color), 0xFFFF0000u);
}

TEST_F(PaletteMgrTest, TablesAndTheCurrentColour) {
  uint32_t buffer[PAL_ENTRIES] = {};
  MSGS_PalTable get{0x0100, buffer};
  EXPECT_EQ(Send(MSG_PalGetTable, MpPtr(&get)), 1u);
  EXPECT_EQ(buffer[3], 0xFFFF0000u);
  EXPECT_EQ(buffer[255], 0xFFE8E8E8u);
  // 0x2000 is palette 32, the first without a table.
  MSGS_PalTable beyond{0x2000, buffer};
  EXPECT_EQ(Send(MSG_PalGetTable, MpPtr(&beyond)), 0u);
  EXPECT_EQ(Send(MSG_PalSetTable, MpPtr(&beyond)), 0u);
  MSGS_PalTable noBuffer{0x0100, nullptr};
  EXPECT_EQ(Send(MSG_PalGetTable, MpPtr(&noBuffer)), 0u);
  EXPECT_EQ(Table(0x2000), nullptr);

  // The buffer still holds the copy of palette 1, so palette 2 receives that table with one entry
  // changed.
  buffer[3] = 0xFF00AA00;
  MSGS_PalTable set{0x0200, buffer};
  EXPECT_EQ(Send(MSG_PalSetTable, MpPtr(&set)), 1u);
  EXPECT_EQ(Resolve(0x0203), 0xFF00AA00u);
  // Each manager has its own tables.
  IPaletteMgr* other = MakePaletteMgr();
  EXPECT_EQ(other->PalResolve(0x0203), 0xFF00FF00u);
  other->Release();
  // Making and releasing the other manager left the slot empty.
  pgp[hPaletteMgr] = m_pal;

  EXPECT_EQ(Send(MSG_PalGetCurrent), 0x100u);
  EXPECT_EQ(m_pal->Msg(MSG_PalGetCurrentTable, 0), Table(0x100));
  // The entry number in the current colour does not matter for its table: 0x0203 gives the table
  // of palette 2.
  Send(MSG_PalSetCurrent, 0x0203);
  EXPECT_EQ(Send(MSG_PalGetCurrent), 0x0203u);
  EXPECT_EQ(m_pal->Msg(MSG_PalGetCurrentTable, 0), Table(0x200));
}

TEST_F(PaletteMgrTest, SmallAnswers) {
  EXPECT_EQ(pgp[hPaletteMgr], m_pal);
  EXPECT_EQ(Send(MSG_PalIsPalMgr), 1u);
  EXPECT_EQ(Send(MSG_PalChanged), 0u);
  // The reference comes back as it went in, not as the red it resolves to.
  MSGS_PalPassColor pass{7, 0x00000103};
  EXPECT_EQ(Send(MSG_PalPassColor, MpPtr(&pass)), 0x103u);
  struct Case {
    uint32_t value;
    bool ref;
  };
  for (const Case& c : {Case{0, false}, Case{0x80, true}, Case{0x00FFFFFF, true}, Case{0x01000000, false},
                        Case{0xFFFFFFFF, false}})
    EXPECT_EQ(Send(MSG_PalIsRef, c.value), c.ref ? 1u : 0u) << std::hex << c.value;
}

TEST_F(PaletteMgrTest, CompanionColours) {
  struct Case {
    uint32_t value, alt;
  };
  // The colour is taken byte by byte and not resolved, even when it is a reference. 0x70 is still
  // raised, to 0xA0 or 0x90, while 0x80 is lowered; the top byte is kept.
  for (const Case& c :
       {Case{0x00000105, 0x00302125}, Case{0xFF808080, 0xFF707060}, Case{0x12707070, 0x12A09090},
        Case{0x00FFFFFF, 0x00EFEFDF}, Case{0xABF1F1F1, 0xABE1E1D1}})
    EXPECT_EQ(Send(MSG_PalAltColor, c.value), c.alt) << std::hex << c.value;
}

TEST_F(PaletteMgrTest, Blends) {
  struct Case {
    uint32_t color, operand;
    int32_t mode;
    uint32_t result;
  };
  // The top byte blends like the others. In hard light 0x40 with 0xC0 gives 0xA0, and 0x40 with
  // 0x40 gives 0x20, so one case covers both halves. Modes 0 and 4 lie just outside the range and
  // leave the colour alone.
  const Case cases[] = {
      {0xFFFFFFFF, 0x80808080, PAL_BLEND_MULTIPLY, 0x80808080},
      {0x00000000, 0xFF00FF00, PAL_BLEND_SCREEN, 0xFF00FF00},
      {0xFF804000, 0x00000000, PAL_BLEND_SCREEN, 0xFF804000},
      {0x40404040, 0xC040C040, PAL_BLEND_HARDLIGHT, 0xA020A020},
      {0x00FF00FF, 0xFFFF0000, PAL_BLEND_HARDLIGHT, 0xFFFF0000},
      {0xFF804020, 0xFFFFFFFF, PAL_BLEND_MULTIPLY, 0xFF804020},
      {0x12345678, 0xFFFFFFFF, 0, 0x12345678},
      {0x12345678, 0xFFFFFFFF, 4, 0x12345678},
  };
  for (const Case& c : cases) {
    MSGS_PalBlend r{c.color, c.operand, c.mode};
    EXPECT_EQ(Send(MSG_PalBlend, MpPtr(&r)), c.result)
        << std::hex << c.color << " " << c.operand << " " << c.mode;
  }
}

}  // namespace
