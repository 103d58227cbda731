// The service object: binding, its message table, status texts, the mail
// date and the job protocol's reply path.
#include <ctime>

#include "NetTestUtil.h"

namespace wire_link_test {

using namespace nettest;

namespace {

// Drives the net service through its messages and checks what comes back. One test binds the
// service by hand; the others take it from a NetEnv. Status texts and the mail date are the return
// value of the message itself, while resolve and public address requests answer later through a
// ReplySink, so those tests pump until the reply is in.
TEST(WireLinkBind, InitBindsOnceWithTheModuleIdAndFillsTheSlot) {
  GetGPAdr();
  InitGPPtrs();
  MRef<IDbList> list(DbMakeList(nullptr, 0x10000, u"plug-ins"));
  pgp[hXPList] = list.get();
  InitWireLink();
  WireLinkState& g = WireLinkGlobals();
  ASSERT_NE(g.xp, nullptr);
  ASSERT_NE(g.service, nullptr);
  EXPECT_EQ(GPObj(hWireLink), g.service);
  EXPECT_EQ(g.hModule, nullptr);
  EXPECT_EQ(g.xp->DbId(), kWireLinkModuleId);
  EXPECT_EQ(g.xp->DbOType(), 0x10002u);
  EXPECT_EQ(g.xp->DbParent(), static_cast<IDbObject*>(list.get()));
  EXPECT_EQ(AsInt(g.service->Msg(MSG_NetStartError, 0)), 0);
  // A second binding makes nothing new.
  CWireLink* first = g.service;
  InitWireLink();
  EXPECT_EQ(g.service, first);
  // One Release must empty the slot, so the second InitWireLink may not have taken a further
  // reference.
  g.service->Release();
  EXPECT_EQ(GPObj(hWireLink), nullptr);
  g.xp->DbRemove();
  g.xp->Release();
  EXPECT_EQ(g.xp, nullptr);
  InitGPPtrs();
}

TEST(WireLinkService, StatusTexts) {
  NetEnv env;
  // A code with a text of its own, such as 404, comes before the general rule for 100 to 599, both
  // ends included: 99 and 600 read as socket errors. kNetErrUploadText is 499 and, though inside
  // that range, reads as a socket error too.
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "socket error = 0\n"},
      {10000, "Ok"},
      {401, "401: Authorization required"},
      {-1, "socket error = -1\n"},
      {301, "301: URL has been moved permanently"},
      {404, "404: URL not found"},
      {12001, "Server has closed the connection"},
      {10061, "Connection refused"},
      {11001, "Host not found"},
      {11002, "Non-authoratative host not found"},
      {10014, "Badaddress"},
      // Other three-digit codes are the server's answers, not socket errors.
      {500, "Server answered with status 500"},
      {302, "Server answered with status 302"},
      {100, "Server answered with status 100"},
      {599, "Server answered with status 599"},
      {99, "socket error = 99\n"},
      {600, "socket error = 600\n"},
      {kNetErrUploadText, "socket error = 499\n"},
  };
  for (const auto& c : cases) {
    // The code goes through uint32_t into the message argument, so -1 travels as 0xFFFFFFFF and
    // must come back signed in the text.
    MRef<IStr> s(static_cast<IStr*>(
        env.Net()->Msg(MSG_NetStatusText, static_cast<MPPTR>(static_cast<uint32_t>(c.code)))));
    ASSERT_TRUE(s) << c.code;
    EXPECT_EQ(U8(s->StrPtr()), c.text) << c.code;
  }
}

TEST(WireLinkService, IdsWithoutARowAnswerZero) {
  NetEnv env;
  for (MSGID id = 33808; id <= 33821; ++id) EXPECT_EQ(env.Net()->Msg(id, 0), nullptr) << id;
  for (MSGID id : {MSGID(MSGC_NET | 0x40), MSGID(MSGC_NET | 0xBD), MSGID(MSGC_AR | 0x01)})
    EXPECT_EQ(env.Net()->Msg(id, 0), nullptr) << id;
}

