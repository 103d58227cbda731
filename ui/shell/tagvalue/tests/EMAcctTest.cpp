// The e-mail account holder and page, and the account's password kept out
// of every text but its own 0600 file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/shellsvc/ShellSvcImpl.h"
#include "shell/tagvalue/EMAcctMgrImpl.h"
#include "shell/tagvalue/EMailAcctImpl.h"
#include "shell/tagvalue/tests/TagValueFixtureImpl.h"
#include "tarnc/Str.h"
#include "tarnw_testkit/SettingsDirImpl.h"
#include "wirelink/NetMsgs.h"

namespace em_acct_test {

using namespace tvtest;
namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "hunter2-secret";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The network service: it makes accounts from their files.
class NetService : public IMObject {
 public:
  // Counts the accounts made, which shows whether a holder fetched at all and whether it fetched
  // more than once.
  int made = 0;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_NetNewMailAcct) return nullptr;
    ++made;
    IMObject* a = MakeEMailAcct();
    // The sender's parameter goes on unchanged, so the account loads from whatever the holder
    // named. The service keeps no pointer to the account it returns.
    if (a) a->Msg(MSG_NetAcctLoad, mp);
    return a;
  }
  // The service is a member of the fixture, so a release must not delete it.
  void Release() override {}
};

// Collects what an export hands its receiver.
class Receiver : public IMObject {
 public:
  std::u16string all;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_MDMOnFieldText) {
      auto* t = MPARMPTR(MSGS_MDMOnFieldText*);
      // Adds one line per field, such as "SMTPServer=smtp.example.org". A null name or text counts
      // as empty, because a string cannot be built from a null pointer.
      all += std::u16string(t->name ? t->name : u"") + u"=" + (t->text ? t->text : u"") + u"\n";
    }
    return nullptr;
  }
  void Release() override {}
};

class EMAcctTest : public TagValueTest {
 protected:
  NetService net;
  fs::path file;

  void SetUp() override {
    TagValueTest::SetUp();
    file = fs::path(shelltest::SettingsDir()) / "default.email.ini";
    // The blanks before the SMTP server, the absent SMTPUserName and the Signature line, which is
    // no field of the account, are there for the save test. The temporary stream closes at the end
    // of the statement, so the file is complete before its mode is set to 0644, a mode the save
    // has to tighten.
    std::ofstream(file, std::ios::binary)
        << "DisplayName:Ann\r\nPOP3Server:pop.example.org\r\nPOP3UserName:ann\r\n"
        << "POP3Password:" << kPassword
        << "\r\nSMTPServer:   smtp.example.org\r\nEMailAddress:ann@example.org\r\n"
        << "Signature:keep this line\r\n";
    ::chmod(file.c_str(), 0644);
    // The service must be in place before anything asks the holder for its account.
    Put(hWireLink, &net);
  }
  void TearDown() override {
    fs::remove(file);
    TagValueTest::TearDown();
  }
  IMObject* Holder() { return pgp[hEMAcctMgr]; }
};

// Lists the seven fields in order through a real page and a recording grid, then types into the
// cells as a user would. SMTPUserName is not in the file and shows as an empty cell.
TEST_F(EMAcctTest, PageListsTheAccountWithThePasswordMasked) {
  ASSERT_NE(Holder(), nullptr);
  IPSPage* made = MakeEMAcctPSPage(nullptr, sheet->AsSheet());
  ASSERT_NE(made, nullptr);
  auto* page = reinterpret_cast<IMObject*>(made);
  ASSERT_EQ(sheet->added.size(), 1u);
  EXPECT_EQ(std::u16string(sheet->added[0]->title), u"EMail Account");
  FakeGrid* grid = Activate(page);

  const char16_t* tags[] = {u"DisplayName",  u"EMailAddress", u"POP3Server",  u"POP3UserName",
                            u"POP3Password", u"SMTPServer",   u"SMTPUserName"};
  const char16_t* values[] = {
      u"Ann", u"ann@example.org", u"pop.example.org", u"ann", TAGVALUE_SECRET_MASK, u"smtp.example.org", u""};
  for (int32_t r = 1; r <= 7; ++r) {
    EXPECT_EQ(grid->At(r, 0), tags[r - 1]);
    EXPECT_EQ(grid->At(r, 1), values[r - 1]);
  }
  // Looks through every cell, tags included, not just the password's row.
  for (const auto& [cell, text] : grid->text)
    EXPECT_EQ(shellsvc::Utf8(text).find(kPassword), std::string::npos);

  // The mask typed back is not a new password; a typed one replaces it and
  // leaves the cell.
  auto* account = static_cast<CEMailAcct*>(static_cast<IMObject*>(Holder()->Msg(MSG_EMAcctGet, 0)));
  grid->Type(page, 5, TAGVALUE_SECRET_MASK);
  EXPECT_EQ(shellsvc::Utf8(account->Field(u"POP3Password")), kPassword);
  grid->Type(page, 5, u"n3w pass");
  EXPECT_EQ(std::u16string(account->Field(u"POP3Password")), u"n3w pass");
  EXPECT_EQ(grid->At(5, 1), TAGVALUE_SECRET_MASK);
  // An empty text clears the password, and the cell then stays empty, since the mask stands only
  // for a value that is there.
  grid->Type(page, 5, u"");
  EXPECT_EQ(std::u16string(account->Field(u"POP3Password")), u"");
  EXPECT_EQ(grid->At(5, 1), u"");
  grid->Type(page, 1, u"Ann B.");
  EXPECT_EQ(std::u16string(account->Field(u"DisplayName")), u"Ann B.");
  // The page and the direct request share one account; a second one would make the field checks
  // above look at the wrong object.
  EXPECT_EQ(net.made, 1);
}

