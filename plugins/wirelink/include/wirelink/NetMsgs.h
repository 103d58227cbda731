// The network service's messages, argument records and result codes, as
// its callers send them to the object in slot hWireLink. An empty slot means
// there is no network: the caller skips the feature.
//
// Asynchronous requests answer 1 at once; the job runs on a worker thread of
// its own and hands the asker's result record (an IData) back as
// MSG_NetReply through the main queue, so the asker reads it on the
// user-interface thread. The record stays the asker's. What a job writes:
//   DataGetError       0, a socket error (10000..11004), kNetErrClosed, an
//                      HTTP status other than 200, kNetErrNoConnection,
//                      kNetErrImage, kNetErrUploadText, kNetErrFile, a mail
//                      stage or reply
//   DataType / value   0 none, 1 text (IStr), 2 image (IImage), 3 bytes (IArray)
//   DataGetName        HTTP: the "Location:" of a 301; mail: the last reply
//   DataGetInfo        mail: the status text of the error code; HTTP: why
//                      the server's certificate was refused (kNetErrTls),
//                      the server and limit of a failure, or the status the
//                      server answered and where a redirect points (it is
//                      not followed); upload: why the file was not sent
//                      (kNetErrFile)
//   DataGetStatus      name look-up: the IPv4 address found, host order
//   DataGetNum         mail fetch: the fetched message
//   DataGetObj         HTTP: the answer's header text (IStr)
//   DataGetJob         the asker's own tag, never touched by the service
// Sockets travel as 64-bit handles (-1 none); IPv4 addresses and ports as
// 32-bit values in host order (the first byte of the dotted form on top).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/DataRec.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/Str.h"

class IArray;

// The plug-in's module id and the object type its plug-in object answers.
constexpr uint32_t kWireLinkModuleId = 4109;
constexpr uint32_t kWireLinkOType = 0x10002;

enum : MSGID {
  // To the service (slot hWireLink).
  MSG_NetStartError = MSGC_NET | 0x00,
  MSG_NetStatusText = MSGC_NET | 0x01,
  MSG_NetResolveAsync = MSGC_NET | 0x02,
  MSG_NetReverseAsync = MSGC_NET | 0x03,
  MSG_NetServicePort = MSGC_NET | 0x04,
  MSG_NetHttpGet = MSGC_NET | 0x05,
  MSG_NetSendMail = MSGC_NET | 0x06,
  MSG_NetFetchMail = MSGC_NET | 0x07,
  MSG_NetHttpUpload = MSGC_NET | 0x08,
  MSG_NetHttpGet2 = MSGC_NET | 0x09,
  MSG_NetStartServer = MSGC_NET | 0x0A,
  MSG_NetPeerIp = MSGC_NET | 0x0B,
  MSG_NetMailDate = MSGC_NET | 0x0C,
  MSG_NetPeerAddr = MSGC_NET | 0x0D,
  MSG_NetLocalPort = MSGC_NET | 0x0E,
  MSG_NetOpenPipe = MSGC_NET | 0x0F,
  MSG_NetMd5Text = MSGC_NET | 0x1E,
  MSG_NetMd5Bytes = MSGC_NET | 0x1F,
  MSG_NetSha1Text = MSGC_NET | 0x20,
  MSG_NetSha1Bytes = MSGC_NET | 0x21,
  MSG_NetHmacSha1 = MSGC_NET | 0x22,
  MSG_NetNewUrl = MSGC_NET | 0x28,
  MSG_NetNewMailAcct = MSGC_NET | 0x32,
  MSG_NetNewMail = MSGC_NET | 0x33,
  MSG_NetServe = MSGC_NET | 0xE6,
  MSG_NetSendAsync = MSGC_NET | 0xEB,
  MSG_NetResolve = MSGC_NET | 0xF1,
  MSG_NetConnect = MSGC_NET | 0xF2,
  MSG_NetSendAll = MSGC_NET | 0xF3,
  MSG_NetRecvAppend = MSGC_NET | 0xF4,
  MSG_NetListen = MSGC_NET | 0xF5,
  MSG_NetAccept = MSGC_NET | 0xF6,
  MSG_NetClose = MSGC_NET | 0xF7,
  MSG_NetRecv = MSGC_NET | 0xFB,
  MSG_NetPublicIp = MSGC_NET | 0xFC,

