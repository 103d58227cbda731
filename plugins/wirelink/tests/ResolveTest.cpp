// Name look-up: immediate and as jobs.
#include "NetSocketImpl.h"
#include "NetTestUtil.h"

namespace resolve_test {

using namespace nettest;

namespace {

TEST(Resolve, NamesAndAddresses) {
  NetEnv env;
  const struct {
    std::u16string host;
    uint32_t addr;
    int32_t error;  // -2: any resolver error
  } cases[] = {
      {u"localhost", 0x7F000001, 0},
      {u"127.0.0.1", 0x7F000001, 0},
      {u"10.1.2.3", 0x0A010203, 0},
      {u"no-such-host.invalid", 0, -2},
      {std::u16string(271, u'a'), 0, -2},  // fits the buffer: the resolver says no
      {std::u16string(272, u'a'), 0, kNetErrNameTooLong},
      {std::u16string(5000, u'a'), 0, kNetErrNameTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.host.c_str()).substr(0, 40));
    // Starts at a value no case expects, so a success that left the error unwritten would fail.
    uint32_t err = 12345;
    MSGS_NetResolve r{c.host.c_str(), &err};
    EXPECT_EQ(AsU32(env.Send(MSG_NetResolve, &r)), c.addr);
    // Which resolver error comes back can depend on the machine's name service, so a range of
    // codes is accepted.
    if (c.error == -2) {
      EXPECT_GE(static_cast<int32_t>(err), kNetErrHostNotFound);
      EXPECT_LE(static_cast<int32_t>(err), kNetErrNoData);
    } else {
      EXPECT_EQ(static_cast<int32_t>(err), c.error);
    }
  }
  // A null host is answered with address 0 and error -1; err starts at 0 to show that it was
  // written.
  uint32_t err = 0;
  MSGS_NetResolve none{nullptr, &err};
  EXPECT_EQ(AsU32(env.Send(MSG_NetResolve, &none)), 0u);
  EXPECT_EQ(static_cast<int32_t>(err), -1);
}

TEST(Resolve, ServicePorts) {
  NetEnv env;
  const struct {
    const char16_t* name;
    uint32_t port;
    bool ok;
  } cases[] = {{u"smtp", 25, true},
               {u"pop3", 110, true},
               {u"http", 80, true},
               {u"https", 443, true},
               {u"no-such-service", 0, false}};
  for (const auto& c : cases) {
    // An unknown service must set the port to 0, not leave the 77 there.
    uint32_t port = 77;
    MSGS_NetServicePort r{c.name, &port};
    int32_t rc = AsInt(env.Send(MSG_NetServicePort, &r));
    EXPECT_EQ(rc == 0, c.ok) << U8(c.name);
    EXPECT_EQ(port, c.port) << U8(c.name);
  }
}

TEST(Resolve, ReverseJobs) {
  NetEnv env;
  ReplySink sink;
  // The two jobs may finish in either order, so the checks go by each job's own record and not by
  // the order of arrival.
  Rec named, unnamed;
  MSGS_NetReverseAsync a{0x7F000001, &sink, named.get()};
  // An address of the documentation range has no name.
  MSGS_NetReverseAsync b{0xC0000201, &sink, unnamed.get()};
  ASSERT_EQ(AsU32(env.Send(MSG_NetReverseAsync, &a)), 1u);
  ASSERT_EQ(AsU32(env.Send(MSG_NetReverseAsync, &b)), 1u);
  ASSERT_TRUE(env.PumpReplies(sink, 2));
  EXPECT_EQ(named->DataGetError(), 0);
  ASSERT_EQ(named->DataType(), DATATYPE_STRING);
  EXPECT_FALSE(named.Text().empty());
  EXPECT_NE(unnamed->DataGetError(), 0);
  EXPECT_EQ(unnamed->DataType(), DATATYPE_OTHER);
}

TEST(Resolve, ManyThreadsAtOnce) {
  // The resolver is called from every job's thread; the answers stay apart.
  NetEnv env;
  ReplySink sink;
  // Held by pointer, so that growing the vector does not move a Rec that a running job still
  // writes to.
  std::vector<std::unique_ptr<Rec>> recs;
  const char16_t* hosts[] = {u"localhost", u"127.0.0.2", u"10.9.8.7"};
  const uint32_t addrs[] = {0x7F000001, 0x7F000002, 0x0A090807};
  for (int i = 0; i < 30; ++i) {
    recs.push_back(std::make_unique<Rec>());
    recs.back()->get()->DataSetJob(i);
    MSGS_NetResolveAsync r{hosts[i % 3], &sink, recs.back()->get()};
    ASSERT_EQ(AsU32(env.Send(MSG_NetResolveAsync, &r)), 1u);
  }
  ASSERT_TRUE(env.PumpReplies(sink, 30));
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(recs[i]->get()->DataGetError(), 0);
    EXPECT_EQ(static_cast<uint32_t>(recs[i]->get()->DataGetStatus()), addrs[i % 3]) << i;
    EXPECT_EQ(recs[i]->get()->DataGetJob(), i);
  }
}

}  // namespace

}  // namespace resolve_test
