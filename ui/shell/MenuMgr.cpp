/*
 * Keeps menu bars as tables of items parsed from menu text, and runs the command of the item whose
 * accelerator a key press matches. Text comes from a file (OnLoad), straight from a caller, or
 * from the *.MNU entries of packs; these routes meet in OnParse, which builds a whole bar aside
 * and then puts it in place of the old one. OnParse cuts the text in place, so the items point
 * into their bar's own buffer. OnGetItems hands out the finished table and OnFindCmd searches it.
 */
#include <algorithm>
#include <new>
#include <string>

#include "shell/MakersImpl.h"
#include "shell/MenuMgrImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/LogMgr.h"
#include "tarnc/PackMgr.h"
#include "tarnc/RscMgr.h"
#include "tarnc/ScriptMgr.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr char16_t kArrowRight = u'\u2192';
constexpr char16_t kArrowLeft = u'\u2190';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal integer after blanks; the cursor stays put when there is none or
// it does not fit.
bool ScanInt(char16_t** cursor, int32_t* out) {
  char16_t* p = *cursor;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  if (!IsDigit(*p)) return false;
  int64_t v = 0;
  for (; IsDigit(*p); ++p) {
    v = v * 10 + (*p - u'0');
    // Checked at each digit, so v cannot overflow however long the number is. The limit applies
    // before the sign: -2147483647 is taken, -2147483648 is not.
    if (v > INT32_MAX) return false;
  }
  while (*p == u' ' || *p == u'\t') ++p;
  *out = static_cast<int32_t>(negative ? -v : v);
  *cursor = p;
  return true;
}

// The text up to the next comma (or the end) becomes a field of its own; the
// cursor moves behind the comma. False at the end of the text.
bool CutField(char16_t** cursor, char16_t** field) {
  char16_t* p = *cursor;
  *field = p;
  while (*p && *p != u',') ++p;
  if (!*p) {
    *cursor = p;
    return false;
  }
  *p = 0;
  *cursor = p + 1;
  return true;
}

// Only the text is folded to capitals, so word must be given in capitals. Both must run out
// together: neither CTR nor CTRLS matches CTRL.
bool MatchWord(const char16_t* p, const char16_t* end, const char16_t* word) {
  for (; p < end && *word; ++p, ++word) {
    char16_t c = *p;
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c != *word) return false;
  }
  return p == end && !*word;
}

IMObject* MakeMenuMgrObject() { return MakeMenuMgr(); }

}  // namespace

namespace shell {
static const WinMgrMaker kMenuMgr(hMenuMgr, &MakeMenuMgrObject);
}  // namespace shell

IMObject* MakeMenuMgr() {
  auto* mgr = new (std::nothrow) CMenuMgr;
  if (!mgr) return nullptr;
  // The new object is named as the receiver, so this does not depend on the hMenuMgr slot being
  // filled yet.
  if (IMObject* packs = pgp[hPackMgr]) {
    MSGS_PackEnum r{nullptr, mgr, MSG_PackOnPack};
    packs->Msg(MSG_PackEnum, MpPtr(&r));
  }
  return mgr;
}

CMenuMgr::~CMenuMgr() {
  for (Bar& bar : m_bars) Empty(&bar);
  // Another manager may hold the slot by now; only this object's own entry is cleared.
  if (pgp[hMenuMgr] == this) pgp[hMenuMgr] = nullptr;
}

void* CMenuMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_MenuLoad:
      return OnLoad(MPARMPTR(const MSGS_SysOnFile*));
    case MSG_MenuParse:
      return OnParse(MPARMPTR(const char16_t*));
    case MSG_MenuParseText:
      return OnParseText(MPARMPTR(const uint8_t*));
    case MSG_MenuGetItems:
      // The parameter carries the bar number itself, not a pointer.
      return OnGetItems(static_cast<int32_t>(static_cast<uint32_t>(mp)));
    case MSG_MenuFindCmd:
      return OnFindCmd(MPARMPTR(const MSGS_MenuFindCmd*));
    case MSG_PackOnPack:
      return OnPack(MPARMPTR(const uint8_t*));
    case MSG_PackOnFile:
      return OnPackFile(MPARMPTR(const MSGS_PackOnFile*));
  }
  return nullptr;
}

void CMenuMgr::Empty(Bar* bar) {
  for (MENUITEM& item : bar->items)
    if (item.image && !(item.flags & MENUF_RSCIMAGE)) item.image->Release();
  bar->items.clear();
  bar->text.clear();
}

// Answers 1 only when the bar was installed with every item line complete; a 0 can also mean that
// it was installed with some lines cut short.
void* CMenuMgr::OnLoad(const MSGS_SysOnFile* file) {
  if (!file || !file->path || !(file->flags & SYS_ENUM_FILE)) return RtnInt(0);
  auto* svc = GPObj<IServices>(hServices);
  IMObject* sys = pgp[hSystemM];
  if (!svc || !sys) return RtnInt(0);
  char16_t path[SVC_MAX_PATH + 1] = {};
  if (std::char_traits<char16_t>::length(file->path) >= SVC_MAX_PATH) return RtnInt(0);
  svc->SvcExpandPath(path, file->path);
  if (!AsBool(sys->Msg(MSG_SysFileExists, MpPtr(path)))) return RtnInt(0);
  if (IMObject* log = pgp[hLogMgr]) {
    MSGS_LogLine line{u"Loading .mnu file: ", path};
    log->Msg(MSG_LogLine, MpPtr(&line));
  }
  IStr* text = svc->SvcReadTextFile(path);
  if (!text) return RtnInt(0);
  void* answer = OnParse(text->StrPtr());
  text->Release();
  return answer;
}

