// The digest messages of the network service: MD5, SHA-1 and HMAC-SHA1 of
// texts (as their UTF-8 bytes) and of byte blocks, answered at once on the
// caller's thread as a new string the caller releases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarnc.h"
#include "wirelink/NetMsgs.h"

// Each answers a new string, or null for a missing argument or no memory.
IStr* NetMd5Text(IStr* text);
IStr* NetMd5Bytes(const MSGS_NetBytes* r);
IStr* NetSha1Text(const MSGS_NetSha1Text* r);
IStr* NetSha1Bytes(const MSGS_NetSha1Bytes* r);
IStr* NetHmacSha1(const MSGS_NetHmacSha1* r);

// The UTF-8 bytes of a string, without a terminator; empty for null.
std::string NetUtf8Of(IStr* s);
