// "EMAILDOC" through the network service as the program loads it (the
// built WireLink module) to real mail servers on loopback: dovecot's POP3
// server and aiosmtpd with STARTTLS and AUTH, from the network service's
// own tests. The account comes from the shell's account holder, read from
// the user's account file. What the SMTP server received is read back with
// python3's email package: the recipient and subject, and the drawing as
// saved when the command started, attached byte for byte.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/doc/DocImpl.h"
#include "tarne.h"
#include "tarnw/Dialog.h"
#include "tarnw/TagValue.h"
#include "wirelink/NetMsgs.h"
#include "wirelink_testkit/MailPeers.h"

namespace e_mail_server_test {

using namespace wltest;

namespace {

namespace fs = std::filesystem;

std::string ModulePath() {
  const char* dir = std::getenv("VELMORA_PLUGIN_DIR");
  return std::string(dir && *dir ? dir : VELMORA_PLUGIN_DIR) + "/WireLink.xp";
}

// The drawing under the cursor: saving it writes the drawing it holds now
// to its path.
class SavingDoc : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileSave) {
      fs::copy_file(source, U8Path(), fs::copy_options::overwrite_existing);
      ++saves;
      return RtnBool(true);
    }
    if (idMsg == MSG_DocFileGetPath) return const_cast<char16_t*>(path.c_str());
    return nullptr;
  }
  void Release() override {}
  std::string U8Path() const { return std::string(path.begin(), path.end()); }
  std::u16string path;
  std::string source;
  int saves = 0;
};

// The question dialog: it keeps its owner, whom the test answers as the
// dialog would; closed by the command, it tells the owner once, as the
// dialog does.
class Question : public IDialog {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlReqDlgEnd && owner) {
      MSGS_DlgResult closed{0, nullptr, nullptr};
      std::exchange(owner, nullptr)->Msg(MSG_DlgResult, MpPtr(&closed));
    }
    return nullptr;
  }
  void Release() override {}
  IMObject* owner = nullptr;
};
Question g_question;

