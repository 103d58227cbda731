// The directory list: a folder's sub-folders, then its files that match the
// masks, in columns that scroll sideways.
#include <algorithm>
#include <new>

#include "controls/ButtonImpl.h"
#include "controls/dialogs/DirCtlImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// Step from one row to the next. Layout gives an entry a rectangle 19 high, which leaves one unit
// between neighbours.
constexpr int32_t kRow = 20;
// Layout adds this to an entry's width and OnDrawList shifts the name by it; both must use the
// same value or names run out of their rectangles.
constexpr int32_t kIconRoom = 20;
// The chosen entry's colours, those of selected text in a field.
constexpr uint32_t kDirSelBackColour = 116, kDirSelTextColour = 117;

IImage* RscImage(uint32_t item) {
  IMObject* rsc = pgp[hRscMgr];
  return rsc ? static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(RscId(0, item)))) : nullptr;
}

// The image of a drive kind: removable, fixed, CD-ROM, network.
IImage* DriveIcon(int32_t kind) {
  switch (kind) {
    case SYS_DRIVE_REMOVABLE:
      return RscImage(24);
    case SYS_DRIVE_FIXED:
      return RscImage(27);
    case SYS_DRIVE_CDROM:
      return RscImage(25);
    case SYS_DRIVE_REMOTE:
      return RscImage(26);
    default:
      return nullptr;
  }
}

// Returns a pointer into the path itself, valid as long as the path is. "/a/b.txt" gives "b.txt";
// a path that ends in a separator gives an empty name.
const char16_t* FileNamePart(const char16_t* path) {
  const char16_t* name = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'/' || *p == u'\\') name = p + 1;
  return name;
}

}  // namespace

CDirListCtl::CDirListCtl(IControl* parent, uint32_t id) : CControl(parent, id) {
  if (parent) m_clr4 = parent->CtlGetBkColor();
  static const CTRLLOC kBarLoc{CTRLLOC_BOTTOM, 0, 0, 0, 0, 20};
  m_pBar = MakeScrollBar(Ctl(), 2, &kBarLoc);
  // Without a bar the list still works: the other methods test m_pBar before using it.
  if (!m_pBar) return;
  // The bar counts in columns, so a page is one column.
  m_pBar->ScrollSetPage(1.0);
  m_pBar->CtlSetNotify(this);
}

CDirListCtl::~CDirListCtl() = default;

void* CDirListCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(DIRLIST_OTYPE);
    case MSG_CtlResize:
      return OnResizeList(MPARMPTR(RECT*));
    case MSG_CtlMouse:
      return OnMouseList(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKeyList(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlTakesFocus:
      return RtnBool(m_fShown);
    case MSG_CtlDraw:
      return OnDrawList();
    case MSG_ScrollChanged:
      return OnScroll();
    case MSG_DirListFolder:
      return OnListFolder(MPARMPTR(const char16_t*));
    case MSG_DirGetFolder:
      return const_cast<char16_t*>(m_folder.c_str());
    case MSG_DirSetFilter:
      return OnSetFilter(MPARMPTR(const char16_t*));
    case MSG_DirOnFile:
      return OnFile(MPARMPTR(const MSGS_SysOnFile*));
    case MSG_SysOnDrive:
      return OnDrive(MPARMPTR(const MSGS_SysOnDrive*));
  }
  MSGFWDBASE(CControl);
}

void* CDirListCtl::OnListFolder(const char16_t* folder) {
  // Copied first because the argument may be m_folder's own text, as in the call this method makes
  // to itself below.
  std::u16string f = folder ? folder : u"";
  // Refused before anything is cleared, so the old listing stays whole.
  if (f.size() >= DLG_PATH_MAX) return RtnBool(false);
  m_folder = f;
  m_entries.clear();
  m_columns.clear();
  m_nFirstCol = 1;
  m_sel = -1;
  IMObject* sys = pgp[hSystemM];
  if (m_folder.empty()) {
    // An empty folder means the drive list, which arrives through OnDrive. If the drives can't be
    // listed, the root is listed instead; "/" is not empty, so the second call can't come back
    // here.
    if (!sys || !AsBool(sys->Msg(MSG_SysEnumDrives, MpPtr(this)))) {
      m_folder = u"/";
      return OnListFolder(m_folder.c_str());
    }
    return RtnBool(true);
  }
  if (!sys) return RtnBool(false);
  std::u16string walk = m_folder;
  // Only the walk gets the closing slash; m_folder keeps the form the caller gave. It is not empty
  // here, so back() is valid.
  if (walk.back() != u'/') walk += u'/';
  // Every file is listed; the masks only decide what is shown.
  MSGS_SysEnumFiles r{this, MSG_DirOnFile, walk.c_str(), u"*", 0, 0};
  // The walk reports to this object with MSG_DirOnFile, and OnFile appends the entries that the
  // sort below puts in order.
  sys->Msg(MSG_SysEnumFiles, MpPtr(&r));
  // Sorts by code unit, so "Z.txt" comes before "a.txt". Folders and files stay mixed here; Layout
  // separates them. Drives return earlier and keep the order in which they were reported.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return RtnBool(true);
}

