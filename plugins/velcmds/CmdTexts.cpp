// Texts and text boxes: single-line text typed first and placed after
// ("TEXT2"), a multi-line text box dragged open and typed into ("MTEXT"), a
// paragraph-text box from two corners or from its width and height
// ("PTEXT", "PTEXTWH"), text fields of the date, the time, the file name or
// a tag ("TDATE", "TTIME", "TFILENAME", "TXTAG") and a tool-palette box in
// 3-D points ("TOOLPALETTE"). Each places one object and ends.
#include <cmath>
#include <cstddef>
#include <new>

#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/ScriptMgr.h"

namespace velcmds {

namespace {

enum : char16_t { kBackspace = 8, kLineFeed = 10, kEnter = 13, kEscape = 27 };

// The text style record as the metadata service hands it out.
struct TextStyleRec {
  double height;
  double stretch;
  double spacing;
  double bearing;
  uint32_t flags;
  uint16_t styleId;
  uint16_t pad;
  int32_t justification;
  int32_t pad2;
};
static_assert(sizeof(TextStyleRec) == 48 && offsetof(TextStyleRec, bearing) == 24 &&
              offsetof(TextStyleRec, flags) == 32 && offsetof(TextStyleRec, justification) == 40);

const char16_t* NoEntityText() {
  return RscTextOr(2001, u"Unable to create entity in this type of document");
}

IStr* TextOf(IMObject* e) {
  IStr* s = nullptr;
  auto* md = GPObj<IMetadata>(hMetadata);
  if (!e || !md || !md->MDMObjGetData(e, u"text", &s, ENTDATA_STG)) return nullptr;
  return s;
}
bool SetText(IMObject* e, IStr* s) { return e && s && MDMObjSetData(e, u"text", &s, ENTDATA_STG); }

// The cursor point of the canvas, or null.
const GPOINT3D* CursorPt() { return reinterpret_cast<const GPOINT3D*>(pgp[ppt3Csr]); }

// The box from a first corner and a point: its top-left corner and a size
// never negative.
void SetBoxRule(IMObject* e, const GPOINT2D& c, const GPOINT2D& p) {
  SetPt2(e, u"origin", {std::fmin(c.x, p.x), std::fmax(c.y, p.y)});
  SetSize2(e, u"size", std::fabs(p.x - c.x), std::fabs(p.y - c.y));
  DataChanged(e);
}

// The quiet acceptance check of the text and field starters: true when the
// document under the cursor takes the class, which makes it hCmdDoc.
bool QuietDocTakes(uint32_t classCode) {
  IMObject* cur = pgp[hCurCmd];
  MSGS_CmdDocInvalid r{static_cast<IDocFile*>(pgp[hCsrDoc]), static_cast<int32_t>(classCode), 0,
                       NoEntityText()};
  return cur && AsInt(cur->Msg(MSG_CmdDocInvalidEx, MpPtr(&r))) == 0 && pgp[hCmdDoc];
}

IMObject* Refused() { return reinterpret_cast<IMObject*>(uintptr_t{CMDRUN_REFUSED}); }

}  // namespace

// ---------------------------------------------------------------------------
// TEXT2

class CCmdText2 final : public CPointCmd2 {
 public:
  explicit CCmdText2(IMObject* doc) : CPointCmd2(PassOn::ObjectIds) {
    // A new command clears the command document: the starter's check made it.
    pgp[hCmdDoc] = doc;
    m_pDoc = static_cast<IDocFile*>(doc);
    MarkUndo();
    if (IMObject* e = MakeTempEntity(veldb::kClassText2)) {
      pgp[hDynEnt] = e;
      DataChanged(e);
      m_text = TextOf(e);
    }
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdTypedText:
        return OnTyped(MPARMPTR(const char16_t*));
      case MSG_CmdText:
        return OnText(MPARMPTR(const char16_t*));
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CmdBreak:
        return OnBreak();
    }
    return CPointCmd2::Msg(idMsg, mp);
  }
  bool Ready() const { return pgp[hDynEnt] != nullptr; }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 47 : 87; }
  void FollowCursor(IMObject* e) {
    if (const GPOINT3D* c = CursorPt()) SetPt2(e, u"origin", To2(*c));
  }
  void* OnTyped(const char16_t* line) {
    IMObject* e = pgp[hDynEnt];
    if (!e || !m_text) return IM_RTN_NOTHING;
    m_text->StrSet(line ? line : u"");
    // A script feeds its keys in one run, with no look at the screen in
    // between: the text follows the cursor again from the next pointer
    // move, where drawing it at each fed key made a long line cost its
    // length at every key.
    if (AsBool(MsgSlot(hScriptMgr, MSG_ScriptIsRunning))) return IM_RTN_NOTHING;
    FollowCursor(e);
    Msg(MSG_CmdRestoreCsr, 0);
    return IM_RTN_NOTHING;
  }
  void* OnText(const char16_t* line) {
    IMObject* e = pgp[hDynEnt];
    if (!e || m_state != 0) return IM_RTN_NOTHING;
    FollowCursor(e);
    if (m_text) m_text->StrSet(line ? line : u"");
    m_text = nullptr;
    DataChanged(e);
    m_state = 1;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    IMObject* e = pgp[hDynEnt];
    if (!e) return;
    SetPt2(e, u"origin", To2(*r->pt));
    RedrawEnt(r->view, e, true);
  }
  void* OnMouse(const MOUSEPKT* pkt) {
    if (!pkt || !pgp[hCsrGDraw] || MBDynPan(pkt)) return IM_RTN_NOTHING;
    if (pkt->kind == MOUSE_LDOWN) {
      if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CtlKey, kEnter);
    } else if (pkt->kind == MOUSE_MOVE && pgp[hCurDoc] && pgp[hCurDoc] == pgp[hCsrDoc]) {
      IMObject* doc = pgp[hCsrDoc];
      if (m_state == 1) {
        MSGS_CmdMgrTrackPt t{doc, CursorPt()};
        if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CmdMgrTrackPt2, MpPtr(&t));
      }
      MSGS_DocFileDrawCsr draw{this, const_cast<GPOINT3D*>(CursorPt())};
      MsgTo(doc, MSG_DocFileDrawCsr, MpPtr(&draw));
    }
    return IM_RTN_NOTHING;
  }
  void Place(const GPOINT2D& at) {
    IMObject* e = pgp[hDynEnt];
    LastTextOrigin() = at;
    SetPt2(e, u"origin", at);
    NewEntityAdded(e, true);
    Release();
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state != 1 || !pgp[hDynEnt]) return IM_RTN_NOTHING;
    // The point request's answer: a click's snapped point, or a typed one
    // (the pointer may be anywhere while a point is typed).
    Place(p);
    return IM_RTN_NOTHING;
  }
  void* OnBreak() {
    IMObject* e = pgp[hDynEnt];
    if (m_state != 1 || !e) return Msg(MSG_CmdAbort, 0);
    TextStyleRec st{};
    auto* md = GPObj<IMetadata>(hMetadata);
    if (md) md->MDMObjGetData(e, u"txstyle", &st, ENTDATA_TSTY);
    GPOINT2D next{};
    PConv2(&LastTextOrigin(), st.bearing - kQuarterTurn, st.height, &next);
    Place(next);
    return IM_RTN_NOTHING;
  }
  IStr* m_text = nullptr;  // the entity's, until the line is given
};

