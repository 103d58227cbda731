// One HTTP exchange of a request job: the connection (TLS for "https"), the
// request sent, and the answer's header and body read within the limits of
// the settings. Used by the GET and upload jobs on their worker threads.
//
// Invariants: the answer buffer holds only answer bytes; after ReadHead it
// holds the first body bytes (the header is moved out into HeaderText), and
// after ReadBody exactly the body (chunks decoded, bytes past a
// Content-Length dropped). No read passes maxHeaderBytes or maxBodyBytes.
#pragma once

#include <cstdint>
#include <string>

#include "HttpReplyImpl.h"
#include "NetConfigImpl.h"
#include "NetStreamImpl.h"
#include "UrlObjImpl.h"
#include "tarnc.h"
#include "wirelink/NetMsgs.h"

class CHttpExchange {
 public:
  explicit CHttpExchange(const NetConfig& cfg);
  CHttpExchange(const CHttpExchange&) = delete;
  CHttpExchange& operator=(const CHttpExchange&) = delete;
  ~CHttpExchange();

  // Port (the URL's, else the scheme's service, else 80), address and TLS
  // from the URL: 0, the port look-up's or the resolver's error, or
  // kNetErrInval for a URL that no request may be built from.
  int32_t Prepare(CURLObj* url);
  // A new connection to the prepared address: 0, kNetErrNoConnection, or
  // kNetErrTls when the server's certificate or name was refused (the reason
  // in TlsError).
  int32_t Connect();
  int32_t Send(const void* p, size_t n);
  // Reads the header: 0, the receive error (kNetErrClosed when the peer
  // closed first), kNetErrMsgSize past the header limit, or kNetErrBadReply.
  int32_t ReadHead();
  // Reads the rest of the body: by its chunks, by its Content-Length, or, when
  // it has neither, up to the end of the connection if readToClose, else not
  // at all. 0, the receive error, kNetErrMsgSize past the body limit, or
  // kNetErrClosed / kNetErrBadReply for a cut or broken body.
  int32_t ReadBody(bool readToClose);

  const HttpHead& Head() const { return m_head; }
  const std::string& HeaderText() const { return m_headerText; }
  IArray* Answer() const { return m_answer; }
  // The caller takes the answer buffer over; a new empty one takes its place.
  IArray* TakeAnswer();

  // The request target: the path (or "/") and "?" with the query when there
  // is one.
  const std::string& RequestUri() const { return m_uri; }
  // The Host field's value: the host, and ":port" when the port is not the
  // scheme's own.
  const std::string& HostField() const { return m_hostField; }
  bool IsTls() const { return m_tls; }
  // Why the last Connect answered kNetErrTls.
  const std::string& TlsError() const { return m_tlsError; }

  // Text narrowed to 8 bits as the request carries it: units above 255
  // become "_".
  static std::string Narrow(const char16_t* s);

  // What an error of this exchange means here, for the user: the server's
  // name and address, the limit that was hit and its size, the time that
  // ran out, or the HTTP status the server answered (with the new address of
  // a redirect). Empty for codes that say it all.
  std::string Describe(int32_t error) const;

 private:
  std::string DescribeStatus(const std::string& server) const;

  // Which limit the last kNetErrMsgSize hit: the header's, the declared
  // length's or the body's.
  enum class Limit { kNone, kHeader, kLength, kBody };

  int32_t Receive(uint32_t want);  // appends up to want bytes
  int32_t ReadChunked();
  int32_t HitLimit(Limit which) {
    m_limit = which;
    return kNetErrMsgSize;
  }

  // The server as "host (a.b.c.d:port)".
  std::string ServerText() const;

  NetConfig m_cfg;
  int64_t m_deadlineMs = 0;  // the whole request ends by then (NetNowMs)
  int32_t m_connectError = 0;
  Limit m_limit = Limit::kNone;
  CNetStream m_stream;
  uint32_t m_addr = 0;
  uint32_t m_port = 0;
  bool m_tls = false;
  std::string m_host;
  std::string m_hostField;
  std::string m_uri;
  IArray* m_answer = nullptr;
  HttpHead m_head;
  std::string m_headerText;
  std::string m_tlsError;
};