void* CDirListCtl::OnFile(const MSGS_SysOnFile* f) {
  if (!f || !f->path || (f->flags & (SYS_ENUM_HIDDEN | SYS_ENUM_LEAVE))) return IM_RTN_NOTHING;
  Entry e;
  e.name = FileNamePart(f->path);
  e.folder = (f->flags & SYS_ENUM_FOLDER) != 0;
  e.readOnly = (f->flags & SYS_ENUM_READONLY) != 0;
  if (e.folder) e.icon = RscImage(12);
  m_entries.push_back(std::move(e));
  return IM_RTN_NOTHING;
}

void* CDirListCtl::OnDrive(const MSGS_SysOnDrive* d) {
  if (!d || !d->root) return IM_RTN_NOTHING;
  Entry e;
  e.name = d->root;
  // Counting as a folder places a drive in Layout's first pass, where the masks are not applied.
  e.folder = true;
  e.icon = DriveIcon(d->kind);
  m_entries.push_back(std::move(e));
  return IM_RTN_NOTHING;
}

void* CDirListCtl::OnSetFilter(const char16_t* masks) {
  // Only the masks are stored: the entries stay as listed, and the next Layout decides again which
  // are hidden.
  m_masks = (masks && *masks) ? masks : u"*";
  m_nFirstCol = 1;
  m_sel = -1;
  return IM_RTN_NOTHING;
}

void* CDirListCtl::OnScroll() {
  const double pos = m_pBar ? m_pBar->ScrollGetPos() : 0.0;
  // The bar's position counts from 0, m_nFirstCol from 1: position 2.7 is cut to 2 and gives
  // column 3. A column beyond those that exist is put back to 1 by Layout.
  m_nFirstCol = std::clamp(static_cast<int32_t>(pos), 0, static_cast<int32_t>(DIRLIST_MAX_COLUMNS) - 1) + 1;
  Ctl()->CtlChanged(true);
  return IM_RTN_NOTHING;
}

void* CDirListCtl::OnResizeList(RECT* r) {
  if (!r || !m_fShown) return IM_RTN_NOTHING;
  if (m_pParent) m_pDraw = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetDraw, 0));
  // Locating comes first because the bar's rectangle below is worked out from m_rcOuter.
  Msg(MSG_CtlLocate, MpPtr(r));
  m_fLaidOut = true;
  // The bar docks at the bottom, inside the border; the entries keep the rest.
  RECT bar{m_rcOuter.left + 3, m_rcOuter.top, m_rcOuter.right - 2, m_rcOuter.bottom - 2};
  if (m_pBar) m_pBar->CtlResize(&bar);
  // Read after CtlResize, so whatever the docking writes back into the rectangle also limits the
  // entries.
  m_rcInner.bottom = std::min(m_rcInner.bottom, bar.bottom);
  // Names are measured with the draw object, so without one the layout waits for the first draw.
  if (m_pDraw) Layout(static_cast<IDraw*>(m_pDraw));
  return IM_RTN_NOTHING;
}

