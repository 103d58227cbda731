// The 3-D view dialog: the view state of the current canvas's view (centre,
// window size, forward and up vectors, field of view, forward offset), its
// perspective, rendered and wireframe switches, and the standard views. At
// most one is open; its switches are remembered across openings.
#include <algorithm>
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Canvas.h"
#include "tarne/GeoProc.h"
#include "tarnw/DocMgr.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kZ3DTpl = 102;
constexpr int32_t kFirstPreset = 800, kLastPreset = 809;
constexpr uint32_t kPerspectiveId = 810, kRenderedId = 811, kWireframeId = 812, kCaptureId = 830;
constexpr uint32_t kCentreId = 820, kWidthId = 821, kHeightId = 822, kForwardId = 823, kUpId = 824,
                   kFovId = 825, kOffsetId = 826;

// What the view state's three flag bytes hold, in order from offset 112.
constexpr size_t kFlagsAt = offsetof(GVIEW, flag);
// Refresh reads three consecutive bytes starting at flag, so spare has to follow it directly; the
// build stops if that layout moves.
static_assert(offsetof(GVIEW, spare) == kFlagsAt + 1);

// The library's settings, kept across openings, and the open dialog.
uint8_t g_flags[3] = {};
// A plain pointer that owns nothing: the constructor sets it and the destructor clears it.
IDialog* g_open = nullptr;

// One edit of the state: a point of three doubles, a number or an angle.
enum class Z3DKind { Point, Number, Angle };
struct Field {
  uint32_t id;
  Z3DKind kind;
  size_t at;  // the offset in GVIEW
};
// Each offset must name a double in GVIEW, and a Point must name three in a row, because At hands
// out a double pointer without looking at the kind.
constexpr Field kFields[] = {{kCentreId, Z3DKind::Point, offsetof(GVIEW, centre)},
                             {kWidthId, Z3DKind::Number, offsetof(GVIEW, width)},
                             {kHeightId, Z3DKind::Number, offsetof(GVIEW, height)},
                             {kForwardId, Z3DKind::Point, offsetof(GVIEW, direction)},
                             {kUpId, Z3DKind::Point, offsetof(GVIEW, up)},
                             {kFovId, Z3DKind::Angle, offsetof(GVIEW, angle)},
                             {kOffsetId, Z3DKind::Number, offsetof(GVIEW, extra)}};
// The switches: the check box, its flag and the view's setter.
struct Switch {
  uint32_t id;
  MSGID setter;
};
// The order has to match the flag bytes in the view state: index i selects the switch, g_flags[i]
// and the byte at kFlagsAt + i. Perspective must stay first, since OnButton passes g_flags[0] with
// a standard view.
constexpr Switch kSwitches[] = {{kPerspectiveId, MSG_ViewSetDispOpt1},
                                {kRenderedId, MSG_ViewSetRenderer},
                                {kWireframeId, MSG_ViewSetDispOpt2}};

class CDlgZ3D final : public CEngDlg {
 public:
  CDlgZ3D() { g_open = this; }
  ~CDlgZ3D() override {
    if (g_open == this) g_open = nullptr;
  }