  // The reply of every job, posted to its reply target through the main
  // queue; the argument is the result record.
  MSG_NetReply = MSGC_NET | 0xBE,
  // To the requester of MSG_NetPublicIp: the address, 0 when none was found.
  MSG_NetPublicIpResult = MSGC_NET | 0xFD,

  // To URL objects (CURLObj).
  MSG_NetUrlScheme = MSGC_NET | 0xC8,
  MSG_NetUrlUser = MSGC_NET | 0xC9,
  MSG_NetUrlPassword = MSGC_NET | 0xCA,
  MSG_NetUrlHost = MSGC_NET | 0xCB,
  MSG_NetUrlPort = MSGC_NET | 0xCC,
  MSG_NetUrlPath = MSGC_NET | 0xCD,
  MSG_NetUrlQuery = MSGC_NET | 0xCE,
  MSG_NetUrlText = MSGC_NET | 0xCF,

  // To a server (CServer), from any thread.
  MSG_NetSrvStop = MSGC_NET | 0xF9,
  MSG_NetSrvPort = MSGC_NET + 0x100,
  MSG_NetSrvLastError = MSGC_NET + 0x101,

  // To the owner of a server or sender, on the job's worker thread.
  MSG_NetSrvRequest = MSGC_NET | 0xE7,
  MSG_NetSrvError = MSGC_NET | 0xE8,
  MSG_NetSrvNeedMore = MSGC_NET | 0xE9,
  MSG_NetSendReply = MSGC_NET | 0xEC,
  MSG_NetSendError = MSGC_NET | 0xED,
  MSG_NetSendNeedMore = MSGC_NET | 0xEE,
};
static_assert(MSG_NetStartError == 33792 && MSG_NetOpenPipe == 33807 && MSG_NetMd5Text == 33822 &&
              MSG_NetHmacSha1 == 33826 && MSG_NetNewUrl == 33832 && MSG_NetNewMailAcct == 33842 &&
              MSG_NetNewMail == 33843 && MSG_NetReply == 33982 && MSG_NetUrlScheme == 33992 &&
              MSG_NetUrlText == 33999);
static_assert(MSG_NetServe == 34022 && MSG_NetSrvRequest == 34023 && MSG_NetSrvError == 34024 &&
              MSG_NetSrvNeedMore == 34025 && MSG_NetSendAsync == 34027 && MSG_NetSendReply == 34028 &&
              MSG_NetSendError == 34029 && MSG_NetSendNeedMore == 34030 && MSG_NetResolve == 34033 &&
              MSG_NetClose == 34039 && MSG_NetSrvStop == 34041 && MSG_NetRecv == 34043 &&
              MSG_NetPublicIp == 34044 && MSG_NetPublicIpResult == 34045 && MSG_NetSrvPort == 34048 &&
              MSG_NetSrvLastError == 34049);

// Result codes beside the socket library's (10000..11004) and the HTTP
// statuses.
enum : int32_t {
  kNetErrNoConnection = -1,  // no connection could be made
  kNetErrClosed = 12001,     // the peer closed before anything was received
  kNetErrImage = 1007,       // an image answer could not be decoded
  kNetErrUploadText = 499,   // an upload was answered with an error text
  kNetErrTls = 12175,        // no secure connection: the server's certificate or name was refused
  kNetErrBadReply = 12152,   // the server's answer could not be read as HTTP
  kNetErrFile = 12200,       // the file to upload is not a regular file, or could not be read
  // Socket-library codes this service answers itself.
  kNetErrIntr = 10004,
  kNetErrBadF = 10009,
  kNetErrAccess = 10013,
  kNetErrFault = 10014,
  kNetErrInval = 10022,
  kNetErrMFile = 10024,
  kNetErrWouldBlock = 10035,
  kNetErrMsgSize = 10040,
  kNetErrAddrInUse = 10048,
  kNetErrAddrNotAvail = 10049,
  kNetErrNetDown = 10050,
  kNetErrNetUnreach = 10051,
  kNetErrConnAborted = 10053,
  kNetErrConnReset = 10054,
  kNetErrNoBufs = 10055,
  kNetErrNotConn = 10057,
  kNetErrTimedOut = 10060,
  kNetErrConnRefused = 10061,
  kNetErrNameTooLong = 10063,
  kNetErrHostUnreach = 10065,
  kNetErrHostNotFound = 11001,
  kNetErrTryAgain = 11002,
  kNetErrNoRecovery = 11003,
  kNetErrNoData = 11004,
};

