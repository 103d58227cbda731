// The metadata dialog: a developer's view of an entity's fields (name, type
// by name and number, flags, display label, enumerations expanded) that
// turns a clicked row into one line of plug-in source setting that field.
// The line names the field and its type, never its value: nothing of a
// secret reaches the edit or the clipboard.
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Str.h"

using namespace dlgpeer;

namespace {

// Lists an entity's field records in a grid and writes a line of source for the row that is
// clicked. The constructor fetches the field array, which the dialog owns until its destructor;
// OnRun walks it once and adds the rows through AddRow. A click is answered from the grid's texts
// alone, so no table from rows back to fields is kept.
constexpr uint32_t kMetadataTpl = 128;
constexpr uint32_t kMetadataGridId = 600, kEditId = 601;

struct TypeName {
  int32_t code;
  const char16_t* name;
};
// The codes have gaps (7 to 10, 22 to 30, 67 to 200), so TypeNameOf searches the table instead of
// indexing it. A code that is not listed still gets its row, with the number beside "*Unknown*".
constexpr TypeName kTypeNames[] = {
    {0, u"ENTDATA_INVALID"},   {1, u"ENTDATA_ENTSTART"}, {2, u"ENTDATA_ENTID"},     {3, u"ENTDATA_ENTTYPE"},
    {4, u"ENTDATA_ENTEND"},    {5, u"ENTDATA_SLSTART"},  {6, u"ENTDATA_SLEND"},     {7, u"ENTDATA_NONE"},
    {10, u"ENTDATA_BOOL"},     {11, u"ENTDATA_CHAR"},    {12, u"ENTDATA_UCHAR"},    {13, u"ENTDATA_SHORT"},
    {14, u"ENTDATA_USHORT"},   {15, u"ENTDATA_INT"},     {16, u"ENTDATA_UINT"},     {17, u"ENTDATA_INT64"},
    {18, u"ENTDATA_UINT64"},   {19, u"ENTDATA_ENUM"},    {20, u"ENTDATA_IPADR"},    {21, u"ENTDATA_HEX"},
    {22, u"ENTDATA_TIME"},     {30, u"ENTDATA_FLOAT"},   {31, u"ENTDATA_DBL"},      {32, u"ENTDATA_BRNG"},
    {33, u"ENTDATA_AWID"},     {34, u"ENTDATA_DIST"},    {40, u"ENTDATA_GPOINT2D"}, {41, u"ENTDATA_GPOINT3D"},
    {42, u"ENTDATA_GSIZE2"},   {43, u"ENTDATA_GSIZE3"},  {50, u"ENTDATA_STG"},      {51, u"ENTDATA_FNAME"},
    {52, u"ENTDATA_TMATD"},    {53, u"ENTDATA_QROT"},    {54, u"ENTDATA_IMAGE"},    {55, u"ENTDATA_WCHARZ"},
    {56, u"ENTDATA_URL"},      {60, u"ENTDATA_COLOR"},   {61, u"ENTDATA_LAYER"},    {62, u"ENTDATA_LSTYLE"},
    {63, u"ENTDATA_FSTYLE"},   {64, u"ENTDATA_LWEIGHT"}, {65, u"ENTDATA_LWIDTH"},   {66, u"ENTDATA_FONTID"},
    {67, u"ENTDATA_MATERIAL"}, {200, u"ENTDATA_EPROPS"}, {201, u"ENTDATA_EFPROPS"}, {202, u"ENTDATA_TSTY"},
    {203, u"ENTDATA_DSTY"},    {204, u"ENTDATA_ASTY"},   {205, u"ENTDATA_NLIST2"},  {206, u"ENTDATA_NLIST3"},
    {207, u"ENTDATA_GVIEW"},   {208, u"ENTDATA_RECT"},
};

const char16_t* TypeNameOf(int32_t code) {
  for (const TypeName& t : kTypeNames)
    if (t.code == code) return t.name;
  return u"*Unknown*";
}

std::u16string MetadataDecimal(int64_t v) {
  std::u16string s;
  const bool neg = v < 0;
  // The lowest int64_t has no positive counterpart, so negating it directly would overflow. Adding
  // 1 first avoids that: -9223372036854775808 becomes -9223372036854775807, is negated, and gets
  // its 1 back as an unsigned number.
  uint64_t n = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  // The digit is written before the test for the end, so 0 gives "0" and not an empty text. Digits
  // come lowest first and go in at the front: 50 writes "0", then "50".
  for (;; n /= 10) {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
    if (n < 10) break;
  }
  return neg ? u"-" + s : s;
}

class CDlgMetadata final : public CEngDlg {
 public:
  explicit CDlgMetadata(IEntity* entity) {
    auto* md = GPObj<IMetadata>(hMetadata);
    // Without the metadata service or an entity the array stays null, and the grid then shows its
    // titles only.
    m_pFields = md && entity ? md->MDMGetFields(reinterpret_cast<IMObject*>(entity), true, false, false, true)
                             : nullptr;
  }
  ~CDlgMetadata() override {
    if (m_pFields) m_pFields->Release();
  }