// ---------------------------------------------------------------------------
// MTEXT

class CCmdMText final : public CPointCmd2 {
 public:
  CCmdMText() : CPointCmd2(PassOn::ObjectIds) {
    MarkUndo();
    if (IMObject* e = MakeEntityIn(m_pDoc, veldb::kClassMText)) {
      e->Msg(MSG_DbSetTemp, MpBool(true));
      pgp[hDynEnt] = e;
      m_text = TextOf(e);
    }
  }
  ~CCmdMText() override { EraseCsr(m_pDoc); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        AfterDrag();
        break;
      case MSG_CmdKey:
        return OnKey(static_cast<char16_t>(mp));
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CmdWantsRButton:
        return RtnInt(1);
      case MSG_CmdBreak:
        return Finish();
    }
    return CPointCmd2::Msg(idMsg, mp);
  }
  bool Ready() const { return pgp[hDynEnt] != nullptr && m_text != nullptr; }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 17 : m_state == 1 ? 18 : 48; }
  void* OnPoint(const GPOINT2D& p) override {
    IMObject* e = pgp[hDynEnt];
    if (!e) return IM_RTN_NOTHING;
    if (m_state == 0) {
      EraseCsr(m_pDoc);
      m_c = p;
      StartFrame(e, m_c);
      return IM_RTN_NOTHING;
    }
    if (m_state == 1) {
      EraseCsr(m_pDoc);
      SetBoxRule(e, m_c, p);
      e->Msg(MSG_DbSetTemp, MpBool(false));
      MsgTo(m_pDoc, MSG_DocFileAssignId, MpPtr(e));
      m_state = 2;
      ShowPrompt(48);
      Msg(MSG_CmdRestoreCsr, 0);
      return IM_RTN_NOTHING;
    }
    return Msg(MSG_CmdAbort, 0);
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    IMObject* e = pgp[hDynEnt];
    if (m_state == 0) {
      CrossHair2(r);
    } else if (e) {
      if (m_state == 1) SetBoxRule(e, m_c, To2(*r->pt));
      RedrawEnt(r->view, e, false);
    }
  }
  void* OnKey(char16_t key) {
    // Esc is the command manager's: it ends the command.
    if (key == kEscape) return RtnInt(0);
    EraseCsr(m_pDoc);
    if (key == kEnter) {
      IMObject* wm = pgp[hWinMgr];
      if (wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0))) {
        Finish();
        return RtnInt(1);
      }
      key = kLineFeed;
    }
    // Control characters other than a line feed and backspace are not text.
    const bool typed = key >= 32 || key == kLineFeed || key == kBackspace;
    if (typed && m_text) {
      m_text->StrTypeChar(key);
      SetText(pgp[hDynEnt], m_text);
    }
    Msg(MSG_CmdRestoreCsr, 0);
    ShowPrompt(Prompt());
    return RtnInt(1);
  }
  void* OnMouse(const MOUSEPKT* pkt) {
    if (!pkt || !pgp[hCsrGDraw] || MBDynPan(pkt)) return IM_RTN_NOTHING;
    if (pkt->kind == MOUSE_RDOWN) return Finish();
    if (pkt->kind == MOUSE_LDOWN && m_state == 2 && pgp[hDynEnt]) {
      // The box is dragged while it is typed into; the drag replaces it by
      // a moved copy under the same object id.
      m_dragId = static_cast<IDbObject*>(pgp[hDynEnt])->DbId();
      MOUSEPKT p = *pkt;
      StartCmdDrag1New(AsEntity(pgp[hDynEnt]), &p);
    }
    return IM_RTN_NOTHING;
  }
  // Back from a drag: the box being typed into is the copy that took its
  // place (the moved one). The drawing owns the copy; the command holds one
  // more reference while the copy is in hDynEnt, which an abort releases
  // and a finish gives back. The erased box stays the drawing's, for undo.
  // A drag taken back by Esc leaves the box itself.
  void AfterDrag() {
    const uint32_t id = m_dragId;
    m_dragId = 0;
    auto* e = static_cast<IDbObject*>(pgp[hDynEnt]);
    if (!id || !e || !e->DbIsErased() || !m_pDoc) return;
    auto* now = static_cast<IMObject*>(m_pDoc->Msg(MSG_IdxGet, MpU32(id)));
    if (!now || now == e || static_cast<IDbObject*>(now)->DbIsErased()) return;
    now->AddRef();
    pgp[hDynEnt] = now;
    if (m_held) e->Release();
    m_held = true;
    m_text = TextOf(now);
  }
  void* Finish() {
    IMObject* e = pgp[hDynEnt];
    NewEntityAdded(e, true);
    pgp[hDynEnt] = nullptr;
    if (m_held && e) e->Release();
    m_held = false;
    Release();
    return IM_RTN_NOTHING;
  }
  GPOINT2D m_c{};
  IStr* m_text = nullptr;  // the entity's
  uint32_t m_dragId = 0;   // the box's object id while it is dragged
  bool m_held = false;     // hDynEnt holds a reference of ours (a moved copy)
};

