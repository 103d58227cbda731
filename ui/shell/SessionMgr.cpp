/*
 * Holds the session settings in one record, m_set, whose address other code reads directly. The
 * constructor fills in defaults and then loads session.ini over them; the destructor writes the
 * file back if saving was allowed and the load was not skipped. One table of keys and field
 * offsets drives both ReadText and BuildText, so the two stay in step, and lines with unknown keys
 * are carried through unchanged. A second table lists the fields for the property page, which gets
 * pointers into the same record. The default font is held as both name and index, and the font
 * methods keep the two matched.
 */
#include <cstdint>
#include <cstring>
#include <new>

#include "shell/MakersImpl.h"
#include "shell/SessionMgrImpl.h"
#include "tarnc/Metadata.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/Font.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace {

// Says how the bytes at a key's offset are read and written. KK_FONT is read like KK_STR, but its
// name is refreshed from the font index before it is written.
enum KEYKIND : uint8_t { KK_INT, KK_DBL, KK_STR, KK_FONT };

// The kind must fit the field's real type, because the value is copied by offset without further
// checks. Keys are in capitals, since only the file's line is folded.
struct SessKey {
  const char16_t* key;  // with its "="
  KEYKIND kind;
  size_t offset;
};

// In the order the writer puts them.
constexpr SessKey kKeys[] = {
    {u"RBTYPE=", KK_INT, offsetof(SESSSETTINGS, rbType)},
    {u"MBTYPE=", KK_INT, offsetof(SESSSETTINGS, mbType)},
    {u"MAINMENU=", KK_INT, offsetof(SESSSETTINGS, mainMenu)},
    {u"SAVECOMPRESSED=", KK_INT, offsetof(SESSSETTINGS, saveCompressed)},
    {u"EDITREDRAW=", KK_INT, offsetof(SESSSETTINGS, editRedraw)},
    {u"OBJACTIONS=", KK_INT, offsetof(SESSSETTINGS, objActions)},
    {u"CVTMERGELAYER=", KK_INT, offsetof(SESSSETTINGS, cvtMergeLayer)},
    {u"ROLLOVERALWAYS=", KK_INT, offsetof(SESSSETTINGS, rolloverAlways)},
    {u"ROLLOVERDRAG=", KK_INT, offsetof(SESSSETTINGS, rolloverDrag)},
    {u"ROLLOVERDELAY=", KK_INT, offsetof(SESSSETTINGS, rolloverDelay)},
    {u"UNTITLEDDOCWINS=", KK_INT, offsetof(SESSSETTINGS, untitledDocWins)},
    {u"TTWAITMS=", KK_INT, offsetof(SESSSETTINGS, ttWaitMs)},
    {u"TTSHOWMS=", KK_INT, offsetof(SESSSETTINGS, ttShowMs)},
    {u"ASAVEMIN=", KK_DBL, offsetof(SESSSETTINGS, autoSaveMin)},
    {u"DFLTFONT=", KK_FONT, offsetof(SESSSETTINGS, defaultFont)},
    {u"CANANIMATE=", KK_INT, offsetof(SESSSETTINGS, canAnimate)},
    {u"CVTOLDENTS=", KK_INT, offsetof(SESSSETTINGS, cvtOldEnts)},
    {u"ANTIALIASING=", KK_INT, offsetof(SESSSETTINGS, antialiasing)},
    {u"PSMENUWIDTH=", KK_INT, offsetof(SESSSETTINGS, psMenuWidth)},
    {u"UIDOC=", KK_STR, offsetof(SESSSETTINGS, uiDoc)},
    {u"INSIDETOOLBARS=", KK_INT, offsetof(SESSSETTINGS, insideToolbars)},
    {u"CLIPBDWIDTH=", KK_INT, offsetof(SESSSETTINGS, clipWidth)},
    {u"CLIPBDHEIGHT=", KK_INT, offsetof(SESSSETTINGS, clipHeight)},
    {u"NEWSDATE=", KK_STR, offsetof(SESSSETTINGS, newsDate)},
    {u"UISTYLENAME=", KK_STR, offsetof(SESSSETTINGS, uiStyleName)},
    {u"TEXTHEIGHT=", KK_INT, offsetof(SESSSETTINGS, textHeight)},
    {u"WEEKSTARTS=", KK_INT, offsetof(SESSSETTINGS, weekStart)},
    {u"SYSFILEDLGS=", KK_INT, offsetof(SESSSETTINGS, sysFileDlgs)},
};
// Any line that begins with these letters stops the reader, so no key may start with them.
constexpr char16_t kEnd[] = u"END";
constexpr char16_t kSessionPath[] = u"%UserAppData/session.ini";

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Whether the line starts with key, case ignored; n is the key's length.
bool StartsWithKey(const char16_t* line, size_t len, const char16_t* key, size_t* n) {
  // The length goes out only on a match: "TtWaitMs=250" matches TTWAITMS= with 9, which is where
  // the value starts.
  size_t k = 0;
  for (; key[k]; ++k)
    if (k >= len || Upper(line[k]) != key[k]) return false;
  *n = k;
  return true;
}

