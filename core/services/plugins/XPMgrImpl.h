// The plug-in manager behind IXPMgr.
#pragma once

#include <vector>

#include "tarnc.h"
#include "tarnc/XPMgr.h"

class CXPMgr final : public IXPMgr {
 public:
  CXPMgr();
  ~CXPMgr() override;

  void* Msg(MSGDISPATCH) override;

 private:
  void* OnLoad(const MSGS_XPLoad* r);
  void* OnRegisterBase(uint32_t moduleId);
  void* OnFind(uint32_t id);
  void* OnGetNotice();
  void* OnGetBuildDate();
  void* OnBroadcast(MSGID msg);
  void* OnQuery(const MSGS_XPQuery* r);

  // The loaded modules in load order; a failed load is kept as null.
  std::vector<void*> m_modules;
};