// ---------------------------------------------------------------------------
// PTEXT and PTEXTWH

class CCmdPText final : public CPointCmd2 {
 public:
  explicit CCmdPText(int32_t state) : CPointCmd2(PassOn::ObjectIds) { m_state = state; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdDist:
        return OnDist(MPARMPTR(const double*));
      case MSG_CmdAbort:
        return OnAbort();
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override {
    static constexpr int32_t kPrompt[] = {17, 18, 52, 53, 14};
    return kPrompt[m_state];
  }
  // The box in hDynEnt, or null when the command has ended.
  IMObject* Create() {
    void* answer = nullptr;
    return BeginDynEnt(this, veldb::kClassPText, &answer);
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      IMObject* e = Create();
      if (!e) return IM_RTN_NOTHING;
      m_c = p;
      StartFrame(e, m_c);
      return IM_RTN_NOTHING;
    }
    IMObject* e = pgp[hDynEnt];
    if (m_state == 1 && e) {
      SetBoxRule(e, m_c, p);
      return Finish(e);
    }
    if (m_state == 4 && e) {
      SetPt2(e, u"origin", p);
      DataChanged(e);
      return Finish(e);
    }
    return Msg(MSG_CmdAbort, 0);
  }
  void* OnDist(const double* d) {
    if (!d) return IM_RTN_NOTHING;
    if (m_state == 2) {
      m_size.width = *d;
      RunRequest(u"$REQDIST");
      m_state = 3;
      ShowPrompt(53);
      return IM_RTN_NOTHING;
    }
    if (m_state != 3) return IM_RTN_NOTHING;
    m_size.height = *d;
    IMObject* e = Create();
    if (!e) return IM_RTN_NOTHING;
    SetSize2(e, u"size", m_size.width, m_size.height);
    SetBool(e, u"outline", true);
    DataChanged(e);
    SetBool(e, u"autosize", false);
    if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CmdMgrHidePrompt, 0);
    RunRequest(u"$REQPT2");
    m_state = 4;
    ShowPrompt(14);
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    IMObject* e = pgp[hDynEnt];
    if (m_state == 0) {
      CrossHair2(r);
    } else if (m_state == 1 && e) {
      SetBoxRule(e, m_c, To2(*r->pt));
      RedrawEnt(r->view, e, true);
    } else if (m_state == 4 && e) {
      SetPt2(e, u"origin", To2(*r->pt));
      DataChanged(e);
      // The floating box is drawn at half strength.
      IMObject* pal = pgp[hPaletteMgr];
      if (pal) pal->Msg(MSG_PalDimOn, 0);
      RedrawEnt(r->view, e, true);
      if (pal) pal->Msg(MSG_PalDimOff, 0);
    }
  }
  void* Finish(IMObject* e) {
    NewEntityAdded(e, true);
    PostStartTextEdit(e);
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnAbort() {
    if (IMObject* e = pgp[hDynEnt]) {
      pgp[hDynEnt] = nullptr;
      e->Release();
      MsgSlot(hCmdDoc, MSG_DocFileInvalidate);
    }
    Release();
    if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CmdMgrShowPrompt, 0);
    return IM_RTN_NOTHING;
  }
  GPOINT2D m_c{};
  GSIZE2 m_size{};
};

