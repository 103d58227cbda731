// URL objects: the textual split into parts.
#include "NetTestUtil.h"
#include "UrlObjImpl.h"

namespace url_test {

using namespace nettest;

namespace {

// Turns texts into URL objects through the net service and checks each part the object answers by
// message. The bracket helper keeps a part that is absent, answered as null, apart from one that
// is there but empty: the empty text has the host "[]" and the scheme "null".
std::string Part(IMObject* url, MSGID id) {
  auto* p = static_cast<const char16_t*>(url->Msg(id, 0));
  return p ? "[" + U8(p) + "]" : "null";
}

TEST(UrlObj, SplitsTheParts) {
  NetEnv env;
  // The first colon ends the user, so "ann:se:cret" has the password "se:cret". An @ or / behind
  // the question mark stays in the query. Port digits count up to the first other character, so
  // "80x" gives 80, while 99999999999, too big for 32 bits, gives 0.
  const struct {
    const char* url;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    uint32_t port;
    const char* path;
    const char* query;
  } cases[] = {
      {"http://ann:se:cret@example.org:8080/a/b.html?x=1&y=2", "[http]", "[ann]", "[se:cret]",
       "[example.org]", 8080, "[/a/b.html]", "[x=1&y=2]"},
      {"example.org/p?q", "null", "null", "null", "[example.org]", 0, "[/p]", "[q]"},
      {"u@host/x", "null", "[u]", "null", "[host]", 0, "[/x]", "null"},
      {"https://host", "[https]", "null", "null", "[host]", 0, "null", "null"},
      {"http://host/", "[http]", "null", "null", "[host]", 0, "[/]", "null"},
      {"http://host:80x/p", "[http]", "null", "null", "[host]", 80, "[/p]", "null"},
      {"http://host:/p", "[http]", "null", "null", "[host]", 0, "[/p]", "null"},
      {"http://host:99999999999/p", "[http]", "null", "null", "[host]", 0, "[/p]", "null"},
      {"http://host?a=/b@c", "[http]", "null", "null", "[host]", 0, "null", "[a=/b@c]"},
      {"http://h/%41%20?%42", "[http]", "null", "null", "[h]", 0, "[/%41%20]", "[%42]"},
      {"", "null", "null", "null", "[]", 0, "null", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::u16string u = U16(c.url);
    MRef<IMObject> url(static_cast<IMObject*>(env.Net()->Msg(MSG_NetNewUrl, MpPtr(u.c_str()))));
    ASSERT_TRUE(url);
    // A count of 1 shows that the MRef took over the reference the message handed out, so the
    // object ends with this pass.
    EXPECT_EQ(url->RefCount(), 1);
    EXPECT_EQ(Part(url.get(), MSG_NetUrlText), "[" + std::string(c.url) + "]");
    EXPECT_EQ(Part(url.get(), MSG_NetUrlScheme), c.scheme);
    EXPECT_EQ(Part(url.get(), MSG_NetUrlUser), c.user);
    EXPECT_EQ(Part(url.get(), MSG_NetUrlPassword), c.password);
    EXPECT_EQ(Part(url.get(), MSG_NetUrlHost), c.host);
    EXPECT_EQ(AsU32(url->Msg(MSG_NetUrlPort, 0)), c.port);
    EXPECT_EQ(Part(url.get(), MSG_NetUrlPath), c.path);
    EXPECT_EQ(Part(url.get(), MSG_NetUrlQuery), c.query);
    EXPECT_EQ(url->Msg(MSG_NetUrlText + 1, 0), nullptr);
  }
}

}  // namespace

}  // namespace url_test
