// The interface and property commands that ask one request and act on its
// answer: alerts, tips, colours, counts, listings, tool windows, metadata
// and popup menus.
#include <new>
#include <utility>

#include "commands/iface/IfaceImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/Dialogs.h"
#include "tarne/ToolsMgr.h"

using namespace iface;

namespace {

constexpr int32_t kPickCursor = 10;

IDocFile* CurrentDoc() { return static_cast<IDocFile*>(MsgSlot(hDocMgr, MSG_DMgrGetCurDoc)); }
IDocFile* IfaceCanvasDoc() {
  auto* canvas = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas));
  return static_cast<IDocFile*>(MsgTo(canvas, MSG_CtlGetDoc));
}

// The shared frame: one request, its prompt, the answer.
class CCmdAsk : public CCmd {
 public:
  CCmdAsk(CMDTYPE type, uint32_t prompt, const char16_t* text) : CCmd(type), m_prompt(prompt), m_text(text) {
    fRepeatable = true;
  }
  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    if (idMsg == MSG_CmdRestore) {
      if (m_text) ReqPrompt(RscTextOr(m_prompt, m_text));
      return IM_RTN_NOTHING;
    }
    // A reply the command took may have ended it: nothing of it is touched
    // afterwards, and the base never sees it (it would end the command again).
    if (OnReply(idMsg, mp)) return IM_RTN_NOTHING;
    if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
    return IM_RTN_NOTHING;
  }

 protected:
  // True when the reply was the command's to take.
  virtual bool OnReply(MSGID id, MPPTR mp) = 0;
  void End() { Release(); }
  uint32_t m_prompt;
  const char16_t* m_text;
};

// "ALERT": a title, then a text, then the alert.
class CCmdAlert final : public CCmdAsk {
 public:
  CCmdAlert() : CCmdAsk(CMDTYPE_VIEW, 453, u"Alert dialog title:") { CmdMgrRunCmd(u"$REQTEXT"); }
  bool OnReply(MSGID id, MPPTR mp) override {
    if (id != MSG_CmdText) return false;
    const auto* text = reinterpret_cast<const char16_t*>(mp);
    if (m_state == 0) {
      m_title = text ? text : u"";
      m_state = 1;
      m_prompt = 454;
      m_text = u"Alert dialog text:";
      CmdMgrRunCmd(u"$REQTEXT");
      return true;
    }
    MakeDlgAlert(m_title.c_str(), text ? text : u"", nullptr);
    End();
    return true;
  }

 private:
  int32_t m_state = 0;
  std::u16string m_title;
};

// The document's colours by role: 0 line, 1 fill, 3 text, 4 background,
// 5 line and fill, 6 a further header colour.
class CCmdColor final : public CCmdAsk {
 public:
  explicit CCmdColor(int32_t role) : CCmdAsk(CMDTYPE_VIEW, 414, u"Color [dialog]:"), m_role(role) {
    m_pCur = CurrentDoc();
    CmdMgrRunCmd(u"$REQCOLOR");
    if (m_pCur) m_color = AsU32(m_pCur->Msg(MSG_EntGetColor, MpU32(static_cast<uint32_t>(m_role))));
    MSGS_CmdColor c{m_color, m_role};
    MsgSlot(hCurCmd, MSG_CmdSetDefColor, MpPtr(&c));
  }
  bool OnReply(MSGID id, MPPTR mp) override {
    if (id != MSG_CmdColor) return false;
    if (m_pCur) {
      MSGS_EntSetColor c{static_cast<uint32_t>(mp), m_role};
      m_pCur->Msg(MSG_EntSetColor, MpPtr(&c));
    }
    End();
    return true;
  }

 private:
  int32_t m_role;
  IDocFile* m_pCur = nullptr;
  uint32_t m_color = 0xFF0067FFu;
};

// "COUNT" and "LIST": a selection set, then a report.
class CCmdReport final : public CCmdAsk {
 public:
  explicit CCmdReport(bool list) : CCmdAsk(CMDTYPE_NORMAL, 0, nullptr), m_bList(list) {
    CmdMgrRunCmd(u"$REQPICKSS");
  }
  bool OnReply(MSGID id, MPPTR mp) override {
    if (id != MSG_CmdSelSet) return false;
    auto* set = reinterpret_cast<ISelSet*>(mp);
    IMObject* doc = set ? static_cast<IMObject*>(set->Msg(MSG_SSDoc, 0)) : nullptr;
    MsgTo(doc, MSG_DocFileEraseCsr, MpBool(true));
    IMObject** items = set ? set->SSItems() : nullptr;
    const uint32_t n = set ? AsU32(set->Msg(MSG_SSCount, 0)) : 0;
    if (m_bList) {
      IStr* text = MakeStr();
      for (uint32_t i = 0; text && items && i < n; ++i) {
        if (!items[i]) continue;
        items[i]->Msg(MSG_EntListText, MpPtr(text));
        items[i]->Msg(MSG_DbSetSelected, MpBool(false));
      }
      if (text) {
        const char16_t* p = text->StrPtr();
        WriteReport(u"temp.txt", p ? p : u"");
        text->Release();
      }
    } else if (auto* counter = new (std::nothrow) Counter()) {
      for (uint32_t i = 0; items && i < n; ++i) counter->Add(items[i], true, true);
      WriteReport(u"counttemp.txt", counter->Report());
      delete counter;
    }
    MsgTo(doc, MSG_DocFileInvalidate);
    if (set) set->Release();  // the asker owns the set
    End();
    return true;
  }

