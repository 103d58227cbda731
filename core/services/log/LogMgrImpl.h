// The log manager behind ILogMgr.
#pragma once

#include <memory>

#include "services/log/LogMgrFileImpl.h"
#include "tarnc.h"

class CLogMgr final : public ILogMgr {
 public:
  CLogMgr();
  ~CLogMgr() override;

  void* Msg(MSGDISPATCH) override;

  // The whole log, and the log file's path (empty when none is named).
  const char16_t* Text() const { return m_log ? m_log->StrPtr() : u""; }
  const char16_t* FilePath() const { return m_path; }

 private:
  void* OnText(const MSGS_LogText* r);
  void* OnInt(const MSGS_LogInt* r);
  void* OnDouble(const MSGS_LogDouble* r);
  void* OnHex(const MSGS_LogInt* r);
  void* OnObject(const MSGS_LogObject* r);
  void* OnLine(const MSGS_LogLine* r);
  void* OnSwitch(bool enabled);

  // Starts the current entry with the text; answers false without memory.
  bool Begin(const char16_t* text);
  // Ends the current entry with an 8-bit text and a line end, and logs it.
  void EndWith(const char* tail);
  void Log();

  bool m_enabled = true;
  MRef<IStr> m_log;    // everything logged since the start
  MRef<IStr> m_entry;  // the entry being logged
  char16_t m_path[SYS_MAX_PATH] = {};
  std::unique_ptr<CLogMgrFile> m_file;
};
