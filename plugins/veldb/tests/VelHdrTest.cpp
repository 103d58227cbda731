// The drawing header: defaults, its record in both written versions, the
// legacy colours of old revisions, ids and the small state it answers.
#include <gtest/gtest.h>

#include "file/VelHdr.h"

namespace vel_hdr_test {

namespace {

using namespace veldb;

// Checks that the drawing header keeps its state through a write and a read, and that older
// records are brought to the current form when read. The tests turn a CVelHdr into a record with
// Write, often patch bytes at the offsets below, and pass the result to ReadBack. A record is a
// prefix and a body; the prefix takes 12 bytes at version 49 and 6 at version 25, and is added to
// each body offset. The first four bytes hold the length of the whole record, so a test that
// resizes it stores the new length too.
std::vector<uint8_t> Write(const CVelHdr& h, uint32_t version, bool legacy = false) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  h.WriteRecord(w, version, legacy);
  return out;
}

bool ReadBack(CVelHdr* h, const std::vector<uint8_t>& rec, uint32_t version, bool idsKept = true) {
  CBDScan s(rec.data(), rec.size());
  return h->ReadRecord(s, version, idsKept);
}

// Offsets of the body's fields.
constexpr size_t kRevision = 0, kLineColor = 2, kBkColor = 6, kTextColor = 10, kColor2 = 14, kColor6 = 18,
                 kSwitches = 90, kCounter = 94, kFillColor = 111, kTracking = 121, kArrowLength = 195,
                 kSheet = 217, kKept269 = 229;

// Stores the low byte first. The caller makes sure that four bytes from at on lie within the
// record.
void Put32(std::vector<uint8_t>* rec, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*rec)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& rec, size_t at) {
  // The top byte is made unsigned before the shift, since 0xFF moved up by 24 bits would not fit a
  // signed int.
  return rec[at] | rec[at + 1] << 8 | rec[at + 2] << 16 | static_cast<uint32_t>(rec[at + 3]) << 24;
}

TEST(VelHdr, NewHeaderDefaultsAndIds) {
  CVelHdr h;
  EXPECT_EQ(h.Switches(), 0x83u);
  EXPECT_TRUE(h.GetSwitch(kHdrGridShown));
  EXPECT_TRUE(h.GetSwitch(kHdrSnapOn));
  EXPECT_TRUE(h.GetSwitch(kHdrSheetSolo));
  EXPECT_FALSE(h.GetSwitch(kHdrOrthoOn));
  EXPECT_EQ(h.AssignId(), 1u);
  EXPECT_EQ(h.AssignId(), 2u);
  // The counter holds the last id given. A raise to 1 leaves it at 2, while a raise to 50 makes
  // the next id 51.
  EXPECT_EQ(h.RaiseIdCounter(1), 2u);
  EXPECT_EQ(h.RaiseIdCounter(50), 50u);
  EXPECT_EQ(h.AssignId(), 51u);
  EXPECT_EQ(h.GetColor(kRoleLine), 0xFF000000u);
  EXPECT_EQ(h.GetColor(kRole2), 0xFFFFFFFFu);
  EXPECT_EQ(h.GetColor(kRole6), 0xFFFF00FFu);
  EXPECT_EQ(h.GetColor(kRoleBackground), 0xFF0000C2u);
  EXPECT_EQ(h.GetColor(9), 0u);
  EXPECT_EQ(h.GetToolMode(), 1);  // Absolute
  EXPECT_EQ(h.GetShadow(false)->depth, 8);
  EXPECT_EQ(h.GetShadow(true)->startAlpha, 0x20u);
}

