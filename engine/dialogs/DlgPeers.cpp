// The dialogs' shared helpers.
#include <algorithm>

#include "dialogs/DlgHelpersImpl.h"
#include "tarnc/MsgSend.h"

namespace dlgpeer {

// Wraps the message protocol in small calls, so that dialogs need not fill in request records
// themselves. Texts and templates start here: a missing one becomes an empty string, which
// BuildDlgText turns into a null host, so BuildDlg needs no check of its own. The result is a
// copy, independent of the table. The popup and colour makers are function pointers shared by the
// whole program.
std::u16string RscText(uint32_t item) {
  IMObject* rsc = pgp[hRscMgr];
  const auto* t =
      rsc ? static_cast<const char16_t*>(rsc->Msg(MSG_RscGetText, MpU32(RscId(0, item)))) : nullptr;
  if (RscTextMissing(t)) return {};
  return t;
}

// Only the first "%1" is replaced, a null arg counts as empty, and a format without the marker
// comes back unchanged.
std::u16string Format1(const std::u16string& format, const char16_t* arg) {
  std::u16string out = format;
  if (const size_t at = out.find(u"%1"); at != std::u16string::npos) out.replace(at, 2, arg ? arg : u"");
  return out;
}

IDlgCtl* BuildDlgText(IMObject* owner, const char16_t* text) {
  if (!text || !*text) return nullptr;
  return MakeDlgCtl2(owner, text, nullptr, false);
}

IDlgCtl* BuildDlg(IMObject* owner, uint32_t tpl) {
  const std::u16string text = RscText(tpl);
  return BuildDlgText(owner, text.c_str());
}

IControl* Child(IMObject* parent, uint32_t id) {
  return parent ? AsControl(static_cast<IMObject*>(parent->Msg(MSG_DbFindChildId, MpU32(id)))) : nullptr;
}

void Alert(uint32_t item) {
  const std::u16string text = RscText(item);
  MSGS_CmdMgrAlert r{text.c_str(), 1};
  MsgSlot(hCmdMgr, MSG_CmdMgrAlert, MpPtr(&r));
}

void PopupRowMenu(IControl* grid, IMObject* answer, const MSGS_GrdCellButton* at, IMObject* doc,
                  uint32_t menu) {
  MSGS_WMgrPopupMenuRC q{
      grid, answer, at->x, at->y, AsInt(MsgTo(doc, MSG_DocFileMenuKind)), static_cast<int32_t>(menu)};
  MsgSlot(hWinMgr, MSG_WMgrPopupMenuRC, MpPtr(&q));
}

void SubscribeSys(IMObject* who, std::initializer_list<uint32_t> events) {
  for (uint32_t e : events) {
    MSGS_SubAdd r{e, who};
    MsgSlot(hSubscribe, MSG_SubAdd, MpPtr(&r));
  }
}

void SubscribeDoc(IMObject* doc, IMObject* who, std::initializer_list<uint32_t> events) {
  for (uint32_t e : events) {
    MSGS_SubAdd r{e, who};
    MsgTo(doc, MSG_SubAdd, MpPtr(&r));
  }
}

void Unsubscribe(IMObject* list, IMObject* who) { MsgTo(list, MSG_SubRemove, MpPtr(who)); }

const char16_t* DocPath(IMObject* doc) {
  const auto* p = static_cast<const char16_t*>(MsgTo(doc, MSG_DocFileGetPath));
  return p ? p : u"";
}

// The characters are not copied here; a caller that keeps the name beyond the object's next change
// should take its own copy.
const char16_t* NameOf(IMObject* obj) {
  auto* s = static_cast<IStr*>(MsgTo(obj, MSG_EntGetNameStr));
  return s ? s->StrPtr() : nullptr;
}

const char16_t* NameOfId(IMObject* doc, uint32_t id) {
  MSGS_IdxSendMsg r{id, MSG_EntGetNameStr, nullptr};
  auto* s = static_cast<IStr*>(MsgTo(doc, MSG_IdxSendMsg, MpPtr(&r)));
  return s ? s->StrPtr() : nullptr;
}

// Leading blanks are skipped and reading stops at the first character that is no digit: "12 bits"
// gives 12, "-5" gives 0.
uint32_t ParseUInt(const std::u16string& t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  uint64_t v = 0;
  if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
    for (i += 2; i < t.size(); ++i) {
      const char16_t c = t[i];
      const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
      if (d < 0) break;
      // Each digit moves the earlier ones up four bits: "0x1F" goes from 1 to 1 << 4 | 15 = 31.
      v = (v << 4 | static_cast<uint64_t>(d)) & 0xFFFFFFFFull;
    }
    return static_cast<uint32_t>(v);
  }
  // The limit is applied at every digit, so v * 10 + 9 always fits in 64 bits however long the
  // text is. "4294967296" reaches 429496729, then 4294967296, which is cut to 4294967295.
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
    v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(t[i] - u'0'), 0xFFFFFFFFull);
  return static_cast<uint32_t>(v);
}

// Returns a reference to the static pointer, so assigning through it changes the maker for all
// later popups until it is set back.
POPUPFN& PopupMaker() {
  static POPUPFN make = &MakePopupSelR;
  return make;
}

COLORSELFN& ColorSelectMaker() {
  static COLORSELFN make = &MakeDlgColorSelect;
  return make;
}

IControl* OpenPopupAtMouse(uint32_t id, IMObject* answer, IControl* ref, const char16_t* texts, void* data1,
                           void* data2) {
  const auto* pkt = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt));
  POPUPFN make = PopupMaker();
  // Without a mouse packet the popup opens at 0, 0; with a null maker nothing opens and the answer
  // is null.
  return make ? make(id, answer, ref, pkt ? pkt->x : 0, pkt ? pkt->y : 0, texts, data1, data2) : nullptr;
}

// The columns and row 0 must exist before widths and texts are set. Data rows therefore begin at
// row 1.
void Grid::Titles(std::initializer_list<std::pair<const char16_t*, int32_t>> cols) {
  Span(MSG_GrdInsCols, 0, static_cast<int32_t>(cols.size()));
  Span(MSG_GrdInsRows, 0, 1);
  int32_t c = 0;
  for (const auto& [title, width] : cols) {
    Span(MSG_GrdSetColWidth, c, width);
    Text(0, c, title);
    Header(0, c);
    ++c;
  }
}

}  // namespace dlgpeer
