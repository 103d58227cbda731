// MD5, SHA-1 and HMAC-SHA1: the standards' test values, our SHA instruction
// path against the portable one, and random inputs judged by python3's
// hashlib and hmac and by openssl dgst.
#include <cstring>

#include "HmacSha1Impl.h"
#include "Md5Impl.h"
#include "NetDigestImpl.h"
#include "NetTestUtil.h"
#include "Sha1Impl.h"
#include "WireLinkImpl.h"
#include "wirelink_testkit/WireTestUtil.h"

namespace digest_test {

using namespace wltest;

namespace {

std::string Md5Hex(const std::string& s) {
  uint8_t d[kMd5Size];
  Md5(s.data(), s.size(), d);
  return Hex(d, sizeof d);
}
std::string Sha1Hex(const std::string& s) {
  uint8_t d[kSha1Size];
  Sha1(s.data(), s.size(), d);
  return Hex(d, sizeof d);
}
std::string HmacHex(const std::string& k, const std::string& m) {
  uint8_t d[kSha1Size];
  HmacSha1(k.data(), k.size(), m.data(), m.size(), d);
  return Hex(d, sizeof d);
}

TEST(Digest, StandardTestValues) {
  struct Case {
    std::string text, md5, sha1;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b",
       "32d10c7b8cf96570ca04ce37f2a19d84240d3a89"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
       "761c457bf73b14d27e9e9265c46f4b4dda11f940"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (bool portable : {true, false}) {
    Sha1UsePortable(portable);
    for (const Case& c : cases) {
      EXPECT_EQ(Md5Hex(c.text), c.md5) << c.text.substr(0, 40);
      EXPECT_EQ(Sha1Hex(c.text), c.sha1) << c.text.substr(0, 40) << (portable ? " portable" : "");
    }
  }
  Sha1UsePortable(false);
}

// RFC 2202's HMAC-SHA1 cases.
TEST(Digest, HmacSha1Rfc2202) {
  std::string k4;
  for (int i = 1; i <= 25; ++i) k4.push_back(static_cast<char>(i));
  struct Case {
    std::string key, data, mac;
  };
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {k4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const Case& c : cases) EXPECT_EQ(HmacHex(c.key, c.data), c.mac) << c.data;

  // A key of 65 bytes acts as the 20-byte digest of itself.
  std::string longKey(65, 'k');
  uint8_t d[kSha1Size];
  Sha1(longKey.data(), longKey.size(), d);
  EXPECT_EQ(HmacHex(longKey, "msg"), HmacHex(std::string(reinterpret_cast<char*>(d), sizeof d), "msg"));
}

// Every length around the block and padding edges, fed in uneven pieces,
// gives the same digest on both SHA-1 paths and in one piece.
TEST(Digest, PiecesAndPathsAgree) {
  Sha1BlockFn ni = Sha1BlocksNi();
  Bytes data = RandomBytes(700, 7);
  for (size_t n = 0; n <= data.size(); n += (n < 140 ? 1 : 37)) {
    uint8_t whole[kSha1Size], pieces[kSha1Size], m1[kMd5Size], m2[kMd5Size];
    Sha1(data.data(), n, whole);
    Sha1Ctx c;
    Md5Ctx m;
    for (size_t at = 0, step = 1; at < n; at += step, step = step * 3 % 71 + 1) {
      size_t take = std::min(step, n - at);
      Sha1Update(&c, data.data() + at, take);
      Md5Update(&m, data.data() + at, take);
    }
    Sha1Final(&c, pieces);
    Md5Final(&m, m1);
    Md5(data.data(), n, m2);
    EXPECT_EQ(Hex(whole, 20), Hex(pieces, 20)) << n;
    EXPECT_EQ(Hex(m1, 16), Hex(m2, 16)) << n;
  }
  if (!ni) GTEST_SKIP() << "no SHA instructions on this processor: the portable path alone was checked";
  for (size_t blocks : {1u, 2u, 5u}) {
    uint32_t a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 4, 5};
    Sha1BlocksPortable(a, data.data(), blocks);
    ni(b, data.data(), blocks);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << blocks;
  }
}

// The service's answers: hexadecimal or Base64 text; text digested as UTF-8.
TEST(Digest, MessagesAgainstPython) {
  const std::u16string texts[] = {u"", u"abc", u"Grüße, Ωμέγα €", u"\U0001F600 emoji", u"line\r\nbreak"};
  const std::u16string keys[] = {u"key", u"Jefe", std::u16string(70, u'ä')};
  std::string script =
      "import sys, hashlib, hmac, base64\n"
      "for line in sys.stdin.read().split('\\n'):\n"
      "    if not line: continue\n"
      "    k, t = [bytes.fromhex(x) for x in line.split(' ')]\n"
      "    s = hashlib.sha1(t).digest(); h = hmac.new(k, t, hashlib.sha1).digest()\n"
      "    print(hashlib.md5(t).hexdigest(), s.hex(), base64.b64encode(s).decode(), h.hex(),"
      " base64.b64encode(h).decode())\n";
  std::string input, ours;
  for (const std::u16string& t : texts)
    for (const std::u16string& k : keys) {
      MRef<IStr> ts(MakeStr(t.c_str())), ks(MakeStr(k.c_str()));
      std::string tu = NetUtf8Of(ts.get()), ku = NetUtf8Of(ks.get());
      input += Hex(reinterpret_cast<const uint8_t*>(ku.data()), ku.size()) + " " +
               Hex(reinterpret_cast<const uint8_t*>(tu.data()), tu.size()) + "\n";
      MSGS_NetSha1Text sh{ts.get(), 0}, sb{ts.get(), 1};
      MSGS_NetHmacSha1 hh{ks.get(), ts.get(), 0}, hb{ks.get(), ts.get(), 1};
      MRef<IStr> a(NetMd5Text(ts.get())), b(NetSha1Text(&sh)), c(NetSha1Text(&sb)), d(NetHmacSha1(&hh)),
          e(NetHmacSha1(&hb));
      ours += A(a.get()) + " " + A(b.get()) + " " + A(c.get()) + " " + A(d.get()) + " " + A(e.get()) + "\n";
    }
  WL_REQUIRE_TOOL("/usr/bin/python3");
  std::string theirs;
  ASSERT_EQ(RunTool({"/usr/bin/python3", "-c", script}, input, &theirs), 0);
  EXPECT_EQ(ours, theirs);
}

// Byte blocks of many sizes against openssl dgst.
TEST(Digest, BytesAgainstOpenssl) {
  WL_REQUIRE_TOOL("openssl");
  for (size_t n : {0u, 55u, 56u, 64u, 1000u, 100000u}) {
    Bytes data = RandomBytes(n, static_cast<uint32_t>(n) + 1);
    std::string raw(data.begin(), data.end());
    MSGS_NetBytes mb{data.data(), static_cast<uint32_t>(n)};
    MSGS_NetSha1Bytes sb{data.data(), static_cast<uint32_t>(n), 0};
    MRef<IStr> md5(NetMd5Bytes(&mb)), sha(NetSha1Bytes(&sb));
    std::string o1, o2;
    ASSERT_EQ(RunTool({"openssl", "dgst", "-md5", "-r"}, raw, &o1), 0);
    ASSERT_EQ(RunTool({"openssl", "dgst", "-sha1", "-r"}, raw, &o2), 0);
    EXPECT_EQ(A(md5.get()), o1.substr(0, 32)) << n;
    EXPECT_EQ(A(sha.get()), o2.substr(0, 40)) << n;
  }
  MSGS_NetBytes none{nullptr, 4};
  EXPECT_EQ(NetMd5Bytes(&none), nullptr);
}

// The same answers come from the service object, as other parts ask it.
TEST(Digest, ThroughTheService) {
  nettest::NetEnv env;
  ASSERT_NE(env.Net(), nullptr);
  MRef<IStr> abc(MakeStr(u"abc")), key(MakeStr(u"Jefe")), msg(MakeStr(u"what do ya want for nothing?"));
  const uint8_t bytes[] = {'a', 'b', 'c'};
  MSGS_NetBytes mb{bytes, 3};
  MSGS_NetSha1Text st{abc.get(), 1};
  MSGS_NetSha1Bytes sb{bytes, 3, 0};
  MSGS_NetHmacSha1 hm{key.get(), msg.get(), 0};
  struct Case {
    MSGID id;
    const void* arg;
    const char* want;
  };
  const Case cases[] = {
      {MSG_NetMd5Text, abc.get(), "900150983cd24fb0d6963f7d28e17f72"},
      {MSG_NetMd5Bytes, &mb, "900150983cd24fb0d6963f7d28e17f72"},
      {MSG_NetSha1Text, &st, "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
      {MSG_NetSha1Bytes, &sb, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {MSG_NetHmacSha1, &hm, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
  };
  for (const Case& c : cases) {
    MRef<IStr> got(static_cast<IStr*>(env.Send(c.id, c.arg)));
    EXPECT_EQ(A(got.get()), c.want) << c.id;
  }
  // The mail objects come from the service too.
  MSGS_NetNewMail nm{u"S", u"B"};
  MRef<IMObject> mail(static_cast<IMObject*>(env.Send(MSG_NetNewMail, &nm)));
  ASSERT_TRUE(mail);
  MRef<IStr> subject(static_cast<IStr*>(mail->Msg(MSG_NetMailSubject, 0)));
  EXPECT_EQ(A(subject.get()), "S");
}

}  // namespace

}  // namespace digest_test
