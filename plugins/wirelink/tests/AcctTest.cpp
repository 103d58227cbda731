// E-mail accounts: the account file, the sealed password and its key file.
#include <stdlib.h>
#include <sys/stat.h>

#include "AcctProtectImpl.h"
#include "EMailAcctImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Metadata.h"
#include "wirelink_testkit/WireTestUtil.h"

namespace acct_test {

using namespace wltest;

namespace {

// The services find the user's folder once per process, so every test of
// the program shares one configuration folder, emptied before each test.
const std::string& ConfigHome() {
  static const TempDir dir;
  static const bool set = setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1) == 0;
  (void)set;
  return dir.path;
}

class Acct : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    ASSERT_FALSE(ConfigHome().empty());
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    svc_ = MakeCServices();
    ASSERT_NE(svc_, nullptr);
  }
  void TearDown() override {
    if (svc_) svc_->Release();
  }
  std::string Folder() const { return ConfigHome() + "/velmora"; }
  std::string File(const std::string& name) const { return Folder() + "/" + name; }
  MRef<CEMailAcct> Load(const std::string& path) {
    std::u16string p = U16(path);
    return MRef<CEMailAcct>(CEMailAcct::Make(p.c_str()));
  }
  void Put(const std::string& name, const std::string& text) {
    mkdir(Folder().c_str(), 0700);
    WriteText(File(name), text);
  }
  static std::string Get(CEMailAcct* a, MSGID id) { return A(static_cast<const char16_t*>(a->Msg(id, 0))); }
  static uint32_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
  }

  IServices* svc_ = nullptr;
};

TEST_F(Acct, LoadsKeysAnywhereAndSavesThemInOrder) {
  struct Case {
    std::string text;
    std::string display, smtp, address, pop3user;
  };
  const Case cases[] = {
      {"DisplayName:Ann\r\nPOP3Server:pop.x\r\nSMTPServer:   mail.x\r\nEMailAddress:ann@x.org\r\n", "Ann",
       "mail.x", "ann@x.org", ""},
      {"EMailAddress: ann@x.org\nSMTPServer:mail.x\nDisplayName:Ann\nPOP3UserName:\tann\n", "Ann", "mail.x",
       "ann@x.org", "ann"},
      {"nothing here\r\n", "", "", "", ""},
  };
  for (const Case& c : cases) {
    Put("a.email.ini", c.text);
    auto a = Load(File("a.email.ini"));
    EXPECT_EQ(Get(a.get(), MSG_NetAcctDisplayName), c.display) << c.text;
    EXPECT_EQ(Get(a.get(), MSG_NetAcctSmtpServer), c.smtp) << c.text;
    EXPECT_EQ(Get(a.get(), MSG_NetAcctEMailAddress), c.address) << c.text;
    EXPECT_EQ(Get(a.get(), MSG_NetAcctPop3UserName), c.pop3user) << c.text;
    EXPECT_EQ(Get(a.get(), MSG_NetAcctName), File("a.email.ini"));
    EXPECT_EQ(AsU32(a->Msg(MSG_NetAcctSave, MpPtr(u"b"))), 1u);
    EXPECT_EQ(ReadText(File("b.email.ini")),
              "DisplayName:" + c.display +
                  "\r\nPOP3Server:" + (c.text.find("pop.x") != std::string::npos ? "pop.x" : "") +
                  "\r\nPOP3UserName:" + c.pop3user + "\r\nPOP3Password:\r\nSMTPServer:" + c.smtp +
                  "\r\nEMailAddress:" + c.address + "\r\nSMTPUserName:\r\n");
    EXPECT_EQ(ModeOf(File("b.email.ini")), 0600u);
  }
  // A missing file answers 0 and keeps the fields.
  auto a = Load(File("a.email.ini"));
  std::u16string missing = U16(File("missing.email.ini"));
  EXPECT_EQ(AsU32(a->Msg(MSG_NetAcctLoad, MpPtr(missing.c_str()))), 0u);
  // The default account lives in the user's folder.
  MRef<CEMailAcct> d(CEMailAcct::Make(nullptr));
  EXPECT_EQ(Get(d.get(), MSG_NetAcctName), File("default.email.ini"));
  EXPECT_EQ(AsU32(d->Msg(MSG_NetAcctSave, 0)), 1u);
  EXPECT_EQ(ModeOf(File("default.email.ini")), 0600u);
  // A name is one file in the folder, never a path.
  EXPECT_EQ(AsU32(d->Msg(MSG_NetAcctSave, MpPtr(u"../escape"))), 0u);
  EXPECT_FALSE(std::filesystem::exists(ConfigHome() + "/escape.email.ini"));
}

