// The start-up script runner (slot hIniMgr). It keeps the script text for
// the life of the program and writes the document set at exit. Invariants:
// - every line of the script is read from a bounded copy; a longer line
//   fails the script rather than being cut;
// - plug-ins are only ever handed to the plug-in manager, which loads them
//   from the installation's plug-in folder alone;
// - the document set is written with the atomic save, after the lines of the
//   old file that this version does not write itself.
#pragma once

#include <string>

#include "tarnw/DocMgr.h"

class CIniMgr final : public IMObject {
 public:
  CIniMgr();
  ~CIniMgr() override;
  void* Msg(MSGDISPATCH) override;

  // The document-set path: empty at start, set by LOADDOCSET or, with a
  // command-line document, by END.
  static std::u16string& DocSetPath();

 private:
  // The kinds of file-mask line: who gets each file of the folder.
  enum class MaskKind { kRsc, kMenu, kXP };

  void* OnRunScript(const char16_t* path);
  void* OnSaveDocSet();
  void* OnFile(const MSGS_SysOnFile* f);
  bool RunLine(const char16_t* line, const std::u16string& cmdDoc, bool* ended);
  bool LoadMasks(MaskKind kind, const char16_t** cursor);
  bool LoadDocLine(int32_t keyword, const char16_t** cursor, const std::u16string& cmdDoc);
  bool LoadDocSet(const char16_t** cursor);
  void End(const std::u16string& cmdDoc);
  // Tells the log and standard error which line of which script failed, and
  // why: a start-up that stops must say so.
  bool Fail(uint32_t lineNo, const char16_t* why, const char16_t* line);

  IStr* m_docSetText = nullptr;
  char16_t m_scriptPath[SVC_MAX_PATH] = {};
  IStr* m_script = nullptr;
  bool m_docLine = false;           // a LOADDOC line ran, or a document set loaded
  const char16_t* m_why = nullptr;  // why the last line failed
  MaskKind m_relay = MaskKind::kRsc;
};

namespace docs {

// The command-line document: the last argument after the program's name
// that does not begin with '-'; empty when there is none.
std::u16string CommandLineDoc();
// Loads the user-interface document into slot hDfltDoc while that is empty.
void LoadUIDoc();

}  // namespace docs
