// The SMTP and POP3 jobs against real servers on loopback: dovecot (POP3
// with STLS) and aiosmtpd (STARTTLS and AUTH), with a test CA; what the
// server received is judged by python3's email package.
#include "EMailAcctImpl.h"
#include "EMailImpl.h"
#include "EMailSvcImpl.h"
#include "Md5Impl.h"
#include "NetTestUtil.h"
#include "WireLinkImpl.h"
#include "wirelink_testkit/MailPeers.h"

namespace mail_svc_test {

using namespace wltest;
using nettest::NetEnv;
using nettest::ReplySink;

namespace {

// Runs the mail service's send and fetch jobs against live servers on loopback, then checks both
// the reply records and what the servers saw. SetUp points SSL_CERT_FILE at a fresh test CA before
// a job runs, and each test starts its servers first because an account is built from their ports.
// Requests go in through env_, and replies reach sink_ while the test pumps the main queue. sink_
// keeps bare pointers, so records_ holds the references that release the records. The last test
// needs no server and checks two text helpers directly.
class MailJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    WL_REQUIRE_TOOL("openssl");
    WL_REQUIRE_TOOL(kDovecot);
    WL_REQUIRE_TOOL(kSysPython);
    // Importing the module in a child process tells a missing package apart from a server that
    // fails to start.
    ASSERT_EQ(RunTool({kSysPython, "-c", "import aiosmtpd"}, "", nullptr), 0)
        << "python3-aiosmtpd is missing: the test command installs it (scripts/deps.sh)";
    ASSERT_TRUE(MakeCerts(dir_.path));
    // The variable belongs to the whole process, and the 1 replaces a value the caller's
    // environment may already have.
    setenv("SSL_CERT_FILE", (dir_ / "ca.pem").c_str(), 1);
    ASSERT_NE(env_.Net(), nullptr);
  }
  // Left in place, the variable would point later tests at a CA file of this fixture's directory.
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  // Builds an account from messages alone, starting from an ini path in the fresh directory. Just
  // the POP3 password is set, although SMTP gets a user name: the send test still expects an
  // authenticated session, so SMTP must log in with the same password. That is why one wrong
  // password fails at both servers.
  MRef<CEMailAcct> Account(uint32_t popPort, uint32_t smtpPort, const char16_t* password = u"secret") {
    std::u16string none = U16(dir_ / "none.email.ini");
    MRef<CEMailAcct> a(CEMailAcct::Make(none.c_str()));
    a->Msg(MSG_NetAcctSetDisplayName, MpPtr(u"Ann Änderson"));
    a->Msg(MSG_NetAcctSetEMailAddress, MpPtr(u"ann@example.org"));
    std::u16string pop = U16("127.0.0.1:" + std::to_string(popPort));
    std::u16string smtp = U16("127.0.0.1:" + std::to_string(smtpPort));
    a->Msg(MSG_NetAcctSetPop3Server, MpPtr(pop.c_str()));
    a->Msg(MSG_NetAcctSetSmtpServer, MpPtr(smtp.c_str()));
    a->Msg(MSG_NetAcctSetPop3Login, MpPtr(u"ann"));
    a->Msg(MSG_NetAcctSetPop3Password, MpPtr(password));
    a->Msg(MSG_NetAcctSetSmtpUserName, MpPtr(u"ann"));
    return a;
  }

  // Sends a message and waits for its one reply.
  IData* Send(CEMailAcct* acct, CEMail* mail, const char16_t* to, const char16_t* cc) {
    // A null cc stays null in the request, which means no copy recipients; an empty string would
    // be a different input.
    MRef<IStr> t(MakeStr(to)), c(cc ? MakeStr(cc) : nullptr);
    IData* rec = MakeData();
    MSGS_NetSendMail r{acct, t.get(), c.get(), 0, mail, &sink_, rec};
    EXPECT_EQ(AsU32(env_.Send(MSG_NetSendMail, &r)), 1u);
    // The count is taken after the request went out. This relies on the reply coming through the
    // main queue: one delivered inside Send would already be counted, and the pump would wait for
    // a second that never comes.
    size_t before = sink_.records.size();
    EXPECT_TRUE(env_.PumpReplies(sink_, before + 1));
    // records_ takes over the reference from MakeData, so the bare pointer returned here stays
    // valid until the fixture is destroyed.
    records_.emplace_back(rec);
    return rec;
  }

  // Members are destroyed in reverse order: the records are released while the services in env_
  // still exist, and the directory goes last.
  TempDir dir_;
  NetEnv env_;
  ReplySink sink_;
  std::vector<MRef<IData>> records_;
};

