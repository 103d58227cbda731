// The SMTP and POP3 jobs.
#include <cstring>
#include <memory>
#include <vector>

#include "EMailAcctImpl.h"
#include "EMailImpl.h"
#include "EMailSvcImpl.h"
#include "MailHeaderImpl.h"
#include "NetJobImpl.h"
#include "NetJobMsgsImpl.h"
#include "NetSocketImpl.h"
#include "NetStreamImpl.h"
#include "NetTextImpl.h"
#include "WireLinkImpl.h"

namespace {

// The limits keep a server that never ends its line or reply from filling the memory.
constexpr size_t kMaxLine = 8192;        // one reply line
constexpr size_t kMaxReply = 64 * 1024;  // one whole SMTP reply
constexpr uint32_t kPop3sPort = 995, kSmtpsPort = 465;

// What a send or fetch needs, copied from the asker's objects.
struct MailRequest {
  // The job works on these copies and does not touch the account or the mail object while it runs.
  std::u16string display, address, pop3Server, pop3User, password, smtpServer, smtpUser;
  std::u16string to, cc;  // recipients as given; cc empty when none
  bool hasCc = false;
  std::u16string message;  // the message text, or empty when its write refused
  // Set when the account or the mail could not be used; OnSmtp then reports it before opening a
  // connection.
  bool refused = false;
  bool deleteAfter = false;
  IMObject* target = nullptr;
  // Sending fills this record of the caller's; fetching makes records of its own.
  IData* result = nullptr;
};

// The record posted to a job's queue: the request, taken over by the job.
struct MailJobArgs {
  MailRequest* req;
};

// Mail text holds one byte a unit and passes unchanged; a unit above 255 becomes a question mark.
std::string Narrow(const std::u16string& t) {
  std::string s;
  s.reserve(t.size());
  for (char16_t c : t) s.push_back(c < 256 ? static_cast<char>(c) : '?');
  return s;
}

std::u16string Widen(const std::string& s) {
  std::u16string t;
  t.reserve(s.size());
  // Without the unsigned cast a negative char such as E9 would widen to FFE9.
  for (char c : s) t.push_back(static_cast<uint8_t>(c));
  return t;
}

std::string Base64(const std::string& bytes) {
  MRef<IArray> a(MakeArrayToBase64(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
  std::string out;
  if (!a) return out;
  const char* p = static_cast<const char*>(a->ArData());
  // Line breaks are dropped because the result goes into a single command line.
  for (uint32_t i = 0, n = a->ArByteCount(); i < n; ++i)
    if (p[i] && p[i] != '\r' && p[i] != '\n') out.push_back(p[i]);
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Wipes a string that held a secret.
void Wipe(std::string* s) {
  // Writing through a volatile pointer keeps the compiler from leaving out stores to memory that
  // is not read again.
  volatile char* p = s->data();
  for (size_t i = 0; i < s->size(); ++i) p[i] = 0;
  s->clear();
}

// One job that either sends or fetches; the message picks which. Steps return early on a failure,
// and both runs end in Release. On the way m_stage, m_code, m_popStatus and m_why collect what
// went wrong, and the record for the target is filled from them.
class CEMailSvc final : public CNetJob {
 public:
  CEMailSvc(IMsgQueue* queue, const NetConfig& cfg, MailRequest* req)
      : CNetJob(queue), m_cfg(cfg), m_req(req) {}
  ~CEMailSvc() override {
    m_smtp.Close();
    EndPop3();
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_NetJobSmtp:
        OnSmtp();
        return IM_RTN_NOTHING;
      case MSG_NetJobPop3:
        OnPop3();
        return IM_RTN_NOTHING;
      default:
        return IM_RTN_IGNORED;
    }
  }

 private:
  // ---- lines and replies

  // Sends one command (8-bit); false with stage 4 on failure.
  bool Send(CNetStream& s, const std::string& cmd) {
    int32_t e = s.SendAll(cmd.data(), cmd.size());
    if (e) {
      // A timeout has two causes with different settings behind them: one long wait, or the time
      // limit of the whole job, which WhyReceive names.
      if (e == kNetErrTimedOut && !s.DeadlinePassed())
        Why(s, "took nothing for " + Ms(m_cfg.receiveTimeoutMs) + " (setting ReceiveTimeoutMs)");
      else
        WhyReceive(s, e);
      m_stage = kMailStageSend;
      m_sockError = e;
    }
    return e == 0;
  }

  // One line without its line end, within kMaxLine; false with stage 6.
  bool ReadLine(CNetStream& s, std::string* line) {
    for (;;) {
      size_t lf = m_in.find('\n');
      if (lf != std::string::npos) {
        // CR LF and a bare LF are both taken as a line end. The test of lf keeps an LF at position
        // 0 from looking in front of the buffer.
        size_t end = lf && m_in[lf - 1] == '\r' ? lf - 1 : lf;
        line->assign(m_in, 0, end);
        m_in.erase(0, lf + 1);
        return true;
      }
      // This is tested before each further read, so the buffer holds at most 8192 + 4096 = 12288
      // bytes.
      if (m_in.size() > kMaxLine) {
        Why(s, "sent a line longer than the limit of " + std::to_string(kMaxLine) + " bytes");
        return Fail(kNetErrMsgSize);
      }
      char buf[4096];
      size_t got = 0;
      int32_t e = s.Recv(buf, sizeof buf, &got);
      if (e) {
        WhyReceive(s, e);
        return Fail(e);
      }
      m_in.append(buf, got);
    }
  }
  bool Fail(int32_t e) {
    m_stage = kMailStageRecv;
    m_sockError = e;
    return false;
  }

  // What happened, for the record's second text: the first cause found
  // stays, named with the server it came from.
  void Why(const CNetStream& s, const std::string& what) {
    // A later failure often follows from the first one and must not hide it. The address of the
    // stream tells which server to name.
    if (m_why.empty()) m_why = (&s == &m_smtp ? m_smtpServer : m_popServer) + " " + what;
  }
  void WhyReceive(const CNetStream& s, int32_t e) {
    if (e == kNetErrTimedOut && s.DeadlinePassed())
      Why(s, "gave no complete answer within " + Ms(m_cfg.jobTimeoutMs) +
                 ", the time limit of a mail job (setting JobTimeoutMs)");
    else if (e == kNetErrTimedOut)
      Why(s, "sent nothing for " + Ms(m_cfg.receiveTimeoutMs) + " (setting ReceiveTimeoutMs)");
    else
      Why(s, "broke the connection: " + NetStatusTextUtf8(e));
  }
  static std::string Ms(int32_t ms) {
    // 5000 gives "5 s" and 1500 gives "1500 ms".
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  }

  // A whole SMTP reply: its lines up to the one whose code is followed by a
  // blank. Answers the code, or -1 when it could not be read.
  int32_t SmtpReply() {
    // m_caps describes the latest reply alone, so what EHLO offered must be looked at before
    // another command is sent.
    m_reply.clear();
    m_caps.clear();
    for (;;) {
      std::string line;
      if (!ReadLine(m_smtp, &line)) return -1;
      if (m_reply.size() + line.size() > kMaxReply) {
        Why(m_smtp, "sent a reply longer than the limit of " + std::to_string(kMaxReply) + " bytes");
        Fail(kNetErrMsgSize);
        return -1;
      }
      m_reply += line + "\r\n";
      if (line.size() < 3 || !isdigit(uint8_t(line[0])) || !isdigit(uint8_t(line[1])) ||
          !isdigit(uint8_t(line[2]))) {
        // Setting the stage keeps LastCode from answering with the code of an earlier reply.
        Fail(kNetErrBadReply);
        return -1;
      }
      // "250-auth plain" is kept as "AUTH PLAIN", so the searches for an offer can compare
      // capitals.
      m_caps.push_back(Upper(line.size() > 4 ? line.substr(4) : std::string()));
      // "250-SIZE" goes on, while "250 OK" and a bare "250" end the reply, and the code of that
      // last line counts.
      if (line.size() == 3 || line[3] != '-') {
        m_code = std::atoi(line.substr(0, 3).c_str());
        return m_code;
      }
    }
  }
  // An unexpected code is left in m_code, and a failed send or read leaves a stage, so callers can
  // go straight to LastCode(). The -1 of an unreadable reply matches no code passed in.
  bool SmtpCommand(const std::string& cmd, std::initializer_list<int32_t> ok) {
    if (!Send(m_smtp, cmd)) return false;
    int32_t code = SmtpReply();
    for (int32_t c : ok)
      if (code == c) return true;
    return false;
  }

  // A POP3 status line: 1 for "+", 2 for "-".
  int32_t Pop3Reply() {
    std::string line;
    if (!ReadLine(m_pop3, &line)) return 0;
    m_popLine = line + "\r\n";
    if (!line.empty() && line[0] == '+') m_popStatus = 1;
    if (!line.empty() && line[0] == '-') m_popStatus = 2;
    return m_popStatus;
  }
  int32_t Pop3Command(const std::string& cmd) {
    // Pop3Reply leaves the status alone when a line starts with neither sign, so without this an
    // earlier success would pass as the answer to this command.
    m_popStatus = 0;
    if (!Send(m_pop3, cmd)) return 0;
    return Pop3Reply();
  }
  // A multi-line POP3 answer: the lines up to "." with the stuffing taken
  // off, within the settings' body cap. Answers the status; 0 on a failure.
  int32_t Pop3Lines(const std::string& cmd, std::string* body) {
    body->clear();
    if (Pop3Command(cmd) != 1) return m_popStatus;
    for (;;) {
      std::string line;
      if (!ReadLine(m_pop3, &line)) return 0;
      // The end is tested before the stuffing comes off. A message line "." arrives as ".."; if
      // the dot were removed first, it would cut the message short.
      if (line == ".") return 1;
      if (!line.empty() && line[0] == '.') line.erase(0, 1);
      // The 2 counts the CR LF that is added back below.
      if (body->size() + line.size() + 2 > m_cfg.maxBodyBytes) {
        Why(m_pop3, "sent a message longer than the limit of " + std::to_string(m_cfg.maxBodyBytes) +
                        " bytes (setting MaxBodyBytes)");
        Fail(kNetErrMsgSize);
        return 0;
      }
      *body += line + "\r\n";
    }
  }

  // ---- connections

  // Resolves and connects to "host[:port]" (port given or of the service),
  // TLS at once on the implicit-TLS port. Answers 0, or the code for the
  // record: the stage of the failing step or the connection's error.
  int32_t Open(CNetStream& s, const std::u16string& server, const char16_t* service, uint32_t tlsPort,
               int32_t hostStage, int32_t portStage, std::string* hostOut) {
    std::u16string host;
    uint32_t port = 0, addr = 0;
    if (server.empty()) return hostStage;
    if (!MailSplitServer(server, &host, &port)) return portStage;
    if (int32_t e = NetResolveHost(host.c_str(), &addr)) {
      m_sockError = e;
      return hostStage;
    }
    // Port 0 means that the account named none, so the service's own port is looked up.
    if (!port && NetServicePortOf(service, &port)) return portStage;
    *hostOut = NetUtf8(host);
    (&s == &m_smtp ? m_smtpServer : m_popServer) =
        *hostOut + " (" + std::to_string(addr >> 24) + "." + std::to_string((addr >> 16) & 0xFF) + "." +
        std::to_string((addr >> 8) & 0xFF) + "." + std::to_string(addr & 0xFF) + ":" + std::to_string(port) +
        ")";
    if (int32_t e = s.Connect(addr, port, m_cfg)) {
      m_sockError = e;
      if (m_why.empty())
        m_why = "No connection could be made to " + (&s == &m_smtp ? m_smtpServer : m_popServer) + ": " +
                NetStatusTextUtf8(e);
      return kNetErrNoConnection;
    }
    // Set before TLS starts, so the job's deadline is already in force during the handshake.
    s.SetDeadline(m_deadlineMs, m_cfg.receiveTimeoutMs);
    // The port in use decides, so an account that names the TLS port itself gets TLS at once too.
    if (port == tlsPort && !StartTls(s, *hostOut)) return kNetErrTls;
    return 0;
  }

  // TLS on the stream; false, with the reason named, when it was refused.
  bool StartTls(CNetStream& s, const std::string& host) {
    if (s.StartTls(host, m_cfg) == 0) return true;
    Why(s, "was refused for a secure connection: " + s.TlsError());
    return false;
  }

  // The POP3 login of both jobs. Answers 0 when the server accepted the
  // login or answered "-"; else the code for the record: the stage of the
  // failing step, or kNetErrTls when no TLS could be had.
  int32_t Pop3Login() {
    m_stage = kMailStageNone;
    m_sockError = 0;
    std::string host;
    int32_t e =
        Open(m_pop3, m_req->pop3Server, u"pop3", kPop3sPort, kMailStageRecv, kMailStagePop3Port, &host);
    if (e) {
      m_pop3.Close();
      return e == kNetErrNoConnection ? kMailStageRecv : e;
    }
    if (Pop3Reply() != 1) {
      m_pop3.Close();
      return kMailStageRecv;
    }
    if (!m_pop3.IsTls()) {
      // The password goes over TLS or not at all.
      if (Pop3Command("STLS\r\n") != 1 || !StartTls(m_pop3, host)) {
        m_pop3.Close();
        return kNetErrTls;
      }
    }
    std::string user = "USER " + NetUtf8(m_req->pop3User) + "\r\n";
    // When an answer was read m_stage is 0, and when sending or reading failed it is not, which
    // tells a refusal from a broken connection.
    if (Pop3Command(user) != 1) return m_stage;
    std::string pass = "PASS " + NetUtf8(m_req->password) + "\r\n";
    int32_t st = Pop3Command(pass);
    Wipe(&pass);
    return st == 1 ? 0 : m_stage;
  }

  void EndPop3() {
    // The destructor calls this again, and the test keeps it from sending a second QUIT. A POP3
    // server carries out deletions at QUIT, so messages marked in a session that breaks off stay
    // there.
    if (!m_pop3.IsOpen()) return;
    Pop3Command("QUIT\r\n");
    m_pop3.Close();
  }

  // ---- sending

  void OnSmtp() {
    // One deadline covers the POP3 login and the sending together.
    m_deadlineMs = NetNowMs() + m_cfg.jobTimeoutMs;
    m_target = m_req->target;
    m_result = m_req->result;
    m_result->DataReset();

    const std::string to = Narrow(MailAddressOf(m_req->to));
    const std::string cc = m_req->hasCc ? Narrow(MailAddressOf(m_req->cc)) : std::string();
    const std::u16string fromAddr = MailAddressOf(m_req->address);
    // The user is told which part of the request cannot be sent.
    const char* why = nullptr;
    if (fromAddr.empty())
      why = "The mail was not sent: the e-mail account gives no sender's address; set one in the account.";
    else if (m_req->refused || to.empty() || (m_req->hasCc && cc.empty()) || !MailFieldSafe(m_req->display))
      why =
          "The mail was not sent: an address, the sender's name or another header field is empty or holds "
          "what a mail cannot carry (such as a line break).";
    if (why) {
      m_why = why;
      // Finish releases the job, which may destroy it, so the caller must return at once and touch
      // no member.
      return Finish(kMailErrRefused);
    }

    // POP before SMTP: the mail server learns that the sender may send.
    if (int32_t e = Pop3Login()) return Finish(e);
    EndPop3();

    std::string host;
    if (int32_t e = Open(m_smtp, m_req->smtpServer, u"smtp", kSmtpsPort, kMailStageSmtpHost,
                         kMailStageSmtpPort, &host))
      return Finish(e);
    if (SmtpReply() != 220) return Finish(LastCode());
    const std::string helo = "EHLO " + Narrow(MailDomain()) + "\r\n";
    if (!SmtpCommand(helo, {250})) return Finish(LastCode());
    if (!m_smtp.IsTls() && Offers("STARTTLS")) {
      if (!SmtpCommand("STARTTLS\r\n", {220})) return Finish(LastCode());
      if (!StartTls(m_smtp, host)) return Finish(kNetErrTls);
      // The reply to STARTTLS has replaced m_caps, and SMTP wants a new greeting once TLS is on.
      // OffersAuth below reads the list from this one.
      if (!SmtpCommand(helo, {250})) return Finish(LastCode());
    }
    // The login is skipped when the account has no SMTP user or the server offers none. When it is
    // due, a connection without TLS ends the job before the password is sent.
    if (!m_req->smtpUser.empty() && OffersAuth()) {
      if (!m_smtp.IsTls()) return Finish(kNetErrTls);
      if (!Authenticate()) return Finish(LastCode());
    }
    if (!SmtpCommand("MAIL FROM:<" + Narrow(fromAddr) + ">\r\n", {250})) return Finish(LastCode());
    // 251 means that the server will forward the mail for a recipient who is not local, so it is a
    // success too.
    if (!SmtpCommand("RCPT TO:<" + to + ">\r\n", {250, 251})) return Finish(LastCode());
    if (m_req->hasCc && !SmtpCommand("RCPT TO:<" + cc + ">\r\n", {250, 251})) return Finish(LastCode());
    if (!SmtpCommand("DATA\r\n", {354})) return Finish(LastCode());

    std::u16string from = u"From: ";
    if (!m_req->display.empty()) from += MailEncodeText(m_req->display) + u" ";
    from += u"<" + fromAddr + u">\r\n";
    // The From line joins the header fields written by CEMail, so it must come first and end in CR
    // LF.
    const std::u16string text = from + m_req->message;
    // The record keeps the text as it is before leading dots are doubled.
    m_result->DataSetStr(MakeStr(text.c_str()));
    // The whole mail goes out like one command, and the 250 answers it after the closing dot line.
    if (!SmtpCommand(MailDotStuff(Narrow(text)), {250})) return Finish(LastCode());
    if (!SmtpCommand("QUIT\r\n", {221})) return Finish(LastCode());
    m_smtp.Close();
    m_result->DataSetError(0);
    m_result->DataSetName(Widen(m_reply).c_str());
    if (m_target) PostReply(m_target, m_result);
    Release();
  }

  bool Offers(const std::string& cap) const {
    // The added blank lets "AUTH" match "AUTH PLAIN LOGIN" but not a longer word that starts the
    // same way.
    for (const std::string& c : m_caps)
      if (c == cap || c.rfind(cap + " ", 0) == 0) return true;
    return false;
  }
  bool OffersAuth() const { return Offers("AUTH"); }
  bool OffersMech(const std::string& mech) const {
    for (const std::string& c : m_caps)
      if (c.rfind("AUTH ", 0) == 0 && (" " + c.substr(5) + " ").find(" " + mech + " ") != std::string::npos)
        return true;
    return false;
  }

  bool Authenticate() {
    const std::string user = NetUtf8(m_req->smtpUser);
    std::string pass = NetUtf8(m_req->password);
    bool ok;
    // PLAIN is preferred and is also tried when neither of the two is offered; LOGIN is used when
    // it is offered without PLAIN.
    if (OffersMech("PLAIN") || !OffersMech("LOGIN")) {
      // The layout is zero byte, user, zero byte, password, with nothing before the first zero.
      // The counted strings are needed because a literal "\0" would be taken as empty text.
      std::string cred = std::string(1, '\0') + user + std::string(1, '\0') + pass;
      std::string cmd = "AUTH PLAIN " + Base64(cred) + "\r\n";
      ok = SmtpCommand(cmd, {235});
      Wipe(&cred);
      Wipe(&cmd);
    } else {
      std::string p64 = Base64(pass) + "\r\n";
      // Each 334 asks for the next piece, and && stops before the password when an earlier step is
      // refused.
      ok = SmtpCommand("AUTH LOGIN\r\n", {334}) && SmtpCommand(Base64(user) + "\r\n", {334}) &&
           SmtpCommand(p64, {235});
      Wipe(&p64);
    }
    Wipe(&pass);
    return ok;
  }

  std::u16string MailDomain() const {
    const std::u16string& a = m_req->address;
    size_t at = a.find(u'@');
    // The text after the first @, up to a ">", is the name given in EHLO. A blank, control or
    // non-ASCII character would spoil the command, so such a name gives way to localhost.
    std::u16string d = at == std::u16string::npos ? a : a.substr(at + 1);
    size_t gt = d.find(u'>');
    if (gt != std::u16string::npos) d.erase(gt);
    for (char16_t c : d)
      if (c <= 0x20 || c > 0x7E) return u"localhost";
    return d.empty() ? u"localhost" : d;
  }

  // The code of a failed step: the last reply code, or the stage when the
  // reply could not be sent or read.
  int32_t LastCode() const {
    // A failed send or read comes before m_code, which may belong to an earlier reply. A TLS error
    // keeps its own code.
    if (m_stage) return m_sockError == kNetErrTls ? kNetErrTls : m_stage;
    return m_code;
  }

  void Finish(int32_t code) {
    m_smtp.Close();
    m_result->DataSetName(Widen(m_reply).c_str());
    m_result->DataSetError(code);
    if (!m_result->DataGetInfo()) {
      MRef<IStr> s(MakeStr(InfoText(code).c_str()));
      m_result->DataSetInfo(s.get());
    }
    if (m_target) PostReply(m_target, m_result);
    Release();
  }

  // ---- fetching

  IData* NewRecord() {
    IData* d = MakeData();
    if (d) d->DataReset();
    return d;
  }
  // Hands a record of ours to the target, or drops it (with its message)
  // when there is none.
  void Deliver(IData* d) {
    // A successful post hands over the record and the mail in it. Otherwise the mail must be
    // released here, since the record carries it as a plain number and 0 stands for none.
    if (m_target && PostReply(m_target, d)) return;
    if (auto* mail = reinterpret_cast<IMObject*>(static_cast<uintptr_t>(d->DataGetNum()))) mail->Release();
    d->Release();
  }

  void OnPop3() {
    m_deadlineMs = NetNowMs() + m_cfg.jobTimeoutMs;
    m_target = m_req->target;
    IData* rec = NewRecord();
    if (!rec) return Release();
    const int32_t login = Pop3Login();
    std::string body;
    if (login || Pop3Command("STAT\r\n") != 1) {
      // The code is picked before EndPop3, whose QUIT resets m_popStatus. The login's code comes
      // first, then the server's "-" as 2, then the stage of a failed send or read.
      int32_t code = login ? login : (m_popStatus ? m_popStatus : (m_stage ? m_stage : kMailStageRecv));
      EndPop3();
      return FinishFetch(rec, code);
    }
    // Copied now because the next commands overwrite m_popLine, while the records of the messages
    // carry the STAT line as their name.
    const std::u16string stat = Widen(m_popLine);
    uint32_t count = 0;
    // "+OK 3 1200" gives 3, as strtoul stops at the blank after the number. With no number the
    // count stays 0 and the loop is skipped.
    size_t blank = m_popLine.find(' ');
    if (blank != std::string::npos)
      count = static_cast<uint32_t>(std::strtoul(m_popLine.c_str() + blank + 1, nullptr, 10));
    for (uint32_t i = 1; i <= count; ++i) {
      if (Pop3Lines("RETR " + std::to_string(i) + "\r\n", &body) != 1) {
        // RETR can fail while its lines are read, and m_popStatus is then still 1. So 2 alone
        // means a refusal by the server, and otherwise the stage counts.
        int32_t code = m_popStatus == 2 ? 2 : (m_stage ? m_stage : kMailStageRecv);
        EndPop3();
        return FinishFetch(rec, code);
      }
      CEMail* mail = CEMail::MakeFetched(reinterpret_cast<const uint8_t*>(body.data()), body.size());
      rec->DataSetError(0);
      rec->DataSetName(stat.c_str());
      rec->DataSetNum(static_cast<int64_t>(reinterpret_cast<uintptr_t>(mail)));
      Deliver(rec);
      // The record just delivered is no longer ours, so a new one is needed for the next message
      // or to report a failed DELE.
      rec = NewRecord();
      if (!rec) return Release();
      if (m_req->deleteAfter && Pop3Command("DELE " + std::to_string(i) + "\r\n") != 1) {
        int32_t code = m_popStatus == 2 ? 2 : (m_stage ? m_stage : kMailStageRecv);
        EndPop3();
        return FinishFetch(rec, code);
      }
    }
    // The closing record of a complete run has the number 0 in place of a mail.
    rec->DataSetError(0);
    rec->DataSetName(stat.c_str());
    rec->DataSetNum(0);
    EndPop3();
    Deliver(rec);
    Release();
  }

  // The record's second text: what happened when it is known, else the
  // code's status text.
  std::u16string InfoText(int32_t code) const {
    if (m_why.empty()) return NetStatusText(code);
    return Widen(m_why);
  }

  void FinishFetch(IData* rec, int32_t code) {
    rec->DataSetError(code);
    rec->DataSetName(Widen(m_popLine).c_str());
    MRef<IStr> s(MakeStr(InfoText(code).c_str()));
    rec->DataSetInfo(s.get());
    Deliver(rec);
    Release();
  }

  NetConfig m_cfg;
  std::unique_ptr<MailRequest> m_req;
  CNetStream m_smtp, m_pop3;
  std::string m_in;                 // bytes received and not yet read as lines
  std::string m_reply;              // the last SMTP reply
  std::string m_popLine;            // the last POP3 status line
  std::vector<std::string> m_caps;  // the last SMTP reply's lines after their codes
  // Once a send or read has failed this stays set; Pop3Login alone sets it back.
  int32_t m_stage = kMailStageNone;
  int32_t m_sockError = 0;
  int32_t m_code = 0;
  int32_t m_popStatus = 0;
  int64_t m_deadlineMs = 0;               // the job ends by then (NetNowMs)
  std::string m_smtpServer, m_popServer;  // "host (a.b.c.d:port)"
  std::string m_why;                      // what happened, once a step failed
};

std::u16string TextOf(const char16_t* p) { return p ? std::u16string(p) : std::u16string(); }
std::u16string TextOf(IStr* s) {
  return s && s->StrPtr() ? std::u16string(s->StrPtr(), s->StrLen()) : std::u16string();
}

// Copies what the jobs need of the account.
bool TakeAccount(IMObject* account, MailRequest* req) {
  // The answer is null for an object of another class and for a null account, and *req is then
  // left untouched.
  CEMailAcct* a = CEMailAcct::From(account);
  if (!a) return false;
  req->display = TextOf(static_cast<const char16_t*>(a->Msg(MSG_NetAcctDisplayName, 0)));
  req->address = TextOf(static_cast<const char16_t*>(a->Msg(MSG_NetAcctEMailAddress, 0)));
  req->pop3Server = TextOf(static_cast<const char16_t*>(a->Msg(MSG_NetAcctPop3Server, 0)));
  req->pop3User = TextOf(static_cast<const char16_t*>(a->Msg(MSG_NetAcctPop3UserName, 0)));
  req->smtpServer = TextOf(static_cast<const char16_t*>(a->Msg(MSG_NetAcctSmtpServer, 0)));
  req->smtpUser = TextOf(static_cast<const char16_t*>(a->Msg(MSG_NetAcctSmtpUserName, 0)));
  // No message answers the password in the clear, so it is read by a direct call.
  req->password = a->PasswordForMailJob();
  return true;
}

// The request passes to the job when the factory runs; if that never happens, the unique_ptr frees
// it on return.
IMObject* StartMailJob(std::unique_ptr<MailRequest> req, MSGID msg) {
  NetConfig cfg = ReadNetConfig();
  MailRequest* raw = req.get();
  MailJobArgs args{raw};
  IMObject* job = StartNetJob(
      [&](IMsgQueue* q) -> IMObject* {
        auto* j = new CEMailSvc(q, cfg, req.release());
        return j;
      },
      msg, &args, sizeof args);
  return job;
}

}  // namespace

bool MailSplitServer(const std::u16string& server, std::u16string* host, uint32_t* port) {
  *port = 0;
  // "host:587" gives host and 587. A plain "host" gives port 0, which leaves the choice to the
  // caller.
  size_t colon = server.rfind(u':');
  if (colon == std::u16string::npos) {
    *host = server;
    return !server.empty();
  }
  *host = server.substr(0, colon);
  const std::u16string digits = server.substr(colon + 1);
  // Five digits at most keep v below 100,000, so it cannot overflow before the range test refuses
  // 0 and anything above 65535.
  if (host->empty() || digits.empty() || digits.size() > 5) return false;
  uint32_t v = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  if (v < 1 || v > 65535) return false;
  *port = v;
  return true;
}

std::string MailDotStuff(const std::string& text) {
  static const std::string kEnd = "\r\n.\r\n";
  std::string body = text;
  // "Hi\r\n.\r\n" is cut to "Hi\r\n" so that its end mark is not doubled as text. A text without a
  // line end gets one, which puts the closing dot on a line of its own.
  if (body.size() >= kEnd.size() && body.compare(body.size() - kEnd.size(), kEnd.size(), kEnd) == 0)
    body.resize(body.size() - kEnd.size() + 2);  // keep the last line's CR LF
  else if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0)
    body += "\r\n";
  std::string out;
  out.reserve(body.size() + body.size() / 64 + 8);
  bool lineStart = true;
  for (char c : body) {
    // ".x" at the start of a line goes out as "..x", and the server takes the extra dot off.
    // Without it a text line with a single dot would end the mail early.
    if (lineStart && c == '.') out.push_back('.');
    out.push_back(c);
    lineStart = c == '\n';
  }
  return out + ".\r\n";
}

void* CWireLink::OnSendMail(const MSGS_NetSendMail* r) {
  if (!r || !r->result) return RtnU32(0);
  auto req = std::make_unique<MailRequest>();
  req->target = r->target;
  req->result = r->result;
  // A request that cannot be sent still starts the job, which then reports the refusal through the
  // result record.
  if (!TakeAccount(r->account, req.get())) req->refused = true;
  req->to = TextOf(r->to);
  req->hasCc = r->cc != nullptr;
  req->cc = TextOf(r->cc);
  auto* mail = dynamic_cast<CEMail*>(r->mail);
  MRef<IStr> out(MakeStr());
  // The mail is written out before the job starts, so later changes to it do not affect what is
  // sent.
  MSGS_NetMailWrite w{out.get(), r->to, r->cc};
  if (!mail || !out || AsU32(mail->Msg(MSG_NetMailWrite, MpPtr(&w))) != kMailWritten)
    req->refused = true;
  else
    req->message = TextOf(out.get());
  return RtnU32(StartMailJob(std::move(req), MSG_NetJobSmtp) ? 1 : 0);
}

void* CWireLink::OnFetchMail(const MSGS_NetFetchMail* r) {
  if (!r) return RtnU32(0);
  auto req = std::make_unique<MailRequest>();
  req->target = r->target;
  req->deleteAfter = r->deleteAfter != 0;
  // The caller gives no result record for a fetch, so an unusable account is answered with 0 at
  // once.
  if (!TakeAccount(r->account, req.get())) return RtnU32(0);
  return RtnU32(StartMailJob(std::move(req), MSG_NetJobPop3) ? 1 : 0);
}
