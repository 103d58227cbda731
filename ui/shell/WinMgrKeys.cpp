#include <algorithm>
#include <cstring>
#include <vector>

#include "shell/CursorFileImpl.h"
#include "shell/WinMgrImpl.h"

namespace {

// The platform shape of each row of the cursor table; -1 is the hidden
// cursor, row 17 is the pack's cursor file.
constexpr int32_t kHidden = -1;
constexpr int32_t kCursorShapes[WMCSR_COUNT] = {
    kHidden,                 // 0
    wplat::kCursorSizeNS,    // 1 top
    wplat::kCursorSizeWE,    // 2 right
    wplat::kCursorSizeNESW,  // 3 top and right
    wplat::kCursorSizeNS,    // 4 bottom
    kHidden,                 // 5
    wplat::kCursorSizeNWSE,  // 6 bottom and right
    wplat::kCursorWait,      // 7
    wplat::kCursorSizeWE,    // 8 left
    wplat::kCursorSizeNWSE,  // 9 top and left
    wplat::kCursorHand,      // 10
    wplat::kCursorNo,        // 11
    wplat::kCursorSizeNESW,  // 12 bottom and left
    wplat::kCursorArrow,     // 13
    wplat::kCursorIBeam,     // 14
    wplat::kCursorSizeAll,   // 15 move
    wplat::kCursorHelp,      // 16
    wplat::kCursorArrow,     // 17, when the file cannot be loaded
};

constexpr const char16_t* kCursorFile = u"%RscPath/BlueArrow.cur";

}  // namespace

void CWinMgr::LoadCursors() {
  wplat::IPlatform* host = shell::Host();
  if (!host) return;
  for (int32_t i = 0; i < WMCSR_COUNT; ++i)
    m_cursors[static_cast<size_t>(i)] =
        kCursorShapes[i] == kHidden ? 0 : host->SystemCursor(kCursorShapes[i]);
  char16_t path[SVC_MAX_PATH] = {};
  if (IMObject* svc = pgp[hServices]) {
    MSGS_SvcExpandPath r{path, kCursorFile};
    svc->Msg(MSG_SvcExpandPath, MpPtr(&r));
  }
  if (path[0]) {
    m_fileCursor = shell::LoadCursorFile(path, host);
    if (m_fileCursor) m_cursors[WMCSR_FILE] = m_fileCursor;
  }
}

void CWinMgr::FreeCursors() {
  wplat::IPlatform* host = shell::Host();
  if (host && m_fileCursor) host->FreeCursor(m_fileCursor);
  m_fileCursor = 0;
}

void* CWinMgr::OnSetCursor(int32_t index) {
  m_prevCursor = m_curCursor;
  m_curCursor = index;
  // 31 shows the arrow; other indexes outside the table show nothing new.
  const int32_t row = index == WMCSR_ARROW_ALIAS ? WMCSR_ARROW : index;
  if (row < 0 || row >= WMCSR_COUNT) return IM_RTN_NOTHING;
  if (wplat::IPlatform* host = shell::Host()) host->SetCursor(m_cursors[static_cast<size_t>(row)]);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Hot keys

void* CWinMgr::OnAddHotKey(const MSGS_WMgrHotKey* p) {
  if (!p || !p->target) return IM_RTN_NOTHING;
  if (!m_hotKeys) m_hotKeys = std::make_unique<std::vector<HOTKEYENTRY>>();
  int32_t key = p->key;
  if (key >= static_cast<int32_t>(KEY_F1) && key <= static_cast<int32_t>(KEY_F16))
    key = static_cast<int32_t>(wplat::kVkF1) + (key - static_cast<int32_t>(KEY_F1));
  else if (key >= 'a' && key <= 'z')
    key -= 'a' - 'A';
  const int32_t mods =
      (p->alt ? HKMOD_ALT : 0) | (p->ctrl ? HKMOD_CONTROL : 0) | (p->shift ? HKMOD_SHIFT : 0);
  const int32_t id = mods * 65536 + key;
  std::erase_if(*m_hotKeys, [id](const HOTKEYENTRY& e) { return e.id == id; });
  m_hotKeys->push_back({p->target, id, static_cast<int32_t>(p->msg), key, mods});
  // A combination another program holds is not reported: the entry stays
  // and never fires.
  if (wplat::IPlatform* host = shell::Host())
    host->RegisterHotKey(id, static_cast<uint32_t>(mods), static_cast<uint32_t>(key));
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnClearHotKeys() {
  if (!m_hotKeys) return IM_RTN_NOTHING;
  if (wplat::IPlatform* host = shell::Host())
    for (const HOTKEYENTRY& e : *m_hotKeys) host->UnregisterHotKey(e.id);
  m_hotKeys.reset();
  return IM_RTN_NOTHING;
}

void* CWinMgr::OnHotKey(int32_t id) {
  if (!m_hotKeys) return IM_RTN_NOTHING;
  auto it =
      std::find_if(m_hotKeys->begin(), m_hotKeys->end(), [id](const HOTKEYENTRY& e) { return e.id == id; });
  if (it != m_hotKeys->end()) {
    const HOTKEYENTRY e = *it;  // the handler may change the list
    e.target->Msg(static_cast<MSGID>(e.msg), 0);
  }
  return IM_RTN_NOTHING;
}