std::string Text(IStr* s) { return A(s); }

TEST_F(MailJobs, SendsOverStartTlsWithAuth) {
  // Sending needs a working POP3 server too: the job logs on there before it turns to SMTP, as the
  // case without a POP3 server below shows.
  Pop3Server pop;
  SmtpServer smtp;
  ASSERT_TRUE(pop.Start(dir_.path, "ann", "secret")) << pop.Log();
  ASSERT_TRUE(smtp.Start(dir_.path, "ann", "secret")) << smtp.Log();
  auto acct = Account(pop.Port(), smtp.Port());
  // A line holding just a dot would end an SMTP message early, and a leading dot is lost unless it
  // is doubled on the way. Both lines must arrive as written here, followed by the one line break
  // the writer adds.
  MRef<CEMail> mail(CEMail::MakeComposed(u"Zeichnung – Ω", u"Hello\r\n.\r\n.dot line\r\nend"));
  Bytes payload = RandomBytes(5000, 11);
  MRef<IArray> bytes(MakeArray(256));
  bytes->ArAppend(payload.data(), static_cast<uint32_t>(payload.size()));
  MSGS_NetMailAttach at{bytes.get(), u"part.vmdwg"};
  ASSERT_EQ(AsU32(mail->Msg(MSG_NetMailAttach, MpPtr(&at))), 1u);

  IData* rec = Send(acct.get(), mail.get(), u"Bob <bob@example.org>", u"carol@example.org");
  // The reply has to be the very record given in the request, not a new one.
  ASSERT_EQ(sink_.records.back(), rec);
  EXPECT_EQ(rec->DataGetError(), 0) << Text(rec->DataGetName()) << Text(rec->DataGetInfo()) << smtp.Log();
  // 221 is SMTP's answer to QUIT, so the dialogue ran to its regular end.
  EXPECT_EQ(Text(rec->DataGetName()).substr(0, 3), "221");
  EXPECT_NE(Text(rec->DataGetStr()).find("MIME-Version: 1.0"), std::string::npos);

  // Both recipients, over TLS, authenticated.
  EXPECT_EQ(smtp.Envelope(1),
            "from ann@example.org\nto bob@example.org\nto carol@example.org\ntls True\nauth True\n");
  std::string out, err;
  // The script undoes each part's transfer encoding. It prints the body as a repr, so that line
  // breaks show, and a named part as its MD5, which keeps 5000 random bytes out of the output.
  const std::string script = R"(
import sys, email, hashlib
from email import policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
print(m['From']); print(m['Subject']); print(m['To']); print(m['CC'])
for p in m.walk():
    if p.is_multipart(): continue
    data = p.get_payload(decode=True)
    print(p.get_content_type(), p.get_filename(), repr(data) if p.get_filename() is None else hashlib.md5(data).hexdigest())
)";
  ASSERT_EQ(RunTool({kSysPython, "-c", script}, smtp.Message(1), &out, &err), 0) << err;
  uint8_t md[16];
  // The sum comes from the plugin's own Md5 and is compared with Python's, so the payload and that
  // function are checked together.
  Md5(payload.data(), payload.size(), md);
  EXPECT_EQ(out,
            "Ann Änderson <ann@example.org>\nZeichnung – Ω\nBob <bob@example.org>\ncarol@example.org\n"
            "text/plain None b'Hello\\r\\n.\\r\\n.dot line\\r\\nend\\r\\n'\n"
            "application/octet-stream part.vmdwg " +
                Hex(md, 16) + "\n")
      << out;
}

