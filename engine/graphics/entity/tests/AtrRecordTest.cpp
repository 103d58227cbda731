// Attribute records of the drawing file: every type written byte for byte
// as the file format lays it out, read back into the same bytes, the older
// layouts and chunks read, and damaged records refused without over-read.
#include <cstring>
#include <functional>

#include "graphics/entity/tests/EntityTestImpl.h"

namespace atr_record_test {

using namespace enttest;

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, by shifting rather than copying memory, so the expected bytes are the same on
// any host: 0x1234 becomes 34 12.
void U16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the bit pattern into an integer first, so the eight bytes come out low byte first like
// the other numbers.
void Dbl(Bytes& b, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
// UTF-16 code units closed by a zero unit. An empty string still takes two bytes, and "n" takes
// four.
void Txt(Bytes& b, const std::u16string& s) {
  for (char16_t c : s) U16(b, c);
  U16(b, 0);
}
// The frame and the body; the length counts both.
Bytes Record(uint16_t type, uint32_t id, const Bytes& body) {
  Bytes r;
  // The frame is 12 bytes: length 4, the constant 254 in 2, type 2, id 4. The tooltip body of 7
  // characters and a terminator is 16 bytes, so its length field says 28.
  U32(r, static_cast<uint32_t>(12 + body.size()));
  U16(r, 254);
  U16(r, type);
  U32(r, id);
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

// Asks the attribute for its size, lets it write, and checks that the returned end matches that
// size. The 0xEE fill makes a byte the writer skipped stand out in the comparison, and the eight
// spare bytes keep a small overrun inside the buffer.
Bytes Write(IMObject* atr) {
  const uint32_t size = AsU32(atr->Msg(MSG_DocFileBodySize, MpU32(49)));
  Bytes out(size + 8, 0xEE);
  MSGS_DocFileWriteBody w{out.data(), 49};
  auto* end = static_cast<uint8_t*>(atr->Msg(MSG_DocFileWriteBody, MpPtr(&w)));
  EXPECT_EQ(end, out.data() + size);
  out.resize(size);
  return out;
}

// A size of 0 stands for the whole record, so a caller that wants a shorter limit must pass a
// nonzero one. The result is the attribute's own verdict on the record.
bool Read(IMObject* atr, const Bytes& rec, uint32_t size = 0) {
  MSGS_DocFileReadBody r{rec.data(), 49, size ? size : static_cast<uint32_t>(rec.size())};
  return AsBool(atr->Msg(MSG_DocFileReadBody, MpPtr(&r)));
}

// The body is spelled out by hand instead of taken from the attribute, so writer and reader cannot
// agree on the same mistake unnoticed.
struct RecordCase {
  const char* name;
  uint16_t type;
  std::function<IMObject*(IEntity*)> make;  // an attribute with data
  std::function<Bytes()> body;              // its body, as the format gives it
};

// The linkref body below repeats these values as literals; change both together. The fractions are
// exact in binary, so they compare byte for byte.
LINKID Link() { return LINKID{77, 18, {2, 0, 0}, {1.5, -2.25, 3}}; }

const RecordCase kRecords[] = {
    {"tooltip", DBATR_TOOLTIP, [](IEntity* e) { return AsObj(MakeAtrTooltip(e, u"Valve \u00e9")); },
     [] {
       Bytes b;
       Txt(b, u"Valve \u00e9");
       return b;
     }},
    {"notify", DBATR_NOTIFY,
     [](IEntity* e) {
       IMObject* a = AsObj(MakeAtrNotify(e));
       // Each call appends: the body holds the count 2, then both values in call order. 0x01020304
       // has four different bytes, so a swapped byte order shows up as well.
       a->Msg(MSG_AtrSetData, 5);
       a->Msg(MSG_AtrSetData, 0x01020304);
       return a;
     },
     [] {
       Bytes b;
       U32(b, 2);
       U32(b, 5);
       U32(b, 0x01020304);
       return b;
     }},
    {"linkref", DBATR_LINKREF,
     [](IEntity* e) {
       LINKID l = Link();
       return AsObj(MakeAtrLinkRef(e, &l, 9));
     },
     [] {
       Bytes b;
       U32(b, 9);
       U32(b, 77);
       U32(b, 18);
       for (double d : {2.0, 0.0, 0.0, 1.5, -2.25, 3.0}) Dbl(b, d);
       return b;
     }},
    {"event", DBATR_EVENT,
     [](IEntity* e) {
       IMObject* a = AsObj(MakeAtrEvent(e, EVENT_LCLICK, ACTION_OPENURL, u"https://example.org/", u"Site"));
       a->Msg(MSG_AtrSetRefId, 12);
       return a;
     },
     [] {
       Bytes b;
       // The current layout leads with 1000; the older one in kLegacy starts directly with the
       // event.
       U32(b, 1000);
       U32(b, EVENT_LCLICK);
       U32(b, ACTION_OPENURL);
       U32(b, 12);
       Txt(b, u"https://example.org/");
       Txt(b, u"Site");
       return b;
     }},
    {"tag", DBATR_TAG, [](IEntity* e) { return AsObj(MakeAtrTag(e, u"part", u"A-17")); },
     [] {
       Bytes b;
       Txt(b, u"part");
       b.push_back(0);
       Txt(b, u"A-17");
       return b;
     }},
    {"toolbar", DBATR_TOOLBAR, [](IEntity* e) { return AsObj(MakeAtrToolbar(e, u"Pipes", 220, 90)); },
     [] {
       Bytes b;
       b.push_back(0);
       Txt(b, u"Pipes");
       U32(b, 220);
       U32(b, 90);
       return b;
     }},
};

class AtrRecordTest : public EntityTest {};

TEST_F(AtrRecordTest, EveryTypeWritesItsLayoutAndReadsItBack) {
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    TestEnt* e = Make();
    IMObject* a = c.make(e->Ent());
    ASSERT_NE(a, nullptr);
    // The id is part of the frame, so it must be set before the record is written.
    a->Msg(MSG_DbSetId, 4321);
    const Bytes expected = Record(c.type, 4321, c.body());
    EXPECT_EQ(Write(a), expected);
    EXPECT_EQ(AsU32(a->Msg(MSG_DbOType, 0)), ATR_OTYPE);

    // A fresh attribute of the type reads the record and writes it again.
    MSGS_AtrMake mk{c.type, e->Ent()};
    IMObject* fresh = nullptr;
    // The fresh attribute starts without the case's data, so matching bytes can only come from the
    // read. A type added to kRecords needs its own case here, or it falls to the toolbar default.
    switch (c.type) {
      case DBATR_TOOLTIP:
        fresh = AsObj(MakeAtrTooltip(e->Ent()));
        break;
      case DBATR_NOTIFY:
        fresh = AsObj(MakeAtrNotify(e->Ent()));
        break;
      case DBATR_LINKREF:
        fresh = AsObj(MakeAtrLinkRef(e->Ent()));
        break;
      case DBATR_EVENT:
        fresh = AsObj(MakeAtrEvent(e->Ent()));
        break;
      case DBATR_TAG:
        fresh = AsObj(MakeAtrTag(e->Ent()));
        break;
      default:
        fresh = AsObj(MakeAtrToolbar(e->Ent()));
        break;
    }
    (void)mk;
    ASSERT_TRUE(Read(fresh, expected));
    EXPECT_EQ(AsU32(fresh->Msg(MSG_DbId, 0)), 4321u);
    EXPECT_EQ(Write(fresh), expected);
  }
}

// A record cut anywhere inside its body, or whose length field claims more
// than there is, is refused and leaves the attribute as it was.
TEST_F(AtrRecordTest, CutOrOverlongRecordsAreRefusedUnchanged) {
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    TestEnt* e = Make();
    IMObject* a = c.make(e->Ent());
    const Bytes before = Write(a);
    const Bytes full = Record(c.type, 1, c.body());
    // Starts at 12, where the frame is whole and the body is empty. Each cut is copied into a
    // buffer of its own, so a read past it leaves the allocation instead of finding the missing
    // bytes.
    for (size_t cut = 12; cut < full.size(); ++cut) {
      // The bytes stop at the cut; the length field still names the whole.
      Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_FALSE(Read(a, part, static_cast<uint32_t>(part.size()))) << "cut at " << cut;
    }
    Bytes claims = full;
    // Patches only the lowest length byte, which works while the size plus 40 stays below 256. The
    // longest record here, the event, has 80 bytes and claims 120.
    claims[0] = static_cast<uint8_t>(full.size() + 40);
    EXPECT_FALSE(Read(a, claims, static_cast<uint32_t>(full.size())));
    // Compares the frame too, so a refused read must not have taken over the record's id 1 either.
    EXPECT_EQ(Write(a), before);
  }
}

TEST_F(AtrRecordTest, TextWithoutTerminatorIsDamaged) {
  TestEnt* e = Make();
  IMObject* tip = AsObj(MakeAtrTooltip(e->Ent(), u"kept"));
  // The frame's length is correct, 12 + 12 = 24 bytes, so the missing terminator is the only
  // damage.
  Bytes body;
  for (char16_t ch : std::u16string(u"no end")) U16(body, ch);
  EXPECT_FALSE(Read(tip, Record(DBATR_TOOLTIP, 1, body)));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(tip->Msg(MSG_AtrGetText, 0))), u"kept");

  IMObject* list = AsObj(MakeAtrNotify(e->Ent()));
  Bytes counted;
  // Times four bytes an entry this count is 0x100000000, which wraps to 0 in 32 bits; a bounds
  // check multiplying in that width would let it pass.
  U32(counted, 0x40000000);  // a count far past the record
  U32(counted, 1);
  EXPECT_FALSE(Read(list, Record(DBATR_NOTIFY, 1, counted)));
}