// ---------------------------------------------------------------------------
// Text fields

class CCmdTxItem final : public CPointCmd2 {
 public:
  CCmdTxItem(IMObject* doc, const char16_t* item, bool asksName) : CPointCmd2(PassOn::ObjectIds) {
    pgp[hCmdDoc] = doc;
    m_pDoc = static_cast<IDocFile*>(doc);
    MarkUndo();
    if (IMObject* e = MakeEntityIn(doc, veldb::kClassTxItem)) {
      pgp[hDynEnt] = e;
      if (auto* md = GPObj<IMetadata>(hMetadata)) md->MDMObjSetEnumText(e, u"item_type", item);
      DataChanged(e);
    }
    m_state = asksName ? 0 : 1;
  }
  ~CCmdTxItem() override {
    if (m_tag) m_tag->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdText:
        return OnName(MPARMPTR(const char16_t*));
      case MSG_CmdGPoint2:
        return Place();  // with or without a point
    }
    return CPointCmd2::Msg(idMsg, mp);
  }
  int32_t State() const { return m_state; }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 65 : 14; }
  void* OnName(const char16_t* name) {
    IMObject* e = pgp[hDynEnt];
    if (!e || m_state != 0) return IM_RTN_NOTHING;
    if (m_tag) m_tag->Release();
    m_tag = MakeStr(name ? name : u"");
    if (m_tag) MDMObjSetData(e, u"tag_name", &m_tag, ENTDATA_STG);
    m_state = 1;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    IMObject* e = pgp[hDynEnt];
    if (!e || m_state != 1) return;
    SetPt2(e, u"origin", To2(*r->pt));
    DataChanged(e);
    RedrawEnt(r->view, e, false);
  }
  void* OnPoint(const GPOINT2D&) override { return Place(); }
  // The field stays where the rubber band put it.
  void* Place() {
    IMObject* e = pgp[hDynEnt];
    if (!e) return IM_RTN_NOTHING;
    e->Msg(MSG_EntInitAttr, 0);
    NewEntityAdded(e, true);
    pgp[hDynEnt] = nullptr;
    Release();
    return IM_RTN_NOTHING;
  }
  IStr* m_tag = nullptr;  // owned
};