// A first line of "3 Drawing tools" selects bar 3. A number outside 1 to MENU_BAR_LAST is refused
// before the bars are touched.
void* CMenuMgr::OnParse(const char16_t* text) {
  if (!text) return RtnInt(0);
  // The bar number on the first line; the rest of that line describes the bar.
  std::u16string first(text, std::find_if(text, text + std::char_traits<char16_t>::length(text),
                                          [](char16_t c) { return c == u'\r' || c == u'\n'; }));
  char16_t* cursor = first.data();
  int32_t number = 0;
  if (!ScanInt(&cursor, &number) || number < 1 || number > MENU_BAR_LAST) return RtnInt(0);
  const char16_t* rest = text + first.size();
  if (*rest == u'\r') ++rest;
  if (*rest == u'\n') ++rest;

  Bar fresh;
  fresh.text.assign(rest, rest + std::char_traits<char16_t>::length(rest));
  fresh.text.push_back(0);
  bool complete = true;
  // Cuts the buffer into terminated lines; CR, LF and CR LF each end one. Blank lines and those
  // starting with a slash are skipped. The buffer must not grow from here on, as the items keep
  // pointers into it.
  for (char16_t* p = fresh.text.data(); *p;) {
    char16_t* line = p;
    while (*p && *p != u'\r' && *p != u'\n') ++p;
    if (*p == u'\r' && p[1] == u'\n') *p++ = 0;
    if (*p) *p++ = 0;
    if (!*line || *line == u'/') continue;
    MENUITEM item{};
    if (!ParseItem(line, &item)) complete = false;
    // A line without a menu number of its own is dropped: menu 0 ends the table.
    if (item.menu > 0) fresh.items.push_back(item);
  }
  fresh.items.push_back(MENUITEM{});
  Bar& bar = m_bars[static_cast<size_t>(number)];
  // The old images must be released before the assignment drops their pointers. Moving the vectors
  // hands over their storage, so the new items' pointers into the text stay valid.
  Empty(&bar);
  bar = std::move(fresh);
  return RtnInt(complete ? 1 : 0);
}

// The fields are menu, link, kind, label with an optional tab and accelerator, image, command. The
// command takes the rest of the line, commas included: "2,0,1,Save,disk,run a,b" has the command
// "run a,b". A line that stops early keeps the fields read so far.
bool CMenuMgr::ParseItem(char16_t* line, MENUITEM* item) {
  char16_t* p = line;
  if (!ScanInt(&p, &item->menu) || item->menu < 1) {
    item->menu = 0;
    return false;
  }
  if (!*p) return true;  // a separator
  if (*p++ != u',' || !ScanInt(&p, &item->link) || *p++ != u',' || !ScanInt(&p, &item->kind) || *p++ != u',')
    return false;
  if (*p == u'>') *p = kArrowRight;
  if (*p == u'<') *p = kArrowLeft;
  char16_t* image = nullptr;
  const bool labelEnded = CutField(&p, &item->label);
  char16_t* tab = item->label;
  while (*tab && *tab != u'\t') ++tab;
  if (*tab) {
    *tab = 0;
    item->accelText = tab + 1;
    ParseAccel(item->accelText, item);
  }
  if (!labelEnded) return false;
  const bool imageEnded = CutField(&p, &image);
  if (*image) FindImage(image, item);
  if (!imageEnded) return false;
  item->command = p;
  return true;
}

// The key follows the last plus that has text behind it: Ctrl+Shift+S gives S, and Ctrl++ gives
// the plus itself. Unknown words before it are ignored.
void CMenuMgr::ParseAccel(const char16_t* text, MENUITEM* item) {
  const char16_t* key = text;
  for (const char16_t* p = text; *p; ++p)
    if (*p == u'+' && p[1]) key = p + 1;
  // Only modifier words before the key count.
  for (const char16_t* word = text; word < key;) {
    const char16_t* end = word;
    while (*end != u'+') ++end;
    if (MatchWord(word, end, u"CTRL")) item->flags |= MENUF_CTRL;
    if (MatchWord(word, end, u"SHIFT")) item->flags |= MENUF_SHIFT;
    if (MatchWord(word, end, u"ALT")) item->flags |= MENUF_ALT;
    word = end + 1;
  }
  if (key[0] == u'^' && key[1]) {
    // The low five bits give the control code: ^C (0x43) becomes 3.
    item->key = key[1] & 0x1F;
    item->flags |= MENUF_CTRL;
  } else if (key[0] == u'F' || key[0] == u'f') {
    // Two digits are tried first, so F12 becomes 0xF10C and is not taken for F1. F5 becomes
    // 0xF105.
    if (key[1] == u'1' && IsDigit(key[2]))
      item->key = static_cast<uint16_t>(0xF10A + (key[2] - u'0'));
    else if (IsDigit(key[1]))
      item->key = static_cast<uint16_t>(0xF100 + (key[1] - u'0'));
    else
      item->key = u'F';
  } else {
    item->key = key[0];
  }
}