// Bytes between the body's end and the record length are passed over; a
// copied tag writes flag byte 0 whatever the source read.
TEST_F(AtrRecordTest, LongerRecordReadsAsExactAndCopiedTagWritesFlagZero) {
  TestEnt* e = Make();
  IMObject* tag = AsObj(MakeAtrTag(e->Ent()));
  Bytes body;
  Txt(body, u"n");
  body.push_back(7);
  Txt(body, u"v");
  Bytes padded = body;
  padded.insert(padded.end(), {1, 2, 3, 4});
  ASSERT_TRUE(Read(tag, Record(DBATR_TAG, 3, padded)));
  // The four padding bytes are gone and the length drops from 25 to 21, while the flag byte 7 that
  // was read is written back.
  EXPECT_EQ(Write(tag), Record(DBATR_TAG, 3, body));

  MSGS_EntCopy c{0, nullptr};
  auto* copy = static_cast<IMObject*>(tag->Msg(MSG_EntCopy, MpPtr(&c)));
  ASSERT_NE(copy, nullptr);
  body[4] = 0;  // after "n" and its terminator
  // The copy does not inherit id 3 either; its record carries id 0.
  EXPECT_EQ(Write(copy), Record(DBATR_TAG, 0, body));
}

// A chunk is a bare body without the 12-byte frame, so it brings no id and the records written
// from it have id 0.
struct LegacyCase {
  const char* name;
  uint16_t type;
  std::function<Bytes()> chunk;
  std::function<void(IMObject*)> check;
};

