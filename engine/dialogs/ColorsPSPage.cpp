// The "Properties" page: the document's current colours, line weight,
// background fill style and current layer, line style, fill style and font
// in twelve rows, changed by typing or through a colour dialog or picker
// opened from the value's swatch box.
#include <memory>
#include <new>
#include <vector>

#include "dialogs/DocPageImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Cmd.h"
#include "tarne/DbEntity.h"

namespace dlgpeer {
namespace {

// Shows the document's settings in a grid and writes each change straight back to the document.
// The grid is filled at the first activation. A typed change arrives as a cell notification and
// goes to Apply; a click on a swatch opens a dialog or picker, whose later answer brings back a
// cookie naming the cell. The answer's handler writes the value into that cell and sends the page
// the same cell notification, so both ways end in Apply.
constexpr uint32_t kTpl = 902;
constexpr uint32_t kGridId = 600;

enum class ColorsKind { Color, Weight, BkFStyle, Layer, LStyle, FStyle, Font };
// tellsCommand marks the colours that the running command also hears about when they are chosen in
// the colour dialog. A typed colour goes to the document alone.
struct RowDef {
  const char16_t* label;
  ColorsKind kind;
  int32_t role;  // colour rows: the document's colour role
  bool tellsCommand;
};
// The position decides the grid row: entry 0 is grid row 1, and the handlers subtract one to get
// back here.
constexpr RowDef kRows[] = {
    {u"Line Color", ColorsKind::Color, 0, true},       {u"Line Weight", ColorsKind::Weight, 0, false},
    {u"Text Color", ColorsKind::Color, 3, true},       {u"Fill Color", ColorsKind::Color, 1, true},
    {u"Gradient Color", ColorsKind::Color, 2, false},  {u"Hilight Color", ColorsKind::Color, 6, true},
    {u"Background Color", ColorsKind::Color, 4, true}, {u"Background FStyle", ColorsKind::BkFStyle, 0, false},
    {u"Current Layer", ColorsKind::Layer, 0, false},   {u"Cur Line Style", ColorsKind::LStyle, 0, false},
    {u"Cur Fill Style", ColorsKind::FStyle, 0, false}, {u"Current Font", ColorsKind::Font, 0, false},
};
constexpr int32_t kRowCount = static_cast<int32_t>(sizeof kRows / sizeof kRows[0]);

// The document's request that opens the picker of a table row's kind (the
// ids belong to different message families, hence no single enum).
MSGID SelectDlgRequest(ColorsKind kind) {
  switch (kind) {
    case ColorsKind::Layer:
      return MSG_LayerSelectDlg;
    case ColorsKind::LStyle:
      return MSG_LSSelectDlg;
    case ColorsKind::Font:
      return MSG_FontTblSelectDlg;
    // Both fill style rows come here, because the background fill style is picked from the same
    // table as the current one. Colour and weight rows do not reach this function.
    default:
      return MSG_FSSelectDlg;
  }
}

// Remembers which cell a dialog was opened from, since its answer arrives later as a separate
// message.
struct Cookie {
  int32_t column;
  int32_t row;
};
static_assert(sizeof(Cookie) == 8);

// Writes no leading zeros: 0 gives "0x0" and 0xff00 gives "0xff00".
std::u16string ColorsHex(uint32_t v) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string s;
  for (;; v >>= 4) {
    s.insert(s.begin(), kDigits[v & 15]);
    if (v < 16) break;
  }
  return u"0x" + s;
}

class CColorsPSPage final : public CDocPage {
 public:
  CColorsPSPage(IDocFile* doc, IPSheetCtl* sheet) : CDocPage(doc, sheet, u"Properties", kTpl, false) {}
  ~CColorsPSPage() override { DropDialog(); }

 private:
  // The open dialog was given this page as the receiver of its answer, so it is told before the
  // page is destroyed or left. Clearing the pointer makes a second call harmless, as when the
  // destructor follows a deactivation.
  void DropDialog() {
    if (m_pOpen) m_pOpen->Msg(MSG_CtlClientGone, 0);
    m_pOpen = nullptr;
  }

  // Serves both the name shown in the cell and the id handed to the picker. Colour and weight rows
  // have no table id and give 0.
  uint32_t CurId(ColorsKind k) {
    switch (k) {
      case ColorsKind::BkFStyle:
        return AsU32(MsgTo(m_pDoc, MSG_EntGetBkFStyle));
      case ColorsKind::Layer:
        return AsU32(MsgTo(m_pDoc, MSG_LayerGetCurId));
      case ColorsKind::LStyle:
        return AsU32(MsgTo(m_pDoc, MSG_LSGetCurId));
      case ColorsKind::FStyle:
        return AsU32(MsgTo(m_pDoc, MSG_FSGetCurId));
      case ColorsKind::Font:
        return AsU32(MsgTo(m_pDoc, MSG_FontTblGetCurId));
      default:
        return 0;
    }
  }