// A socket handle as it travels in records and answers.
using NETSOCKET = int64_t;
constexpr NETSOCKET kNetNoSocket = -1;

// The factory of a server's connection jobs: the new job's queue and the
// server's context in, the job out (null: the connection is closed).
using NetConnFactory = IMObject* (*)(IMsgQueue* queue, void* context);

// ---------------------------------------------------------------------------
// Argument records of the service's messages, in the order of the ids.

struct MSGS_NetResolveAsync {  // MSG_NetResolveAsync
  const char16_t* host;
  IMObject* target;
  IData* result;
};
struct MSGS_NetReverseAsync {  // MSG_NetReverseAsync
  uint32_t addr;
  IMObject* target;
  IData* result;
};
struct MSGS_NetServicePort {  // MSG_NetServicePort
  const char16_t* name;
  uint32_t* port;
};
struct MSGS_NetHttpGet {  // MSG_NetHttpGet
  const char16_t* url;
  IMObject* target;  // may be null
  IData* result;
  uint32_t refNum;  // a number of the reference list hRefList, 0 = none
};
struct MSGS_NetSendMail {  // MSG_NetSendMail
  IMObject* account;       // CEMailAcct
  IStr* to;
  IStr* cc;  // may be null
  uintptr_t unused;
  IMObject* mail;  // CEMail
  IMObject* target;
  IData* result;
};
struct MSGS_NetFetchMail {  // MSG_NetFetchMail
  IMObject* account;        // CEMailAcct
  IMObject* target;
  int64_t unused;
  uint8_t deleteAfter;
};
struct MSGS_NetHttpUpload {  // MSG_NetHttpUpload
  const char16_t* url;
  IMObject* target;  // may be null
  const char16_t* path;
  // Taken over; null: the file at path is sent as it is read, and only a
  // regular file is (anything else fails with kNetErrFile).
  IArray* bytes;
  IData* result;
};
struct MSGS_NetHttpGet2 {  // MSG_NetHttpGet2
  IMObject* url;           // CURLObj, taken over
  IStr* request;           // the whole request text, sent as it stands
  IMObject* target;
  IData* result;
};
// MSG_NetStartServer and MSG_NetServe answer the server with a reference the
// asker owns: it stops the server with MSG_NetSrvStop, then releases it.
// Servers listen on loopback unless the setting ListenAddress says otherwise.
struct MSGS_NetStartServer {  // MSG_NetStartServer
  uint32_t port;
  NetConnFactory factory;
  void* context;
};
struct MSGS_NetPeerAddr {  // MSG_NetPeerAddr
  NETSOCKET sock;
  uint32_t* addr;
  uint32_t* port;
};
struct MSGS_NetOpenPipe {  // MSG_NetOpenPipe
  uint32_t addr;           // 0: listen
  uint32_t port;
  IMObject* owner;
  IMsgQueue* ownerQueue;
};
struct MSGS_NetBytes {  // MSG_NetMd5Bytes
  const uint8_t* data;
  uint32_t count;
};
struct MSGS_NetSha1Text {  // MSG_NetSha1Text
  IStr* text;
  uint8_t base64;  // 1: Base64 instead of hexadecimal
};
struct MSGS_NetSha1Bytes {  // MSG_NetSha1Bytes
  const uint8_t* data;
  uint32_t count;
  uint8_t base64;
};
struct MSGS_NetHmacSha1 {  // MSG_NetHmacSha1
  IStr* key;
  IStr* text;
  uint8_t base64;
};
struct MSGS_NetNewMail {  // MSG_NetNewMail
  const char16_t* subject;
  const char16_t* body;
};
struct MSGS_NetServe {  // MSG_NetServe
  uint32_t port;
  IMObject* owner;
};
// MSG_NetSendAsync answers non-null when the sender has started; the sender
// releases itself after its exchange, so the answer is not to be used.
struct MSGS_NetSendAsync {  // MSG_NetSendAsync
  uint32_t addr;
  uint32_t port;
  IArray* bytes;    // taken over
  IMObject* owner;  // may be null
};
struct MSGS_NetResolve {  // MSG_NetResolve
  const char16_t* host;
  uint32_t* error;
};
struct MSGS_NetConnect {  // MSG_NetConnect
  uint32_t addr;
  uint32_t port;
  uint32_t* error;
};
struct MSGS_NetSendAll {  // MSG_NetSendAll
  NETSOCKET sock;
  const void* data;
  int32_t count;
};
struct MSGS_NetRecvAppend {  // MSG_NetRecvAppend
  NETSOCKET sock;
  IArray* buffer;
  uint32_t* count;  // may be null
};
struct MSGS_NetListen {  // MSG_NetListen
  uint32_t addr;         // 0: the address the settings allow (loopback unless set)
  uint32_t port;
  uint32_t* error;
};
struct MSGS_NetAccept {  // MSG_NetAccept
  NETSOCKET sock;
  uint32_t* error;
};
struct MSGS_NetRecv {  // MSG_NetRecv
  NETSOCKET sock;
  void* buffer;
  int32_t size;
  int32_t* count;  // may be null
};

