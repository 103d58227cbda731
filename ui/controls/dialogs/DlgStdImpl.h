// What the standard dialogs share: building a framework template into a
// host that they own, looking up its controls, and the framework's texts.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "controls/dialogs/DialogHostImpl.h"
#include "tarnw/WinMgr.h"

struct MSGS_BtnNotify;

// Template numbers of the framework's resource table.
enum : uint32_t {
  DLGTPL_FILE = 103,
  DLGTPL_FILE_EXISTS = 104,
  DLGTPL_PRINT = 114,
  DLGTPL_VERIFY = 119,
  DLGTPL_ALERT_IMAGE = 120,
  DLGTPL_ALERT = 121,
  DLGTPL_ASK = 133,
  DLGTPL_STATUS = 136,
  DLGTPL_FIND = 137,
  DLGTPL_REPLACE = 138,
  DLGTPL_HTML = 148,
};

// A text or buffer of the framework's table, or null when it is missing.
char16_t* DlgRscText(uint32_t item);
// Builds the template with the next-dialog position cleared, makes `owner`
// the host's owner and runs it; null when the template is missing or cannot
// be built.
IDlgCtl* DlgBuildStd(IMObject* owner, uint32_t item);
// Makes a T from args and builds its template. A dialog whose window could
// not be made is released, since nothing would ever end it: null then.
template <class T, class... Args>
T* DlgMakeStd(uint32_t item, Args&&... args) {
  auto* d = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!d) return nullptr;
  if (!DlgBuildStd(d, item)) {
    d->Release();
    return nullptr;
  }
  return d;
}
// What every standard dialog answers alike: the run hands it its host,
// which it answers from then on, and the end releases it unless the dialog
// ends its own way. Its other messages go to OnMsg.
class CDlgStd : public IDialog {
 public:
  void* Msg(MSGDISPATCH) final;

 protected:
  CDlgStd() = default;
  // A dialog of which one is open at a time: *open names it while it lives.
  explicit CDlgStd(IDialog** open) noexcept : m_ppOpen(open) { *open = this; }
  ~CDlgStd() override;

  // Called with m_pHost set to host.
  virtual void* OnRun(IDlgCtl* host) = 0;
  virtual void* OnEnd(MPPTR v);
  virtual void* OnMsg(MSGDISPATCH);
  // Hands the message on to the host; null without one.
  void* ToHost(MSGDISPATCH);
  // The answer buttons 120 and 130 of the ask and find layouts: a released
  // one sets *button and ends the dialog.
  void* OnAnswerButton(const MSGS_BtnNotify* r, int32_t* button);
  // Sets the text of answer button 1 (120) or 2 (130); no text hides it.
  void SetAnswerButton(int32_t index, const char16_t* text);
  // For a dialog that only shows: its host takes the keyboard focus, and
  // Esc or Enter (through OnCloseKey) ends it.
  void TakeKeys();
  void* OnCloseKey(uint32_t key);

  IDlgCtl* m_pHost = nullptr;

 private:
  // Controls told to notify the dialog itself notify the host again once the
  // dialog ends, since the dialog may be gone before they are.
  void HandBackNotify();

  IDialog** m_ppOpen = nullptr;
};

// The host's control with that id, or null.
IControl* DlgChild(IMObject* host, uint32_t id);
// Copies at most cap - 1 units and a terminator.
void DlgCopyBounded(char16_t* dst, uint32_t cap, const char16_t* src);

// The ask dialog over a template of the ask dialog's layout (133, or the
// question before a file is replaced, 104).
IDialog* DlgMakeAsk(uint32_t tpl, IMObject* owner, void* user, const char16_t* title,
                    const char16_t* question);