 private:
  void* OnRun(IDlgCtl* host) override {
    m_grid = Grid(Child(kMetadataGridId));
    m_pEdit = Child(kEditId);
    if (m_pEdit) m_pEdit->CtlSetNotify(this);
    if (!m_grid) return IM_RTN_NOTHING;
    m_grid.Ctl()->CtlSetNotify(this);
    m_grid.Ctl()->CtlSetBkColor(host->CtlGetBkColor());
    // The keys go to the dialog as it opens: Esc closes it, not the command.
    MsgSlot(hWinMgr, MSG_WMgrSetFocusCtl, MpPtr(m_grid.Ctl()));
    m_grid.Titles(
        {{u"Label", 120}, {u"DataType", 170}, {u"TypeNr", 50}, {u"Flags", 200}, {u"DisplayLabel", 200}});
    const uint32_t count = m_pFields ? m_pFields->ArCount() : 0;
    // Counts the rows added so far. Row 0 holds the titles, so raising it before each use makes
    // the first field row 1.
    int32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const auto& f = *static_cast<const MDFIELD*>(m_pFields->ArAt(i));
      std::u16string flags;
      if (f.flags & MDF_RO) flags += u"MDF_RO ";
      if (f.flags & MDF_ALIAS) flags += u"MDF_ALIAS ";
      if (f.flags & MDF_DELATR) flags += u"MDF_DELATR ";
      AddRow(++n,
             {f.name ? f.name : u"", TypeNameOf(f.type), MetadataDecimal(f.type), flags,
              f.label ? f.label : u""},
             f.depth, (f.flags & MDF_DELATR) != 0, false);
      if (f.type != ENTDATA_ENUM || !f.names) continue;
      int32_t k = 0;
      // The names lie one after another, each ended by a zero, with an empty name closing the
      // list: "A", "B", "" gives two rows, with k at 0 and 1.
      for (const char16_t* p = f.names; *p; p += std::char_traits<char16_t>::length(p) + 1, ++k) {
        // A negative or absent value means the name's own position: values of 5 and -1 show as 5
        // and 1.
        const int32_t v = f.values && f.values[k] >= 0 ? f.values[k] : k;
        AddRow(++n, {u"", p, MetadataDecimal(v), u"", u""}, f.depth + 1, false, true);
      }
    }
    return IM_RTN_NOTHING;
  }

  // Append adds at the end and its answer is not used, so row must be the number of the row just
  // added. The caller's counter therefore has to go up by exactly one per call.
  void AddRow(int32_t row, std::initializer_list<std::u16string> cells, int32_t depth, bool deletable,
              bool enumRow) {
    m_grid.Append();
    int32_t c = 0;
    for (const std::u16string& text : cells) {
      m_grid.Text(row, c, text.c_str());
      m_grid.Set(MSG_GrdSetCellReadOnly, row, c);
      m_grid.Set(MSG_GrdSetCellAction, row, c);
      // An enumeration row has text only in columns 1 and 2, its name and number; the empty
      // columns 0, 3 and 4 are set as header cells.
      if (enumRow && (c == 0 || c >= 3)) {
        m_grid.Set(MSG_GrdSetCellHeader, row, c);
      } else {
        m_grid.Set(deletable ? MSG_GrdSetCellMark : MSG_GrdSetCellShade, row, c);
      }
      ++c;
    }
    if (!enumRow) m_grid.Set(MSG_GrdSetCellFlag16, row, 2);
    // Span's pair is a row and a value here, not a range: the row and its depth, then the row and
    // 0.
    m_grid.Span(MSG_GrdSetRowIndent, row, depth);
    m_grid.Span(MSG_GrdSetRowExpanded, row, 0);
  }

  void* OnMsg(MSGDISPATCH) override {
    if (idMsg == MSG_GrdCellNotify) return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    // Row 0 is the title row and yields no source line.
    if (!r || !m_grid || r->grid != m_grid.Ctl() || r->row < 1) return IM_RTN_NOTHING;
    // Column 0 is the field's name and column 1 its type name. A field "Radius" of type
    // ENTDATA_DIST gives hMetadata->MDMObjSetData(hOBJECT,L"Radius",&VARIABLE,ENTDATA_DIST);
    const std::u16string line = u"hMetadata->MDMObjSetData(hOBJECT,L\"" +
                                std::u16string(m_grid.Get(r->row, 0)) + u"\",&VARIABLE," +
                                m_grid.Get(r->row, 1) + u");";
    if (m_pEdit) {
      m_pEdit->Msg(MSG_EditSetText, MpPtr(line.c_str()));
      m_pEdit->CtlChanged(true);
    }
    IStr* clip = MakeStr();
    if (!clip) return IM_RTN_NOTHING;
    // Only the clipboard's copy ends in a line break, so that lines pasted one after another stay
    // apart.
    clip->StrSet((line + u"\r\n").c_str());
    MsgSlot(hWinMgr, MSG_WMgrCopyText, MpPtr(clip));
    clip->Release();
    return IM_RTN_NOTHING;
  }

  IArray* m_pFields = nullptr;
  Grid m_grid;
  IControl* m_pEdit = nullptr;
};

}  // namespace

IDialog* MakeDlgMetadata(IEntity* entity) {
  if (!entity) return nullptr;
  auto* d = new (std::nothrow) CDlgMetadata(entity);
  if (!d) return nullptr;
  if (!BuildDlg(d, kMetadataTpl)) {
    d->Release();
    return nullptr;
  }
  return d;
}