// Records of the messages to the owner of a server or sender.
struct MSGS_NetSrvRequest {  // MSG_NetSrvRequest
  uint32_t peer;
  IArray* bytes;
};
struct MSGS_NetStageError {  // MSG_NetSrvError, MSG_NetSendError
  uint32_t stage;            // 1 connect, 2 receive, 3 send
  uint32_t error;
};
struct MSGS_NetSendReply {  // MSG_NetSendReply
  uint32_t addr;
  IArray* bytes;
};

static_assert(sizeof(MSGS_NetResolveAsync) == 24 && offsetof(MSGS_NetResolveAsync, result) == 16);
static_assert(sizeof(MSGS_NetReverseAsync) == 24 && offsetof(MSGS_NetReverseAsync, target) == 8);
static_assert(sizeof(MSGS_NetServicePort) == 16 && offsetof(MSGS_NetServicePort, port) == 8);
static_assert(sizeof(MSGS_NetHttpGet) == 32 && offsetof(MSGS_NetHttpGet, result) == 16 &&
              offsetof(MSGS_NetHttpGet, refNum) == 24);
static_assert(sizeof(MSGS_NetSendMail) == 56 && offsetof(MSGS_NetSendMail, mail) == 32 &&
              offsetof(MSGS_NetSendMail, result) == 48);
static_assert(sizeof(MSGS_NetFetchMail) == 32 && offsetof(MSGS_NetFetchMail, unused) == 16 &&
              offsetof(MSGS_NetFetchMail, deleteAfter) == 24);
static_assert(sizeof(MSGS_NetHttpUpload) == 40 && offsetof(MSGS_NetHttpUpload, path) == 16 &&
              offsetof(MSGS_NetHttpUpload, result) == 32);
static_assert(sizeof(MSGS_NetHttpGet2) == 32 && offsetof(MSGS_NetHttpGet2, request) == 8 &&
              offsetof(MSGS_NetHttpGet2, result) == 24);
static_assert(sizeof(MSGS_NetStartServer) == 24 && offsetof(MSGS_NetStartServer, factory) == 8 &&
              offsetof(MSGS_NetStartServer, context) == 16);
static_assert(sizeof(MSGS_NetPeerAddr) == 24 && offsetof(MSGS_NetPeerAddr, port) == 16);
static_assert(sizeof(MSGS_NetOpenPipe) == 24 && offsetof(MSGS_NetOpenPipe, port) == 4 &&
              offsetof(MSGS_NetOpenPipe, owner) == 8 && offsetof(MSGS_NetOpenPipe, ownerQueue) == 16);
static_assert(sizeof(MSGS_NetBytes) == 16 && offsetof(MSGS_NetBytes, count) == 8);
static_assert(sizeof(MSGS_NetSha1Text) == 16 && offsetof(MSGS_NetSha1Text, base64) == 8);
static_assert(sizeof(MSGS_NetSha1Bytes) == 16 && offsetof(MSGS_NetSha1Bytes, count) == 8 &&
              offsetof(MSGS_NetSha1Bytes, base64) == 12);
static_assert(sizeof(MSGS_NetHmacSha1) == 24 && offsetof(MSGS_NetHmacSha1, base64) == 16);
static_assert(sizeof(MSGS_NetNewMail) == 16 && offsetof(MSGS_NetNewMail, body) == 8);
static_assert(sizeof(MSGS_NetServe) == 16 && offsetof(MSGS_NetServe, owner) == 8);
static_assert(sizeof(MSGS_NetSendAsync) == 24 && offsetof(MSGS_NetSendAsync, bytes) == 8 &&
              offsetof(MSGS_NetSendAsync, owner) == 16);
