// The event attribute: an action run by a click or a drop. Whatever would
// start a program, open a target with the desktop or run script text passes
// the trust gate first.
#include <string>

#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PlatProcess.h"
#include "tarne/TrustGate.h"

using namespace entpeer;

namespace entimpl {

// Carries out the action that an event attribute holds for its parent entity. OnExecute chooses by
// action: openers, command lines and scripts go to TrustGateCheck and run through RunAllowed once
// allowed, while container and drop actions work on the object that triggered them. An answer that
// arrives later comes in by OnTrustAllowed, which takes action and target from the request and not
// from the record. The same record is what the body methods store and what the list line and the
// metadata show.
const char16_t kEventNames[] =
    u"Nothing\0Left_Click\0Right_Click\0Middle_Click\0Double_Click\0Drop Receive\0Drop Onto Entity\0";
// Pairs with the names by position. The -1 ends the walk in NameIn, which has no other stop.
const int32_t kEventValues[] = {0, 1, 2, 3, 4, 5, 6, -1};
const char16_t kActionNames[] =
    u"Nothing\0Open Container Window\0Open Maximized Container\0Shell Open\0Open Document\0Open URL\0"
    u"DOS Command\0DOS Command - Wait\0Edit Script\0Run Script\0Object Command\0Move to Container\0"
    u"Copy to Container\0Drop Command\0";
// The values don't follow the order of the names: Open Maximized Container is third but has 13, so
// Shell Open, the fourth, has 2. A new name needs its value at the same position in this table.
const int32_t kActionValues[] = {0, 1, 13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1};

namespace {

// A drop command's word.
constexpr size_t kWordUnits = 512;

// Steps through both tables together, one name for each value. Action 13 matches at the third
// value, after two names have been passed. An unknown value gives an empty text, not null.
const char16_t* NameIn(const char16_t* names, const int32_t* values, uint32_t v) {
  const char16_t* n = names;
  for (int k = 0; values[k] >= 0; ++k) {
    if (static_cast<uint32_t>(values[k]) == v) return n;
    while (*n) ++n;
    ++n;
  }
  return u"";
}

// Gives a text that is never null. Unlike TextOf it makes no copy, so the pointer depends on the
// string staying alive and unchanged.
const char16_t* Ptr(IStr* s) {
  const char16_t* t = s ? s->StrPtr() : nullptr;
  return t ? t : u"";
}

// The path macros expanded; empty when the result would not fit.
std::u16string Expand(const char16_t* text) {
  auto* svc = static_cast<IServices*>(pgp[hServices]);
  size_t n = 0;
  while (text[n]) ++n;
  // Text too long for the buffer even before expansion, or a missing service, comes back as it
  // was.
  if (!svc || n >= SVC_MAX_PATH) return std::u16string(text);
  char16_t out[SVC_MAX_PATH] = {};
  svc->SvcExpandPath(out, text);
  return std::u16string(out);
}

// Only web and mail addresses go to the opener from "Open URL".
bool IsWebUrl(const char16_t* t) {
  auto starts = [t](const char16_t* p) {
    size_t i = 0;
    for (; p[i]; ++i) {
      char16_t c = t[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      if (c != p[i]) return false;
    }
    return true;
  };
  return starts(u"http://") || starts(u"https://") || starts(u"mailto:");
}

std::string Utf8Of(const std::u16string& s) {
  // One 16-bit unit needs at most three bytes, and a surrogate pair needs four for its two units,
  // so three for each unit is enough. The string is cut to the written length afterwards.
  std::string out(s.size() * 3 + 1, '\0');
  const char16_t* src = s.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, s.data() + s.size(), &dst, reinterpret_cast<uint8_t*>(out.data()) + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

void Log(const char16_t* text, const char16_t* text2) {
  MSGS_LogLine r{text, text2};
  MsgSlot(hSystemM, MSG_LogLine, MpPtr(&r));
}

// A target the desktop's opener would refuse (a program, a launcher, an
// unknown scheme) is refused before anyone is asked.
bool OpenerTakes(const std::u16string& target) {
  std::string arg;
  // Only the verdict counts here; arg is filled because the call wants it. A true result doesn't
  // replace the gate, which the caller still has to ask.
  if (vplat::CheckDesktopTarget(Utf8Of(target), &arg).Ok()) return true;
  Log(u"Refused to open: ", target.c_str());
  return false;
}

// The program of a command line (its first word, quotes removed) and the
// rest, which the system object splits into arguments.
void SplitProgram(const std::u16string& line, std::u16string* program, std::u16string* args) {
  // The line "my tool" -v, with its quotes, gives the program my tool and the arguments -v with
  // the blank before them. A line of blanks gives an empty program.
  size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  if (i < line.size() && line[i] == u'"') {
    // Without a closing quote the rest of the line is the program and no arguments remain.
    const size_t end = line.find(u'"', i + 1);
    *program = line.substr(i + 1, end == std::u16string::npos ? std::u16string::npos : end - i - 1);
    i = end == std::u16string::npos ? line.size() : end + 1;
  } else {
    size_t end = i;
    while (end < line.size() && line[end] != u' ' && line[end] != u'\t') ++end;
    *program = line.substr(i, end - i);
    i = end;
  }
  *args = i < line.size() ? line.substr(i) : std::u16string();
}

}  // namespace

// An address for the URL action has to pass both tests, the web prefix and the desktop check;
// other actions need only the second.
bool OpenAllTakes(uint32_t action, const std::u16string& target) {
  if (action == ACTION_OPENURL && !IsWebUrl(target.c_str())) {
    Log(u"Only http, https and mailto addresses are opened: ", target.c_str());
    return false;
  }
  return OpenerTakes(target);
}

const char16_t* EventName(uint32_t event) { return NameIn(kEventNames, kEventValues, event); }
const char16_t* ActionName(uint32_t action) { return NameIn(kActionNames, kActionValues, action); }

// Moving or copying into a container needs a dropped object, which a click doesn't bring, so a
// click event with one of these actions becomes a drop receive. Drop events and other actions pass
// unchanged.
uint32_t CAtrEvent::FixEvent(uint32_t event, uint32_t action) {
  if ((action == ACTION_MOVETOCONTAINER || action == ACTION_COPYTOCONTAINER) && event >= EVENT_LCLICK &&
      event <= EVENT_DBLCLICK)
    return EVENT_DROPRCV;
  return event;
}

// The text messages use both strings without a null test, so they have to exist before the first
// message arrives.
CAtrEvent::CAtrEvent(IEntity* owner) : CAtrBase(owner, DBATR_EVENT) {
  m_rec.script = MakeStr();
  m_rec.label = MakeStr();
}

CAtrEvent::~CAtrEvent() {
  if (m_rec.script) m_rec.script->Release();
  if (m_rec.label) m_rec.label->Release();
}

void* CAtrEvent::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_AtrSetText:
      m_rec.script->StrSet(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_AtrGetText:
      return const_cast<char16_t*>(Ptr(m_rec.script));
    case MSG_AtrTextStr:
      return m_rec.script;
    case MSG_AtrSetLabel:
      m_rec.label->StrSet(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_AtrGetLabel:
      return const_cast<char16_t*>(Ptr(m_rec.label));
    case MSG_AtrLabelStr:
      // Hands out the live string without adding a reference; a caller that keeps it must add its
      // own.
      return m_rec.label;
    case MSG_AtrShowTooltip:
      return OnShowTooltip(MPARMPTR(const MSGS_AtrShowTooltip*));
    case MSG_AtrSetRefId:
      m_rec.refId = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_AtrGetRefId:
      return RtnU32(m_rec.refId);
    case MSG_AtrSetData:
      return OnSetData(MPARMPTR(const ATREVENTREC*));
    case MSG_AtrGetData:
      // The live record, not a copy: changes made through this pointer take effect at once and
      // don't pass through FixEvent.
      return &m_rec;
    case MSG_AtrGetEvent:
      return RtnU32(m_rec.event);
    case MSG_AtrExecute:
      return OnExecute(MPARMPTR(void*));
    case MSG_AtrEdit:
      return OnEdit();
    case MSG_TrustAllowed:
      return OnTrustAllowed(MPARMPTR(const TRUSTREQ*));
  }
  MSGFWDBASE(CAtrBase);
}

// The record's strings become the attribute's own.
void* CAtrEvent::OnSetData(const ATREVENTREC* r) {
  if (!r) return IM_RTN_NOTHING;
  m_rec.event = r->event;
  m_rec.action = r->action;
  m_rec.refId = r->refId;
  // The string object itself is shared, not its text, so a later edit by either holder shows in
  // both. The new reference is taken before the old one is given up, and a null string keeps the
  // present one.
  if (r->script && r->script != m_rec.script) {
    r->script->AddRef();
    m_rec.script->Release();
    m_rec.script = r->script;
  }
  if (r->label && r->label != m_rec.label) {
    r->label->AddRef();
    m_rec.label->Release();
    m_rec.label = r->label;
  }
  return IM_RTN_NOTHING;
}

void* CAtrEvent::OnShowTooltip(const MSGS_AtrShowTooltip* r) {
  // Only the three opening actions have a target worth showing. The tip is set off from the given
  // point: 100, 100 becomes 112, 123.
  if (!r ||
      (m_rec.action != ACTION_SHELLOPEN && m_rec.action != ACTION_OPENDOC && m_rec.action != ACTION_OPENURL))
    return RtnBool(false);
  MakeTooltip(r->window, r->x + 12, r->y + 23, Ptr(m_rec.script));
  return RtnBool(true);
}

void* CAtrEvent::OnEdit() {
  MSGS_DocFileEditEntity r{nullptr, static_cast<IMObject*>(m_pParent)};
  MsgTo(OwnerDoc(), MSG_DocFileEditEntity, MpPtr(&r));
  return IM_RTN_NOTHING;
}

// The result depends on the action. Container and drop actions return a DROP_ code, an object
// command tells whether it was taken, and the others return true even when the gate refuses.
void* CAtrEvent::OnExecute(void* trigger) {
  IMObject* doc = OwnerDoc();
  // A copy, so the text put to the gate and the text then run stay the same even if the string is
  // edited meanwhile.
  const std::u16string script = TextOf(m_rec.script);
  auto gate = [this, doc](int32_t kind, const std::u16string& target) {
    // The action travels along as the user value. OnTrustAllowed gets it back from there, so a
    // later change of the record can't turn an allowed target over to another action.
    const TRUSTANSWER a =
        TrustGateCheck(kind, doc, target.c_str(), this, reinterpret_cast<void*>(uintptr_t{m_rec.action}));
    if (a == TRUST_ALLOWED) RunAllowed(m_rec.action, target.c_str());
    return a;
  };
  switch (m_rec.action) {
    case ACTION_OPENCONTAINER:
    case ACTION_OPENMAXCONTAINER: {
      WINPLACE place{};
      const bool max = m_rec.action == ACTION_OPENMAXCONTAINER;
      if (max) {
        MsgSlot(hDocMgr, MSG_DMgrDefWinPlace, MpPtr(&place));
        place.flags |= 1;
      }
      // Only a maximized view passes a placement; otherwise null is sent.
      MSGS_DMgrAddView v{max ? &place : nullptr, 1, static_cast<IMObject*>(m_pParent)};
      MsgTo(doc, MSG_DocFileOpenView, MpPtr(&v));
      return RtnBool(true);
    }
    case ACTION_SHELLOPEN: {
      const std::u16string path = Expand(script.c_str());
      if (OpenerTakes(path)) gate(TRUST_SHELL_OPEN, path);
      return RtnBool(true);
    }
    case ACTION_OPENDOC: {
      const std::u16string path = Expand(script.c_str());
      MSGS_DMgrOpenDoc o{path.c_str(), nullptr, 1};
      // The document manager gets the first try. The desktop opener, with its check and the gate,
      // comes into play only when that returns nothing.
      if (!MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&o)) && OpenerTakes(path)) gate(TRUST_SHELL_OPEN, path);
      return RtnBool(true);
    }
    // The address is used as written, without the path expansion the other openers apply.
    case ACTION_OPENURL:
      if (IsWebUrl(script.c_str()))
        gate(TRUST_SHELL_OPEN, script);
      else
        Log(u"Only http, https and mailto addresses are opened: ", script.c_str());
      return RtnBool(true);
    case ACTION_DOSCMD:
    case ACTION_DOSCMDWAIT:
      // Expanded before the gate is asked, so the question shows the command as it will run.
      if (!script.empty()) gate(TRUST_RUN_PROGRAM, Expand(script.c_str()));
      return RtnBool(true);
    case ACTION_EDITSCRIPT:
      // The dialog gets the live string, not the copy made above, so that edits can reach the
      // record.
      MakeDlgTextEdit(m_rec.script, this, MSG_DocFileInvalidate);
      return RtnBool(true);
    case ACTION_RUNSCRIPT:
      if (!script.empty()) gate(TRUST_RUN_SCRIPT, script);
      return RtnBool(true);
    case ACTION_OBJCMD: {
      if (script.empty()) return RunObjectCommand(script.c_str());
      // Asks the gate directly and not through the lambda, because the caller needs the result of
      // RunObjectCommand.
      const TRUSTANSWER a = TrustGateCheck(TRUST_RUN_SCRIPT, doc, script.c_str(), this,
                                           reinterpret_cast<void*>(uintptr_t{m_rec.action}));
      if (a == TRUST_ALLOWED) return RunObjectCommand(script.c_str());
      // While the gate is still asking, the command counts as taken, since it may yet run through
      // OnTrustAllowed. A refusal returns false.
      return RtnBool(a == TRUST_ASKING);
    }
    case ACTION_MOVETOCONTAINER:
    case ACTION_COPYTOCONTAINER: {
      auto* dropped = static_cast<IMObject*>(trigger);
      if (dropped && m_pParent) {
        m_pParent->Msg(MSG_DbAppend, MpPtr(dropped));
        MSGS_DocFileRedrawEnt rd{static_cast<IMObject*>(m_pParent), 1};
        MsgTo(doc, MSG_DocFileRedrawEnt, MpPtr(&rd));
      }
      // Both actions append the dropped object itself; the code returned is what tells the caller
      // which one was meant.
      return RtnInt(m_rec.action == ACTION_MOVETOCONTAINER ? DROP_MOVED : DROP_COPIED);
    }
    case ACTION_DROPCMD:
      return RunDropCommand(static_cast<IMObject*>(trigger));
  }
  return RtnBool(true);
}

void* CAtrEvent::OnTrustAllowed(const TRUSTREQ* r) {
  // OnExecute asks about one target at a time, so a request with any other count is ignored.
  if (r && r->count == 1 && r->targets[0])
    RunAllowed(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r->user)), r->targets[0]);
  return IM_RTN_NOTHING;
}