// Refused before anything is sent, a bad password, a greeting of 554, and
// servers that would take the password without TLS.
TEST_F(MailJobs, FailuresAndRefusals) {
  Pop3Server pop;
  SmtpServer smtp;
  ASSERT_TRUE(pop.Start(dir_.path, "ann", "secret")) << pop.Log();
  ASSERT_TRUE(smtp.Start(dir_.path, "ann", "secret")) << smtp.Log();
  TempDir fakeDir1, fakeDir2, fakeDir3, fakeDir4;
  FakeServer noStls, greet554, authNoTls, longLine;
  ASSERT_TRUE(noStls.Start(fakeDir1.path, "pop3-no-stls"));
  ASSERT_TRUE(greet554.Start(fakeDir2.path, "smtp-554"));
  ASSERT_TRUE(authNoTls.Start(fakeDir3.path, "smtp-auth-no-tls"));
  ASSERT_TRUE(longLine.Start(fakeDir4.path, "pop3-long-line"));
  // Nothing is started on this port, so a connection to it is refused.
  const uint32_t nobody = FreePort();
  MRef<CEMail> mail(CEMail::MakeComposed(u"S", u"B"));

  // One way for a send to fail. The expected error is either one of the service's own codes or the
  // three-digit code the SMTP server answered, such as 554 or 535. An empty says means that the
  // record must hold some explanation, without fixing its wording.
  struct Case {
    const char* what;
    uint32_t pop, smtp;
    const char16_t* password;
    const char16_t* to;
    int32_t error;
    std::string says = "";                      // in the record's second text
    const char16_t* from = u"ann@example.org";  // the account's address
  };
  const auto at = [](uint32_t port) { return "127.0.0.1 (127.0.0.1:" + std::to_string(port) + ")"; };
  // Each row departs from a working setup in one point, so the error can be put down to that
  // point.
  const Case cases[] = {
      {"line break in the recipient", pop.Port(), smtp.Port(), u"secret",
       u"bob@example.org\r\nRCPT TO:<eve@x>", kMailErrRefused,
       "The mail was not sent: an address, the sender's name or another header field is empty or holds what "
       "a "
       "mail cannot carry (such as a line break)."},
      {"no sender's address", pop.Port(), smtp.Port(), u"secret", u"bob@example.org", kMailErrRefused,
       "The mail was not sent: the e-mail account gives no sender's address; set one in the account.", u""},
      {"no POP3 server there", nobody, smtp.Port(), u"secret", u"bob@example.org", kMailStageRecv,
       "No connection could be made to " + at(nobody) + ": Connection refused"},
      {"POP3 line without end", longLine.Port(), smtp.Port(), u"secret", u"bob@example.org", kMailStageRecv,
       at(longLine.Port()) + " sent a line longer than the limit of 8192 bytes"},
      {"POP3 without STLS", noStls.Port(), smtp.Port(), u"secret", u"bob@example.org", kNetErrTls},
      {"SMTP greets with 554", pop.Port(), greet554.Port(), u"secret", u"bob@example.org", 554},
      {"SMTP AUTH without TLS", pop.Port(), authNoTls.Port(), u"secret", u"bob@example.org", kNetErrTls},
      // POP3 refuses the password ("-"): the send goes on, and SMTP refuses it too.
      {"wrong password", pop.Port(), smtp.Port(), u"wrong", u"bob@example.org", 535},
  };
  for (const Case& c : cases) {
    // The account is rebuilt for each case, while one message serves them all: a failed send must
    // leave it fit for the next.
    auto acct = Account(c.pop, c.smtp, c.password);
    acct->Msg(MSG_NetAcctSetEMailAddress, MpPtr(c.from));
    IData* rec = Send(acct.get(), mail.get(), c.to, nullptr);
    EXPECT_EQ(rec->DataGetError(), c.error) << c.what << ": " << Text(rec->DataGetName());
    EXPECT_NE(Text(rec->DataGetInfo()), "") << c.what;
    if (!c.says.empty()) {
      EXPECT_EQ(Text(rec->DataGetInfo()), c.says) << c.what;
    }
    // The record's name keeps the server's line whole, with its line break.
    if (c.error == 554) {
      EXPECT_EQ(Text(rec->DataGetName()), "554 no service here\r\n");
    }
  }
  // No password and no message went anywhere in the clear.
  EXPECT_EQ(noStls.Heard().find("PASS"), std::string::npos) << noStls.Heard();
  // Shows that the client did reach this server and asked for TLS; without it, the missing PASS
  // would prove nothing.
  EXPECT_NE(noStls.Heard().find("STLS"), std::string::npos) << noStls.Heard();
  EXPECT_EQ(authNoTls.Heard().find("AUTH"), std::string::npos) << authNoTls.Heard();
  // Most cases name the real SMTP server, so an empty first message shows that no failure let the
  // mail through.
  EXPECT_EQ(smtp.Message(1), "");
}