bool CtrlDown() {
  IMObject* wm = pgp[hWinMgr];
  // Without a window manager the key counts as up, so the settings are loaded.
  return wm && AsBool(wm->Msg(MSG_WMgrIsCtrlDown, 0));
}

// The caller releases the answer, which is null when no string could be made.
IStr* Expanded(const char16_t* path) {
  IStr* s = MakeStr(path);
  if (s) s->StrExpandPath();
  return s;
}

// The rows of the "Session Data" page, in their order. A heading opens a
// level; the fields after it lie one level deeper until the next heading.
constexpr int32_t kHeading = 199;
// Each name ends with a zero and an empty name ends the list; the literal's own terminator
// supplies that last zero.
constexpr char16_t kRightBtnNames[] = u"Enter\0Circular Menu\0Standard Menu\0";
constexpr char16_t kMiddleBtnNames[] = u"Dynamic Pan\0Wheel Zoom Only\0";
constexpr char16_t kWeekNames[] = u"Sunday\0Monday\0";
// Runs parallel to the names and ends with -1, so -1 cannot be a choice.
constexpr int32_t kRightBtnValues[] = {0, 1, 2, -1};
constexpr int32_t kMiddleBtnValues[] = {0, 1, -1};
constexpr int32_t kWeekValues[] = {0, 1, -1};
// Zero cannot mark a missing field, because startTime lies at offset 0.
constexpr size_t kNoField = SIZE_MAX;

struct SessRow {
  const char16_t* name;
  int32_t type;  // kHeading for a heading
  size_t offset;
  const char16_t* names;
  const int32_t* values;
  int32_t flags;
};

