// The hatch fill-style editor: the style's sample size and scale, and its
// line sets one at a time (offsets, spacing, bearing and the dash pattern
// as a list of segment lengths, a negative length being a gap).
// Invariants:
// - 0 <= m_cur < the number of sets whenever a set exists; "Delete" never
//   removes the last set.
// - Every set owns its segment list: "Add" gives the copy its own list.
#include <cmath>
#include <new>

#include "dialogs/StyleEditImpl.h"
#include "tarnc/Array.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Svc.h"
#include "tarne/StyleIB.h"
#include "tarnw/DataGrid.h"
#include "tarnw/Popups.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kHatchTpl = 123;
constexpr uint32_t kSettingsId = 1603, kSegmentsId = 1604;
constexpr uint32_t kNextId = 1605, kPriorId = 1606, kAddId = 1607, kDeleteId = 1608;
// The last written zero and the literal's own terminator end the list. Positions count from 1 and
// are the case numbers in OnPopup, so both must change together.
constexpr const char16_t kSegmentItems[] =
    u"Add Segment\0Flip Sign\0Continue\0Alternate Signs\0Delete Segment\0";
// The order is mirrored by kButtons in OnPopup, where "Continue" has no button.
constexpr const char16_t kSetItems[] = u"Next Set\0Prior Set\0Continue\0Add Set\0Delete Set\0";
constexpr float kNewSegment = 0.25f;

// Edits the hatch record in place, one line set at a time, with m_cur choosing the set. Grid
// edits, right-press menus and buttons all change the record first; changes to segments then pass
// through Relength so the stored length follows, and Changed comes last.
class CDlgFSEditHatch final : public CStyleEdit {
 public:
  CDlgFSEditHatch(IMObject* style, IMObject* caller, FSHATCHDATA* data)
      : CStyleEdit(style, caller, data->name), m_pData(data) {}

 private:
  uint32_t Count() const { return m_pData->sets ? m_pData->sets->ArCount() : 0; }
  // The result points into the array, so fetch it again after sets are inserted or deleted. It is
  // null when there is no current set.
  FSHATCHSET* Set() {
    return m_cur < Count() ? static_cast<FSHATCHSET*>(m_pData->sets->ArAt(m_cur)) : nullptr;
  }
  uint32_t SegCount() {
    FSHATCHSET* s = Set();
    return s && s->segments ? s->segments->ArCount() : 0;
  }
  // The index counts from 0, while segment i sits in grid row i + 1 below the title.
  float* Seg(uint32_t i) {
    FSHATCHSET* s = Set();
    return s && s->segments && i < s->segments->ArCount() ? static_cast<float*>(s->segments->ArAt(i))
                                                          : nullptr;
  }

  void Setup() override {
    Notify({kNextId, kPriorId, kAddId, kDeleteId});
    m_settings = Grid(Child(kSettingsId));
    m_segments = Grid(Child(kSegmentsId));
  }

  void RefreshKind() override {
    // The index is pulled back before anything uses Set: with m_cur 3 and two sets it becomes 1.
    // Testing for zero first keeps the unsigned subtraction from wrapping.
    if (m_cur >= Count()) m_cur = Count() ? Count() - 1 : 0;
    SettingsGrid(m_settings, this, m_pHost, 253,
                 {u"Sample size", u"Scale", u"Offset side", u"Offset along", u"Spacing", u"Bearing",
                  u"Pattern length"});
    char16_t title[128];
    // The title counts from 1, so m_cur 0 of three sets reads "Current set 1 of 3 sets".
    SvcStFormat(title, u"ii", u"Current set %1 of %2 sets", static_cast<int>(m_cur + 1),
                static_cast<int>(Count()));
    m_settings.Text(0, 1, title);
    m_settings.Set(MSG_GrdSetCellReadOnly, 0, 1);
    m_settings.Set(MSG_GrdSetCellMark, 0, 1);
    SetDouble(1, m_pData->sampleSize);
    SetDouble(2, m_pData->scale);
    FSHATCHSET* s = Set();
    if (s) {
      SetDouble(3, s->side);
      SetDouble(4, s->along);
      SetDouble(5, s->spacing);
      MSGS_GrdDouble a{6, 1, s->bearing};
      MsgTo(m_settings.Ctl(), MSG_GrdSetCellAngle, MpPtr(&a));
      SetDouble(7, s->length);
    }
    // The pattern length is computed by Relength, so its cell is made a header, and OnCell accepts
    // rows 1 to 6 only.
    m_settings.Header(7, 1);

    IControl* g = m_segments.Ctl();
    if (!g) return;
    g->CtlSetNotify(this);
    if (m_pHost) g->CtlSetBkColor(m_pHost->CtlGetBkColor());
    MsgTo(g, MSG_GrdClear);
    m_segments.Titles({{u"Segment lengths (- is gap)", 173}});
    // The title row matters when the list is empty: a right press on it is what adds the first
    // segment.
    if (SegCount() == 0) {
      // The title row of an empty list is marked rather than a header.
      MSGS_GrdInt h{0, 0, 0};
      MsgTo(g, MSG_GrdSetCellHeader, MpPtr(&h));
      m_segments.Set(MSG_GrdSetCellMark, 0, 0);
    }
    // The grid has just been cleared, so appending in list order keeps the row-minus-1 mapping
    // that OnCell and OnPopup rely on.
    for (uint32_t i = 0; i < SegCount(); ++i) {
      const int32_t r = m_segments.Append();
      MSGS_GrdDouble d{r, 0, *Seg(i)};
      MsgTo(g, MSG_GrdSetCellDouble, MpPtr(&d));
    }
  }
  void RedrawKind() override { Redraw({kSettingsId, kSegmentsId}); }