// Tries the packs, then the resource folder, then a resource number. The extension is cut only for
// the last step, since the file lookup needs it: 12.bmp ends as resource 12. The cut name stays in
// imageText even when it is no number.
void CMenuMgr::FindImage(char16_t* name, MENUITEM* item) {
  if (IMObject* packs = pgp[hPackMgr]) {
    MSGS_PackLoadImage r{nullptr, name};
    if ((item->image = static_cast<IImage*>(packs->Msg(MSG_PackLoadImage, MpPtr(&r))))) return;
  }
  IMObject* rsc = pgp[hRscMgr];
  IMObject* sys = pgp[hSystemM];
  const auto* folder = rsc ? static_cast<const char16_t*>(rsc->Msg(MSG_RscGetText, 0)) : nullptr;
  if (folder && *folder && sys) {
    std::u16string path(folder);
    if (path.back() != u'/') path += u'/';
    path += name;
    // Outside the path limit there is no such file to look for.
    if (path.size() < SVC_MAX_PATH && AsBool(sys->Msg(MSG_SysFileExists, MpPtr(path.c_str()))) &&
        (item->image = MakeImage(path.c_str())))
      return;
  }
  auto* svc = GPObj<IServices>(hServices);
  if (char16_t* ext = svc ? svc->SvcFindExt(name) : nullptr; ext && *ext == u'.') *ext = 0;
  item->imageText = name;
  char16_t* p = name;
  int32_t n = 0;
  if (ScanInt(&p, &n) && !*p && rsc) {
    item->image =
        static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, static_cast<MPPTR>(static_cast<uint32_t>(n))));
    item->flags |= MENUF_RSCIMAGE;
  }
}

void* CMenuMgr::OnParseText(const uint8_t* text) {
  auto* svc = GPObj<IServices>(hServices);
  if (!text || !svc) return RtnInt(0);
  if (IStr* s = svc->SvcTextToStr(text)) {
    OnParse(s->StrPtr());
    s->Release();
  }
  return RtnInt(0);
}

// The table is valid until the bar is parsed again or the manager is destroyed. A bar that was not
// loaded answers null.
void* CMenuMgr::OnGetItems(int32_t bar) {
  if (bar < 1 || bar > MENU_BAR_LAST || m_bars[static_cast<size_t>(bar)].items.empty()) return nullptr;
  return m_bars[static_cast<size_t>(bar)].items.data();
}

// The first item that fits decides. Only the modifiers an item asks for are tested, so others held
// down do not prevent a match; without a window manager, items with modifiers do not match.
void* CMenuMgr::OnFindCmd(const MSGS_MenuFindCmd* r) {
  // Items without an accelerator have key 0, which no key press matches.
  if (!r || r->key == 0 || !OnGetItems(r->bar)) return RtnInt(0);
  IMObject* wm = pgp[hWinMgr];
  auto down = [wm](MSGID id) { return wm && AsBool(wm->Msg(id, 0)); };
  for (const MENUITEM& item : m_bars[static_cast<size_t>(r->bar)].items) {
    if (item.menu == 0) break;
    if (item.key != r->key) continue;
    if ((item.flags & MENUF_SHIFT) && !down(MSG_WMgrIsShiftDown)) continue;
    if ((item.flags & MENUF_CTRL) && !down(MSG_WMgrIsCtrlDown)) continue;
    if ((item.flags & MENUF_ALT) && !down(MSG_WMgrIsAltDown)) continue;
    if (!item.command || !*item.command) return RtnInt(0);
    if (IMObject* scripts = pgp[hScriptMgr]) scripts->Msg(MSG_ScriptRunText, MpPtr(item.command));
    return RtnInt(1);
  }
  return RtnInt(0);
}

void* CMenuMgr::OnPack(const uint8_t* pack) {
  IMObject* packs = pgp[hPackMgr];
  if (!pack || !packs) return RtnInt(0);
  MSGS_PackEnumFiles r{pack, u"*.MNU", this};
  packs->Msg(MSG_PackEnumFiles, MpPtr(&r));
  return RtnInt(0);
}

void* CMenuMgr::OnPackFile(const MSGS_PackOnFile* r) {
  // Compressed entries are not menus; a stored entry carries no terminator.
  if (!r || !r->data || r->stored < 0 || r->stored != r->original) return RtnInt(0);
  const auto* data = static_cast<const uint8_t*>(r->data);
  std::vector<uint8_t> text(data, data + r->stored);
  // Four zero bytes end the text whether its characters take one, two or four bytes.
  text.resize(text.size() + 4, 0);
  return OnParseText(text.data());
}
