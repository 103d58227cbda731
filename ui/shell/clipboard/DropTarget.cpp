/*
 * Answers the platform's drag events for a window. OnEvent sends an enter, over or drop to its
 * handler, and the effect the handler returns goes back through DragAnswer. The enter looks at the
 * offered formats and leaves its verdict in m_accept, which the over and drop steps rely on, so a
 * drop that no accepted enter came before is answered with no effect. An accepted drop is wrapped
 * in a data object and passed to the window as MSG_WinDrop.
 */
#include <array>
#include <utility>

#include "shell/HostImpl.h"
#include "shell/ShellSessionImpl.h"
#include "shell/clipboard/ClipFormatsImpl.h"
#include "shell/clipboard/DataObjectImpl.h"
#include "shell/clipboard/DropTargetImpl.h"
#include "tarnw/WinMgr.h"
#if __has_include("tarnw/DocMgr.h")
#include "tarnw/DocMgr.h"
#define CLIP_HAS_DOCMGR 1
#endif

namespace {

// The formats a drop is taken for, in the order they are looked for, with
// the table index each answers.
struct Recognised {
  const char16_t* name;  // null: the unnamed format
  // Counts only where the name is null. Named rows keep 0 here, as their numbers come from
  // registration at run time.
  uint32_t number;
  int32_t index;
};
constexpr Recognised kRecognised[] = {
    {nullptr, CF_DIB, CLIPIDX_DIB},
    {u"text/html", 0, CLIPIDX_TEXTHTML},
    {u"HTML Format", 0, CLIPIDX_HTML},
    {u"text/x-moz-message", 0, CLIPIDX_MOZMESSAGE},
    {u"UniformResourceLocatorW", 0, CLIPIDX_URLW},
    {u"UniformResourceLocator", 0, CLIPIDX_URL},
    {u"FileNameW", 0, CLIPIDX_FILENAMEW},
    {u"FileName", 0, CLIPIDX_FILENAME},
    {nullptr, CF_UNICODETEXT, CLIPIDX_UNICODETEXT},
    {nullptr, CF_TEXT, CLIPIDX_TEXT},
};

// The numbers of the names, registered once by the first target that asks.
const std::array<uint32_t, std::size(kRecognised)>& RecognisedNumbers() {
  // The lambda runs on the first call alone, and later calls share its result. Entry i belongs to
  // kRecognised[i], which RecognisedIndex depends on.
  static const auto numbers = [] {
    std::array<uint32_t, std::size(kRecognised)> n{};
    for (size_t i = 0; i < n.size(); ++i)
      n[i] =
          kRecognised[i].name ? shell::clip::RegisterFormatName(kRecognised[i].name) : kRecognised[i].number;
    return n;
  }();
  return numbers;
}

}  // namespace

bool CDropTarget::Register() {
  wplat::IPlatform* host = shell::Host();
  // Called for its effect: the format names are registered before the first drag arrives.
  RecognisedNumbers();
  return host && m_hwnd && host->EnableDrop(m_hwnd);
}

int32_t CDropTarget::RecognisedIndex(IDataObject* data) {
  if (!data) return CLIPIDX_NONE;
  const auto& numbers = RecognisedNumbers();
  // The first hit wins, so the table's order is a priority: a source with both a DIB and plain
  // text answers CLIPIDX_DIB.
  for (size_t i = 0; i < numbers.size(); ++i)
    if (data->QueryGetData(numbers[i])) return kRecognised[i].index;
  return CLIPIDX_NONE;
}

// Ctrl goes before Shift, and a key whose effect is not allowed falls back to the defaults, move
// before copy. With both allowed, Ctrl+Shift gives copy and no key gives move; Ctrl with move
// alone allowed still gives move.
uint32_t CDropTarget::ChooseEffect(uint32_t mods, uint32_t allowed) {
  if ((mods & wplat::kModCtrl) && (allowed & wplat::kDropCopy)) return wplat::kDropCopy;
  if (!(mods & wplat::kModCtrl) && (mods & wplat::kModShift) && (allowed & wplat::kDropMove))
    return wplat::kDropMove;
  if (allowed & wplat::kDropMove) return wplat::kDropMove;
  if (allowed & wplat::kDropCopy) return wplat::kDropCopy;
  return wplat::kDropNone;
}

void CDropTarget::OnEvent(const wplat::Event& ev) {
  uint32_t effect = wplat::kDropNone;
  switch (ev.type) {
    case wplat::kEvDragEnter:
      effect = OnDragEnter(ev);
      break;
    case wplat::kEvDragOver:
      effect = OnDragOver(ev);
      break;
    case wplat::kEvDragLeave:
      // A leave needs no answer; the next enter sets m_accept anew.
      return;
    case wplat::kEvDrop:
      effect = OnDrop(ev);
      break;
    default:
      return;
  }
  if (wplat::IPlatform* host = shell::Host()) host->DragAnswer(m_hwnd, effect);
}

uint32_t CDropTarget::OnDragEnter(const wplat::Event& ev) {
  wplat::IPlatform* host = shell::Host();
  MRef<IDataObject> data(MakeDataObject(host ? host->DragData() : nullptr));
  m_accept = RecognisedIndex(data.get()) != CLIPIDX_NONE;
  // For drag events ev.id carries the source's allowed effects as bits.
  return m_accept ? ChooseEffect(ev.mods, static_cast<uint32_t>(ev.id)) : wplat::kDropNone;
}

uint32_t CDropTarget::OnDragOver(const wplat::Event& ev) {
  if (m_accept && m_window) {
    IMObject* doc = static_cast<IMObject*>(m_window->Msg(MSG_CtlGetDoc, 0));
    pgp[hCsrDoc] = doc;
#ifdef CLIP_HAS_DOCMGR
    // The document manager hears of the change too, so that its current document agrees with
    // hCsrDoc.
    if (IMObject* dm = pgp[hDocMgr]) dm->Msg(MSG_DMgrSetCurDoc, MpPtr(doc));
#endif
    const SESSSETTINGS& session = shell::Session();
    if (session.rolloverDrag || session.rolloverAlways) {
      pgp[hActiveWin] = m_window;
      pgp[hHoverWin] = m_window;
      if (IMObject* wm = pgp[hWinMgr]) {
        MSGS_WMgrWinInt raise{m_window, RAISE_ROLLOVER};
        wm->Msg(MSG_WMgrRaiseWindow, MpPtr(&raise));
      }
    }
  }
  return m_accept ? ChooseEffect(ev.mods, static_cast<uint32_t>(ev.id)) : wplat::kDropNone;
}

uint32_t CDropTarget::OnDrop(const wplat::Event& ev) {
  // The verdict is used up here: a second drop without a new enter is refused.
  const bool accept = std::exchange(m_accept, false);
  if (!accept) return wplat::kDropNone;
  if (!m_window) return ChooseEffect(ev.mods, static_cast<uint32_t>(ev.id));
  wplat::IPlatform* host = shell::Host();
  // The reference is held until the function returns, which keeps the object alive while the
  // window handles MSG_WinDrop.
  MRef<IDataObject> data(MakeDataObject(host ? host->DragData() : nullptr));
  if (!data) return wplat::kDropNone;
  MSGS_WinDrop drop{ev.screenX, ev.screenY, data.get()};
  m_window->Msg(MSG_WinDrop, MpPtr(&drop));
  // Whatever the keys chose, the data was copied: the source keeps its own.
  return wplat::kDropCopy;
}
