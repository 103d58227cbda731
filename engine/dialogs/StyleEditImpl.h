// What the style editors share: the name edit (1601) and the sample (1602),
// the close list entry with the caller while the editor runs, and the end
// that takes the name once more and tells the caller.
// Invariants:
// - The first refresh only clears the first-refresh flag; every later one
//   first takes the edit's text into the style's name, so a name typed
//   without Enter is not lost.
// - The style's record is the style's: the editor changes it in place and
//   never frees it; it frees only the copies it made itself. After every
//   change, and when it ends, it tells the style (MSG_EntDataChanged).
#pragma once

#include <initializer_list>
#include <string>

#include "dialogs/DlgBaseImpl.h"

namespace dlgpeer {

class CStyleEdit : public CEngDlg {
 protected:
  CStyleEdit(IMObject* style, IMObject* caller, IStr* name)
      : m_pStyle(style), m_pCaller(caller), m_pName(name) {}

  // Finds the kind's children and makes the editor their notify target.
  virtual void Setup() {}
  virtual void RefreshKind() {}
  // Redraws the kind's controls after a change (the sample and the name
  // are redrawn by the frame).
  virtual void RedrawKind() {}
  // An edit's Enter other than the name's; true when it changed something.
  virtual bool OnCommitKind(IControl*, const std::u16string&) { return false; }
  // A button other than the name's, on activation.
  virtual void OnButton(int32_t) {}
  virtual void* OnKindMsg(MSGDISPATCH) { return IM_RTN_IGNORED; }
  // Called first when the editor ends, and last before its release.
  virtual void BeforeEnd() {}
  virtual void AfterEnd() {}
  // What MSG_ThumbRefresh does: redraws the sample.
  virtual void OnThumbRefresh() { Redraw({kSampleId}); }

  void Refresh();
  void Redraw(std::initializer_list<uint32_t> ids);
  // The style is told that its record changed (MSG_EntDataChanged), then
  // refreshed and the sample, the name and the kind's controls redrawn.
  void Changed();
  // MSG_EntDataChanged to the style: it takes the record into its values.
  void Tell();
  void TakeName();
  std::u16string EditText(uint32_t id);
  void Show(uint32_t id, const std::u16string& text);
  void Notify(std::initializer_list<uint32_t> ids);

  static constexpr uint32_t kNameId = 1601, kSampleId = 1602;
  IMObject* m_pStyle;
  IMObject* m_pCaller;
  IStr* m_pName;

 private:
  void* OnRun(IDlgCtl* host) final;
  void* OnEnd(MPPTR) final;
  void* OnMsg(MSGDISPATCH) final;
  void* OnCommit(const MSGS_EditText* r);
  bool m_fFirst = true;
};

// The layout the grid editors share: the editor is the grid's notify
// target, the grid takes the host's background, is cleared and gets the
// columns "Setting" and "Value" and one row per name, each name a
// read-only header cell.
void SettingsGrid(Grid& grid, IMObject* editor, IControl* host, int32_t valueWidth,
                  std::initializer_list<const char16_t*> names);

// "0x" and the hexadecimal digits.
std::u16string HexText(uint32_t v);
// The short number form of a double ("%g").
std::u16string NumText(double v);

}  // namespace dlgpeer