// Fills columns from top to bottom and starts a new one when the next row would not fit. With an
// inner top of 0 and bottom of 60, rows fall at 17, 37 and 57; the fourth, at 77, opens a new
// column. It runs at each resize and each draw, which is how a new listing or filter takes effect.
void CDirListCtl::Layout(IDraw* d) {
  IServices* svc = GPObj<IServices>(hServices);
  // Set before measuring, so the widths are those of the font the names are drawn in.
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(d));
  // The first column exists even for an empty list, so after a layout m_columns has at least one
  // offset.
  m_columns.assign(1, 0);
  const int32_t left = m_rcInner.left + 6;
  int32_t x = left, y = m_rcInner.top + 17, widest = 0;
  auto place = [&](Entry& e) {
    // The second test keeps at least one entry in a column: in a list too low for a single row,
    // each column still takes one instead of being left empty.
    if (y + 1 > m_rcInner.bottom && y > m_rcInner.top + 17) {
      // Once the table is full, y stays below the bottom, so this entry and the later ones that
      // reach here are hidden and can't be drawn, clicked or reached by key.
      if (m_columns.size() >= DIRLIST_MAX_COLUMNS) {
        e.hidden = true;
        return;
      }
      // The step is the widest entry plus a gap of 16: if the first column's widest entry is 80,
      // the second starts at offset 96.
      x += widest + 16;
      y = m_rcInner.top + 17;
      widest = 0;
      m_columns.push_back(x - left);
    }
    SIZE sz{0, 0};
    MSGS_DrawTextExtent ext{e.name.c_str(), &sz};
    d->Msg(MSG_DrawTextExtent, MpPtr(&ext));
    const int32_t w = sz.cx + (e.icon ? kIconRoom : 0);
    // Here y is the text line: the rectangle reaches 15 above and 4 below it, and OnDrawList gets
    // the line back as bottom - 4.
    e.rc = {x, y - 15, x + w, y + 4};
    widest = std::max(widest, w);
    y += kRow;
  };
  for (Entry& e : m_entries) {
    // Cleared each time, as an earlier layout may have hidden the folder when the column table was
    // full.
    e.hidden = false;
    if (e.folder) place(e);
  }
  for (Entry& e : m_entries) {
    if (e.folder) continue;
    // Without the services nothing can be matched, and every file is shown.
    e.hidden = svc && !svc->SvcMatchAny(m_masks.c_str(), e.name.c_str());
    if (!e.hidden) place(e);
  }
  // Keeps m_nFirstCol - 1 a valid index into m_columns, which the mouse, key and draw code use
  // without a test of their own.
  if (static_cast<size_t>(m_nFirstCol) > m_columns.size()) m_nFirstCol = 1;
}

void* CDirListCtl::OnMouseList(const MOUSEPKT* p) {
  if (!p || p->kind == 1 || p->kind == MOUSE_LEAVE || p->kind == MOUSE_WHEEL) return IM_RTN_NOTHING;
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, WMCSR_ARROW);
  if (p->kind != MOUSE_LDOWN || m_columns.empty()) return IM_RTN_NOTHING;
  // Rectangles are stored as if the first column were in view; taking off the first visible
  // column's offset gives the place on screen. With an offset of 96, an entry stored at 106 is hit
  // at 10.
  const int32_t shift = m_columns[static_cast<size_t>(m_nFirstCol - 1)];
  const Entry* hit = nullptr;
  for (const Entry& e : m_entries) {
    if (e.hidden) continue;
    if (p->x >= e.rc.left - shift && p->x <= e.rc.right - shift && p->y >= e.rc.top && p->y <= e.rc.bottom)
      hit = &e;
  }
  if (!hit) return IM_RTN_NOTHING;
  // Set before Pick, because the parent may list another folder in its answer; that clears the
  // entries and the selection, and hit must not be used afterwards.
  m_sel = static_cast<int32_t>(hit - m_entries.data());
  Pick(*hit);
  return IM_RTN_NOTHING;
}

void CDirListCtl::Pick(const Entry& e) {
  if (!m_pParent) return;
  // The names are copied: the parent may list another folder in its answer.
  const std::u16string name = e.name, folder = m_folder;
  MSGS_DirPicked r{name.c_str(), folder.c_str(), e.readOnly ? 1u : 0u};
  m_pParent->Msg(MSG_DirPicked, MpPtr(&r));
}

// Gives indexes into m_entries in the order of Layout's two passes, and must change with it.
// Entries "a.txt", "docs" (a folder) and "z.txt" give 1, 0, 2. The hidden flags are those of the
// last layout.
std::vector<int32_t> CDirListCtl::ShownOrder() const {
  std::vector<int32_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (!m_entries[i].hidden && m_entries[i].folder == (pass == 0))
        order.push_back(static_cast<int32_t>(i));
  return order;
}

// With the keys, the arrows and Home and End move the selection through
// the entries as they are shown, Enter chooses it as a click does, and Tab
// moves the keys on.
void* CDirListCtl::OnKeyList(uint32_t key) {
  if (key == KEY_TAB) {
    Ctl()->CtlReqDlgTab();
    return RtnBool(true);
  }
  const std::vector<int32_t> order = ShownOrder();
  const auto at = std::find(order.begin(), order.end(), m_sel);
  // True when nothing is selected, and also when the selected entry is now hidden.
  const bool none = at == order.end();
  if (key == KEY_ENTER) {
    if (!none) Pick(m_entries[static_cast<size_t>(m_sel)]);
    return RtnBool(true);
  }
  // With nothing to move through, the movement keys still count as handled. Returning here also
  // keeps the index below from being taken from an empty order.
  if (order.empty()) return RtnBool(key == KEY_UP || key == KEY_DOWN || key == KEY_HOME || key == KEY_END);
  const auto last = static_cast<ptrdiff_t>(order.size()) - 1;
  // Starting from -1 makes Down land on the first entry when nothing is selected; Up has its own
  // case for that.
  ptrdiff_t to = none ? -1 : at - order.begin();
  switch (key) {
    case KEY_DOWN:
      to = std::min(to + 1, last);
      break;
    case KEY_UP:
      to = none ? 0 : std::max<ptrdiff_t>(to - 1, 0);
      break;
    case KEY_HOME:
      to = 0;
      break;
    case KEY_END:
      to = last;
      break;
    default:
      return RtnBool(false);
  }
  m_sel = order[static_cast<size_t>(to)];
  ShowSelection();
  Ctl()->CtlChanged(true);
  return RtnBool(true);
}