  void OnActivate(bool first) override {
    if (!first) return;
    m_grid = Grid(Child(this, kGridId));
    // Without the grid control the page stays empty; Apply and OnCellButton test m_grid again for
    // this case.
    if (!m_grid) return;
    m_grid.Ctl()->CtlSetNotify(this);
    m_grid.Ctl()->CtlSetBkColor(kGridColour);
    m_grid.Ctl()->CtlSetColor(kGridColour, 0);
    m_grid.Titles({{u"Tag", 120}, {u"Value", 300}});
    m_grid.Span(MSG_GrdInsRows, -1, kRowCount);
    for (int32_t r = 1; r <= kRowCount; ++r) {
      const RowDef& d = kRows[r - 1];
      m_grid.Text(r, 0, d.label);
      m_grid.Header(r, 0);
      if (d.kind == ColorsKind::Color) {
        m_grid.Text(
            r, 1,
            ColorsHex(AsU32(MsgTo(m_pDoc, MSG_EntGetColor, MpU32(static_cast<uint32_t>(d.role))))).c_str());
        m_grid.Set(MSG_GrdSetCellColor, r, 1);
        m_grid.Set(MSG_GrdSetCellSwatch, r, 1);
      } else if (d.kind == ColorsKind::Weight) {
        std::u16string w;
        // Builds the decimal text from the last digit forward: 25 gives "5" and then "25". The
        // test after the insertion lets 0 show as "0".
        for (uint32_t v = AsU32(MsgTo(m_pDoc, MSG_DrawGetLineWeight));; v /= 10) {
          w.insert(w.begin(), static_cast<char16_t>(u'0' + v % 10));
          if (v < 10) break;
        }
        m_grid.Text(r, 1, w.c_str());
      } else {
        const char16_t* name = NameOfId(m_pDoc, CurId(d.kind));
        // An id without a name shows as an empty cell.
        m_grid.Text(r, 1, name ? name : u"");
        m_grid.Set(MSG_GrdSetCellSwatch, r, 1);
      }
    }
  }