static_assert(sizeof(MSGS_NetResolve) == 16 && offsetof(MSGS_NetResolve, error) == 8);
static_assert(sizeof(MSGS_NetConnect) == 16 && offsetof(MSGS_NetConnect, port) == 4 &&
              offsetof(MSGS_NetConnect, error) == 8);
static_assert(sizeof(MSGS_NetSendAll) == 24 && offsetof(MSGS_NetSendAll, data) == 8 &&
              offsetof(MSGS_NetSendAll, count) == 16);
static_assert(sizeof(MSGS_NetRecvAppend) == 24 && offsetof(MSGS_NetRecvAppend, buffer) == 8 &&
              offsetof(MSGS_NetRecvAppend, count) == 16);
static_assert(sizeof(MSGS_NetListen) == 16 && offsetof(MSGS_NetListen, error) == 8);
static_assert(sizeof(MSGS_NetAccept) == 16 && offsetof(MSGS_NetAccept, error) == 8);
static_assert(sizeof(MSGS_NetRecv) == 32 && offsetof(MSGS_NetRecv, size) == 16 &&
              offsetof(MSGS_NetRecv, count) == 24);
static_assert(sizeof(MSGS_NetSrvRequest) == 16 && offsetof(MSGS_NetSrvRequest, bytes) == 8);
static_assert(sizeof(MSGS_NetStageError) == 8 && offsetof(MSGS_NetStageError, error) == 4);
static_assert(sizeof(MSGS_NetSendReply) == 16 && offsetof(MSGS_NetSendReply, bytes) == 8);

// ---------------------------------------------------------------------------
// The e-mail objects: an account (CEMailAcct, MSG_NetNewMailAcct) and a
// message (CEMail, MSG_NetNewMail).

enum : MSGID {
  // To an account.
  MSG_NetAcctDisplayName = MSGC_NET | 0x64,
  MSG_NetAcctEMailAddress = MSGC_NET | 0x65,
  MSG_NetAcctPop3Server = MSGC_NET | 0x66,
  MSG_NetAcctPop3UserName = MSGC_NET | 0x67,
  MSG_NetAcctPop3Password = MSGC_NET | 0x68,  // a mask: the password is never answered in the clear
  MSG_NetAcctSmtpServer = MSGC_NET | 0x69,
  MSG_NetAcctSmtpUserName = MSGC_NET | 0x6A,
  MSG_NetAcctDomain = MSGC_NET | 0x6B,
  MSG_NetAcctLoad = MSGC_NET | 0x6C,
  MSG_NetAcctSave = MSGC_NET | 0x6D,
  MSG_NetAcctName = MSGC_NET | 0x6E,
  MSG_NetAcctSetDisplayName = MSGC_NET | 0x78,
  MSG_NetAcctSetEMailAddress = MSGC_NET | 0x79,
  MSG_NetAcctSetPop3Server = MSGC_NET | 0x7A,
  MSG_NetAcctSetPop3UserName = MSGC_NET | 0x7B,
  MSG_NetAcctSetPop3Password = MSGC_NET | 0x7C,
  MSG_NetAcctSetSmtpServer = MSGC_NET | 0x7D,
  MSG_NetAcctSetSmtpUserName = MSGC_NET | 0x7E,
  MSG_NetAcctSetPop3Login = MSGC_NET | 0x7F,

  // To a message.
  MSG_NetMailHeaders = MSGC_NET | 0xA0,
  MSG_NetMailFrom = MSGC_NET | 0xA1,
  MSG_NetMailTo = MSGC_NET | 0xA2,
  MSG_NetMailCc = MSGC_NET | 0xA3,
  MSG_NetMailReplyTo = MSGC_NET | 0xA4,
  MSG_NetMailSubject = MSGC_NET | 0xA5,
  MSG_NetMailBody = MSGC_NET | 0xA6,
  MSG_NetMailPart = MSGC_NET | 0xA7,
  MSG_NetMailPartCount = MSGC_NET | 0xA8,
  MSG_NetMailSetSubject = MSGC_NET | 0xB4,
  MSG_NetMailSetBody = MSGC_NET | 0xB5,
  MSG_NetMailAttach = MSGC_NET | 0xB6,
  MSG_NetMailWrite = MSGC_NET | 0xB7,
};
static_assert(MSG_NetAcctDisplayName == 33892 && MSG_NetAcctName == 33902 &&
              MSG_NetAcctSetDisplayName == 33912 && MSG_NetAcctSetPop3Login == 33919);