// Delivers the main queue until done() holds, for at most a minute.
bool Pump(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool Idle() { return !AsBool(pgp[hScriptMgr]->Msg(MSG_ScriptIsRunning, 0)) && pgp[hCurCmd] == pgp[hRootCmd]; }

// What the test puts in place, taken down again however the test ends: the
// environment it changed, the slots it filled, the account holder, the
// command manager and the module, in that order (the account lives in the
// module).
struct Session {
  Session() {
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "SSL_CERT_FILE"}) {
      const char* old = std::getenv(v);
      env.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
  }
  ~Session() {
    pgp[hCsrDoc] = nullptr;
    doccmd::MakeAsk = MakeDlgAsk;
    if (IMObject* a = std::exchange(pgp[hCurAlert], nullptr)) a->Release();
    if (accounts) {
      pgp[hEMAcctMgr] = nullptr;
      accounts->Release();
    }
    if (mgr) mgr->Release();
    if (module) {
      EXPECT_EQ(dlclose(module), 0);
    }
    if (rsc) rsc->Release();
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    InitGPPtrs();
    for (const auto& [name, value] : env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  void* module = nullptr;
  IMObject* mgr = nullptr;
  IMObject* accounts = nullptr;
  IMObject* rsc = nullptr;
};

std::string Narrow(const char16_t* t) {
  std::string out;
  for (; t && *t; ++t) out.push_back(static_cast<char>(*t));
  return out;
}

// The alert shown, as its title and text (which the alert keeps in the
// resource variables); the alert itself is dropped.
std::pair<std::string, std::string> TakeAlert() {
  IMObject* a = std::exchange(pgp[hCurAlert], nullptr);
  if (!a) return {"(no alert)", ""};
  a->Release();
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  return {Narrow(rsc->RscGetText(RscId(0, RSC_ALERT_TITLE))),
          Narrow(rsc->RscGetText(RscId(0, RSC_ALERT_TEXT)))};
}

// The received message as python3's email package reads it: To, Subject,
// then each part's type and file name, and for the attachment whether its
// bytes are those of the file named on the command line.
constexpr const char* kReader = R"(
import sys, email
from email import policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
print(m['To']); print(m['Subject'])
drawing = open(sys.argv[1], 'rb').read()
for p in m.walk():
    if p.is_multipart(): continue
    data = p.get_payload(decode=True)
    same = 'identical' if data == drawing else 'differs (%d bytes)' % len(data)
    print(p.get_content_type(), p.get_filename(), same if p.get_filename() else 'text')
)";

TEST(EMailDocServer, MailsTheSavedDrawingThroughTheNetworkService) {
  WL_REQUIRE_TOOL("openssl");
  WL_REQUIRE_TOOL(kDovecot);
  WL_REQUIRE_TOOL(kSysPython);
  ASSERT_EQ(RunTool({kSysPython, "-c", "import aiosmtpd"}, "", nullptr), 0)
      << "python3-aiosmtpd is missing: the test command installs it (scripts/deps.sh)";
  const std::string module = ModulePath();
  ASSERT_EQ(access(module.c_str(), R_OK), 0) << module << " is missing: build the WireLink target";

  TempDir dir;
  ASSERT_TRUE(MakeCerts(dir.path));
  Pop3Server pop;
  SmtpServer smtp;
  ASSERT_TRUE(pop.Start(dir.path, "ann", "secret")) << pop.Log();
  ASSERT_TRUE(smtp.Start(dir.path, "ann", "secret")) << smtp.Log();
  Session session;
  const std::string user = dir / "user";
  fs::create_directories(user + "/Documents");
  setenv("HOME", user.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (user + "/.config").c_str(), 1);
  setenv("SSL_CERT_FILE", (dir / "ca.pem").c_str(), 1);

  GetGPAdr();
  InitGPPtrs();
  InitConApp();
  ASSERT_NE(pgp[hMsgQueue], nullptr);
  // The alerts' texts go to variables of the framework's resource table,
  // empty here.
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  if (!rsc) session.rsc = rsc = MakeRscMgr();
  ASSERT_NE(rsc, nullptr);
  rsc->RscInitAlertVars();
  if (Narrow(rsc->RscGetText(RscId(0, RSC_ALERT_TITLE))) == "*bad rsc*") {
    ASSERT_TRUE(rsc->RscParse(u"XPID 0\nEND\n"));
  }
  auto* svc = GPObj<IServices>(hServices);
  ASSERT_NE(svc, nullptr);
  // The user's mail account, as the account page saves it.
  char16_t appData[SVC_MAX_PATH] = {};
  ASSERT_TRUE(svc->SvcExpandPath(appData, u"%UserAppData"));
  const std::string acctDir(appData, appData + std::char_traits<char16_t>::length(appData));
  fs::create_directories(acctDir);
  WriteText(acctDir + "/default.email.ini",
            "DisplayName:Ann\r\nPOP3Server:127.0.0.1:" + std::to_string(pop.Port()) +
                "\r\nPOP3UserName:ann\r\nPOP3Password:secret\r\nSMTPServer:127.0.0.1:" +
                std::to_string(smtp.Port()) + "\r\nEMailAddress:ann@example.org\r\nSMTPUserName:ann\r\n");

  session.module = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(session.module, nullptr) << dlerror();
  ASSERT_NE(pgp[hWireLink], nullptr) << "loading " << module << " left the network service's slot empty";
  session.mgr = MakeCmdMgr();
  ASSERT_NE(session.mgr, nullptr);
  session.accounts = MakeEMAcctMgr();
  ASSERT_NE(session.accounts, nullptr);
  pgp[hEMAcctMgr] = session.accounts;
  doccmd::MakeAsk = [](IMObject* owner, void*, const char16_t*, const char16_t*) -> IDialog* {
    g_question.owner = owner;
    return &g_question;
  };
  SavingDoc doc;
  doc.path = U16(user + "/Documents/plan.vmdwg");
  pgp[hCsrDoc] = &doc;

  // The recipient typed in the question and sent; then Enter on the command
  // line, which mails to the recipient of the last time. Each time the
  // drawing is saved first and the saved file is what goes out.
  const std::string seeds = std::string(VELMORA_SOURCE_DIR) + "/fuzz/seeds/drawing/";
  const struct {
    const char* how;
    const char* drawing;
    const char16_t* script;
    const char16_t* typed;
  } cases[] = {
      {"Send in the question", "v49.vmdwg", u"EMAILDOC;", u"bob@example.org"},
      {"Enter on the command line", "v45.vmdwg", u"EMAILDOC;;", nullptr},
  };
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    doc.source = seeds + c.drawing;
    const int saves = doc.saves;
    pgp[hScriptMgr]->Msg(MSG_ScriptRunText, MpPtr(c.script));
    if (c.typed) {
      ASSERT_TRUE(Pump([] { return g_question.owner != nullptr; })) << "no question was asked";
      MSGS_DlgResult send{2, c.typed, nullptr};
      std::exchange(g_question.owner, nullptr)->Msg(MSG_DlgResult, MpPtr(&send));
    }
    ASSERT_TRUE(Pump(Idle)) << "no answer from the network service\n" << smtp.Log() << pop.Log();
    EXPECT_EQ(doc.saves, saves + 1);
    ++sent;
    EXPECT_EQ(TakeAlert(), std::make_pair(std::string("EMail sent successfully:"), std::string("Ok")));

    ASSERT_TRUE(fs::exists(dir / ("msg" + std::to_string(sent) + ".eml")))
        << "the SMTP server received no message\n"
        << smtp.Log() << pop.Log();
    EXPECT_EQ(smtp.Envelope(sent), "from ann@example.org\nto bob@example.org\ntls True\nauth True\n");
    std::string out, err;
    ASSERT_EQ(RunTool({kSysPython, "-c", kReader, seeds + c.drawing}, smtp.Message(sent), &out, &err), 0)
        << err;
    EXPECT_EQ(out,
              "bob@example.org\n[vmdwg] plan.vmdwg\ntext/plain None text\n"
              "application/octet-stream plan.vmdwg identical\n")
        << smtp.Message(sent);
  }

  // The servers refuse a wrong password: the error is shown, and nothing
  // was delivered.
  auto* account = static_cast<IMObject*>(session.accounts->Msg(MSG_EMAcctGet, 0));
  ASSERT_NE(account, nullptr);
  account->Msg(MSG_NetAcctSetPop3Password, MpPtr(u"wrong"));
  pgp[hScriptMgr]->Msg(MSG_ScriptRunText, MpPtr(u"EMAILDOC;;"));
  ASSERT_TRUE(Pump(Idle)) << "no answer from the network service\n" << smtp.Log() << pop.Log();
  const auto [title, text] = TakeAlert();
  EXPECT_EQ(title, "Error sending EMail:");
  EXPECT_NE(text, "");
  EXPECT_FALSE(fs::exists(dir / ("msg" + std::to_string(sent + 1) + ".eml"))) << smtp.Message(sent + 1);
}

}  // namespace

}  // namespace e_mail_server_test