 private:
  // Canvas and view are asked for on each use and not kept, so an action reaches whichever canvas
  // is current at that moment.
  IMObject* Canvas() { return static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas)); }
  IMObject* View() { return static_cast<IMObject*>(MsgTo(Canvas(), MSG_CnvGetView)); }
  void RedrawCanvas() {
    if (IControl* c = AsControl(Canvas())) c->CtlChanged(true);
  }
  // The offset counts bytes, hence the step through a byte pointer before the cast to double.
  double* At(size_t offset) {
    return reinterpret_cast<double*>(reinterpret_cast<uint8_t*>(&m_state) + offset);
  }

  void* OnRun(IDlgCtl*) override {
    for (int32_t id = kFirstPreset; id <= kLastPreset; ++id) Notify(static_cast<uint32_t>(id));
    for (const Switch& s : kSwitches) Notify(s.id);
    for (const Field& f : kFields) Notify(f.id);
    Notify(kCaptureId);
    Refresh();
    return IM_RTN_NOTHING;
  }
  void Notify(uint32_t id) {
    if (IControl* c = Child(id)) c->CtlSetNotify(this);
  }

  // Copies the view's whole state into m_state, then fills the check boxes and edit fields from
  // that copy. When no state is returned, the copy, the flags and the controls all stay as they
  // were.
  void Refresh() {
    const auto* state = static_cast<const GVIEW*>(MsgTo(View(), MSG_ViewGetState));
    if (!state) return;
    m_state = *state;
    const auto* flags = reinterpret_cast<const uint8_t*>(&m_state) + kFlagsAt;
    for (size_t i = 0; i < 3; ++i) {
      g_flags[i] = flags[i] ? 1 : 0;
      MsgTo(Child(kSwitches[i].id), MSG_BtnSetCheck, MpBool(g_flags[i] != 0));
    }
    for (const Field& f : kFields) {
      // Indexed by Z3DKind, so the order must stay Point, Number, Angle; kReaders in OnEnter
      // depends on the same order.
      static constexpr MSGID kSetters[] = {MSG_EditSetPoint3, MSG_EditSetDouble, MSG_EditSetAngle};
      MsgTo(Child(f.id), kSetters[static_cast<int>(f.kind)], MpPtr(At(f.at)));
    }
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EditCommit:
        if (const auto* r = MPARMPTR(const MSGS_EditText*)) OnEnter(r->edit);
        return IM_RTN_NOTHING;
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
    }
    return IM_RTN_IGNORED;
  }

  // Finds the edited field by comparing control pointers, puts its value into m_state and sends
  // the whole state back to the view. A control that is not in kFields changes nothing.
  void OnEnter(IControl* edit) {
    IMObject* view = View();
    if (!edit || !view) return;
    for (const Field& f : kFields) {
      if (edit != Child(f.id)) continue;
      static constexpr MSGID kReaders[] = {MSG_EditGetPoint3, MSG_EditGetDouble, MSG_EditGetAngle};
      double v[3];
      // The value is read into v first, so a refused entry leaves m_state untouched.
      if (!AsBool(edit->Msg(kReaders[static_cast<int>(f.kind)], MpPtr(v)))) return;
      // A number or an angle takes one double. Copying three would overwrite the members of GVIEW
      // behind it with unset parts of v.
      std::copy_n(v, f.kind == Z3DKind::Point ? 3 : 1, At(f.at));
      view->Msg(MSG_ViewSetState, MpPtr(&m_state));
      RedrawCanvas();
      return;
    }
  }

  // Switches are handled first because both their on and off states matter; the standard views and
  // the capture button act only on a nonzero state.
  void* OnButton(const MSGS_BtnNotify* b) {
    IMObject* view = View();
    if (!b || !view) return IM_RTN_NOTHING;
    for (size_t i = 0; i < 3; ++i) {
      if (b->id != static_cast<int32_t>(kSwitches[i].id)) continue;
      g_flags[i] = b->state ? 1 : 0;
      view->Msg(kSwitches[i].setter, MpBool(b->state != 0));
      RedrawCanvas();
      return IM_RTN_NOTHING;
    }
    if (!b->state) return IM_RTN_NOTHING;
    if (b->id >= kFirstPreset && b->id <= kLastPreset) {
      // Kinds count from 1: button 800 gives 800 - 799 = 1 and button 809 gives 10.
      MSGS_ViewSetKind p{b->id - (kFirstPreset - 1), 0, g_flags[0]};
      view->Msg(MSG_ViewSetKind, MpPtr(&p));
      RedrawCanvas();
      // The standard view has replaced the view's state, so m_state must be read again; otherwise
      // the next edit would send the old centre and direction back.
      Refresh();
    } else if (b->id == static_cast<int32_t>(kCaptureId)) {
      Refresh();
      for (const Field& f : kFields)
        if (IControl* c = Child(f.id)) c->CtlChanged(true);
    }
    return IM_RTN_NOTHING;
  }

  GVIEW m_state{};
};

}  // namespace

// While a dialog is open its pointer is returned instead of a second one being made; the
// constructor of a new one records itself in g_open.
IDialog* MakeDlgZ3D() { return g_open ? g_open : MakeEngDlg<CDlgZ3D>(kZ3DTpl); }
