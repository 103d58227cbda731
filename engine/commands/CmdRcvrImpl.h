// The prompt object (slot hCmdRcvr): the current prompt and the typed line,
// a coordinate read-out, a message line or a progress bar in a small
// translucent window near the mouse that never takes the activation.
// Invariants:
// - The window exists only while open; the object is its child only then,
//   unlinked (not released) before the window closes.
// - Timer 4 of the time manager belongs to the object from construction to
//   destruction; it runs only while the window is open with nothing typed.
// - The last input point lives here for the whole run.
#pragma once

#include <string>

#include "tarne/Cmd.h"

class CCmdRcvr : public CControl {
 public:
  CCmdRcvr();
  ~CCmdRcvr() override;
  void* Msg(MSGDISPATCH) override;

  // What the window shows (for the tests of the composition).
  const std::u16string& Composed() const noexcept { return m_composed; }
  // The maker's pointer to this object: cleared when the object goes first,
  // as it does when its window is destroyed under it at shut-down.
  void SetOwnerRef(IMObject** ref) noexcept { m_ppOwnerRef = ref; }
  IWindow* Window() const noexcept { return m_pWin; }

  static constexpr uint32_t kTimer = 4;
  static constexpr uint32_t kCloseMs = 5000;

 private:
  void* OnPrompt(const char16_t* text);
  void* OnEcho(const char16_t* text);
  void* OnMessage(const MSGS_CmdMgrNote* r, bool plain);
  void* OnClearNote();
  void* OnProgress(const int32_t* value);
  void* OnPlace(const MSGS_CmdMgrPlacePrompt* r, bool onlyWithMessage);
  void* OnTrack(const MSGS_CmdMgrTrackPt* r, bool is3d);
  void* OnTimerDue();
  void* OnDraw();
  void DrawOrOpen();
  bool PostDraw();
  void Open();
  void Close();
  void Compose();

  IWindow* m_pWin = nullptr;
  IMObject** m_ppOwnerRef = nullptr;
  std::u16string m_prompt, m_typed, m_readout, m_composed, m_message;
  std::u16string m_shown;  // the part of m_composed the box can show
  GPOINT3D m_ptLast{};
  int32_t m_x = 500, m_y = 400;
  int32_t m_w = 360, m_h = 20;
  bool m_bMessage = false;
  bool m_bPlain = false;
  bool m_bProgress = false;
  bool m_bKeepOpen = false;
  bool m_bSuppressed = false;
  bool m_bDrawPosted = false;  // a draw waits in the main queue
  int32_t m_progress = 0, m_progressTotal = 0;
};
