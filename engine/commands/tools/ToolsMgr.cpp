// The tools manager. A tool window's size follows its toolbar attribute's
// wanted size, widened to the tool object's aspect ratio without ever
// becoming smaller than wanted; an object without width or height (a flat
// line, an empty group) has no ratio and keeps the wanted size.
#include "tarne/ToolsMgr.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "commands/index/StoreImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarnw/DocFile.h"

namespace {

// Counts the terminator, so a kept name holds at most 259 characters.
constexpr size_t kNameChars = 260;
constexpr uint32_t kWindowType = 0x30001;
constexpr int32_t kMouseOffset = 20;
// A side beyond this is no window: extreme ratios stop here.
constexpr double kMaxSide = 16384;
// Searched in this order; the first folder that yields the file wins, so a user's copy hides the
// later ones.
constexpr const char16_t* kIniFolders[] = {u"%UserAppData/", u"%AppData/", u"%RscPath/"};

// Clamps before the cast because converting a double outside the range of uint32_t is undefined;
// an infinite side becomes 16384.
uint32_t Side(double v) { return static_cast<uint32_t>(std::clamp(std::trunc(v), 0.0, kMaxSide)); }

// One open tool window. The pointers are borrowed: the manager sends messages through them but
// does not release them.
struct ToolWin {
  IMObject* tool;
  IControl* window;
  IMObject* view;
  std::u16string name;  // at most kNameChars - 1 characters
};

class CToolsMgr final : public IMObject {
 public:
  CToolsMgr() { m_wins.reserve(64); }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdToolsLoadIni:
        return OnLoadIni(MPARMPTR(const MSGS_CmdToolsLoadIni*));
      case MSG_CmdToolsOpen:
        return OnOpen(MPARMPTR(const char16_t*));
      case MSG_CmdToolsClosed:
        return OnClosed(MPARMPTR(IMObject*));
      case MSG_CmdToolsCancel:
        return OnCancel();
      case MSG_CmdToolsGetSize: {
        const auto* r = MPARMPTR(const MSGS_CmdToolsGetSize*);
        return RtnBool(r && r->answer && GetSize(r->name, r->answer));
      }
      // The views must not open or close a tool window while handling this, since that would
      // change m_wins during the loop.
      case MSG_DocFileEraseCsr:
        for (ToolWin& w : m_wins) MsgTo(w.view, MSG_DocFileEraseCsr, mp);
        return IM_RTN_NOTHING;
    }
    return IM_RTN_NOTHING;
  }

 private:
  // True means a text was found and handed to the make manager; whether making it succeeded is not
  // checked.
  void* OnLoadIni(const MSGS_CmdToolsLoadIni* r) {
    auto* svc = GPObj<IServices>(hServices);
    if (!r || !r->name || !svc) return RtnBool(false);
    for (const char16_t* folder : kIniFolders) {
      const std::u16string path = std::u16string(folder) + r->name;
      IStr* text = svc->SvcReadTextFile(path.c_str());
      if (!text) continue;
      MSGS_MakeFromTemplate m{r->target, text->StrPtr()};
      MsgSlot(hMakeMgr, MSG_MakeFromTemplate, MpPtr(&m));
      // Released only after the send, because m.text points into this string.
      text->Release();
      return RtnBool(true);
    }
    return RtnBool(false);
  }

  static IMObject* FindTool(IMObject* doc, const char16_t* name) {
    return static_cast<IMObject*>(MsgTo(doc, MSG_DocFileFindToolbar, MpPtr(name)));
  }

  // Writes *out only on success. The current document is searched before the default one, but a
  // current document must exist even when the tool comes from the default.
  bool GetSize(const char16_t* name, TOOLBARSIZE* out) {
    IMObject* doc = pgp[hCurDoc];
    if (!doc || !name) return false;
    uint8_t local = 1;
    IMObject* tool = FindTool(doc, name);
    if (!tool) {
      tool = FindTool(pgp[hDfltDoc], name);
      local = 0;
    }
    if (!tool) return false;
    auto* atr = static_cast<IAttribute*>(tool->Msg(MSG_DbFindToolbar, MpPtr(name)));
    if (!atr) return false;
    // Zero stays the wanted size when there is no metadata service.
    uint32_t w = 0, h = 0;
    if (auto* md = GPObj<IMetadata>(hMetadata)) {
      md->MDMObjGetData(reinterpret_cast<IMObject*>(atr), u"window_width", &w, ENTDATA_UINT);
      md->MDMObjGetData(reinterpret_cast<IMObject*>(atr), u"window_height", &h, ENTDATA_UINT);
    }
    const auto* ext = static_cast<const GEXT3*>(tool->Msg(MSG_EntGetCachedGeo, 0));
    if (!ext) return false;
    const double dx = ext->high.x - ext->low.x, dy = ext->high.y - ext->low.y;
    uint32_t w2 = w, h1 = h;
    // The finite check catches a height so small that the quotient overflows.
    if (dx > 0 && dy > 0 && std::isfinite(dx / dy)) {
      const double a = dx / dy;
      // Wanted 100 x 50 with ratio 3 gives w1 = 150 and h1 = 50; with ratio 0.5 the width stays
      // 100 and h1 grows to 200. The cap applies to computed sides only, so a larger wanted side
      // passes through.
      const uint32_t w1 = std::max(w, Side(h * a));
      h1 = std::max(h, Side(w1 / a));
      w2 = std::max(w1, Side(h1 * a));
    }
    MSGS_DocFileFindTagged q{u"toolbar", u"none", nullptr};
    *out = TOOLBARSIZE{};
    out->object = tool;
    out->attribute = reinterpret_cast<IMObject*>(atr);
    out->width = static_cast<int32_t>(w2);
    out->height = static_cast<int32_t>(h1);
    out->wider = h1 < w2;
    out->none = doc->Msg(MSG_DocFileFindTagged, MpPtr(&q)) != nullptr;
    out->inCurrent = local;
    return true;
  }

  // The pointer is valid only until m_wins next grows or shrinks.
  ToolWin* FindWin(const char16_t* name) {
    for (ToolWin& w : m_wins)
      if (objstore::SameName(w.name.c_str(), name)) return &w;
    return nullptr;
  }

  void* OnOpen(const char16_t* name) {
    if (!name) return nullptr;
    // Cut before the lookup, so that reopening an overlong name finds the entry stored under its
    // cut form.
    const std::u16string kept = std::u16string(name).substr(0, kNameChars - 1);
    // An open tool is not opened twice: its window moves near the mouse, so a pointer at (500,
    // 300) puts it at (480, 280). Without a mouse packet it stays put.
    if (ToolWin* w = FindWin(kept.c_str())) {
      if (const auto* m = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt))) {
        int32_t at[2] = {m->screenX - kMouseOffset, m->screenY - kMouseOffset};
        MsgTo(w->window, MSG_WinMove, MpPtr(at));
      }
      return w->window;
    }
    TOOLBARSIZE size{};
    if (!GetSize(name, &size)) return nullptr;
    IMObject* view = nullptr;
    MSGS_DocFileNewViewWnd r{size.object, size.width, size.height, &view};
    auto* window = static_cast<IControl*>(MsgSlot(hCurDoc, MSG_DocFileNewViewWnd, MpPtr(&r)));
    if (!window) return nullptr;
    // Recorded only once the window exists, so a failed open leaves no entry behind.
    m_wins.push_back(ToolWin{size.object, window, view, kept});
    return window;
  }

  // Only forgets the entry, matched by tool object rather than name; the window itself is not
  // touched, and an unknown tool is ignored.
  void* OnClosed(IMObject* tool) {
    const auto it =
        std::find_if(m_wins.begin(), m_wins.end(), [tool](const ToolWin& w) { return w.tool == tool; });
    if (it != m_wins.end()) m_wins.erase(it);
    return IM_RTN_NOTHING;
  }

  void* OnCancel() {
    IMObject* shown = pgp[hCurAlert];
    if (!shown) return IM_RTN_NOTHING;
    // A window is closed by message; any other alert gets the Escape key (27).
    if (AsU32(shown->Msg(MSG_DbOType, 0)) == kWindowType)
      shown->Msg(MSG_WinClose, 0);
    else
      shown->Msg(MSG_CtlKey, 27);
    return IM_RTN_NOTHING;
  }

  std::vector<ToolWin> m_wins;
};

}  // namespace

IMObject* MakeToolsMgr() {
  auto* m = new (std::nothrow) CToolsMgr();
  // The slot is left as it was when allocation fails, and the caller gets null.
  if (m) pgp[hToolsMgr] = m;
  return m;
}