// The target is the one the user was shown.
void CAtrEvent::RunAllowed(uint32_t action, const char16_t* target) {
  // Asks nothing itself, so it may be called only after the gate has allowed this target. Actions
  // not listed do nothing.
  switch (action) {
    case ACTION_SHELLOPEN:
    case ACTION_OPENDOC:
    case ACTION_OPENURL:
      MsgSlot(hWinMgr, MSG_WMgrShellOpen, MpPtr(target));
      break;
    case ACTION_DOSCMD:
    case ACTION_DOSCMDWAIT: {
      std::u16string program, args;
      SplitProgram(target, &program, &args);
      // A command line of blanks leaves no program to start.
      if (program.empty()) break;
      MSGS_SysRunProcess r{program.c_str(), args.empty() ? nullptr : args.c_str(),
                           action == ACTION_DOSCMDWAIT ? 1u : 0u};
      MsgSlot(hSystemM, MSG_SysRunProcess, MpPtr(&r));
      break;
    }
    case ACTION_RUNSCRIPT:
      MsgSlot(hScriptMgr, MSG_ScriptRunText, MpPtr(target));
      break;
    case ACTION_OBJCMD:
      RunObjectCommand(target);
      break;
  }
}

// Does nothing for null or for another kind of attribute, since the cast then gives null. As with
// RunAllowed, the target must already have passed the gate.
void RunGatedAction(IMObject* attribute, uint32_t action, const char16_t* target) {
  if (auto* ev = dynamic_cast<CAtrEvent*>(attribute)) ev->RunAllowed(action, target);
}