 private:
  bool m_bList;
};

IMObject* Done() { return reinterpret_cast<IMObject*>(CMDRUN_DONE); }

IMObject* StartCountAll() {
  IDocFile* doc = IfaceCanvasDoc();
  if (!doc) return Done();
  auto* counter = new (std::nothrow) Counter();
  if (!counter) return Done();
  auto* list = static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetEntList, 0));
  if (list) {
    IDbObject* end = list->DbSLEnd();
    for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain())
      if (!o->DbIsErased()) counter->Add(o, false, true);
  }
  WriteReport(u"counttemp.txt", counter->Report());
  delete counter;
  return Done();
}

IMObject* StartListing(bool entities) {
  auto* doc = static_cast<IDbObject*>(pgp[hCsrDoc]);
  if (!doc) return Done();
  IDbObject* start = entities ? static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetEntList, 0)) : doc;
  if (start) WriteReport(u"temp.txt", ListChain(start));
  return Done();
}

// "OPENTOOLBAR": a tool window by name.
class CCmdToolbar final : public CCmdAsk {
 public:
  CCmdToolbar() : CCmdAsk(CMDTYPE_NORMAL, 508, u"Toolbar Name:") { CmdMgrRunCmd(u"$REQTEXT"); }
  bool OnReply(MSGID id, MPPTR mp) override {
    if (id == MSG_CmdDrawCsr) {
      Msg(MSG_CmdUpdCursor, MpU32(WMCSR_ARROW));
      return true;
    }
    if (id != MSG_CmdText) return false;
    const auto* name = reinterpret_cast<const char16_t*>(mp);
    if (!AsBool(MsgSlot(hToolsMgr, MSG_CmdToolsOpen, mp))) {
      const std::u16string text = std::u16string(u"Unable to find toolbar object: ") + (name ? name : u"");
      Msg(MSG_CmdError, MpPtr(text.c_str()));
      return true;
    }
    End();
    return true;
  }
};

// "TOOLTIP": a tip at the mouse, held until its timer ends it.
class CCmdTooltip final : public CCmdAsk {
 public:
  CCmdTooltip() : CCmdAsk(CMDTYPE_VIEW, 455, u"Tooltip text:") { CmdMgrRunCmd(u"$REQTEXT"); }
  ~CCmdTooltip() override {
    if (m_pTip) m_pTip->Msg(MSG_CtlSetDelNotify, 0);
  }
  bool OnReply(MSGID id, MPPTR mp) override {
    if (id == MSG_CtlDeleted) {
      // Only the tip shown now ends the command.
      if (reinterpret_cast<IControl*>(mp) != m_pTip) return true;
      m_pTip = nullptr;
      End();
      return true;
    }
    if (id != MSG_CmdText) return false;
    // A new text replaces the tip shown: the old one is let go first, as
    // making the new one dismisses it, and its going must not end this
    // command halfway through.
    if (IControl* old = std::exchange(m_pTip, nullptr)) old->Msg(MSG_CtlSetDelNotify, 0);
    MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
    const auto* pkt = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt));
    m_pTip = pkt ? MakeTooltip(pkt->target, pkt->x, pkt->y, reinterpret_cast<const char16_t*>(mp)) : nullptr;
    if (!m_pTip) {
      End();
      return true;
    }
    m_pTip->Msg(MSG_CtlSetDelNotify, MpPtr(this));
    m_pTip->Msg(MSG_CtlKeepTooltip, 0);
    return true;
  }

 private:
  IControl* m_pTip = nullptr;
};

