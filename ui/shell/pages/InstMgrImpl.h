// The installation manager. Every text is made at construction and never
// null afterwards, save the version and build date, which stay null until
// the first report takes them from the application. Every reported row is
// read-only: the manager ignores edits.
#pragma once

#include "tarnc/Metadata.h"
#include "tarnw/InstMgr.h"

class CInstMgr : public IMObject {
 public:
  CInstMgr();
  ~CInstMgr() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnEnumData(const MSGS_MDMEnumData* r);
  void TakeApplicationTexts();
  void ExpandFolders();

  IStr* m_installPath = nullptr;
  IStr* m_hostName = nullptr;
  IStr* m_version = nullptr;
  IStr* m_buildDate = nullptr;
  IStr* m_appData = nullptr;
  IStr* m_userAppData = nullptr;
  IStr* m_documents = nullptr;
  IStr* m_installedAt = nullptr;
  IStr* m_rscPath = nullptr;
  IStr* m_cmdLine = nullptr;
  uint32_t m_ipAddress = 0;
  double m_tzDelta = 0;
};
