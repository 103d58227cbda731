// Pages and books dragged open by two corners; a book then takes the area of
// its pages by two more. Sizes are signed: the width grows to the right and
// the height downward from the first corner. While the command runs, its
// document's drawing-tools mode is 2; it gets its earlier mode back at the
// end, however the command ends.
#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

class CCmdPage final : public CPointCmd2 {
 public:
  explicit CCmdPage(uint32_t classCode) : CPointCmd2(PassOn::ObjectIds), m_code(classCode) {
    m_savedMode = AsInt(MsgSlot(hCsrDoc, MSG_DocFileGetToolMode));
  }
  // The object still being built is the command base's to release.
  ~CCmdPage() override {
    if (m_modeSet) MsgTo(m_doc, MSG_DocFileSetToolMode, MpU32(static_cast<uint32_t>(m_savedMode)));
  }

 private:
  int32_t Prompt() const override {
    static constexpr int32_t kPrompt[] = {17, 18, 63, 64};
    return kPrompt[m_state];
  }
  static GSIZE2 SizeFrom(const GPOINT2D& o, const GPOINT2D& p) { return {p.x - o.x, o.y - p.y}; }
  void SetOuter(IMObject* e, const GPOINT2D& p) {
    m_size = SizeFrom(m_first, p);
    SetPt2(e, u"origin", m_first);
    SetSize2(e, u"size", m_size.width, m_size.height);
    DataChanged(e);
  }
  void SetPages(IMObject* e, const GPOINT2D& p) {
    m_pageSize = SizeFrom(m_pageOrigin, p);
    SetPt2(e, u"page_origin", m_pageOrigin);
    SetSize2(e, u"page_size", m_pageSize.width, m_pageSize.height);
  }
  void* OnPoint(const GPOINT2D& p) override {
    IMObject* e = pgp[hDynEnt];
    switch (m_state) {
      case 0: {
        void* answer = nullptr;
        e = BeginDynEnt(this, m_code, &answer);
        if (!e) return answer;
        SetBool(e, u"show_margin", true);
        m_first = p;
        SetPt2(e, u"origin", m_first);
        DataChanged(e);
        e->Msg(MSG_DbDragFrameOn, 0);
        m_doc = pgp[hCmdDoc];
        m_savedMode = AsInt(MsgTo(m_doc, MSG_DocFileGetToolMode));
        MsgTo(m_doc, MSG_DocFileSetToolMode, MpU32(2));
        m_modeSet = true;
        m_state = 1;
        break;
      }
      case 1:
        SetOuter(e, p);
        if (m_code == veldb::kClassPage) return Finish(e);
        // The cursor is drawn again at the mouse: in the next state, so that
        // it does not size the book to the mouse in place of a typed corner.
        m_state = 2;
        Msg(MSG_CmdRestoreCsr, 0);
        break;
      case 2:
        m_pageOrigin = p;
        SetPt2(e, u"page_origin", m_pageOrigin);
        DataChanged(e);
        e->Msg(MSG_DbDragFrameOn, 0);
        Msg(MSG_CmdRestoreCsr, 0);
        m_state = 3;
        break;
      case 3:
        SetPages(e, p);
        SetBool(e, u"show_margin", false);
        DataChanged(e);
        return Finish(e);
      default:
        return Msg(MSG_CmdAbort, 0);
    }
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* Finish(IMObject* e) {
    pgp[hDynEnt] = nullptr;
    NewEntityAdded(e, true);
    e->Msg(MSG_EntRedraw, MpBool(true));
    PostStartTextEdit(e);
    Release();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    IMObject* e = pgp[hDynEnt];
    const GPOINT2D q = To2(*r->pt);
    if (m_state == 0) {
      CrossHair2(r);
    } else if (e && m_state == 1) {
      SetOuter(e, q);
      RedrawEnt(r->view, e, true);
    } else if (e && m_state == 2) {
      DataChanged(e);
      RedrawEnt(r->view, e, true);
      CrossHair2(r);
    } else if (e && m_state == 3) {
      SetPages(e, q);
      DataChanged(e);
      RedrawEnt(r->view, e, true);
    }
  }
  uint32_t m_code;
  int32_t m_savedMode = 0;
  bool m_modeSet = false;
  IMObject* m_doc = nullptr;  // the document whose mode we changed
  GPOINT2D m_first{};
  GSIZE2 m_size{};
  GPOINT2D m_pageOrigin{};
  GSIZE2 m_pageSize{};
};

IMObject* StartPage() { return StartCmd<CCmdPage>(u"$REQPT2", veldb::kClassPage); }
IMObject* StartBook() { return StartCmd<CCmdPage>(u"$REQPT2", veldb::kClassBook); }

}  // namespace velcmds