TEST(VelHdr, CurrentRecordRoundTrips) {
  CVelHdr h;
  h.SetColor(kRoleLine, 0xFF0000FF);
  h.SetColor(kRoleText, 0xFF00FF00);
  h.SetSwitch(kHdrOrthoOn, true);
  h.SetToolMode(3);
  h.SetCurSheetId(12);
  h.AssignId();
  const std::vector<uint8_t> rec = Write(h, 49);
  ASSERT_EQ(rec.size(), 12u + 506u);
  EXPECT_EQ(Get32(rec, 0), 518u);
  const size_t body = 12;
  EXPECT_EQ(rec[body + kRevision], 6);
  EXPECT_EQ(rec[body + 1], 49);
  EXPECT_EQ(Get32(rec, body + kLineColor), 0xFF0000FFu);
  // The default switches 0x83 with the ortho bit 0x08 added.
  EXPECT_EQ(Get32(rec, body + kSwitches), 0x8Bu);
  EXPECT_EQ(Get32(rec, body + kCounter), 1u);
  // The body stores the mode shifted by four in a ring of five: mode 3 is stored as 7 % 5 = 2,
  // mode 0 as 4.
  EXPECT_EQ(rec[body + kTracking], (3 + 4) % 5);
  EXPECT_EQ(Get32(rec, body + kSheet), 12u);

  CVelHdr back;
  ASSERT_TRUE(ReadBack(&back, rec, 49));
  // Comparing whole records also covers body fields that have no check of their own here.
  EXPECT_EQ(Write(back, 49), rec);
  EXPECT_EQ(back.GetToolMode(), 3);
  EXPECT_EQ(back.Counter(), 1u);
  EXPECT_FALSE(back.LegacyColorFlag());
}

TEST(VelHdr, KeptBytesAndLongerBodiesSurvive) {
  std::vector<uint8_t> rec = Write(CVelHdr(), 49);
  // Multiplying by 7 gives neighbouring bytes different values. The cast wraps at 256, so i = 37
  // stores 259 - 256 = 3.
  for (size_t i = 0; i < 269; ++i) rec[12 + kKept269 + i] = static_cast<uint8_t>(i * 7);
  // A body of 520 bytes: written back with its own size.
  rec.resize(12 + 520, 0);
  rec[12 + 510] = 0;
  Put32(&rec, 0, 12 + 520);
  CVelHdr h;
  ASSERT_TRUE(ReadBack(&h, rec, 49));
  EXPECT_EQ(h.BodySize(), 520u);
  // The 14 bytes beyond the usual 506 are zero, so an equal record means the longer size was kept
  // and the tail went out as zeros.
  EXPECT_EQ(Write(h, 49), rec);
}

TEST(VelHdr, ShortRecordIsDamagedAndChangesNothing) {
  CVelHdr h;
  h.AssignId();
  std::vector<uint8_t> rec = Write(CVelHdr(), 49);
  rec.resize(12 + 400);
  // The length agrees with the cut record, so the refusal comes from the 400-byte body and not
  // from a wrong length.
  Put32(&rec, 0, static_cast<uint32_t>(rec.size()));
  EXPECT_FALSE(ReadBack(&h, rec, 49));
  // The record carries counter 0, so a 1 here shows that the failed read did not touch the header.
  EXPECT_EQ(h.Counter(), 1u);
  EXPECT_EQ(h.Revision(), 6);
}

TEST(VelHdr, OlderVersionAndReassignedIds) {
  CVelHdr h;
  h.SetColor(kRoleLine, 0xFF123456);
  // The fill differs from the line colour, so a fill that comes back equal to the line cannot be
  // the one set here.
  h.SetColor(kRoleFill, 0xFF654321);
  h.RaiseIdCounter(40);
  // Written as 25 with the legacy-colour option: revision 4, colours in
  // their old form.
  const std::vector<uint8_t> rec = Write(h, 25, true);
  ASSERT_EQ(rec.size(), 6u + 506u);
  EXPECT_EQ(rec[6 + kRevision], 4);
  // In the old form a plain colour loses its 0xFF top byte, while the default background
  // 0xFF0000C2 gets 0x01 there.
  EXPECT_EQ(Get32(rec, 6 + kLineColor), 0x123456u);
  EXPECT_EQ(Get32(rec, 6 + kBkColor), 0x010000C2u);

  struct Case {
    bool idsKept;
    uint32_t counter;
  } const cases[] = {{true, 40}, {false, 999}};
  for (const auto& c : cases) {
    CVelHdr back;
    ASSERT_TRUE(ReadBack(&back, rec, 25, c.idsKept));
    // With kept ids the stored 40 is taken over; otherwise it is ignored and the counter becomes
    // 999.
    EXPECT_EQ(back.Counter(), c.counter);
    EXPECT_TRUE(back.LegacyColorFlag());
    EXPECT_EQ(back.GetColor(kRoleLine), 0xFF123456u);
    // Below 40 the fill colour is the line colour.
    EXPECT_EQ(back.GetColor(kRoleFill), 0xFF123456u);
    // Index 0xC2 comes back as 0x100 + 0xC2 = 0x1C2 under a 0xFF top byte.
    EXPECT_EQ(back.GetColor(kRoleBackground), 0xFF0001C2u);
    uint32_t c16 = 0x01000010;
    // With the legacy flag set, index 0x10 is replaced by the first of the three colours passed
    // in, made opaque.
    EXPECT_TRUE(back.ConvertColor(&c16, {0xABCDEF, 0, 0}));
    EXPECT_EQ(c16, 0xFFABCDEFu);
  }
}