  void SetDouble(int32_t row, double v) {
    MSGS_GrdDouble d{row, 1, v};
    MsgTo(m_settings.Ctl(), MSG_GrdSetCellDouble, MpPtr(&d));
  }
  // The grid's parsers read a text that is no number as 0.
  static double GetDouble(Grid& g, int32_t row, int32_t col, bool angle) {
    double v = 0;
    MSGS_GrdOut<double> q{row, col, &v};
    MsgTo(g.Ctl(), angle ? MSG_GrdGetCellAngle : MSG_GrdGetCellDouble, MpPtr(&q));
    return v;
  }

  // Gaps count with their absolute length: segments 0.5, -0.25 and 0.5 give 1.25. An empty list
  // gives 0. Call it after any change to the current set's segments.
  void Relength() {
    FSHATCHSET* s = Set();
    if (!s) return;
    double sum = 0;
    for (uint32_t i = 0; i < SegCount(); ++i) sum += std::fabs(*Seg(i));
    s->length = static_cast<float>(sum);
  }

  void* OnKindMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_GrdCellButton:
        return OnRightPress(MPARMPTR(const MSGS_GrdCellButton*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
    }
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    if (!r) return IM_RTN_NOTHING;
    if (r->grid == m_settings.Ctl() && r->column == 1 && r->row >= 1 && r->row <= 6) {
      const double v = GetDouble(m_settings, r->row, 1, r->row == 6);
      FSHATCHSET* s = Set();
      switch (r->row) {
        case 1:
          m_pData->sampleSize = static_cast<float>(v);
          break;
        case 2:
          m_pData->scale = static_cast<float>(v);
          break;
        default: {
          // Rows 3 to 6 belong to a set, so without one nothing is stored. Rows 1 and 2 belong to
          // the whole style and need no set.
          if (!s) return IM_RTN_NOTHING;
          // Row 3 is entry 0, side; row 6 is entry 3, bearing, which was read as an angle above.
          float* fields[] = {&s->side, &s->along, &s->spacing, &s->bearing};
          *fields[r->row - 3] = static_cast<float>(v);
        }
      }
    } else if (r->grid == m_segments.Ctl() && r->row >= 1) {
      float* seg = Seg(static_cast<uint32_t>(r->row - 1));
      if (!seg) return IM_RTN_NOTHING;
      *seg = static_cast<float>(GetDouble(m_segments, r->row, 0, false));
      Relength();
    } else {
      return IM_RTN_NOTHING;
    }
    Changed();
    return IM_RTN_NOTHING;
  }