TEST_F(MailJobs, FetchesAndDeletes) {
  Pop3Server pop;
  ASSERT_TRUE(pop.Start(dir_.path, "ann", "secret")) << pop.Log();
  // POP3 doubles a leading dot on the wire, so this line checks that the fetch takes the extra one
  // off again.
  pop.Deliver("ann", "1.a", "Subject: First\r\nTo: ann@example.org\r\n\r\nline one\r\n.leading dot\r\n");
  pop.Deliver("ann", "2.b", "Subject: Second\r\n\r\nbody two\r\n");
  auto acct = Account(pop.Port(), FreePort());
  MSGS_NetFetchMail r{acct.get(), &sink_, 0, 1};
  ASSERT_EQ(AsU32(env_.Send(MSG_NetFetchMail, &r)), 1u);
  ASSERT_EQ(pop.Count("ann"), 2u);
  // Two messages give three replies: one record for each and a closing one whose number is 0.
  ASSERT_TRUE(env_.PumpReplies(sink_, 3)) << pop.Log() << sink_.records.size();
  std::vector<std::string> subjects;
  for (IData* d : sink_.records) {
    records_.emplace_back(d);  // the job's records are ours to release
    EXPECT_EQ(d->DataGetError(), 0) << Text(d->DataGetName());
    // The record's number carries the message's address. The MRef below takes over that reference;
    // the closing record has 0 and is skipped.
    auto* m = reinterpret_cast<CEMail*>(static_cast<uintptr_t>(d->DataGetNum()));
    if (!m) continue;
    MRef<CEMail> mail(m);
    MRef<IStr> s(static_cast<IStr*>(m->Msg(MSG_NetMailSubject, 0))),
        b(static_cast<IStr*>(m->Msg(MSG_NetMailBody, 0)));
    subjects.push_back(Text(s.get()) + "|" + Text(b.get()));
  }
  EXPECT_EQ(subjects,
            (std::vector<std::string>{"First|line one\r\n.leading dot\r\n", "Second|body two\r\n"}));
  EXPECT_EQ(sink_.records.back()->DataGetNum(), 0);
  EXPECT_EQ(Text(sink_.records.back()->DataGetName()).substr(0, 5), "+OK 2");
  EXPECT_EQ(pop.Count("ann"), 0u) << pop.Log();

  // A server whose certificate our trust store does not know is refused.
  TempDir other;
  ASSERT_TRUE(MakeCerts(other.path, "other"));
  // The same service gets the new CA between two requests, so this also requires that the trust
  // file is read again and not kept from the first fetch.
  setenv("SSL_CERT_FILE", (other / "other.pem").c_str(), 1);
  // The sink still holds the three earlier records, so the wait is for a fourth.
  size_t before = sink_.records.size();
  ASSERT_EQ(AsU32(env_.Send(MSG_NetFetchMail, &r)), 1u);
  ASSERT_TRUE(env_.PumpReplies(sink_, before + 1));
  records_.emplace_back(sink_.records.back());
  EXPECT_EQ(sink_.records.back()->DataGetError(), kNetErrTls);
  // The text names the server and the certificate's reason, as for HTTP.
  const std::string why = Text(sink_.records.back()->DataGetInfo());
  EXPECT_NE(why.find("127.0.0.1 (127.0.0.1:" + std::to_string(pop.Port()) +
                     ") was refused for a secure connection: certificate refused: "),
            std::string::npos)
      << why;
}

TEST(MailText, DotStuffingAndServers) {
  struct Case {
    std::string in, out;
  };
  // A dot at the start of a line is doubled, except in the final line that marks the end. Text
  // without that marker gets a line break and the marker added.
  const Case cases[] = {
      {"a\r\n.\r\nb\r\n.\r\n", "a\r\n..\r\nb\r\n.\r\n"},
      {".x\r\n..y\r\n.\r\n", "..x\r\n...y\r\n.\r\n"},
      {"no end", "no end\r\n.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MailDotStuff(c.in), c.out) << c.in;
  struct Server {
    const char16_t* text;
    bool ok;
    std::u16string host;
    uint32_t port;
  };
  // Port 0 in an accepted row means that the text named none. A written port must be a whole
  // number from 1 to 65535, so 0, 70000 and "2x" are refused, as is an empty host. The host and
  // port of refused rows are not compared.
  const Server servers[] = {{u"mail.example.org", true, u"mail.example.org", 0},
                            {u"127.0.0.1:2525", true, u"127.0.0.1", 2525},
                            {u"h:0", false, u"h", 0},
                            {u"h:70000", false, u"h", 0},
                            {u":25", false, u"", 0},
                            {u"h:2x", false, u"h", 0}};
  for (const Server& s : servers) {
    std::u16string host;
    // Starting at 99 shows that the function itself writes the 0 for a missing port.
    uint32_t port = 99;
    EXPECT_EQ(MailSplitServer(s.text, &host, &port), s.ok) << A(s.text);
    if (s.ok) {
      EXPECT_EQ(host, s.host);
      EXPECT_EQ(port, s.port);
    }
  }
}

}  // namespace

}  // namespace mail_svc_test
