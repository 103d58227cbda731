/*
 * Checks how text is kept in an object's byte record: 16-bit units, low byte first, closed by a
 * zero unit. A fake string goes through the static helpers that Rec makes callable, and the tests
 * compare the text, the bytes and where the cursor ends up. The internal erase is tested apart
 * from that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnc.h"

namespace db_object_records_test {

namespace {

// Answers the string messages that the record helpers send.
class FakeStr : public IMObject {
 public:
  explicit FakeStr(std::u16string s = u"") : text(std::move(s)) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_StrClear:
        text.clear();
        return nullptr;
      case MSG_StrLen:
        return RtnU32(static_cast<uint32_t>(text.size()));
      // Points into text's own buffer, so a later clear or append can make it stale.
      case MSG_StrPtr:
        return text.data();
      case MSG_StrAppendChar:
        text.push_back(static_cast<char16_t>(mp));
        return RtnU32(static_cast<uint32_t>(text.size()));
    }
    return nullptr;
  }
  // FakeStr does not derive from IStr; the cast counts on calls through it arriving at Msg, where
  // a message without a case gets null.
  IStr* AsStr() { return reinterpret_cast<IStr*>(static_cast<IMObject*>(this)); }
  std::u16string text;
};

struct Rec : CDbObject {
  Rec() : CDbObject(nullptr, 0) {}
  using CDbObject::LoadText;
  using CDbObject::OnInternalErase;
  using CDbObject::SaveText;
  using CDbObject::SizeText;
};

TEST(DbObjectRecords, LoadTextReadsUpToTheTerminatorWithinTheRecord) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    std::u16string text;
    size_t used;
  };
  // "AB" and its terminator take 3 * 2 = 6 bytes, so 'Z' stays unread. A failed load must leave
  // both the cursor and the old text as they were.
  const Case cases[] = {
      {"two units and more", {'A', 0, 'B', 0, 0, 0, 'Z', 0}, true, u"AB", 6},
      {"empty", {0, 0}, true, u"", 2},
      {"above ASCII", {0xAC, 0x20, 0, 0}, true, u"\u20AC", 4},
      {"no terminator", {'A', 0, 'B', 0}, false, u"old", 0},
      {"terminator cut by the end", {'A', 0, 0}, false, u"old", 0},
      {"nothing", {}, false, u"old", 0},
  };
  for (const auto& c : cases) {
    FakeStr s(u"old");
    const uint8_t* pCur = c.bytes.data();
    EXPECT_EQ(Rec::LoadText(pCur, c.bytes.data() + c.bytes.size(), s.AsStr()), c.ok) << c.what;
    EXPECT_EQ(s.text, c.text) << c.what;
    EXPECT_EQ(static_cast<size_t>(pCur - c.bytes.data()), c.used) << c.what;
  }
}

TEST(DbObjectRecords, SaveTextWritesWhatSizeTextCountsAndLoadTextReads) {
  FakeStr s(u"Gr\u00FC\u00DFe");
  const uint32_t size = Rec::SizeText(s.AsStr());
  // Five units and the terminator: 6 * 2 = 12 bytes.
  EXPECT_EQ(size, 12u);
  std::vector<uint8_t> buf(size);
  uint8_t* pOut = buf.data();
  ASSERT_TRUE(Rec::SaveText(pOut, buf.data() + buf.size(), s.AsStr()));
  EXPECT_EQ(pOut, buf.data() + size);
  // The third unit, 0x00FC, starts at byte 2 * 2 = 4.
  EXPECT_EQ(buf[4], 0xFC);
  EXPECT_EQ(buf[5], 0x00);

  FakeStr back;
  const uint8_t* pIn = buf.data();
  ASSERT_TRUE(Rec::LoadText(pIn, buf.data() + buf.size(), back.AsStr()));
  EXPECT_EQ(back.text, s.text);

  // A buffer one byte short takes nothing.
  uint8_t* pShort = buf.data();
  // Eleven bytes hold the five units but only half the terminator.
  EXPECT_FALSE(Rec::SaveText(pShort, buf.data() + size - 1, s.AsStr()));
  EXPECT_EQ(pShort, buf.data());
}

TEST(DbObjectRecords, InternalEraseSetsTheFlagOnly) {
  Rec r;
  r.OnInternalErase(true);
  EXPECT_TRUE(r.DbIsErased());
  r.OnInternalErase(false);
  EXPECT_FALSE(r.DbIsErased());
}

}  // namespace

}  // namespace db_object_records_test