// "POPUP": picks an entity and ends; "METADATA" shows the picked entity's
// metadata.
class CCmdPick final : public CCmdAsk {
 public:
  CCmdPick(uint32_t prompt, const char16_t* text, bool metadata = false)
      : CCmdAsk(CMDTYPE_NORMAL, prompt, text), m_metadata(metadata) {
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    CmdMgrRunCmd(u"$REQPICK1");
  }
  bool OnReply(MSGID id, MPPTR mp) override {
    if (id != MSG_CmdEnt) return false;
    // The entity comes from a plug-in's class, whose type information this
    // library does not share: it is an entity by the request's contract.
    IEntity* entity = m_metadata ? AsEntity(reinterpret_cast<IMObject*>(mp)) : nullptr;
    // Off the stack first: the dialog then takes the input from the root.
    End();
    if (entity) MakeDlgMetadata(entity);
    return true;
  }

 private:
  bool m_metadata;
};

// "OBJMENU": the popup menu of the object under the next click.
class CCmdObjMenu final : public CCmdAsk {
 public:
  CCmdObjMenu() : CCmdAsk(CMDTYPE_NORMAL, 441, u"Pick object:") { fRepeatable = false; }
  bool OnReply(MSGID id, MPPTR mp) override {
    if (id != MSG_CmdMouse) return false;
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(kPickCursor));
    const auto* p = reinterpret_cast<const MOUSEPKT*>(mp);
    if (!p) return true;
    if (p->kind == MOUSE_LDOWN) {
      MSGS_CmdHitTest q{nullptr, 1, 0};
      auto* hit = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&q)));
      pgp[hCsrEnt] = hit;
      Msg(MSG_CmdSelActiveObj, MpPtr(hit));
    } else if (p->kind == MOUSE_LUP) {
      ShowMenu();
      End();
    } else if (p->kind == MOUSE_RDOWN) {
      End();
    }
    return true;
  }
  static void ShowMenu() {
    IMObject* active = pgp[hActiveObj];
    const auto* cur = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt));
    if (!active || !cur) return;
    MOUSEPKT pkt = *cur;
    pkt.kind = MOUSE_RDOWN;
    active->Msg(MSG_EntDfltRightClick, MpPtr(&pkt));
  }
};

IMObject* StartObjMenu() {
  if (pgp[hActiveObj]) {
    CCmdObjMenu::ShowMenu();
    return Done();
  }
  return new (std::nothrow) CCmdObjMenu();
}

template <int32_t Role>
IMObject* StartColor() {
  return new (std::nothrow) CCmdColor(Role);
}

template <LayerKind Kind>
IMObject* StartLayer() {
  return StartLayerCmd(Kind);
}

constexpr MSGS_CmdMgrAddCmd kIfaceTransparent[] = {
    {u"TOOLTIP", []() -> IMObject* { return new (std::nothrow) CCmdTooltip(); }},
    {u"ALERT", []() -> IMObject* { return new (std::nothrow) CCmdAlert(); }},
    {u"LIST", []() -> IMObject* { return new (std::nothrow) CCmdReport(true); }},
    {u"DBLIST", [] { return StartListing(false); }},
    {u"ENTLIST", [] { return StartListing(true); }},
    {u"COUNT", []() -> IMObject* { return new (std::nothrow) CCmdReport(false); }},
    {u"COUNTA", StartCountAll},
    {u"COLOR", StartColor<5>},
    {u"LCOLOR", StartColor<0>},
    {u"FCOLOR", StartColor<1>},
    {u"TCOLOR", StartColor<3>},
    {u"BKGND", StartColor<4>},
    {u"MCOLOR", StartColor<6>},
    {u"OPENTOOLBAR", []() -> IMObject* { return new (std::nothrow) CCmdToolbar(); }},
};
constexpr MSGS_CmdMgrAddCmd kIfaceCommands[] = {
    {u"OBJMENU", StartObjMenu},
    {u"POPUP", []() -> IMObject* { return new (std::nothrow) CCmdPick(441, u"Pick object:"); }},
    {u"METADATA",
     []() -> IMObject* { return new (std::nothrow) CCmdPick(486, u"Display metadata for entity:", true); }},
    {u"LAYER", StartLayer<LayerKind::Current>},
    {u"LAYER1", StartLayer<LayerKind::Only>},
    {u"SHOW", StartLayer<LayerKind::Show>},
    {u"HIDE", StartLayer<LayerKind::Hide>},
    {u"TLAYER", StartLayer<LayerKind::Toggle>},
    {u"SWLAYER", StartLayer<LayerKind::Switch>},
    {u"MOVELAYER", StartLayer<LayerKind::Move>},
    {u"COPYLAYER", StartLayer<LayerKind::Copy>},
};

}  // namespace

void RegisterIfaceCommands(INameTree* commands, INameTree* transparent) {
  for (const MSGS_CmdMgrAddCmd& k : kIfaceTransparent)
    transparent->NameAdd(k.keyword, reinterpret_cast<void*>(k.starter));
  for (const MSGS_CmdMgrAddCmd& k : kIfaceCommands)
    commands->NameAdd(k.keyword, reinterpret_cast<void*>(k.starter));
}
