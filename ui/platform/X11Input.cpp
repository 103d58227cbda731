// Keyboard state, hot keys, capture and cursors of the X11 back end.
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include "platform/KeyTableImpl.h"
#include "platform/X11PlatformImpl.h"

namespace wplat {

namespace {

// XCursorOf looks up ids from here on in m_cursors; lower ones are a shape number plus 1, and 0 is
// the hidden cursor.
constexpr CursorId kX11InputFirstImageCursor = 1000;

struct CursorName {
  const char* themeName;
  unsigned fontShape;  // where no cursor theme is installed
};
// SystemCursor indexes this by shape number, so the rows must stay in the order of the shape
// constants.
constexpr CursorName kCursorNames[kCursorShapeCount] = {
    {"left_ptr", XC_left_ptr},
    {"xterm", XC_xterm},
    {"watch", XC_watch},
    {"sb_v_double_arrow", XC_sb_v_double_arrow},
    {"sb_h_double_arrow", XC_sb_h_double_arrow},
    {"size_fdiag", XC_bottom_right_corner},
    {"size_bdiag", XC_bottom_left_corner},
    {"fleur", XC_fleur},
    {"hand2", XC_hand2},
    {"crossed_circle", XC_X_cursor},
    {"question_arrow", XC_question_arrow},
};

}  // namespace

// Alt is taken to be Mod1 here and in ModsFromState; the two must agree, or hot keys and events
// would disagree about Alt.
unsigned X11Platform::ModMask(uint32_t mods) const {
  return ((mods & kModShift) ? ShiftMask : 0u) | ((mods & kModCtrl) ? ControlMask : 0u) |
         ((mods & kModAlt) ? Mod1Mask : 0u);
}

uint32_t X11Platform::ModsFromState(unsigned state) const {
  return ((state & ShiftMask) ? kModShift : 0u) | ((state & ControlMask) ? kModCtrl : 0u) |
         ((state & Mod1Mask) ? kModAlt : 0u);
}

// The map holds 8 rows of max_keypermod keycodes, one row per modifier bit: NumLock found in row 4
// gives 1 << 4, which is Mod2Mask. The mask stays 0 if no row has the key.
void X11Platform::FindLockMasks() {
  m_numLockMask = 0;
  XModifierKeymap* map = XGetModifierMapping(m_dpy);
  if (!map) return;
  const KeyCode numLock = XKeysymToKeycode(m_dpy, XK_Num_Lock);
  // Unused slots in the map are 0, so a keyboard without NumLock (keycode 0) must not be searched
  // for.
  for (int mod = 0; mod < 8 && numLock; ++mod) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      if (map->modifiermap[mod * map->max_keypermod + k] == numLock) m_numLockMask = 1u << mod;
    }
  }
  XFreeModifiermap(map);
}

// A grab for each state of Caps Lock and NumLock, which would otherwise
// make the combination miss.
bool X11Platform::GrabHotKey(const HotKey& key, bool grab) {
  // Without a NumLock modifier the last two repeat the first two.
  const unsigned variants[] = {0, LockMask, m_numLockMask, LockMask | m_numLockMask};
  // With Ctrl (4) and NumLock on Mod2 (16), the masks grabbed are 4, 6, 20 and 22.
  const size_t count = m_numLockMask ? 4 : 2;
  X11ErrorTrap trap(m_dpy);
  for (size_t i = 0; i < count; ++i) {
    if (grab) {
      XGrabKey(m_dpy, static_cast<int>(key.keycode), key.mask | variants[i], m_root, False, GrabModeAsync,
               GrabModeAsync);
    } else {
      XUngrabKey(m_dpy, static_cast<int>(key.keycode), key.mask | variants[i], m_root);
    }
  }
  return !trap.Failed();
}

// A combination held under another id is refused; the same id is replaced. The old grab goes only
// once the new key has a keycode, but a grab that then fails leaves the id with no hot key.
bool X11Platform::RegisterHotKey(int32_t id, uint32_t mods, uint32_t vk) {
  for (auto& [other, key] : m_hotKeys) {
    if (other != id && key.mods == mods && key.vk == vk) return false;
  }
  KeyCode code = 0;
  for (const KeyRow& r : KeyRows()) {
    if (r.vk == vk && (code = XKeysymToKeycode(m_dpy, r.keysym)) != 0) break;
  }
  if (!code) return false;
  UnregisterHotKey(id);
  HotKey key{mods, vk, code, ModMask(mods)};
  // Some variants may have been granted before one failed, so all are released again.
  if (!GrabHotKey(key, true)) {
    // Another program holds the combination.
    GrabHotKey(key, false);
    return false;
  }
  m_hotKeys[id] = key;
  return true;
}

void X11Platform::UnregisterHotKey(int32_t id) {
  auto it = m_hotKeys.find(id);
  if (it == m_hotKeys.end()) return;
  // This releases the masks built from the present m_numLockMask, so it has to run before
  // FindLockMasks changes that, as the MappingNotify handling does.
  GrabHotKey(it->second, false);
  m_hotKeys.erase(it);
}

