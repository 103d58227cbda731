// Property and drawing-order commands: CCmdChangeC gives every picked entity
// one new line colour, fill colour, line style, fill style, layer or line
// width ("CHANGELC" ... "CHANGELW"); CCmdFront moves the picked entities to
// the end or the start of their list, or directly after or before a
// reference entity ("FRONT", "BACK", "ABOVE", "BELOW"). Each changed entity
// is replaced by a copy inside the command's undo step.
#include "CmdEditImpl.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

namespace {

// The fill record: fill style id, fill colour, a word left alone.
struct FILLATTR {
  uint32_t fstyle;
  uint32_t fcolor;
  uint32_t other;
};
static_assert(sizeof(FILLATTR) == 12);

struct ChangeMode {
  const char16_t* request;
  int32_t prompt;
};
// By mode: line colour, fill colour, line style, fill style, layer, width.
constexpr ChangeMode kChangeModes[] = {
    {u"$REQCOLOR", 38},  {u"$REQCOLOR", 83}, {u"$REQLSTYLE", 84},
    {u"$REQFSTYLE", 85}, {u"$REQLAYER", 86}, {u"$REQINT", 89},
};

class CCmdChangeC final : public CSelSetCmd {
 public:
  explicit CCmdChangeC(int32_t mode) : m_mode(mode) { MarkUndo(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdColor:
        m_color = static_cast<uint32_t>(mp);
        return Apply();
      case MSG_CmdInt:
        m_width = static_cast<uint32_t>(MPARMINT);
        return Apply();
      case MSG_CmdLayer:
      case MSG_CmdLStyle:
      case MSG_CmdFStyle:
        m_item = static_cast<uint32_t>(mp);
        return Apply();
      case MSG_CmdAbort:
        return OnAbort();
    }
    return CSelSetCmd::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 39 : kChangeModes[m_mode].prompt; }
  void* OnSelSet(ISelSet* set) override {
    if (m_set) m_set->Release();
    m_set = set;
    m_state = 1;
    RunRequest(kChangeModes[m_mode].request);
    IMObject* req = pgp[hCurCmd];
    switch (m_mode) {
      case 0:
      case 1: {
        MSGS_CmdColor c{AsU32(MsgTo(m_doc, m_mode == 0 ? MSG_DocFileGetLineColor : MSG_DocFileGetFillColor)),
                        m_mode};
        MsgTo(req, MSG_CmdSetDefColor, MpPtr(&c));
        break;
      }
      case 2:
        MsgTo(req, MSG_CmdSetDefItem, MpU32(AsU32(MsgTo(m_doc, MSG_LSGetCurId))));
        break;
      case 3:
        MsgTo(req, MSG_CmdSetDefItem, MpU32(AsU32(MsgTo(m_doc, MSG_FSGetCurId))));
        break;
      case 4:
        MsgTo(req, MSG_CmdSetDefItem, MpU32(AsU32(MsgTo(m_doc, MSG_LayerGetCurId))));
        break;
      default:
        m_width = 0;
        break;
    }
    return IM_RTN_NOTHING;
  }
  void* Apply() {
    ForEachItem(m_set, this);
    Invalidate(m_doc);
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnEachItem(IMObject* e) override {
    if (!e) return IM_RTN_NOTHING;
    e->Msg(MSG_DbSetSelected, MpBool(false));
    RedrawEnt(m_doc, e, false);
    if (m_aborted) return IM_RTN_NOTHING;
    IMObject* copy = CopyEntity(e, true);
    if (!copy) return IM_RTN_NOTHING;
    auto* props = static_cast<ENTPROPS*>(copy->Msg(MSG_EntGetProps, 0));
    auto* fill = static_cast<FILLATTR*>(copy->Msg(MSG_FSGetFillAttr, 0));
    switch (m_mode) {
      case 0:
        if (props) props->color = m_color;
        break;
      case 1:
        if (fill) fill->fcolor = m_color;
        break;
      case 2:
        if (props) props->lstyle = m_item;
        break;
      case 3:
        if (!fill) break;
        fill->fstyle = m_item;
        // A fill colour of 0 draws no fill, so a style over it would show
        // nothing: the fill takes the line colour, as older drawings' fills do.
        if (fill->fcolor == 0 && m_item != AsU32(MsgTo(m_doc, MSG_FSGetNoFillId)))
          fill->fcolor = props && props->color ? props->color : 0xFF000000u;
        break;
      case 4:
        if (props) props->layer = m_item;
        break;
      default:
        if (props) props->weight = m_width;
        break;
    }
    return IM_RTN_NOTHING;
  }
  void* OnAbort() {
    m_aborted = true;
    if (m_set) ForEachItem(m_set, this);
    IMObject* doc = m_doc;
    Release();
    UndoLastStep();
    Invalidate(doc);
    return IM_RTN_NOTHING;
  }

  int32_t m_mode;
  bool m_aborted = false;
  uint32_t m_color = 0;
  uint32_t m_item = 0;
  uint32_t m_width = 0;
};

class CCmdFront final : public CSelSetCmd {
 public:
  explicit CCmdFront(int32_t mode) : m_mode(mode) { MarkUndo(); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdEnt) return OnReference(MPARMPTR(IMObject*));
    return CSelSetCmd::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 68 : m_mode == 2 ? 69 : 70; }
  void* OnSelSet(ISelSet* set) override {
    if (m_set) m_set->Release();
    m_set = set;
    EraseCsr(m_doc, false);
    if (m_mode < 2) {
      Reorder(nullptr);
      return Done();
    }
    m_state = 1;
    RunRequest(u"$REQPICK1RO");
    return IM_RTN_NOTHING;
  }
  void* OnReference(IMObject* ref) {
    if (ref) Reorder(static_cast<IDbObject*>(ref));
    return Done();
  }
  void* Done() {
    Invalidate(m_doc);
    Release();
    return IM_RTN_NOTHING;
  }
  // The picked entities keep the set's order and end up together. The
  // reference itself is never relinked beside itself: linking an object
  // after itself breaks its list.
  void Reorder(IDbObject* ref) {
    if (!m_set) return;
    m_set->SSRestart();
    IDbObject* prev = m_mode >= 2 ? ref : nullptr;
    bool first = true;
    while (auto* e = static_cast<IDbObject*>(m_set->SSNext())) {
      if (e == ref) continue;
      if (first && m_mode == 0)
        e->DbMoveToLast();
      else if (first && m_mode == 1)
        e->DbMoveToFirst();
      else if (first && m_mode == 3)
        e->DbInsBefore(ref);
      else
        e->DbInsAfter(prev);
      first = false;
      prev = e;
    }
  }