// Offered to the owner, then up its parents until one takes it.
void* CAtrEvent::RunObjectCommand(const char16_t* text) {
  for (IMObject* o = static_cast<IMObject*>(m_pParent); o;
       o = static_cast<IMObject*>(o->Msg(MSG_DbParent, 0)))
    if (o->Msg(MSG_ScriptRunText, MpPtr(text))) return RtnBool(true);
  return RtnBool(false);
}

// The script has the form WORD;argument, so SETFCOLOR;255 gives the word SETFCOLOR and the
// argument 255. The case numbers are the positions in kWords counted from one, and zero means not
// found, so a new word belongs at the end with a new case.
void* CAtrEvent::RunDropCommand(IMObject* t) {
  static constexpr char16_t kWords[] =
      u"ERASE\0COPY\0UPDCOLORS\0TXBIGGER\0TXSMALLER\0PRINT\0UPDLAYER\0TXCURFONT\0MAKECONTAINER\0SETFCOLOR\0"
      u"SETLCOLOR\0";
  const std::u16string script = TextOf(m_rec.script);
  const size_t semi = script.find(u';');
  // Without a semicolon the position is npos, and the whole script becomes the word.
  std::u16string word = script.substr(0, semi);
  if (word.size() >= kWordUnits) word.resize(kWordUnits - 1);
  const std::u16string arg = semi == std::u16string::npos ? std::u16string() : script.substr(semi + 1);
  auto* svc = static_cast<IServices*>(pgp[hServices]);
  const uint32_t n = svc ? svc->SvcMultiStrFind(kWords, word.c_str()) : 0;
  if (n == 0 || !t) return RtnInt(DROP_NONE);
  IMObject* doc = static_cast<IMObject*>(t->Msg(MSG_EntGetDoc, 0));
  const bool shift = ShiftDown();
  // May be null, so each use below tests it first.
  auto* tp = static_cast<ENTPROPS*>(t->Msg(MSG_EntGetProps, 0));
  // The number of the argument, or false when it holds none.
  auto number = [&](uint32_t* out) {
    // Scans as signed and stores the same bits unsigned, so -1 arrives as 4294967295. An empty
    // argument or a failed scan returns false and leaves the output alone.
    int32_t v = 0;
    char16_t stop = 0;
    const char16_t* cur = arg.c_str();
    if (!svc || arg.empty() || !svc->SvcScanInt(&cur, &v, &stop)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
  };
  switch (n) {
    case 1:
      // The object may be gone after this, so it isn't touched again, and the active slot is
      // cleared so that it doesn't keep pointing at it.
      t->Release();
      pgp[hActiveObj] = nullptr;
      return RtnInt(DROP_ERASED);
    case 2:
      return RtnInt(DROP_COPIED);
    case 3:
      // Shift turns the direction round: with it the document takes over the object's colours,
      // line style, weight and fill; without it the object takes the document's.
      if (shift) {
        MSGS_EntSetColor c{tp ? tp->color : 0, 0};
        MsgTo(doc, MSG_EntSetColor, MpPtr(&c));
        if (t->Msg(MSG_EntHasText, 0)) {
          MSGS_EntSetColor tc{AsU32(t->Msg(MSG_EntGetColor, MpU32(3))), 3};
          MsgTo(doc, MSG_EntSetColor, MpPtr(&tc));
        }
        if (tp) {
          MsgTo(doc, MSG_LSSetCurId, MpU32(tp->lstyle));
          MsgTo(doc, MSG_DrawSetLineWeight, MpU32(tp->weight));
        }
        if (void* fill = t->Msg(MSG_FSGetFillAttr, 0)) MsgTo(doc, MSG_FSSetFillAttr, MpPtr(fill));
      } else {
        if (tp) tp->color = AsU32(MsgTo(doc, MSG_DocFileGetLineColor));
        MSGS_EntSetColor tc{AsU32(MsgTo(doc, MSG_EntGetColor, MpU32(3))), 3};
        t->Msg(MSG_EntSetColor, MpPtr(&tc));
        if (void* fill = MsgTo(doc, MSG_FSGetFillAttr)) t->Msg(MSG_FSSetFillAttr, MpPtr(fill));
        if (tp) {
          tp->lstyle = AsU32(MsgTo(doc, MSG_LSGetCurId));
          tp->weight = AsU32(MsgTo(doc, MSG_DrawGetLineWeight));
        }
      }
      return RtnInt(DROP_COMMAND);
    case 4:
    case 5: {
      // The factors are reciprocals, 1.6 * 0.625 = 1, so one step up and one down restores the
      // size: 10 becomes 16, then 10 again.
      double f = n == 4 ? 1.6 : 0.625;
      t->Msg(MSG_EntScaleText, MpPtr(&f));
      return RtnInt(DROP_COMMAND);
    }
    case 6: {
      MsgSlot(hDocMgr, MSG_DMgrPrintObj, MpPtr(t));
      return RtnInt(DROP_COMMAND);
    }
    case 7:
      if (tp) {
        if (shift)
          MsgTo(doc, MSG_LayerSetCurId, MpU32(tp->layer));
        else
          tp->layer = AsU32(MsgTo(doc, MSG_LayerGetCurId));
      }
      return RtnInt(DROP_COMMAND);
    case 8: {
      auto* md = static_cast<IMetadata*>(pgp[hMetadata]);
      uint32_t font = 0;
      if (md && shift) {
        // A font id of zero counts as none, and the document then keeps its current font.
        if (md->MDMObjGetData(t, u"font", &font, ENTDATA_FONTID) && font)
          MsgTo(doc, MSG_FontTblSetCurId, MpU32(font));
      } else if (md) {
        font = AsU32(MsgTo(doc, MSG_FontTblGetCurId));
        md->MDMObjSetData(t, u"font", &font, ENTDATA_FONTID);
      }
      return RtnInt(DROP_COMMAND);
    }
    case 9:
      // The same pair of events that MakeEntContainer gives: drops go in, and a double click opens
      // the container.
      MakeAtrEvent(AsEntity(t), EVENT_DROPRCV, ACTION_MOVETOCONTAINER, nullptr, nullptr);
      MakeAtrEvent(AsEntity(t), EVENT_DBLCLICK, ACTION_OPENCONTAINER, nullptr, nullptr);
      return RtnInt(DROP_COMMAND);
    case 10: {
      auto* fill = static_cast<GFILLREC*>(t->Msg(MSG_FSGetFillAttr, 0));
      uint32_t c = 0;
      // With no usable number the colour comes from the fill of this attribute's own parent. If
      // that has no fill either, nothing changes, yet the command still counts as done.
      if (!number(&c)) {
        auto* own = m_pParent ? static_cast<GFILLREC*>(m_pParent->Msg(MSG_FSGetFillAttr, 0)) : nullptr;
        if (!own) return RtnInt(DROP_COMMAND);
        c = own->color;
      }
      if (fill) fill->color = c;
      return RtnInt(DROP_COMMAND);
    }
    case 11: {
      uint32_t c = 0;
      if (!number(&c)) {
        auto* own = m_pParent ? static_cast<ENTPROPS*>(m_pParent->Msg(MSG_EntGetProps, 0)) : nullptr;
        // Unlike the fill colour above, a missing source here gives colour 0, not an early return.
        c = own ? own->color : 0;
      }
      if (tp) tp->color = c;
      return RtnInt(DROP_COMMAND);
    }
  }
  return RtnInt(DROP_NONE);
}

void CAtrEvent::WriteBody(std::vector<uint8_t>& b) {
  // Marks the newer layout. ReadBody takes any first value above 999 as this mark, and the order
  // of the fields here must match the order it reads.
  PutU32(b, 1000);
  PutU32(b, m_rec.event);
  PutU32(b, m_rec.action);
  PutU32(b, m_rec.refId);
  PutText(b, m_rec.script);
  PutText(b, m_rec.label);
}

// Both layouts: a first value of 999 or less is the event of the older one.
bool CAtrEvent::ReadBody(CBDScan& scan) {
  const uint32_t first = scan.Read32();
  // The older layout has neither reference id nor label, so these defaults are what such a record
  // ends up with.
  uint32_t event = first, action = 0, refId = 0;
  std::u16string script, label;
  if (first > 999) {
    event = scan.Read32();
    action = scan.Read32();
    refId = scan.Read32();
    if (scan.Failed() || !ScanText(scan, &script) || !ScanText(scan, &label)) return false;
  } else {
    action = scan.Read32();
    if (scan.Failed() || !ScanText(scan, &script)) return false;
  }
  // The members are set only after everything has been read, so a broken record leaves the
  // attribute as it was. Stored click events with a move or copy action are corrected here too.
  m_rec.event = FixEvent(event, action);
  m_rec.action = action;
  m_rec.refId = refId;
  m_rec.script->StrSet(script.c_str());
  m_rec.label->StrSet(label.c_str());
  return true;
}

CAtrBase* CAtrEvent::MakeCopy(IEntity* parent) {
  auto* c = new (std::nothrow) CAtrEvent(parent);
  if (c && c->Ok()) {
    c->m_rec.event = m_rec.event;
    c->m_rec.action = m_rec.action;
    // The text is copied into the copy's own string, so source and copy can be edited apart.
    c->m_rec.script->StrSet(Ptr(m_rec.script));
    c->m_rec.label->StrSet(Ptr(m_rec.label));
  }
  return c;
}

const char16_t* CAtrEvent::HeaderValue() { return EventName(m_rec.event); }

const char16_t* CAtrEvent::HeaderLabel() { return RscLabel(824, u"event"); }

void CAtrEvent::ListLine(IStr* out) {
  // The signature has to be one that AppendListLine has a branch for.
  AppendListLine(out, 1104, u"Event %1: %2 %3\n", u"sss", EventName(m_rec.event), ActionName(m_rec.action),
                 Ptr(m_rec.script));
}

void CAtrEvent::ReportInner(MDPARM* p, IMetadata* svc) {
  auto text = [](uint32_t id, const char16_t* dflt) { return RscLabel(id, dflt); };
  // The address of the field is passed, so the type given must match the member: the number itself
  // for an enum, the string pointer for a text.
  Report(p, svc, u"event", &m_rec.event, ENTDATA_ENUM, 0, kEventNames, kEventValues,
         text(822, u"event type"));
  Report(p, svc, u"actiontype", &m_rec.action, ENTDATA_ENUM, 0, kActionNames, kActionValues,
         text(823, u"action type"));
  Report(p, svc, u"referenceId", &m_rec.refId, ENTDATA_UINT);
  Report(p, svc, u"script", &m_rec.script, ENTDATA_STG);
  Report(p, svc, u"label", &m_rec.label, ENTDATA_STG);
}

}  // namespace entimpl