bool X11Platform::KeyDown(uint32_t vk) {
  if (vk == kVkLButton || vk == kVkRButton || vk == kVkMButton) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(m_dpy, m_root, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    return mask & (vk == kVkLButton ? Button1Mask : vk == kVkRButton ? Button3Mask : Button2Mask);
  }
  // While an input event is being handled, the modifiers are those TakeInputMods kept from it, not
  // those held by now. Left and right variants are still asked of the server.
  if (m_inputModsValid && (vk == kVkShift || vk == kVkControl || vk == kVkMenu))
    return m_inputMods & (vk == kVkShift ? kModShift : vk == kVkControl ? kModCtrl : kModAlt);
  char keys[32];
  XQueryKeymap(m_dpy, keys);
  for (const KeyRow& r : KeyRows()) {
    if (r.vk != vk && r.sideVk != vk) continue;
    const KeyCode code = XKeysymToKeycode(m_dpy, r.keysym);
    // One bit per keycode: keycode 50 is bit 2 of byte 6.
    if (code && (keys[code / 8] & (1 << (code % 8)))) return true;
  }
  return false;
}

bool X11Platform::SetCapture(WinId win) {
  XWin* w = Find(win);
  if (!w) return false;
  const unsigned mask =
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  // With owner_events False, pointer events are reported against this window wherever the pointer
  // is. m_capture is set only once the grab is granted, as Translate drops crossings while it is
  // set.
  if (XGrabPointer(m_dpy, w->xid, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) !=
      GrabSuccess)
    return false;
  m_capture = win;
  return true;
}

void X11Platform::ReleaseCapture() {
  if (!m_capture) return;
  m_capture = 0;
  XUngrabPointer(m_dpy, CurrentTime);
  XFlush(m_dpy);
}

bool X11Platform::PointerPos(int32_t* x, int32_t* y) {
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  return XQueryPointer(m_dpy, m_root, &root, &child, x, y, &wx, &wy, &mask);
}

bool X11Platform::MovePointer(int32_t x, int32_t y) {
  if (m_lost.load()) return false;
  XWarpPointer(m_dpy, None, m_root, 0, 0, 0, 0, x, y);
  XFlush(m_dpy);
  return true;
}

// Loaded at first use and kept. The id is shape + 1, so shape 0 gives 1 and 0 can mean failure.
CursorId X11Platform::SystemCursor(int32_t shape) {
  if (shape < 0 || shape >= kCursorShapeCount) return 0;
  Cursor& c = m_systemCursors[shape];
  if (!c) c = XcursorLibraryLoadCursor(m_dpy, kCursorNames[shape].themeName);
  if (!c) c = XCreateFontCursor(m_dpy, kCursorNames[shape].fontShape);
  return c ? static_cast<CursorId>(shape) + 1 : 0;
}

CursorId X11Platform::ImageCursor(const Pixels& px, int32_t hotX, int32_t hotY) {
  if (!ValidPixels(px) || hotX < 0 || hotY < 0 || hotX >= px.width || hotY >= px.height) return 0;
  XcursorImage* img = XcursorImageCreate(px.width, px.height);
  if (!img) return 0;
  img->xhot = static_cast<XcursorDim>(hotX);
  img->yhot = static_cast<XcursorDim>(hotY);
  // Xcursor wants premultiplied ARGB, top row first.
  for (int32_t y = 0; y < px.height; ++y) {
    // The source rows run bottom up: at height 32, y = 0 reads row 31.
    const uint8_t* row = px.bits + static_cast<size_t>(px.height - 1 - y) * px.rowBytes;
    for (int32_t x = 0; x < px.width; ++x) {
      const uint8_t* p = row + 4 * x;
      const uint32_t a = p[3];
      // Bytes are blue, green, red, alpha. Red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
      const uint32_t r = p[2] * a / 255, g = p[1] * a / 255, b = p[0] * a / 255;
      img->pixels[static_cast<size_t>(y) * px.width + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  const Cursor c = XcursorImageLoadCursor(m_dpy, img);
  XcursorImageDestroy(img);
  if (!c) return 0;
  const CursorId id = m_nextCursor++;
  m_cursors[id] = c;
  return id;
}

void X11Platform::FreeCursor(CursorId cursor) {
  auto it = m_cursors.find(cursor);
  if (it == m_cursors.end()) return;
  // The windows move to the arrow while the old id can still be looked up; system cursors are not
  // in m_cursors and never get here.
  if (m_cursorSet && m_cursor == cursor) SetCursor(SystemCursor(kCursorArrow));
  XFreeCursor(m_dpy, it->second);
  m_cursors.erase(it);
}

// Gives 0 for an unknown id, and for a system shape that SystemCursor has not loaded yet.
Cursor X11Platform::XCursorOf(CursorId cursor) const {
  if (cursor == 0) return m_hiddenCursor;
  if (cursor < kX11InputFirstImageCursor)
    return cursor <= kCursorShapeCount ? m_systemCursors[cursor - 1] : 0;
  auto it = m_cursors.find(cursor);
  return it == m_cursors.end() ? 0 : it->second;
}

// One cursor serves all windows. An id without a cursor leaves the current one in place.
void X11Platform::SetCursor(CursorId cursor) {
  if (cursor == 0 && !m_hiddenCursor) {
    XcursorImage* img = XcursorImageCreate(1, 1);
    if (img) {
      // Alpha 0 makes the single pixel fully transparent.
      img->pixels[0] = 0;
      m_hiddenCursor = XcursorImageLoadCursor(m_dpy, img);
      XcursorImageDestroy(img);
    }
  }
  const Cursor c = XCursorOf(cursor);
  if (!c) return;
  m_cursor = cursor;
  m_cursorSet = true;
  for (auto& [id, w] : m_wins) XDefineCursor(m_dpy, w.xid, c);
  XFlush(m_dpy);
}

}  // namespace wplat
