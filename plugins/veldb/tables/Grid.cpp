/*
 * Does the work that grids of different kinds share: answering messages, offering fields for
 * editing, setting up a processor and handling the front of the record. The kinds join in through
 * virtual calls: ReadBody and WriteBody wrap ReadValues and WriteValues, and DataChanged lets a
 * kind rebuild what it derives. Edits go straight into the members whose addresses OnEnumData
 * reports, so MSG_EntDataChanged has to follow them before the name and the derived values catch
 * up.
 */
#include "tables/Grid.h"

#include "tarne/GeoProc.h"

namespace veldb {

namespace {
constexpr uint32_t kFlagAutoOff = 0x4;
constexpr uint32_t kFlagProtected = 0x80;
}  // namespace

CVelGrid::~CVelGrid() {
  if (m_nameStr) m_nameStr->Release();
}

void CVelGrid::SetName(std::u16string_view name) {
  CVelEntry::SetName(name);
  if (m_nameStr) m_nameStr->StrSet(m_name.c_str());
}

// The text object can be edited without a call to SetName; copying its text back brings m_name in
// line. A null text leaves the name alone.
void CVelGrid::TakeNameStr() {
  if (!m_nameStr) return;
  const char16_t* t = m_nameStr->StrPtr();
  if (t && m_name != t) m_name = t;
}

void* CVelGrid::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r || !r->svc) return nullptr;
  // The report hands out addresses of members, not copies, so they hold only while the grid lives.
  const FieldReport report{r};
  if (m_nameStr) report(u"name", &m_nameStr, ENTDATA_STG);
  report(u"origin", &origin, ENTDATA_GPOINT3D);
  ReportFields(report);
  return nullptr;
}

void CVelGrid::ReportRotations(const FieldReport& report, double* xy, double* yz, double* zx) {
  report(u"rotxy", xy, ENTDATA_BRNG);
  report(u"rotyz", yz, ENTDATA_BRNG);
  report(u"rotzx", zx, ENTDATA_BRNG);
}

void CVelGrid::ReportSnapAndColours(const FieldReport& report, int32_t* nsnap, int32_t* nmajor) {
  report(u"nsnap", nsnap, ENTDATA_INT);
  report(u"color", &minorColor, ENTDATA_COLOR);
  report(u"mcolor", &majorColor, ENTDATA_COLOR);
  report(u"nmajor", nmajor, ENTDATA_INT);
  report(u"autocolor", &autoColor, ENTDATA_BOOL);
}

void* CVelGrid::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GridSnap:
      return mp ? RtnInt(Snap(MPARMPTR(GPOINT2D*))) : nullptr;
    case MSG_GridSnapPt3:
      return mp ? RtnInt(SnapPt3(MPARMPTR(GPOINT3D*))) : nullptr;
    case MSG_GridSnapSize:
      return nullptr;
    case MSG_GridDraw: {
      const auto* r = MPARMPTR(const MSGS_GridDraw*);
      return r && r->processor ? RtnInt(Draw(static_cast<IGeoProc*>(r->processor))) : nullptr;
    }
    case MSG_GridGetKind:
      return RtnInt(m_gridKind);
    case MSG_GridGetName:
    case MSG_DbIdText:
      return const_cast<char16_t*>(m_name.c_str());
    case MSG_GridSetName:
      // A null parameter gives the grid an empty name.
      SetName(mp ? MPARMPTR(const char16_t*) : u"");
      return nullptr;
    case MSG_DbId:
      return RtnU32(Id());
    case MSG_EntDataChanged:
      // The name is taken first, so a kind's DataChanged already sees the edited text.
      TakeNameStr();
      DataChanged(MPARMPTR(const void*));
      return nullptr;
    case MSG_EntGetNameStr:
      TakeNameStr();
      return m_nameStr;
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    default: {
      bool known = false;
      return BlockAnswer(Kind(), idMsg, &known);
    }
  }
}

