// The mail jobs (CEMailSvc): sending one message by SMTP and fetching a
// mailbox by POP3, each on a worker thread of its own.
//
// Invariants:
// - What a job needs of the account, the message and the recipients is
//   copied on the asker's thread when the request is made; the worker never
//   touches the asker's objects, only the result record it hands back.
// - A password is sent only over TLS: POP3 is upgraded with STLS (or is TLS
//   from the start on port 995), SMTP with STARTTLS when the server offers
//   it (or TLS from the start on port 465); without TLS the job fails with
//   kNetErrTls rather than send the password in the clear.
// - Every reply is read line by line within fixed bounds; a multi-line SMTP
//   reply is read whole.
#pragma once

#include <cstdint>
#include <string>

// Stage codes of the mail jobs' results.
enum : int32_t {
  kMailStageNone = 0,
  kMailStageNoServer = 1,
  kMailStageSmtpHost = 2,
  kMailStageSmtpPort = 3,
  kMailStageSend = 4,
  kMailStageRecv = 6,  // also: POP3 host not found
  kMailStagePop3Port = 7,
};

// An error code for a request that cannot be sent as given: a recipient or
// header field with a line break, or an address that cannot be written.
constexpr int32_t kMailErrRefused = 10022;

// "host" or "host:port": the host and the port, 0 when none is given; false
// when the port is not a number from 1 to 65535.
bool MailSplitServer(const std::u16string& server, std::u16string* host, uint32_t* port);

// The data lines of a message made safe for SMTP's DATA: every line that
// begins with "." gets one more, and the text ends with CR LF "." CR LF.
// text ends with that end-of-data line already when it comes from a
// message's write; it is not doubled.
std::string MailDotStuff(const std::string& text);