  void OnDeactivate() override { DropDialog(); }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        // The column is not passed on, because Apply always reads the value column.
        if (const auto* r = MPARMPTR(const MSGS_GrdCellNotify*)) Apply(r->row);
        return IM_RTN_NOTHING;
      case MSG_GrdCellButton:
        return OnCellButton(MPARMPTR(const MSGS_GrdCellButton*));
      case MSG_LayerPicked:
      case MSG_LSPicked:
      case MSG_FSPicked:
      case MSG_FontTblPicked:
        // One handler serves all four pickers, since the row is taken from the cookie and not from
        // the message. That also lets MSG_FSPicked answer for either fill style row.
        return OnPicked(MPARMPTR(const MSGS_Picked*));
      case MSG_DlgColorPicked:
        return OnColor(MPARMPTR(const MSGS_DlgColorPicked*));
    }
    return IM_RTN_IGNORED;
  }

  // Reads the value back out of the grid, so whoever calls this must have put the new text into
  // the cell first.
  void Apply(int32_t row) {
    if (row < 1 || row > kRowCount || !m_grid) return;
    const RowDef& d = kRows[row - 1];
    const std::u16string text = m_grid.Get(row, 1);
    switch (d.kind) {
      case ColorsKind::Weight:
        // Weights up to 254 are passed on; from 255 the document keeps its old weight.
        if (const uint32_t w = ParseUInt(text); w < 255) MsgTo(m_pDoc, MSG_DrawSetLineWeight, MpU32(w));
        break;
      case ColorsKind::Color: {
        MSGS_EntSetColor q{ParseUInt(text), d.role};
        MsgTo(m_pDoc, MSG_EntSetColor, MpPtr(&q));
        // Role 4 is the background colour, the one colour row after which the document is
        // invalidated here.
        if (d.role == 4) MsgTo(m_pDoc, MSG_DocFileInvalidate);
        break;
      }
      case ColorsKind::BkFStyle:
        // The cell holds a name but the document stores an id, so the name is looked up first. The
        // layer, line style, fill style and font rows below work the same way.
        MsgTo(m_pDoc, MSG_EntSetBkFStyle, MpU32(AsU32(MsgTo(m_pDoc, MSG_FSFindByName, MpPtr(text.c_str())))));
        MsgTo(m_pDoc, MSG_DocFileInvalidate);
        break;
      case ColorsKind::Layer:
        MsgTo(m_pDoc, MSG_LayerSetCurId,
              MpU32(AsU32(MsgTo(m_pDoc, MSG_LayerFindByName, MpPtr(text.c_str())))));
        break;
      case ColorsKind::LStyle:
        MsgTo(m_pDoc, MSG_LSSetCurId, MpU32(AsU32(MsgTo(m_pDoc, MSG_LSFindByName, MpPtr(text.c_str())))));
        break;
      case ColorsKind::FStyle:
        MsgTo(m_pDoc, MSG_FSSetCurId, MpU32(AsU32(MsgTo(m_pDoc, MSG_FSFindByName, MpPtr(text.c_str())))));
        break;
      case ColorsKind::Font:
        MsgTo(m_pDoc, MSG_FontTblSetCurId,
              MpU32(AsU32(MsgTo(m_pDoc, MSG_FontTblFindByName, MpPtr(text.c_str())))));
        break;
    }
  }

  void* OnCellButton(const MSGS_GrdCellButton* r) {
    if (!r || r->row < 1 || r->row > kRowCount || !m_grid) return IM_RTN_NOTHING;
    const RowDef& d = kRows[r->row - 1];
    if (d.kind == ColorsKind::Weight) return IM_RTN_NOTHING;
    // The dialog gets the cookie's raw address. Each cookie is allocated on its own, so the
    // address stays valid when the vector grows; the page owns it until the answer claims it.
    m_cookies.push_back(std::make_unique<Cookie>(Cookie{r->column, r->row}));
    Cookie* c = m_cookies.back().get();
    IMObject* opened = nullptr;
    if (d.kind == ColorsKind::Color) {
      const uint32_t colour = AsU32(MsgTo(m_pDoc, MSG_EntGetColor, MpU32(static_cast<uint32_t>(d.role))));
      opened = MakeDlgColorSelect(m_pDoc, this, colour, c);
    } else {
      const MSGID request = SelectDlgRequest(d.kind);
      MSGS_TblSelectDlg q{m_grid.Ctl(), r->x, r->y, CurId(d.kind), 0, this, c};
      opened = static_cast<IMObject*>(MsgTo(m_pDoc, request, MpPtr(&q)));
    }
    m_pOpen = opened;
    return IM_RTN_NOTHING;
  }

  void* OnPicked(const MSGS_Picked* a) {
    // The dialog has answered, so it is forgotten before any early return and DropDialog will not
    // send to it afterwards.
    m_pOpen = nullptr;
    if (!a) return IM_RTN_NOTHING;
    const std::unique_ptr<Cookie> c = ClaimCookie(&m_cookies, a->cookie);
    // An answer with id 0 uses up its cookie but leaves cell and document unchanged.
    if (!c || a->id == 0) return IM_RTN_NOTHING;
    m_grid.Text(c->row, 1, a->name);
    // Must follow the text above, which Apply reads back. For a layer picked from row 9, Apply
    // takes kRows[8], looks up the name and makes that layer current.
    MSGS_GrdCellNotify self{m_grid.Ctl(), c->row, c->column};
    Msg(MSG_GrdCellNotify, MpPtr(&self));
    m_grid.Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnColor(const MSGS_DlgColorPicked* a) {
    m_pOpen = nullptr;
    if (!a) return IM_RTN_NOTHING;
    const std::unique_ptr<Cookie> c = ClaimCookie(&m_cookies, a->user);
    // A null colour pointer changes nothing, though the cookie is already claimed. The row is
    // checked here because kRows is indexed with it below.
    if (!c || !a->color || c->row < 1 || c->row > kRowCount) return IM_RTN_NOTHING;
    m_grid.Text(c->row, 1, ColorsHex(*a->color).c_str());
    MSGS_GrdCellNotify self{m_grid.Ctl(), c->row, c->column};
    Msg(MSG_GrdCellNotify, MpPtr(&self));
    m_grid.Redraw();
    const RowDef& d = kRows[c->row - 1];
    // The document has its new colour by now, so the command is told last. Gradient Color is the
    // colour row that does not tell it.
    if (d.tellsCommand && pgp[hCurCmd]) {
      MSGS_CmdColor q{*a->color, d.role};
      pgp[hCurCmd]->Msg(MSG_CmdSetColor, MpPtr(&q));
    }
    return IM_RTN_NOTHING;
  }

  Grid m_grid;
  // Not owned; null while no dialog is open.
  IMObject* m_pOpen = nullptr;
  std::vector<std::unique_ptr<Cookie>> m_cookies;
};

}  // namespace
}  // namespace dlgpeer

// Gives null when the page cannot be allocated.
IPSPage* MakeColorsPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CColorsPSPage(doc, sheet);
  return p ? p->AsPage() : nullptr;
}