int32_t CVelGrid::Snap(GPOINT2D*) {
  m_doc->IsSnapOn();  // asked, as every grid does; the other kinds do not snap
  return 0;
}

int32_t CVelGrid::SnapPt3(GPOINT3D*) {
  m_doc->IsSnapOn();
  return 0;
}

// Sets up the processor but draws no lines, so whether the grid is shown makes no difference here.
int32_t CVelGrid::Draw(IGeoProc* proc) {
  uint32_t minor = 0, major = 0;
  Prepare(proc, &minor, &major);
  return 0;
}

// Editing either colour ends automatic colours. Null, as passed after a read, leaves autoColor
// alone.
void CVelGrid::DataChanged(const void* field) {
  if (field && (field == &minorColor || field == &majorColor)) autoColor = false;
}

// The processor state and both colours are set even when the answer is false.
bool CVelGrid::Prepare(IGeoProc* proc, uint32_t* minor, uint32_t* major) {
  proc->Msg(MSG_GPSetLWidth, MpU32(m_doc->IsPrinting() ? 1 : 0));
  proc->Msg(MSG_GPSetLStyleIB, 0);
  const GFILLREC none{0, 0, 0};
  MSGS_GPSetFillProps fill{nullptr, &none};
  proc->Msg(MSG_GPSetFillProps, MpPtr(&fill));
  if (autoColor) {
    // Inverts the background's 24 colour bits and adds a different top byte for each line type:
    // background 0x000000 gives minor 0x28FFFFFF and major 0x60FFFFFF.
    const uint32_t c = ~m_doc->BkColor() & 0xFFFFFF;
    *minor = c | 0x28000000;
    *major = c | 0x60000000;
  } else {
    *minor = minorColor;
    *major = majorColor;
  }
  return m_doc->IsGridShown();
}

uint32_t CVelGrid::BodySize(uint32_t version) const {
  // The 9 bytes are kind 4, flags 4 and the single byte before the name.
  return 9 + static_cast<uint32_t>(RecStrSize(version, m_name)) + ValuesSize(version);
}

void CVelGrid::WriteBody(RecWriter& w, uint32_t version) const {
  const size_t n = RecStrSize(version, m_name);
  w.Put32(static_cast<uint32_t>(m_gridKind));
  // Automatic colours are stored inverted: a clear bit means they are on.
  w.Put32(OwnFlags() | (autoColor ? 0 : kFlagAutoOff) | (IsProtected() ? kFlagProtected : 0));
  // Covers the 9 bytes before the name, the name itself and 4 more; ReadBody skips this byte.
  w.Put8(static_cast<uint32_t>(n + 13));
  WriteRecStr(w, version, m_name);
  WriteValues(w, version);
}

bool CVelGrid::ReadBody(CBDScan& body, uint32_t version) {
  std::u16string name;
  if (version < kVersionOlder) {
    body.Skip(2);
    if (!ReadRecStr(body, version, &name)) return false;
    // Nothing below runs for these versions, so ReadOldest has to set the name and flags itself.
    return ReadOldest(body, name);
  }
  body.Skip(4);  // the kind: the entry was made for it
  const uint32_t flags = body.Read32();
  body.Skip(1);
  if (!ReadRecStr(body, version, &name) || body.Failed()) return false;
  // A kind's ReadValues can change autoColor before it fails, so the earlier value is put back.
  const bool autoWas = autoColor;
  if (!ReadValues(body, version)) {
    autoColor = autoWas;
    return false;
  }
  SetName(name);
  SetOwnFlags(flags);
  autoColor = !(flags & kFlagAutoOff);
  SetProtected(flags & kFlagProtected);
  // Has to come after SetOwnFlags, since derived values depend on those flags: CVelGrid0 copies
  // spacing.x to y and z when square is set.
  DataChanged(nullptr);
  return true;
}

}  // namespace veldb