const LegacyCase kLegacy[] = {
    {"notify keeps duplicates", DBATR_NOTIFY,
     [] {
       Bytes b;
       U32(b, 3);
       U32(b, 8);
       U32(b, 8);
       U32(b, 9);
       return b;
     },
     [](IMObject* a) {
       Bytes expect;
       U32(expect, 3);
       U32(expect, 8);
       U32(expect, 8);
       U32(expect, 9);
       EXPECT_EQ(Write(a), Record(DBATR_NOTIFY, 0, expect));
     }},
    {"older event layout", DBATR_EVENT,
     [] {
       // Event, action and a single text. The reference id and second text are absent, so they
       // load as 0 and as an empty string, which is written as a bare terminator.
       Bytes b;
       U32(b, 3);
       U32(b, 1);
       Txt(b, u"cmd");
       return b;
     },
     [](IMObject* a) {
       const auto* r = static_cast<const ATREVENTREC*>(a->Msg(MSG_AtrGetData, 0));
       EXPECT_EQ(r->event, 3u);
       EXPECT_EQ(r->action, 1u);
       EXPECT_EQ(r->refId, 0u);
       Bytes expect;
       U32(expect, 1000);
       U32(expect, 3);
       U32(expect, 1);
       U32(expect, 0);
       Txt(expect, u"cmd");
       Txt(expect, u"");
       EXPECT_EQ(Write(a), Record(DBATR_EVENT, 0, expect));
     }},
    {"click with a move becomes a drop", DBATR_EVENT,
     [] {
       Bytes b;
       // Event 1 together with this action is loaded as event 5; the check reads the event back to
       // see the change.
       U32(b, 1);
       U32(b, ACTION_MOVETOCONTAINER);
       Txt(b, u"");
       return b;
     },
     [](IMObject* a) { EXPECT_EQ(AsU32(a->Msg(MSG_AtrGetEvent, 0)), 5u); }},
    {"toolbar", DBATR_TOOLBAR,
     [] {
       Bytes b;
       b.push_back(9);
       Txt(b, u"T");
       U32(b, 3);
       U32(b, 4);
       return b;
     },
     [](IMObject* a) {
       EXPECT_EQ(std::u16string(static_cast<const char16_t*>(a->Msg(MSG_AtrGetText, 0))), u"T");
     }},
};

TEST_F(AtrRecordTest, LegacyChunksReadThroughTheBoundedCursor) {
  for (const LegacyCase& c : kLegacy) {
    SCOPED_TRACE(c.name);
    TestEnt* e = Make();
    IMObject* a = c.type == DBATR_NOTIFY  ? AsObj(MakeAtrNotify(e->Ent()))
                  : c.type == DBATR_EVENT ? AsObj(MakeAtrEvent(e->Ent()))
                                          : AsObj(MakeAtrToolbar(e->Ent()));
    const Bytes chunk = c.chunk();
    MSGS_AtrLoadRec r{chunk.data(), static_cast<uint32_t>(chunk.size())};
    ASSERT_TRUE(AsBool(a->Msg(MSG_AtrLoadRec, MpPtr(&r))));
    c.check(a);
    // Any shorter chunk is damaged.
    for (size_t cut = 0; cut < chunk.size(); ++cut) {
      // Unlike the cut records above, this points into the full chunk, so only the size marks the
      // end. A reader that ignored it would find the missing bytes and succeed, failing the
      // expectation.
      MSGS_AtrLoadRec part{chunk.data(), static_cast<uint32_t>(cut)};
      EXPECT_FALSE(AsBool(a->Msg(MSG_AtrLoadRec, MpPtr(&part)))) << "cut at " << cut;
    }
  }
}

}  // namespace

}  // namespace atr_record_test