  void* OnRightPress(const MSGS_GrdCellButton* r) {
    if (!r) return IM_RTN_NOTHING;
    const char16_t* items = nullptr;
    if (r->grid == m_segments.Ctl()) {
      if (r->row == 0) {
        if (SegCount() == 0 && Set()) {
          // A set may have no list at all, so one is made on the first addition.
          if (!Set()->segments) Set()->segments = MakeArray(sizeof(float), 8, alignof(float));
          if (IArray* segs = Set()->segments) segs->ArAppend(&kNewSegment, 1);
          Relength();
          Changed();
        }
        return IM_RTN_NOTHING;
      }
      items = kSegmentItems;
    } else if (r->grid == m_settings.Ctl() && r->row == 0) {
      items = kSetItems;
    } else {
      return IM_RTN_NOTHING;
    }
    // The grid and the row travel with the popup and return as data1 and data2, telling OnPopup
    // which menu was used and which segment was pressed.
    POPUPFN make = PopupMaker();
    IControl* p = make ? make(kPopupId, this, r->grid, r->x, r->y, items, r->grid,
                              reinterpret_cast<void*>(static_cast<intptr_t>(r->row)))
                       : nullptr;
    if (p) p->Msg(MSG_CtlUpdate, 0);
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    if (!r || r->id != static_cast<int32_t>(kPopupId) || r->choice <= 0) return IM_RTN_NOTHING;
    if (r->data1 == m_settings.Ctl()) {
      // Choice 4, "Add Set", maps to kAddId and runs the same code as the button. The 0 for
      // "Continue" does nothing.
      constexpr uint32_t kButtons[] = {kNextId, kPriorId, 0, kAddId, kDeleteId};
      if (r->choice <= 5 && kButtons[r->choice - 1]) OnButton(static_cast<int32_t>(kButtons[r->choice - 1]));
      return IM_RTN_NOTHING;
    }
    if (r->data1 != m_segments.Ctl()) return IM_RTN_NOTHING;
    const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data2));
    // For row 0 this wraps to a huge number, but the row test in the next statement keeps it from
    // being used.
    const uint32_t at = static_cast<uint32_t>(row - 1);
    float* seg = row >= 1 ? Seg(at) : nullptr;
    if (!seg) return IM_RTN_NOTHING;
    IArray* segs = Set()->segments;
    switch (r->choice) {
      case 1: {
        // The new segment has the same length and opposite sign and goes right after the pressed
        // one: 0.5 is followed by -0.5. The value is copied first because inserting may move the
        // array's storage.
        const float v = -*seg;
        segs->ArInsert(&v, 1, at + 1);
        break;
      }
      case 2:
        *seg = -*seg;
        break;
      case 4: {
        // The first segment keeps its sign and the rest alternate from it: -0.5, -0.25, 0.25
        // becomes -0.5, 0.25, -0.25. A leading zero counts as positive.
        float sign = *static_cast<float*>(segs->ArAt(0)) < 0 ? -1.0f : 1.0f;
        for (uint32_t i = 1; i < segs->ArCount(); ++i) {
          sign = -sign;
          auto* f = static_cast<float*>(segs->ArAt(i));
          *f = sign * std::fabs(*f);
        }
        break;
      }
      case 5:
        segs->ArDelete(1, at);
        break;
      // "Continue" is choice 3 and lands here, leaving the segments and their length alone.
      default:
        return IM_RTN_NOTHING;
    }
    Relength();
    Changed();
    return IM_RTN_NOTHING;
  }

  void OnButton(int32_t id) override {
    IArray* sets = m_pData->sets;
    if (!sets) return;
    switch (static_cast<uint32_t>(id)) {
      case kNextId:
        if (m_cur + 1 < Count()) ++m_cur;
        break;
      case kPriorId:
        if (m_cur > 0) --m_cur;
        break;
      case kAddId: {
        FSHATCHSET* s = Set();
        if (!s) return;
        // The set is copied by value because s points into the array that the insertion is about
        // to change.
        const FSHATCHSET copy = *s;
        // The copy goes in at m_cur and pushes the original one place up, so stepping m_cur lands
        // on the original again. A failed insertion leaves before any list is shared.
        if (!sets->ArInsert(&copy, 1, m_cur)) return;
        ++m_cur;
        FSHATCHSET* twin = Set();
        // Until this line both sets hold the same list. The duplicate goes to the set now current
        // and the inserted one keeps the old list; otherwise editing or deleting one would affect
        // the other.
        twin->segments = copy.segments ? copy.segments->ArDup() : nullptr;
        break;
      }
      case kDeleteId: {
        FSHATCHSET* s = Set();
        if (Count() <= 1 || !s) return;
        // The set owns its list, so the list is released while the pointer can still be reached,
        // before the entry is removed.
        if (s->segments) s->segments->Release();
        sets->ArDelete(1, m_cur);
        // Deleting set index 2 selects index 1; deleting index 0 stays at 0, now the former second
        // set. At least one set remains, so the index is valid.
        if (m_cur > 0) --m_cur;
        break;
      }
      default:
        return;
    }
    Changed();
  }

  FSHATCHDATA* m_pData;
  uint32_t m_cur = 0;
  Grid m_settings, m_segments;
};

}  // namespace

IDialog* MakeDlgFSEditHatch(IFStyleIB* style, IMObject* caller) {
  auto* d = style ? static_cast<FSHATCHDATA*>(style->Msg(MSG_FSGetData, 0)) : nullptr;
  return d ? MakeEngDlg<CDlgFSEditHatch>(kHatchTpl, static_cast<IMObject*>(style), caller, d) : nullptr;
}
