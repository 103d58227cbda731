// The colour selection: picks one colour for a caller and answers it
// exactly once (null when nothing was picked), unless the caller has gone.
#include <new>

#include "controls/dialogs/DlgColorImpl.h"
#include "tarnw/Button.h"
#include "tarnw/ColorCtl.h"
#include "tarnw/Edit.h"

namespace {

// Lets the user set up one colour and sends it to the target that asked. Edits and sliders go
// through Edit, which keeps m_parts and m_color in step and redisplays them. A pick, the
// transparent button or the select button calls Answer, which sends the result through Tell and
// asks the host to close. OnEnd also calls Tell, with null, so closing without a choice is
// reported too; m_fAnswered keeps that from becoming a second answer.
enum : uint32_t { kDlgColorSelectSample = 705, kDlgColorSelectTransparent = 713, kSelect = 799 };
// Red, green, blue, alpha, as CLRPARTS numbers its components; the sliders and thumb colours match
// this order.
constexpr uint32_t kDlgColorSelectEdits[4] = {702, 703, 704, 712};
constexpr uint32_t kDlgColorSelectSliders[4] = {708, 709, 710, 711};
constexpr uint32_t kDlgColorSelectThumbs[4] = {0xD01010B0u, 0xD020B020u, 0xD0D02020u, 0xD0706060u};

class CDlgColorSelect final : public CDlgStd {
 public:
  CDlgColorSelect(IMObject* doc, IMObject* target, uint32_t color, void* user)
      : m_pDoc(doc), m_pTarget(target), m_given(color), m_color(color), m_pUser(user) {}