  int32_t m_mode;
};

}  // namespace

IMObject* StartChangeLC() { return StartCmd<CCmdChangeC>(u"$REQPICKSS", int32_t{0}); }
IMObject* StartChangeFC() { return StartCmd<CCmdChangeC>(u"$REQPICKSS", int32_t{1}); }
IMObject* StartChangeLS() { return StartCmd<CCmdChangeC>(u"$REQPICKSS", int32_t{2}); }
IMObject* StartChangeFS() { return StartCmd<CCmdChangeC>(u"$REQPICKSS", int32_t{3}); }
IMObject* StartChangeLyr() { return StartCmd<CCmdChangeC>(u"$REQPICKSS", int32_t{4}); }
IMObject* StartChangeLW() { return StartCmd<CCmdChangeC>(u"$REQPICKSS", int32_t{5}); }
IMObject* StartFront() { return StartCmd<CCmdFront>(u"$REQPICKSS", int32_t{0}); }
IMObject* StartBack() { return StartCmd<CCmdFront>(u"$REQPICKSS", int32_t{1}); }
IMObject* StartAbove() { return StartCmd<CCmdFront>(u"$REQPICKSS", int32_t{2}); }
IMObject* StartBelow() { return StartCmd<CCmdFront>(u"$REQPICKSS", int32_t{3}); }

}  // namespace velcmds