// ---------------------------------------------------------------------------
// TOOLPALETTE

class CCmdToolPalette final : public CPointCmd3 {
 public:
  CCmdToolPalette() : CPointCmd3(PassOn::ObjectIds) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdAbort) return OnAbort();
    return CPointCmd3::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 17 : 18; }
  // The box grows to the right and downward from its origin.
  void SizeTo(IMObject* e, const GPOINT3D& p) {
    SetPt3(e, u"origin", m_c);
    SetSize3(e, u"size", {p.x - m_c.x, m_c.y - p.y, p.z - m_c.z});
    DataChanged(e);
  }
  void* OnPoint(const GPOINT3D& p) override {
    IMObject* e = pgp[hDynEnt];
    if (m_state == 0) {
      void* answer = nullptr;
      e = BeginDynEnt(this, veldb::kClassToolPalette, &answer);
      if (!e) return answer;
      m_c = p;
      StartFrame(e, m_c);
      return IM_RTN_NOTHING;
    }
    if (m_state != 1 || !e) return Msg(MSG_CmdAbort, 0);
    SizeTo(e, p);
    NewEntityAdded(e, true);
    PostStartTextEdit(e);
    Release();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (m_state == 0) {
      CrossHair2(r);
    } else if (IMObject* e = pgp[hDynEnt]) {
      SizeTo(e, *r->pt);
      RedrawEnt(r->view, e, true);
    }
  }
  void* OnAbort() {
    if (IMObject* e = pgp[hDynEnt]) {
      pgp[hDynEnt] = nullptr;
      e->Release();
      MsgSlot(hCmdDoc, MSG_DocFileInvalidate);
    }
    Release();
    return IM_RTN_NOTHING;
  }
  GPOINT3D m_c{};
};

// ---------------------------------------------------------------------------
// Starters

IMObject* StartText2() {
  if (!QuietDocTakes(veldb::kClassText2)) return Refused();
  auto* c = new (std::nothrow) CCmdText2(pgp[hCmdDoc]);
  if (!c) return nullptr;
  if (!c->Ready()) {
    c->Release();
    return Refused();
  }
  RunRequest(u"$REQTEXT");
  return c;
}

IMObject* StartMText() {
  if (!CurDocCanMake(veldb::kClassMText)) return Refused();
  auto* c = new (std::nothrow) CCmdMText();
  if (!c) return nullptr;
  if (!c->Ready()) {
    c->Release();
    return Refused();
  }
  RunRequest(u"$REQPT2");
  return c;
}

IMObject* StartPText() { return StartCmd<CCmdPText>(u"$REQPT2", int32_t{0}); }

IMObject* StartPTextWH() {
  IMObject* c = StartCmd<CCmdPText>(u"$REQDIST", int32_t{2});
  if (c) ShowPrompt(52);
  return c;
}

namespace {

IMObject* StartTxItem(const char16_t* item, bool asksName) {
  if (!QuietDocTakes(veldb::kClassTxItem)) return Refused();
  auto* c = new (std::nothrow) CCmdTxItem(pgp[hCmdDoc], item, asksName);
  if (!c) return nullptr;
  if (!c->Msg(MSG_CmdGetDynEnt, 0)) {
    c->Release();
    return Refused();
  }
  RunRequest(c->State() == 0 ? u"$REQTEXT" : u"$REQPT2");
  return c;
}

}  // namespace

IMObject* StartTDate() { return StartTxItem(u"Date", false); }
IMObject* StartTTime() { return StartTxItem(u"Time", false); }
IMObject* StartTFileName() { return StartTxItem(u"FileName", false); }
IMObject* StartTxTag() { return StartTxItem(u"Tag", true); }

IMObject* StartToolPalette() { return StartCmd<CCmdToolPalette>(u"$REQPT3"); }

}  // namespace velcmds