TEST_F(EMAcctTest, NoDumpOrExportCarriesThePassword) {
  auto* md = GPObj<IMetadata>(hMetadata);
  ASSERT_NE(md, nullptr);
  IMObject* account = static_cast<IMObject*>(Holder()->Msg(MSG_EMAcctGet, 0));
  ASSERT_NE(account, nullptr);
  // The holder reports the account's fields as its own, so both objects have to keep the password
  // back.
  for (IMObject* obj : {Holder(), account}) {
    MRef<IStr> dump(MakeStr());
    ASSERT_TRUE(md->MDMObjWriteText(obj, dump.get()));
    const std::string text = shellsvc::Utf8(dump->StrPtr());
    // An ordinary field must be present, or an empty dump would pass the two checks that follow.
    EXPECT_NE(text.find("POP3Server=\"pop.example.org\""), std::string::npos) << text;
    EXPECT_EQ(text.find("POP3Password"), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
    // Reading the dump back leaves the password as it was.
    md->MDMObjReadText(obj, dump.get());
    EXPECT_EQ(shellsvc::Utf8(static_cast<CEMailAcct*>(account)->Field(u"POP3Password")), kPassword);

    Receiver receiver;
    md->MDMExportFields(obj, &receiver);
    const std::string exported = shellsvc::Utf8(receiver.all);
    EXPECT_NE(exported.find("SMTPServer=smtp.example.org"), std::string::npos) << exported;
    EXPECT_EQ(exported.find(kPassword), std::string::npos) << exported;
    EXPECT_EQ(exported.find("POP3Password"), std::string::npos) << exported;
  }
  // The field list still has it, flagged, for the page to mask.
  MRef<IArray> fields(md->MDMGetFields(Holder(), true, false, false, false));
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->ArCount(), 7u);
  // Index 4 counts from zero and is the field that the page shows in grid row 5.
  const auto* pw = static_cast<const MDFIELD*>(fields->ArAt(4));
  EXPECT_EQ(std::u16string(pw->name), u"POP3Password");
  EXPECT_TRUE(pw->flags & MDF_SECRET);
}

TEST_F(EMAcctTest, HolderSavesOnlyTheAccountItFetched) {
  struct Case {
    bool fetch;
    bool saved;
  } cases[] = {{false, false}, {true, true}};
  // The case without a fetch runs first, while the file still has its first content and mode; the
  // second case rewrites both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fetch);
    const std::string before = ReadFile(file);
    auto* holder = MakeEMAcctMgr();
    ASSERT_NE(holder, nullptr);
    if (c.fetch) {
      auto* account = static_cast<CEMailAcct*>(static_cast<IMObject*>(holder->Msg(MSG_EMAcctGet, 0)));
      ASSERT_NE(account, nullptr);
      EXPECT_EQ(holder->Msg(MSG_EMAcctGet, 0), account);  // fetched once
      EXPECT_EQ(std::u16string(account->Field(u"SMTPServer")), u"smtp.example.org");
    }
    // The release is what saves, so the file is read again only after it.
    holder->Release();
    const std::string after = ReadFile(file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    if (!c.saved) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(st.st_mode & 0777, 0644u);
      continue;
    }
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Lines keep their order, the blanks before the SMTP server are gone, the missing SMTPUserName
    // is added after the last account line, and the Signature line survives at the end.
    EXPECT_EQ(after,
              std::string("DisplayName:Ann\r\nPOP3Server:pop.example.org\r\nPOP3UserName:ann\r\n") +
                  "POP3Password:" + kPassword +
                  "\r\nSMTPServer:smtp.example.org\r\nEMailAddress:ann@example.org\r\nSMTPUserName:\r\n"
                  "Signature:keep this line\r\n");
  }
  // Two holders were made, but only the one that was asked fetched an account.
  EXPECT_EQ(net.made, 1);
}

TEST_F(EMAcctTest, WithoutNetworkServiceThereIsNoAccount) {
  Put(hWireLink, nullptr);
  auto* holder = MakeEMAcctMgr();
  EXPECT_EQ(holder->Msg(MSG_EMAcctGet, 0), nullptr);
  // The holder still says it has properties when there is no account behind it.
  EXPECT_EQ(AsInt(holder->Msg(MSG_MDMHasProps, 0)), 1);
  auto* md = GPObj<IMetadata>(hMetadata);
  MRef<IArray> fields(md->MDMGetFields(holder, true, false, false, false));
  // Either no list or an empty one is a correct answer here.
  EXPECT_TRUE(!fields || fields->ArCount() == 0);
  holder->Release();
  EXPECT_EQ(net.made, 0);
}

}  // namespace

}  // namespace em_acct_test