static_assert(MSG_NetMailHeaders == 33952 && MSG_NetMailPartCount == 33960 &&
              MSG_NetMailSetSubject == 33972 && MSG_NetMailWrite == 33975);

// Answers of MSG_NetMailWrite.
enum : uint32_t {
  kMailWritten = 0,
  // A subject, recipient or name held a line break, or an address could not
  // be written: nothing was appended.
  kMailRefused = 1,
};

struct MSGS_NetMailAttach {
  IMObject* content;  // an IStr, IImage or IArray
  const char16_t* name;
};
struct MSGS_NetMailWrite {
  IStr* out;
  IStr* to;
  IStr* cc;  // may be null
};
static_assert(sizeof(MSGS_NetMailAttach) == 16 && offsetof(MSGS_NetMailAttach, name) == 8);
static_assert(sizeof(MSGS_NetMailWrite) == 24 && offsetof(MSGS_NetMailWrite, cc) == 16);

// ---------------------------------------------------------------------------
// Message pipes (CNetPipe, MSG_NetOpenPipe): whole frames over TCP, a 32-bit
// little-endian length (the whole frame, these 4 bytes included) and the
// payload. A frame under 4 bytes or over kPipeMaxFrame is refused.

enum : MSGID {
  MSG_PipeIsPipe = MSGC_PIPE | 0x00,
  MSG_PipeAddress = MSGC_PIPE | 0x01,
  MSG_PipePort = MSGC_PIPE | 0x02,
  MSG_PipeSetOwner = MSGC_PIPE | 0x03,
  MSG_PipeName = MSGC_PIPE | 0x04,
  MSG_PipeConnect = MSGC_PIPE | 0x0A,
  MSG_PipeSend = MSGC_PIPE | 0x0B,
  MSG_PipeReceive = MSGC_PIPE | 0x0C,
  MSG_PipeClose = MSGC_PIPE | 0x0D,
  MSG_PipeDoConnect = MSGC_PIPE | 0x0E,
  MSG_PipeDoSend = MSGC_PIPE | 0x0F,
  MSG_PipeDoReceive = MSGC_PIPE | 0x10,
  MSG_PipeListen = MSGC_PIPE | 0x11,
  MSG_PipeDoListen = MSGC_PIPE | 0x12,
  MSG_PipeReset = MSGC_PIPE | 0x13,
  // Posted to the owner's queue.
  MSG_PipeAccepted = MSGC_PIPE | 0x1E,
  MSG_PipeConnected = MSGC_PIPE | 0x1F,
  MSG_PipeSent = MSGC_PIPE | 0x20,
  MSG_PipeReceived = MSGC_PIPE | 0x21,
  MSG_PipeFailed = MSGC_PIPE | 0x22,
};
static_assert(MSG_PipeIsPipe == 28928 && MSG_PipeConnect == 28938 && MSG_PipeDoListen == 28946 &&
              MSG_PipeReset == 28947 && MSG_PipeAccepted == 28958 && MSG_PipeFailed == 28962);

constexpr uint32_t kPipeMaxFrame = 16u * 1024 * 1024;

// Failure stages of a pipe.
enum : uint32_t {
  kPipeStageNone = 0,
  kPipeStageConnect = 1,
  kPipeStageReceive = 2,
  kPipeStageSend = 3,
  kPipeStageListen = 4,
  kPipeStageAccept = 5,
  kPipeStageClosed = 6,
};

struct MSGS_PipeSetOwner {  // MSG_PipeSetOwner
  IMObject* owner;
  IMsgQueue* ownerQueue;
};
struct MSGS_PipeFrame {  // MSG_PipeSent, MSG_PipeReceived
  IMObject* pipe;
  IArray* frame;
};
struct MSGS_PipeFailed {  // MSG_PipeFailed
  IMObject* pipe;
  uint32_t stage;
  uint32_t error;
};
static_assert(sizeof(MSGS_PipeSetOwner) == 16 && offsetof(MSGS_PipeSetOwner, ownerQueue) == 8);
static_assert(sizeof(MSGS_PipeFrame) == 16 && offsetof(MSGS_PipeFrame, frame) == 8);
static_assert(sizeof(MSGS_PipeFailed) == 16 && offsetof(MSGS_PipeFailed, stage) == 8 &&
              offsetof(MSGS_PipeFailed, error) == 12);

// The exported binding for a program that links the plug-in.
extern "C" void InitWireLink();
