// CDStream, what every stage of a data stream shares: its neighbours, its
// status and the messages that connect stages and carry the status down.
#pragma once

#include "tarnc/DataStream.h"

class CDStream : public IDStream {
 public:
  void* Msg(MSGDISPATCH) override;

 protected:
  // This stage's status and everything downstream of it.
  int32_t ChainStatus() { return DSStatus(DS_OK); }
  // Sets the status here and hands it down the chain.
  void Fail(int32_t status) { DSStatus(status); }
  // Hands n bytes on until the downstream stage has taken all of them;
  // false, with the chain stopped, when it can't. Without a downstream stage
  // the bytes are dropped.
  bool PassDown(const uint8_t* p, uint32_t n);

  IDStream* m_pUp = nullptr;    // the stage we receive from
  IDStream* m_pDown = nullptr;  // the stage we send to
  int32_t m_nStatus = DS_OK;

 private:
  void* OnConnect(IDStream* up);
  void* OnStatus(int32_t status);
};
