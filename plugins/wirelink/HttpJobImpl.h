// The HTTP request jobs: GET (CHTTPSvc, for MSG_NetHttpGet and
// MSG_NetHttpGet2) and the multipart upload (CHTTPPostUploadSvc).
#pragma once

#include <string>

#include "HttpExchangeImpl.h"
#include "NetJobImpl.h"

// The record posted to a GET job: the asker's, with the URL text replaced by
// the job's own string.
struct HttpGetJobArgs {
  IStr* url;
  IMObject* target;
  IData* result;
  uint32_t refNum;
};
static_assert(sizeof(HttpGetJobArgs) == sizeof(MSGS_NetHttpGet));

// The record posted to an upload job: the URL as the job's own string and
// the file path copied.
struct HttpUploadJobArgs {
  IStr* url;
  IMObject* target;
  IStr* path;
  IArray* bytes;
  IData* result;
};
static_assert(sizeof(HttpUploadJobArgs) == sizeof(MSGS_NetHttpUpload));

// The Authorization field of a Digest answer (RFC 2617, MD5, qop "auth",
// nc 00000001), with the CR LF before it: for method ("GET", "POST") on the
// request target uri.
std::string DigestAuthLine(const std::string& method, const std::string& uri, const std::string& user,
                           const std::string& password, const DigestChallenge& ch);

// Copies an 8-bit text into the record's second text.
void SetInfo(IData* record, const std::string& text);

// The file kind of a URL path (1 text, 2 image, 3 bytes) by its extension.
uint32_t HttpFileKind(const char16_t* path);

// Posts a finished request's record: to the target, or, without one, to
// whoever holds the reference number (looked up on the user-interface
// thread); a record nobody is waiting for is released.
void HttpDeliver(IMObject* target, uint32_t refNum, IData* result);
