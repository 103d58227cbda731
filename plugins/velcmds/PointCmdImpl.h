// What every drawing command that takes points shares: the prompt of its
// state, the rubber band at the cursor, its points (2-D or 3-D), the first
// and what it does not take passed on. A command keeps only its own steps.
//
// Invariants: DrawCsr is called with a record that has a cursor point and
// OnPoint with a point; a null record or point is ignored here. Everything
// runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "VelCmds.h"

namespace velcmds {

// Where a message the command does not take goes: to the command base, or
// as VELCMD_PASS_ON (object ids to the object base, command messages to the
// command base, nothing else answered).
enum class PassOn : uint8_t { Cmd, ObjectIds };

template <class Pt>
class CPointCmd : public CCmd {
  static_assert(std::is_same_v<Pt, GPOINT2D> || std::is_same_v<Pt, GPOINT3D>);

 public:
  static constexpr MSGID kPointMsg = std::is_same_v<Pt, GPOINT3D> ? MSG_CmdGPoint3 : MSG_CmdGPoint2;

  explicit CPointCmd(PassOn passOn) : CCmd(CMDTYPE_NORMAL), m_passOn(passOn) { fRepeatable = true; }

  // The command base answers MSG_CmdGetDynEnt with the dynamic entity.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(Prompt());
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && r->pt) DrawCsr(r);
        return IM_RTN_NOTHING;
      case kPointMsg:
        if (const auto* p = MPARMPTR(const Pt*)) {
          const Pt pt = *p;  // the command's own copy, whatever becomes of the reply
          return OnPoint(pt);
        }
        return IM_RTN_NOTHING;
    }
    if (m_passOn == PassOn::Cmd) return CCmd::Msg(idMsg, mp);
    VELCMD_PASS_ON();
  }

 protected:
  // The prompt of the current state (0: none).
  virtual int32_t Prompt() const = 0;
  virtual void DrawCsr(const MSGS_CmdDrawCsr* r) = 0;
  virtual void* OnPoint(const Pt& p) = 0;

  // The first corner of a frame at p: the entity's origin there, and the
  // frame dragged from it to the next point.
  void StartFrame(IMObject* e, const Pt& p) {
    if constexpr (std::is_same_v<Pt, GPOINT3D>) {
      SetPt3(e, u"origin", p);
    } else {
      SetPt2(e, u"origin", p);
    }
    DataChanged(e);
    e->Msg(MSG_DbDragFrameOn, 0);
    m_state = 1;
    RunRequest(std::is_same_v<Pt, GPOINT3D> ? u"$REQPT3" : u"$REQPT2");
  }

  int32_t m_state = 0;

 private:
  PassOn m_passOn;
};

// Shows text n with one value put in, of the kind SvcStFormat's kind letters
// name ("i", "d"). The formatted text stays well inside the buffer: a format
// of fewer than 512 characters and one number; a longer one is shown as it
// stands.
template <class V>
void ShowPromptValue(int32_t n, const char16_t* kinds, V value) {
  const char16_t* format = CmdText(n);
  char16_t text[1024] = {};
  if (std::char_traits<char16_t>::length(format) < 512) {
    SvcStFormat(text, kinds, format, value);
    ShowPromptText(text);
  } else {
    ShowPromptText(format);
  }
}

using CPointCmd2 = CPointCmd<GPOINT2D>;
using CPointCmd3 = CPointCmd<GPOINT3D>;

}  // namespace velcmds
