// The network jobs' own entries, which each job posts to its own queue, and
// their records. Nobody outside the plug-in sends them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wirelink/NetMsgs.h"

enum : MSGID {
  MSG_NetJobSmtp = MSGC_NET | 0xD2,
  MSG_NetJobPop3 = MSGC_NET | 0xD3,
  MSG_NetSrvRun = MSGC_NET | 0xF8,
  MSG_NetSrvConnection = MSGC_NET | 0xFA,
  MSG_NetSendJob = MSGC_NET | 0xFE,
};
static_assert(MSG_NetJobSmtp == 34002 && MSG_NetJobPop3 == 34003 && MSG_NetSrvRun == 34040 &&
              MSG_NetSrvConnection == 34042 && MSG_NetSendJob == 34046);

struct MSGS_NetSrvConnection {  // MSG_NetSrvConnection
  IMsgQueue* serverQueue;       // not read
  NETSOCKET sock;
};
struct MSGS_NetSendJob {  // MSG_NetSendJob
  IMsgQueue* queue;       // not read
  IArray* bytes;
};
static_assert(sizeof(MSGS_NetSrvConnection) == 16 && offsetof(MSGS_NetSrvConnection, sock) == 8);
static_assert(sizeof(MSGS_NetSendJob) == 16 && offsetof(MSGS_NetSendJob, bytes) == 8);