// Default_Font has no names here because they are known only at run time; OnEnumData supplies
// them.
constexpr SessRow kSessionMgrRows[] = {
    {u"Controls", kHeading, kNoField, nullptr, nullptr, 0},
    {u"Untitled_Windows", ENTDATA_BOOL, offsetof(SESSSETTINGS, untitledDocWins), nullptr, nullptr, 0},
    {u"System_File_Dlgs", ENTDATA_BOOL, offsetof(SESSSETTINGS, sysFileDlgs), nullptr, nullptr, 0},
    {u"Inside_Toolbars", ENTDATA_BOOL, offsetof(SESSSETTINGS, insideToolbars), nullptr, nullptr, 0},
    {u"Right_Btn", ENTDATA_ENUM, offsetof(SESSSETTINGS, rbType), kRightBtnNames, kRightBtnValues, 0},
    {u"Middle_Btn", ENTDATA_ENUM, offsetof(SESSSETTINGS, mbType), kMiddleBtnNames, kMiddleBtnValues, 0},
    {u"Main_Menu", ENTDATA_BOOL, offsetof(SESSSETTINGS, mainMenu), nullptr, nullptr, 0},
    {u"UI_Document", ENTDATA_STG, offsetof(SESSSETTINGS, uiDoc), nullptr, nullptr, 0},
    {u"Default_Font", ENTDATA_ENUM, offsetof(SESSSETTINGS, defaultFontIndex), nullptr, nullptr, 0},
    {u"Text_Height", ENTDATA_UINT, offsetof(SESSSETTINGS, textHeight), nullptr, nullptr, 0},
    {u"Behavior", kHeading, kNoField, nullptr, nullptr, 0},
    {u"AutoSaveMin", ENTDATA_DBL, offsetof(SESSSETTINGS, autoSaveMin), nullptr, nullptr, 0},
    {u"RolloverAlways", ENTDATA_BOOL, offsetof(SESSSETTINGS, rolloverAlways), nullptr, nullptr, 0},
    {u"RolloverDrag", ENTDATA_BOOL, offsetof(SESSSETTINGS, rolloverDrag), nullptr, nullptr, 0},
    {u"RolloverDelay", ENTDATA_UINT, offsetof(SESSSETTINGS, rolloverDelay), nullptr, nullptr, 0},
    {u"TTWaitMs", ENTDATA_UINT, offsetof(SESSSETTINGS, ttWaitMs), nullptr, nullptr, 0},
    {u"TTShowMs", ENTDATA_UINT, offsetof(SESSSETTINGS, ttShowMs), nullptr, nullptr, 0},
    {u"ObjActions", ENTDATA_BOOL, offsetof(SESSSETTINGS, objActions), nullptr, nullptr, 0},
    {u"Options", kHeading, kNoField, nullptr, nullptr, 0},
    {u"SaveCompressed", ENTDATA_BOOL, offsetof(SESSSETTINGS, saveCompressed), nullptr, nullptr, 0},
    {u"CvtMergeLayer", ENTDATA_BOOL, offsetof(SESSSETTINGS, cvtMergeLayer), nullptr, nullptr, 0},
    {u"CvtOldEnts", ENTDATA_BOOL, offsetof(SESSSETTINGS, cvtOldEnts), nullptr, nullptr, 0},
    {u"Effects", kHeading, kNoField, nullptr, nullptr, 0},
    {u"EditRedraw", ENTDATA_BOOL, offsetof(SESSSETTINGS, editRedraw), nullptr, nullptr, 0},
    {u"CanAnimate", ENTDATA_BOOL, offsetof(SESSSETTINGS, canAnimate), nullptr, nullptr, 0},
    {u"Antialiasing", ENTDATA_BOOL, offsetof(SESSSETTINGS, antialiasing), nullptr, nullptr, 0},
    {u"Preferences", kHeading, kNoField, nullptr, nullptr, 0},
    {u"Week_Starts", ENTDATA_ENUM, offsetof(SESSSETTINGS, weekStart), kWeekNames, kWeekValues, 0},
    {u"Information", kHeading, kNoField, nullptr, nullptr, MDF_RO},
    {u"startTime", ENTDATA_TIME, offsetof(SESSSETTINGS, startTime), nullptr, nullptr, MDF_RO},
};

IMObject* MakeSessionMgrObj() { return MakeSessionMgr(); }
const shell::WinMgrMaker kMaker(hSessionMgr, &MakeSessionMgrObj);

}  // namespace

IMObject* MakeSessionMgr() {
  auto* m = new (std::nothrow) CSessionMgr();
  // The slot is filled only after the constructor has returned, so whatever the load inside it
  // calls cannot reach this manager through the slot yet.
  if (m) pgp[hSessionMgr] = m;
  return m;
}

CSessionMgr::CSessionMgr() {
  m_set.startTime = Now();
  m_set.rbType = 1;
  m_set.mbType = 1;
  m_set.mainMenu = 1;
  m_set.editRedraw = 1;
  m_set.objActions = 1;
  m_set.reserved2 = 1;
  m_set.rolloverAlways = 1;
  m_set.rolloverDrag = 1;
  m_set.rolloverDelay = 800;
  m_set.cvtMergeLayer = 1;
  m_set.ttWaitMs = 200;
  m_set.ttShowMs = 2500;
  m_set.autoSaveMin = 1.0;
  m_set.defaultFont = MakeStr(u"trebuc.ttf");
  m_set.defaultFontIndex = 2;
  m_set.cvtOldEnts = 1;
  m_set.antialiasing = 1;
  m_set.uiDoc = MakeStr(u"%Documents/ui.vmdwg");
  m_set.insideToolbars = 1;
  m_set.sysFileDlgs = 1;
  m_set.clipWidth = 500;
  m_set.clipHeight = 400;
  m_set.newsDate = MakeStr(u"12-27-09");
  m_set.uiStyleName = MakeStr(u"Default");
  m_set.textHeight = 18;
  m_set.noSave = 1;
  // The loading and font code uses these four strings without testing them, so a failed one is
  // replaced by an empty string.
  if (!m_set.defaultFont) m_set.defaultFont = MakeStr();
  if (!m_set.uiDoc) m_set.uiDoc = MakeStr();
  if (!m_set.newsDate) m_set.newsDate = MakeStr();
  if (!m_set.uiStyleName) m_set.uiStyleName = MakeStr();
  // Must come last: the file's values replace the defaults, and keys it lacks leave them standing.
  OnLoad();
}