TEST(WireLinkService, MailDate) {
  // 13 December 2026, 10:15:07 UTC, and a few others with gmtime as judge.
  const int64_t epoch = 116444736000000000LL;
  const struct {
    int64_t unix;
    const char* text;
  } cases[] = {
      {1797156907, "Sun, 13 Dec 2026 10:15:07 +0000"},
      {0, "Thu, 01 Jan 1970 00:00:00 +0000"},
      {951782400, "Tue, 29 Feb 2000 00:00:00 +0000"},
      {-1, "Wed, 31 Dec 1969 23:59:59 +0000"},
  };
  for (const auto& c : cases) {
    char16_t buf[64];
    FormatMailDate(epoch + c.unix * 10000000, buf);
    EXPECT_EQ(U8(buf), c.text) << c.unix;
  }
  // The message answers the current time in the same form.
  NetEnv env;
  auto* now = static_cast<char16_t*>(env.Net()->Msg(MSG_NetMailDate, 0));
  ASSERT_NE(now, nullptr);
  time_t t = time(nullptr);
  tm d{};
  gmtime_r(&t, &d);
  char year[16];
  std::snprintf(year, sizeof year, "%d", d.tm_year + 1900);
  // Only the year is compared, as the clock moves on between the two readings. The form is checked
  // by its length: "Sun, 13 Dec 2026 10:15:07 +0000" has 31 characters.
  EXPECT_NE(U8(now).find(year), std::string::npos) << U8(now);
  EXPECT_EQ(U8(now).size(), 31u) << U8(now);
}

TEST(WireLinkService, ResolveJobRepliesOnTheMainThreadWithTheTagKept) {
  NetEnv env;
  ReplySink sink;
  Rec rec;
  rec->DataSetJob(0x5150);
  std::u16string host = u"localhost";
  MSGS_NetResolveAsync r{host.c_str(), &sink, rec.get()};
  EXPECT_EQ(AsU32(env.Send(MSG_NetResolveAsync, &r)), 1u);
  host.assign(u"xxxxxxxxx");          // the asker may reuse its text at once
  EXPECT_TRUE(sink.records.empty());  // only the main queue delivers it
  ASSERT_TRUE(env.PumpReplies(sink, 1));
  EXPECT_EQ(sink.records[0], rec.get());
  EXPECT_EQ(sink.threads[0], std::this_thread::get_id());
  EXPECT_EQ(rec->DataGetError(), 0);
  EXPECT_EQ(static_cast<uint32_t>(rec->DataGetStatus()), 0x7F000001u);
  EXPECT_EQ(rec->DataGetJob(), 0x5150);
}

TEST(WireLinkService, PublicAddressLookUpIsOffUnlessEnabled) {
  NetEnv env;
  ReplySink sink;
  // Even when the look-up is off the asker gets a reply, with address 0, and is not left waiting.
  env.Net()->Msg(MSG_NetPublicIp, MpPtr(static_cast<IMObject*>(&sink)));
  ASSERT_TRUE(env.Pump([&] { return !sink.addresses.empty(); }));
  EXPECT_EQ(sink.addresses, std::vector<uint32_t>{0});
}

TEST(WireLinkPublicIp, AddressIsReadFromTheSecondLineWhenEnabled) {
  TempDir dir;
  PythonPeer peer;
  std::string err;
  // Content-Length must follow the body when the text is changed: 14 bytes up to the line end and
  // 9 for the address make 23.
  const std::string second = "HTTP/1.1 200 OK\r\nContent-Length: 23\r\n\r\nYour address:\n192.0.2.7";
  const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n192.0.2.7\n";
  ASSERT_TRUE(peer.Start(dir, {second, first, "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"}, &err))
      << err;
  NetEnv env;
  env.Set("PublicIpUrl", "http://127.0.0.1:" + std::to_string(peer.port) + "/ip");
  env.Set("PublicIpLookup", "1");
  ReplySink sink;
  // Each reply is awaited before the next request, so the addresses stand in the order of the
  // peer's answers.
  for (size_t i = 1; i <= 3; ++i) {
    env.Net()->Msg(MSG_NetPublicIp, MpPtr(static_cast<IMObject*>(&sink)));
    ASSERT_TRUE(env.Pump([&] { return sink.addresses.size() == i; }));
  }
  EXPECT_EQ(sink.addresses, (std::vector<uint32_t>{0xC0000207, 0, 0}));
  EXPECT_EQ(peer.Request(0).rfind("GET /ip HTTP/1.1\r\n", 0), 0u);
}

}  // namespace

}  // namespace wire_link_test