void CDirListCtl::ShowSelection() {
  if (m_sel < 0 || static_cast<size_t>(m_sel) >= m_entries.size() || m_columns.empty()) return;
  const int32_t x = m_entries[static_cast<size_t>(m_sel)].rc.left - (m_rcInner.left + 6);
  // The number of offsets not greater than x is the entry's column, counted from 1: with offsets
  // 0, 96 and 200, an x of 96 gives 2.
  const auto col = std::upper_bound(m_columns.begin(), m_columns.end(), x) - m_columns.begin();
  const int32_t shift = m_columns[static_cast<size_t>(m_nFirstCol - 1)];
  const RECT& rc = m_entries[static_cast<size_t>(m_sel)].rc;
  // An entry already wholly in view does not move the list.
  if (rc.left - shift >= m_rcInner.left && rc.right - shift <= m_rcInner.right - 4) return;
  m_nFirstCol = static_cast<int32_t>(std::max<ptrdiff_t>(col, 1));
  if (m_pBar) m_pBar->ScrollSetPos(static_cast<double>(m_nFirstCol - 1));
}

void* CDirListCtl::OnDrawList() {
  auto* d = static_cast<IDraw*>(m_pDraw);
  if (!m_fShown || !m_fLocated || !d) return IM_RTN_NOTHING;
  // Laid out again at each draw, since listing a folder or setting a filter changes only the data.
  // It must come before the shift is read, as it may reset the first column.
  Layout(d);
  const RECT r = m_rcOuter;
  d->SetFillColor(0xFFFFFFFFu);
  d->FillRect(r.left, r.top, r.right, r.bottom);
  const RECT clip{r.left, r.top, r.right - 4, r.bottom};
  d->Msg(MSG_DrawClipPush, 0);
  d->Msg(MSG_DrawClipRect, MpPtr(&clip));
  d->SetTextColor(m_clr3);
  const int32_t shift = m_columns.empty() ? 0 : m_columns[static_cast<size_t>(m_nFirstCol - 1)];
  for (const Entry& e : m_entries) {
    if (e.hidden) continue;
    const int32_t x = e.rc.left - shift;
    // Entries in columns scrolled out to either side are skipped.
    if (x > clip.right || e.rc.right - shift < clip.left) continue;
    const bool chosen = &e - m_entries.data() == m_sel;
    if (chosen) {
      d->SetFillColor(kDirSelBackColour);
      d->FillRect(x, e.rc.top, e.rc.right - shift, e.rc.bottom);
      d->SetTextColor(kDirSelTextColour);
    }
    if (e.icon) {
      MSGS_DrawImage di{e.icon, x + 2, e.rc.top + 2};
      d->Msg(MSG_DrawImage, MpPtr(&di));
    }
    MSGS_DrawText t{x + (e.icon ? kIconRoom : 0), e.rc.bottom - 4, e.name.c_str()};
    d->Msg(MSG_DrawText, MpPtr(&t));
    // Put back so that the entries after the chosen one get the normal text colour.
    if (chosen) d->SetTextColor(m_clr3);
  }
  // The clip ends before the frame is drawn, as it stops 4 short of the right edge and would cut
  // the border off.
  d->Msg(MSG_DrawClipPop, 0);
  d->SetPenColor(0xFF808080u);
  d->Msg(MSG_DrawRect, MpPtr(&r));
  if (m_fHighlighted) DrawKeyRing(d, r);
  if (m_pBar) {
    // The highest position is the last column counted from 0: three columns give a range of 2,
    // which OnScroll turns into column 3.
    const double range = m_columns.empty() ? 0.0 : static_cast<double>(m_columns.size() - 1);
    m_pBar->ScrollSetRangeQuiet(range);
    // Drawn after the background, which fills the whole outer rectangle and would cover the bar.
    m_pBar->CtlDraw();
  }
  return IM_RTN_NOTHING;
}

IControl* MakeDirListCtl(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* c = new (std::nothrow) CDirListCtl(parent, id);
  if (!c) return nullptr;
  if (loc) c->Ctl()->CtlSetLoc(loc);
  return c->Ctl();
}

IControl* MakeDirListFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeFromHead(cursor, parent, MakeDirListCtl);
}