// Revision 5 converts only the line, background and fill colours (a no-op
// without the legacy flag) and takes the default text and role colours.
TEST(VelHdr, RevisionFiveTakesDefaultRoleColours) {
  std::vector<uint8_t> rec = Write(CVelHdr(), 49);
  rec[12 + kRevision] = 5;
  Put32(&rec, 12 + kLineColor, 0xFF112233);
  Put32(&rec, 12 + kTextColor, 0xFF999999);
  // Values that would be noticed if the read took them; the defaults expected below also differ
  // from those of a new header.
  Put32(&rec, 12 + kColor2, 0x1);
  Put32(&rec, 12 + kColor6, 0x2);
  Put32(&rec, 12 + kFillColor, 0xFF445566);
  CVelHdr h;
  ASSERT_TRUE(ReadBack(&h, rec, 49));
  EXPECT_FALSE(h.LegacyColorFlag());
  EXPECT_EQ(h.GetColor(kRoleLine), 0xFF112233u);
  EXPECT_EQ(h.GetColor(kRoleText), 0xFF112233u);
  EXPECT_EQ(h.GetColor(kRole2), 0xFFF0E0E0u);
  EXPECT_EQ(h.GetColor(kRole6), 0xAFFF00FFu);
  EXPECT_EQ(h.GetColor(kRoleFill), 0xFF445566u);
  // Reading raises the header to the current revision, whatever the record held.
  EXPECT_EQ(h.Revision(), 6);
}

TEST(VelHdr, OldestBody) {
  std::vector<uint8_t> rec(12 + 60, 0);
  Put32(&rec, 0, static_cast<uint32_t>(rec.size()));
  rec[5] = 0;
  uint8_t* b = rec.data() + 12;
  b[0] = 3;    // revision: legacy colours
  b[2] = 4;    // sheet solo
  b[6] = 9;    // colour index of line and fill
  b[16] = 20;  // background colour index
  b[56] = 4;   // stored tracking mode: None
  CVelHdr h;
  // This switch is on in a new header, so it is cleared first to prove that the record sets it.
  h.SetSwitch(kHdrSheetSolo, false);
  ASSERT_TRUE(ReadBack(&h, rec, 20));
  EXPECT_TRUE(h.GetSwitch(kHdrSheetSolo));
  // Index 9 becomes 0x100 + 9; the background's 20 becomes 0x114 in the same way, with 0xFF on
  // top.
  EXPECT_EQ(h.GetColor(kRoleLine), 0x109u);
  EXPECT_EQ(h.GetColor(kRoleFill), 0x109u);
  EXPECT_EQ(h.GetColor(kRoleBackground), 0xFF000114u);
  // Undoing the shift gives (4 + 1) % 5 = 0.
  EXPECT_EQ(h.GetToolMode(), 0);
}

TEST(VelHdr, ToolModesAndArrowDefaults) {
  CVelHdr h;
  for (int mode = 0; mode <= 4; ++mode) {
    h.SetToolMode(mode);
    EXPECT_EQ(h.GetToolMode(), mode);
  }
  std::vector<uint8_t> rec = Write(CVelHdr(), 49);
  rec[12 + kTracking] = 7;  // damaged: outside the five modes
  // Four zero bytes are the float 0, a length for which the default arrow sizes are expected.
  rec[12 + kArrowLength] = rec[12 + kArrowLength + 1] = rec[12 + kArrowLength + 2] =
      rec[12 + kArrowLength + 3] = 0;
  ASSERT_TRUE(ReadBack(&h, rec, 49));
  // The loop left h in mode 4 and wrapping the stored 7 would give 3, so 1 shows that a bad value
  // falls back to the default.
  EXPECT_EQ(h.GetToolMode(), 1);
  const ArrowDefs* a = h.GetArrowDefs();
  EXPECT_FLOAT_EQ(a->length, 0.18f);
  EXPECT_FLOAT_EQ(a->width, 0.08f);
  EXPECT_EQ(a->type, 0);
}

}  // namespace

}  // namespace vel_hdr_test