CSessionMgr::~CSessionMgr() {
  // Saving needs MSG_SessAllowSave first. After a skipped load the record does not hold the file's
  // values, and writing it would replace the user's settings.
  if (m_set.noSave == 0 && !m_skipped) {
    IStr* text = BuildText();
    auto* svc = GPObj<IServices>(hServices);
    IStr* path = Expanded(kSessionPath);
    if (text && svc && path) svc->SvcWriteTextFile(path->StrPtr(), text);
    if (path) path->Release();
    if (text) text->Release();
  }
  // Released only now, because BuildText reads these strings.
  for (IStr* s : {m_set.defaultFont, m_set.uiDoc, m_set.newsDate, m_set.uiStyleName})
    if (s) s->Release();
  if (pgp[hSessionMgr] == this) pgp[hSessionMgr] = nullptr;
}

void* CSessionMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SessGetSettings:
      // The live record, not a copy: a reader that keeps the address sees later changes.
      return &m_set;
    case MSG_SessGetElapsed:
      return OnGetElapsed(MPARMPTR(int32_t*));
    case MSG_SessToTime:
      return OnToTime(MPARMPTR(MSGS_SessToTime*));
    case MSG_SessGetCvtMergeLayer:
      return RtnInt(m_set.cvtMergeLayer);
    case MSG_SessLoad:
      return OnLoad();
    case MSG_SessAllowSave:
      m_set.noSave = 0;
      return nullptr;
    case MSG_SessGetDefaultFont:
      return OnGetDefaultFont();
    case MSG_SessResolveFont:
      return OnResolveFont();
    case MSG_SessSetDefaultFont:
      return OnSetDefaultFont(MPARMPTR(const char16_t*));
    case MSG_EntDataChanged:
      return OnEntDataChanged(MPARMPTR(void*));
    case MSG_MDMHasProps:
      return RtnInt(1);
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    default:
      return nullptr;
  }
}

int64_t CSessionMgr::Now() {
  int64_t t = 0;
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysGetTime, MpPtr(&t));
  return t;
}

// The clock difference is divided by 1000000 and cut down: 25999999 gives 25. OnToTime goes the
// other way and turns 25 into the start time plus 25000000.
void* CSessionMgr::OnGetElapsed(int32_t* out) {
  if (out) *out = static_cast<int32_t>((Now() - m_set.startTime) / 1000000);
  return nullptr;
}

void* CSessionMgr::OnToTime(MSGS_SessToTime* r) {
  // Widened before the multiplication, since a count of 2148 would already overflow 32 bits.
  if (r && r->tenths && r->out) *r->out = m_set.startTime + int64_t{*r->tenths} * 1000000;
  return nullptr;
}

void* CSessionMgr::OnLoad() {
  // Holding Ctrl leaves the file unread and, through m_skipped, unwritten. Each load decides this
  // anew.
  m_skipped = CtrlDown();
  if (m_skipped) return nullptr;
  auto* svc = GPObj<IServices>(hServices);
  IStr* path = Expanded(kSessionPath);
  if (!svc || !path) {
    if (path) path->Release();
    return nullptr;
  }
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogText log{u"Loading session.ini file: "};
    sys->Msg(MSG_LogText, MpPtr(&log));
    MSGS_LogText name{path->StrPtr()};
    sys->Msg(MSG_LogText, MpPtr(&name));
  }
  IStr* text = svc->SvcReadTextFile(path->StrPtr());
  path->Release();
  // Without a file the current values stay and the style manager is not told.
  if (!text) return nullptr;
  ReadText(text);
  text->Release();
  // A stored delay of 1 stands for 400; other values are used as read.
  if (m_set.rolloverDelay == 1) m_set.rolloverDelay = 400;
  if (IMObject* styles = pgp[hUIStyleMgr]) styles->Msg(MSG_UIStyleSelect, MpPtr(m_set.uiStyleName->StrPtr()));
  return nullptr;
}

