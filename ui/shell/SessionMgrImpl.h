// The session manager. The record's texts are owned here and never null
// after construction; noSave stays 1 until the launcher allows saving, so a
// start that fails early never overwrites the user's file. Lines of
// session.ini that this version does not know are kept and written back.
#pragma once

#include <string>
#include <vector>

#include "tarnc/Metadata.h"
#include "tarnw/SessionMgr.h"

class CSessionMgr : public IMObject {
 public:
  CSessionMgr();
  ~CSessionMgr() override;
  void* Msg(MSGDISPATCH) override;

  // The text session.ini would be written with now.
  IStr* BuildText();

 private:
  void* OnGetElapsed(int32_t* out);
  void* OnToTime(MSGS_SessToTime* r);
  void* OnLoad();
  void* OnGetDefaultFont();
  void* OnResolveFont();
  void* OnSetDefaultFont(const char16_t* name);
  void* OnEntDataChanged(void* field);
  void* OnEnumData(const MSGS_MDMEnumData* r);
  void ReadText(IStr* text);
  int64_t Now();

  SESSSETTINGS m_set{};
  std::vector<std::u16string> m_unknown;  // lines read but not understood
  // The font choice's names as the last row enumeration gave them.
  std::u16string m_fontNames;
  // Ctrl held at the last load skipped the file: it is not written over at
  // the end, so the user's settings and unknown lines outlive a clean start.
  bool m_skipped = false;
};