  // A selection that never got its window answers at once.
  void AnswerNothing() { Tell(nullptr); }

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlClientGone:
        // Cleared before the close is requested, because OnEnd still calls Tell, which must find
        // no target to send to.
        m_pTarget = nullptr;
        if (m_pHost) m_pHost->CtlReqDlgEnd();
        return IM_RTN_NOTHING;
      case MSG_EditCommit:
        return OnCommit(MPARMPTR(const MSGS_EditText*));
      case MSG_SliderMoving:
      case MSG_SliderReleased:
        return OnSlider(MPARMPTR(const MSGS_SliderNotify*));
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
      case MSG_BtnOwnerDraw: {
        const auto* r = MPARMPTR(const MSGS_BtnOwnerDraw*);
        if (r && r->id == static_cast<int32_t>(kDlgColorSelectSample))
          DlgColorSample(r->draw, r->rect, m_color);
        return IM_RTN_NOTHING;
      }
      case MSG_ClrPicked:
        m_color = static_cast<uint32_t>(mp);
        m_parts.transparent = false;
        return Answer(&m_color);
    }
    return IM_RTN_IGNORED;
  }

  IControl* Child(uint32_t id) { return DlgChild(m_pHost, id); }

  void* OnRun(IDlgCtl* host) override {
    for (uint32_t i = 0; i < 4; ++i)
      if (IControl* s = Child(kDlgColorSelectSliders[i]))
        s->Msg(MSG_SliderSetThumbColor, MpU32(kDlgColorSelectThumbs[i]));
    for (IDbObject* c = host->DbFirstSL(); c && c != host->DbSLEnd(); c = c->DbNext())
      if (IControl* ctl = AsControl(c)) ctl->CtlSetNotify(this);
    // Split once here, as Show reads only m_parts. Later edits build on these components without
    // splitting again, which keeps a zero alpha held as 1 together with its flag.
    m_parts.Split(m_color);
    Show();
    return IM_RTN_NOTHING;
  }

  void Show() {
    for (int32_t i = 0; i < 4; ++i) {
      // Each component in decimal, 0 to 255, as the other colour dialog
      // shows it: what fits the field and what the field reads back.
      if (IControl* e = Child(kDlgColorSelectEdits[i]))
        e->Msg(MSG_EditSetInt, static_cast<MPPTR>(m_parts.Get(i)));
      if (IControl* s = Child(kDlgColorSelectSliders[i]))
        s->Msg(MSG_SliderSetPos, static_cast<MPPTR>(m_parts.Get(i)));
    }
    // Just the four edits, the four sliders and the sample depend on the components, so only these
    // nine are redrawn.
    for (uint32_t id :
         {kDlgColorSelectEdits[0], kDlgColorSelectEdits[1], kDlgColorSelectEdits[2], kDlgColorSelectEdits[3],
          kDlgColorSelectSliders[0], kDlgColorSelectSliders[1], kDlgColorSelectSliders[2],
          kDlgColorSelectSliders[3], static_cast<uint32_t>(kDlgColorSelectSample)})
      if (IControl* c = Child(id)) c->CtlChanged(true);
  }

  void Edit(int32_t component, int32_t v) {
    m_parts.Set(component, v);
    // Alpha set to 0 on red 0x10, green 0x20, blue 0x30 joins to 0x01302010; the select button
    // later turns that into 0 because the flag is set.
    m_color = m_parts.Join();
    Show();
  }

  void* OnCommit(const MSGS_EditText* r) {
    int32_t v = 0;
    if (const int32_t i = DlgEditedComponent(r, kDlgColorSelectEdits, &v); i >= 0) Edit(i, v);
    return IM_RTN_NOTHING;
  }

  void* OnSlider(const MSGS_SliderNotify* r) {
    int32_t pos = 0;
    if (const int32_t i = DlgSlidComponent(r, kDlgColorSelectSliders, &pos); i >= 0) Edit(i, pos);
    return IM_RTN_NOTHING;
  }

  void* OnButton(const MSGS_BtnNotify* r) {
    if (!r || r->state != 0) return IM_RTN_NOTHING;
    if (r->id == static_cast<int32_t>(kDlgColorSelectTransparent)) {
      m_color = 0;
      m_parts = CLRPARTS{};
      m_parts.transparent = true;
      // The answer is a pointer to a colour of 0, not a null pointer; null is kept for nothing
      // picked.
      return Answer(&m_color);
    }
    if (r->id == static_cast<int32_t>(kSelect)) {
      if (m_parts.transparent) m_color = 0;
      return Answer(&m_color);
    }
    return IM_RTN_NOTHING;
  }

  void Tell(const uint32_t* color) {
    if (m_fAnswered) return;
    // Set before the message goes out, so a call that comes back here while the target handles it
    // cannot answer twice.
    m_fAnswered = true;
    if (!m_pTarget) return;
    // The record has both a pointer and the value. The pointer leads into this dialog's m_color,
    // so a target that needs the colour after the dialog is gone should take the value.
    MSGS_DlgColorPicked r{color, color ? *color : 0, m_pUser};
    m_pTarget->Msg(MSG_DlgColorPicked, MpPtr(&r));
  }

  void* Answer(const uint32_t* color) {
    Tell(color);
    if (m_pHost) m_pHost->CtlReqDlgEnd();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    // Does nothing when an answer has already gone out. It has to come before Release, which may
    // destroy this object.
    Tell(nullptr);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pDoc;
  IMObject* m_pTarget;
  uint32_t m_given;
  uint32_t m_color;
  void* m_pUser;
  CLRPARTS m_parts;
  bool m_fAnswered = false;
};

}  // namespace

IDialog* MakeDlgColorSelect(IMObject* document, IMObject* target, uint32_t color, void* user) {
  // Each call builds a new dialog, so several selections can be open at once, each with its own
  // target and user value.
  auto* d = new (std::nothrow) CDlgColorSelect(document, target, color, user);
  if (!d) return nullptr;
  if (!DlgBuildStd(d, DLGTPL_COLOR_SELECT)) {
    // The caller frees its user value when the answer comes: it must come.
    d->AnswerNothing();
    d->Release();
    return nullptr;
  }
  return d;
}