void CSessionMgr::ReadText(IStr* text) {
  const char16_t* t = text->StrPtr();
  const size_t n = t ? text->StrLen() : 0;
  // A second load would otherwise add the same unknown lines again, and they would be written
  // twice.
  m_unknown.clear();
  auto* base = reinterpret_cast<uint8_t*>(&m_set);
  for (size_t pos = 0; pos < n;) {
    size_t end = pos;
    while (end < n && t[end] != u'\n' && t[end] != u'\r') ++end;
    const char16_t* line = t + pos;
    const size_t len = end - pos;
    // Skips the whole run of line ends, so CR LF counts as one break and blank lines are not kept.
    size_t next = end;
    while (next < n && (t[next] == u'\n' || t[next] == u'\r')) ++next;
    pos = next;
    size_t keyLen = 0;
    if (StartsWithKey(line, len, kEnd, &keyLen)) break;
    const SessKey* found = nullptr;
    for (const SessKey& k : kKeys)
      if (StartsWithKey(line, len, k.key, &keyLen)) {
        found = &k;
        break;
      }
    if (!found) {
      // Kept word for word for BuildText. A known key with a bad value is not kept here; its field
      // just stays as it was.
      if (len) m_unknown.emplace_back(line, len);
      continue;
    }
    IStr* value = MakeStr(line + keyLen, static_cast<uint32_t>(len - keyLen));
    if (!value) continue;
    value->StrRewind();
    void* field = base + found->offset;
    switch (found->kind) {
      case KK_INT: {
        // The fields are int32 and read unsigned: a value beyond INT32_MAX
        // would turn negative and be written back as a text this reader
        // refuses, so it is no value and the field keeps its own.
        uint32_t v = 0;
        if (value->StrParseUInt(&v) && v <= static_cast<uint32_t>(INT32_MAX)) {
          const auto n = static_cast<int32_t>(v);
          std::memcpy(field, &n, sizeof n);
        }
        break;
      }
      case KK_DBL: {
        double v = 0;
        if (value->StrParseDouble(&v)) std::memcpy(field, &v, sizeof v);
        break;
      }
      case KK_STR:
      case KK_FONT: {
        // Read into a scratch string so that a bad value leaves the field as it was.
        IStr* got = MakeStr();
        if (got && value->StrParseQuoted(&got)) {
          // The record keeps its own string object and only the text in it is set, so got is
          // released separately.
          IStr* target = nullptr;
          std::memcpy(&target, field, sizeof target);
          target->StrSetStr(got);
        }
        if (got) got->Release();
        break;
      }
    }
    value->Release();
  }
}

// Writes one line per key in table order, in the form ReadText takes back. The caller releases the
// answer, null when no string could be made.
IStr* CSessionMgr::BuildText() {
  IStr* out = MakeStr();
  if (!out) return nullptr;
  const auto* base = reinterpret_cast<const uint8_t*>(&m_set);
  for (const SessKey& k : kKeys) {
    out->StrAppend(k.key);
    const void* field = base + k.offset;
    switch (k.kind) {
      case KK_INT: {
        int32_t v = 0;
        std::memcpy(&v, field, sizeof v);
        out->StrAppendInt(v);
        break;
      }
      case KK_DBL:
        out->StrAppendDouble(static_cast<const double*>(field));
        break;
      case KK_FONT:
        // Asks by index, so the name written belongs to the font now chosen; without a font
        // registry the stored name is written.
        out->StrAppendQuoted(static_cast<const char16_t*>(OnGetDefaultFont()));
        break;
      case KK_STR: {
        IStr* s = nullptr;
        std::memcpy(&s, field, sizeof s);
        out->StrAppendQuoted(s->StrPtr() ? s->StrPtr() : u"");
        break;
      }
    }
    out->StrAppendChar(u'\n');
  }
  // These must stand before END, where the reader stops.
  for (const std::u16string& line : m_unknown) {
    out->StrAppendN(line.data(), static_cast<uint32_t>(line.size()));
    out->StrAppendChar(u'\n');
  }
  out->StrAppend(kEnd);
  out->StrAppendChar(u'\n');
  return out;
}

namespace {
IStrList* FontNames() {
  IMObject* fonts = pgp[hIntFontMgr];
  return fonts ? static_cast<IStrList*>(fonts->Msg(IntFontMgrMsg::MSG_FontGetFaceNames, 0)) : nullptr;
}
}  // namespace