TEST_F(Acct, SettersDomainAndLogin) {
  MRef<CEMailAcct> a(CEMailAcct::Make(nullptr));
  a->Msg(MSG_NetAcctSetEMailAddress, MpPtr(u"ann@mail.example.org"));
  EXPECT_EQ(Get(a.get(), MSG_NetAcctDomain), "mail.example.org");
  a->Msg(MSG_NetAcctSetEMailAddress, MpPtr(u"localonly"));
  EXPECT_EQ(Get(a.get(), MSG_NetAcctDomain), "localonly");
  // A line break would start another key in the file: refused.
  a->Msg(MSG_NetAcctSetDisplayName, MpPtr(u"Ann\nPOP3Server:evil.example"));
  EXPECT_EQ(Get(a.get(), MSG_NetAcctDisplayName), "");

  struct Case {
    const char16_t* login;
    std::string user, password;
  };
  const Case cases[] = {
      {u"ann", "ann", "old"},
      {u":secret", "old", "secret"},
      {u"bob:pw:x", "bob", "pw:x"},
      {u"", "old", "old"},
  };
  for (const Case& c : cases) {
    a->Msg(MSG_NetAcctSetPop3UserName, MpPtr(u"old"));
    a->Msg(MSG_NetAcctSetPop3Password, MpPtr(u"old"));
    a->Msg(MSG_NetAcctSetPop3Login, MpPtr(c.login));
    EXPECT_EQ(Get(a.get(), MSG_NetAcctPop3UserName), c.user) << A(c.login);
    EXPECT_EQ(NetUtf8Test(a->PasswordForMailJob()), c.password) << A(c.login);
  }
}

// The password is sealed in the file, its key file is private, a clear
// value written before is sealed in place, and no message answers it.
TEST_F(Acct, PasswordIsSealed) {
  // An 8-bit file: the password ends in a Latin-1 u-umlaut.
  Put("old.email.ini", "DisplayName:Ann\r\nPOP3Password:hunter2 \xfc\r\nPOP3UserName:ann\r\n");
  chmod(File("old.email.ini").c_str(), 0644);
  auto a = Load(File("old.email.ini"));
  EXPECT_EQ(NetUtf8Test(a->PasswordForMailJob()), "hunter2 ü");
  std::string rewritten = ReadText(File("old.email.ini"));
  EXPECT_EQ(rewritten.find("hunter2"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("POP3Password:vmprot1:"), std::string::npos) << rewritten;
  EXPECT_EQ(ModeOf(File("old.email.ini")), 0600u);
  EXPECT_EQ(ModeOf(File("mail.key")), 0600u);
  EXPECT_EQ(std::filesystem::file_size(File("mail.key")), 32u);

  // Read back through the key.
  auto b = Load(File("old.email.ini"));
  EXPECT_EQ(NetUtf8Test(b->PasswordForMailJob()), "hunter2 ü");
  // The message answers a mask; the listing reports a write-only entry.
  EXPECT_EQ(Get(b.get(), MSG_NetAcctPop3Password), "********");
  struct Seen : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_MDMReportField) {
        auto* p = MPARMPTR(MDPARM*);
        IStr* s = *static_cast<IStr**>(p->value);
        fields.push_back(A(p->name) + "=" + A(s) + (p->flags & MDF_SECRET ? " secret" : ""));
        if (A(p->name) == "POP3Password") s->StrSet(u"new pw");  // as an edit page writes
      }
      return nullptr;
    }
    std::vector<std::string> fields;
  } seen;
  MSGS_MDMEnumData r{nullptr, reinterpret_cast<IMetadata*>(&seen)};
  b->Msg(MSG_MDMEnumData, MpPtr(&r));
  ASSERT_EQ(seen.fields.size(), 7u);
  EXPECT_EQ(seen.fields[4], "POP3Password= secret");
  EXPECT_EQ(NetUtf8Test(b->PasswordForMailJob()), "new pw");

  // A damaged sealed value, or another key, gives no password at all.
  std::string damaged = rewritten;
  size_t at = damaged.find("vmprot1:") + 12;
  damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
  Put("damaged.email.ini", damaged);
  EXPECT_EQ(NetUtf8Test(Load(File("damaged.email.ini"))->PasswordForMailJob()), "");
  std::filesystem::remove(File("mail.key"));
  EXPECT_EQ(NetUtf8Test(Load(File("old.email.ini"))->PasswordForMailJob()), "");
}

// A key file that others may read is not used.
TEST_F(Acct, KeyFileReadableByOthersIsRefused) {
  mkdir(Folder().c_str(), 0700);
  WriteText(File("mail.key"), std::string(32, 'k'));
  chmod(File("mail.key").c_str(), 0644);
  std::u16string sealed;
  EXPECT_FALSE(NetSealSecret(u"pw", &sealed));
  EXPECT_EQ(sealed, u"");
  chmod(File("mail.key").c_str(), 0600);
  EXPECT_TRUE(NetSealSecret(u"pw", &sealed));
  std::u16string clear;
  EXPECT_EQ(NetUnsealSecret(sealed, &clear), NetUnseal::kOk);
  EXPECT_EQ(clear, u"pw");
  EXPECT_EQ(NetUnsealSecret(u"plain", &clear), NetUnseal::kPlain);
  EXPECT_EQ(clear, u"plain");
}

}  // namespace

}  // namespace acct_test
