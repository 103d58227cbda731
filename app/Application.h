// The launcher's application object and its entry. The object lives in slot
// hApplication from the first step of its construction until the system
// object releases it at shut-down; it owns no window. It answers the other
// libraries' version questions, starts the command manager and runs the
// start-up script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarnc.h"

class IArray;
class IData;
struct MSGS_DlgResult;

// The program's description, in slot pAppFlags. Only the flag word is read
// elsewhere (the system object's product test).
struct APPDESC {
  uint64_t flags;
  const char16_t* programName;
  const char16_t* sectionTag;  // this product's section of the update information file
};
static_assert(sizeof(APPDESC) == 24 && offsetof(APPDESC, programName) == 8 &&
              offsetof(APPDESC, sectionTag) == 16);

// The launcher's own entries of the global pointer table. Slot 53 holds the
// program name under both of its names.
constexpr uint32_t pAppName = pProgramName;

// The application's messages beyond the system block.
enum : MSGID {
  MSG_AppRunUpdater = 0x40000001,  // starts the downloaded updater and quits
};

namespace app {

constexpr uint64_t kProductFlags = 0x1000;
constexpr char16_t kProgramName[] = u"velmora";
constexpr char16_t kSectionTag[] = u"[Velmora8]";
constexpr char16_t kUserFolder[] = u"/Velmora8";
constexpr char16_t kUserFolderBs[] = u"\\Velmora8";
constexpr char16_t kVersionText[] = u"8.0 beta build 0381";
constexpr char kBuildDate[] = "May 11 2017";
constexpr char16_t kBuildNumber[] = u"0381";
constexpr char16_t kStartupScript[] = u"%AppData/velmora.ini";

// The descriptor that slot pAppFlags points at.
const APPDESC& AppDesc();

// Stores the descriptor, the program name and the per-user folder names in
// their slots; nothing else may be registered before.
void StoreLauncherSlots();

// Set when the start-up script could not be run; the program then ends.
bool StartupFailed();
// Tests start over with a clean flag.
void ResetStartupFailed();

}  // namespace app

class IApplication : public IMObject {};

class CApplication : public IApplication {
 public:
  // The strings of the update information file, in their order.
  enum : int { kSection, kCurVersion, kNewsDate, kNewsURL, kUpdateURL, kUpdateTexts };

  CApplication();
  ~CApplication() override;
  void* Msg(MSGDISPATCH) override;

  IStr* UpdateText(int which) const { return m_texts[which]; }

 private:
  // The update and news check (UpdateCheck.cpp).
  void* OnStartUpdateCheck();
  void* OnUpdateReply(IData* rec);
  void* OnDlgResult(const MSGS_DlgResult* r);
  void* OnRunUpdater();
  void RequestFile(const std::u16string& url, int32_t job);
  void ParseUpdateInfo(IStr* info);
  void NewsStep();
  void SaveUpdater(IArray* bytes);
  static void LogLine(const char16_t* text, const std::u16string& detail);

  void RunStartupScript();

  IStr* m_texts[kUpdateTexts] = {};
  std::u16string m_updaterPath;  // expanded at the start of every check
};

// Makes the application object and answers it, or null when the start-up
// script failed (the program then ends without its main loop).
IApplication* MakeApplication();
// The starter of the keyword "TEST": it makes nothing and answers 1, the
// command manager's answer for work already done.
IMObject* StartCmdTest();
// The program's entry: the table, the framework, the application object and
// the main loop. Answers the exit code.
int32_t WinMain(void* hInstance, void* hPrevInstance, char* cmdLine, int32_t show);