// The index rules: when the registry has a name for it, that name replaces the stored one. A name
// just read from the file must therefore go through OnResolveFont first, or it is overwritten
// here. The answer is not null and points into the record's own string.
void* CSessionMgr::OnGetDefaultFont() {
  if (IStrList* names = FontNames())
    if (m_set.defaultFontIndex >= 0)
      if (const char16_t* name = names->SLGet(static_cast<uint32_t>(m_set.defaultFontIndex)))
        m_set.defaultFont->StrSet(name);
  const char16_t* p = m_set.defaultFont->StrPtr();
  return const_cast<char16_t*>(p ? p : u"");
}

void* CSessionMgr::OnResolveFont() {
  IStrList* names = FontNames();
  if (!names) return nullptr;
  const int32_t pos = static_cast<int32_t>(names->SLFind(m_set.defaultFont->StrPtr()));
  // SLFind counts from 1 and the index from 0: position 3 gives index 2. A name not found gives
  // index 0, the first font.
  m_set.defaultFontIndex = pos > 0 ? pos - 1 : 0;
  return nullptr;
}

void* CSessionMgr::OnSetDefaultFont(const char16_t* name) {
  if (!name) return nullptr;
  m_set.defaultFont->StrSet(name);
  // The index must follow at once, or the next OnGetDefaultFont would put the old name back.
  return OnResolveFont();
}

// Fields are told apart by their address in the record, the same pointers OnEnumData hands out.
// Only these two need an action.
void* CSessionMgr::OnEntDataChanged(void* field) {
  if (field == &m_set.mainMenu) {
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WinOpen, 0);
  } else if (field == &m_set.uiDoc) {
    if (IMObject* tools = pgp[hToolsMgr]) tools->Msg(MSG_CmdToolsChanged, MpPtr(m_set.uiDoc->StrPtr()));
  }
  return nullptr;
}

void* CSessionMgr::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r || !r->svc || !r->ctx) return IM_RTN_NOTHING;
  // The font choice lists the registry's names as a list of terminated
  // texts ended by an empty one; it lives here while the rows point at it.
  OnResolveFont();
  // Rebuilt as a member, since the row holds a pointer into it after this code moves on. Two fonts
  // give "A", zero, "B", zero, zero.
  m_fontNames.clear();
  if (IStrList* names = FontNames())
    for (uint32_t i = 0, n = names->SLCount(); i < n; ++i)
      if (const char16_t* name = names->SLGet(i)) {
        if (!*name) continue;
        m_fontNames += name;
        m_fontNames += u'\0';
      }
  m_fontNames += u'\0';
  MDCONTEXT* ctx = r->ctx;
  auto* base = reinterpret_cast<uint8_t*>(&m_set);
  bool nested = false;
  for (const SessRow& row : kSessionMgrRows) {
    // A heading closes the level of the one before it, so all headings lie at the depth ctx came
    // in with and their fields one deeper.
    if (row.type == kHeading && nested) {
      --ctx->depth;
      nested = false;
    }
    // Points into the live record; for a text field this is the address of the string pointer, not
    // of its characters.
    void* value = row.offset == kNoField ? nullptr : base + row.offset;
    const char16_t* names =
        row.offset == offsetof(SESSSETTINGS, defaultFontIndex) ? m_fontNames.c_str() : row.names;
    MDPARM p{ctx, row.name, value, row.type, names, row.values, nullptr, row.flags};
    r->svc->MDMReportField(&p);
    if (row.type == kHeading) {
      ++ctx->depth;
      nested = true;
    }
  }
  // The process's arguments, the program's name first, one read-only row
  // each; the texts stay with the system object.
  int32_t count = 0;
  IMObject* sys = pgp[hSystemM];
  auto** argv = sys ? static_cast<char16_t**>(sys->Msg(MSG_SysGetArgv, MpPtr(&count))) : nullptr;
  for (int32_t i = 0; argv && i < count; ++i) {
    if (!argv[i]) continue;
    MDPARM p{ctx, u"CmdLine parm", argv[i], ENTDATA_WCHARZ, nullptr, nullptr, nullptr, MDF_RO};
    r->svc->MDMReportField(&p);
  }
  // The last heading's level stays open for the argument rows, which therefore lie under
  // Information. Closing it gives the caller back the depth it came with.
  if (nested) --ctx->depth;
  return IM_RTN_NOTHING;
}
