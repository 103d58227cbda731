/*
 * Keeps a drawing's line styles: a bit-pattern kind, a segment-length kind and the table that owns
 * both. Styles are driven through Msg; a line is drawn by asking for NextDash repeatedly from t =
 * 0 until t reaches 1, and the answer tells whether the piece is drawn. Editors change a record
 * beside the values, and TakeEdits brings that in before the values are used. The table makes,
 * copies, deletes and stores styles; Loaded settles the current one after reading. For an id of 0
 * or an unknown number the solid style is used.
 */
#include "tables/LStyleTbl.h"

#include <cmath>

#include "tarnc/Array.h"
#include "tarnc/Str.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarne/Thumbnails.h"

namespace veldb {

// --- both kinds

namespace {
// The sample's window: 3 x 0.2 world units.
constexpr double kSampleWidth = 3.0, kSampleHeight = 0.2;
}  // namespace

ITableDoc* CVelLStyle::Doc() const { return m_table->Doc(); }

void* CVelLStyle::Msg(MSGDISPATCH) {
  // What an editor changed reaches the values before they are used; a dash
  // walk takes it only where it starts afresh.
  if (idMsg != MSG_LSNextDash) TakeEdits();
  switch (idMsg) {
    case MSG_LSNextDash: {
      const auto* r = MPARMPTR(const MSGS_LSNextDash*);
      if (*r->t == 0) TakeEdits();
      return RtnInt(NextDash(r->gp, r->t, *r->length));
    }
    case MSG_LSIsDashed:
      return RtnBool(IsDashed());
    case MSG_LSGetState:
      return RtnInt(state);
    case MSG_LSGetNumber:
      return RtnInt(Number());
    case MSG_LSGetName:
    case MSG_ThumbItemTip:
      return const_cast<char16_t*>(m_name.c_str());
    case MSG_LSGetScale:
      if (auto* out = MPARMPTR(double*)) *out = EffectiveScale();
      return nullptr;
    case MSG_LSGetData:
      return EditRecord();
    case MSG_LSSetEditFlag:
      sampleFlag = mp != 0;
      return nullptr;
    case MSG_LSSetUsed:
      SetUsed(mp != 0);
      flags = mp ? (flags | kLSFlagUsed) : (flags & ~kLSFlagUsed);
      return nullptr;
    case MSG_LSDelete:
      // A deleted style is gone once the table answers.
      return RtnInt(m_table->Delete(this));
    case MSG_EntCopy:
      // The cast picks the IMObject base before the pointer becomes void*; without it a caller
      // that takes the answer for an IMObject* could get the wrong address.
      return static_cast<IMObject*>(m_table->CopyOf(*this));
    case MSG_EntDataChanged:
      DataChanged();
      return nullptr;
    case MSG_ThumbItemDraw:
      if (const auto* r = MPARMPTR(const MSGS_ThumbItemDraw*)) DrawSample(r->proc);
      return nullptr;
    case MSG_ThumbEdit:
      return Kind() == kKindLStyle0 ? MakeDlgLSEditBitPattern(this, MPARMPTR(IMObject*))
                                    : MakeDlgLSEditSegLen(this, MPARMPTR(IMObject*));
    case MSG_ThumbGetWidth:
      return const_cast<double*>(&kSampleWidth);
    case MSG_ThumbGetHeight:
      return const_cast<double*>(&kSampleHeight);
    default: {
      bool known = false;
      return EntryAnswer(Doc(), idMsg, mp, &known);
    }
  }
}

void CVelLStyle::OnEdited() {
  DataChanged();
  Doc()->SetChanged();
}

void CVelLStyle::DrawSample(IGeoProc* gp) {
  if (!gp) return;
  const uint32_t colour = Doc()->RoleColor(0);
  gp->Msg(MSG_GPSetLWidth, 0);
  gp->Msg(MSG_GPSetLColor, MpU32(colour));
  gp->Msg(MSG_GPSetTColor, MpU32(colour));
  gp->Msg(MSG_GPSetLStyleIB, MpPtr(static_cast<ILStyleIB*>(this)));
  // With the flag the line sits at 0.2 * 0.2 = 0.04, which leaves room for the name; without it,
  // at 0.1, half the height.
  const double y = kSampleHeight * (sampleFlag ? 0.2 : 0.5);
  GLINE2D line{{0, y}, {kSampleWidth, y}};
  gp->Msg(MSG_GPGLine2, MpPtr(&line));
  gp->Msg(MSG_GPSetLStyleIB, 0);
  if (!sampleFlag) return;
  MSGS_GPTextDflt text{0.22, 0.12, 0.05, m_name.c_str()};
  gp->Msg(MSG_GPTextDflt, MpPtr(&text));
}

// The 5 bytes are the 16-bit number, the kind byte, the flags and the byte that WriteBody puts
// just before the name.
uint32_t CVelLStyle::BodySize(uint32_t version) const {
  return static_cast<uint32_t>(5 + RecStrSize(version, m_name) + DataSize(version));
}

void CVelLStyle::WriteBody(RecWriter& w, uint32_t version) const {
  const size_t n = RecStrSize(version, m_name);
  w.Put16(static_cast<uint32_t>(Number()));
  w.Put8(Kind() == kKindLStyle1 ? 1 : 0);
  w.Put8(flags & 0xFF);
  w.Put8(static_cast<uint32_t>(n + 9));
  WriteRecStr(w, version, m_name);
  WriteData(w, version);
}

bool CVelLStyle::ReadBody(CBDScan& body, uint32_t version) {
  const uint16_t number = body.Read16();
  body.Skip(1);  // the class byte: the entry was made for it
  const uint8_t f = body.Read8();
  body.Skip(1);
  std::u16string name;
  // ReadData stands last because it assigns the style's values when it succeeds; if the name fails
  // before it, the style is left untouched.
  if (body.Failed() || !ReadRecStr(body, version, &name) || !ReadData(body, version)) return false;
  SetNumber(number);
  SetFlags(f);
  m_name = std::move(name);
  DataChanged();
  return true;
}

// --- bit patterns

double CVelLStyle0::EffectiveScale() const { return scale == 0 ? m_table->DefaultScale() : scale; }

// Looks at the full 32 bits, not just the valid ones: 0xF0000000 with 4 valid bits draws a solid
// line but gets kLSPattern, so NextDash has to cope with a run that has no end.
void CVelLStyle0::DataChanged() {
  state = pattern == 0xFFFFFFFF ? kLSSolid : pattern == 0 ? kLSNoLine : kLSPattern;
}

// Returns 1 for a drawn run and 0 for a gap, and moves *t, a fraction of the line's length, to the
// end of that run. The place in the pattern is kept in the style between calls, so one style can
// walk just one line at a time.
int32_t CVelLStyle0::NextDash(IGeoProc* gp, double* t, double length) {
  if (state == kLSNoLine) {
    *t = 1;
    return 0;
  }
  // Counts from a file outside what the editor offers are held to it, so
  // that every walk ends.
  const int32_t a = repeats < 1 ? 1 : repeats;
  const int32_t b = bits < 1 ? 1 : (bits > 32 ? 32 : bits);
  if (*t == 0) {
    m_bitsLeft = b;
    m_repsLeft = a;
    m_word = pattern;
    double pixel = 0;
    gp->Msg(MSG_GPPixelSize, MpPtr(&pixel));
    const double dpi = AsInt(gp->Msg(MSG_GPGetDpi, 0));
    // One bit as a fraction of the line. With 96 dpi, scale 1 and pixel size 0.01 the pattern is
    // 0.96 units long; one repeat of 32 bits on a line of 9.6 gives 0.96 / 307.2 = 0.003125, so a
    // run of 8 bits moves t by 0.025.
    m_step = dpi * EffectiveScale() * pixel / (a * b * length);
  }
  // Marks the valid bits at the top: 0xF0000000 for b = 4. The case of 32 stands apart because
  // shifting a 32-bit value by 32 is undefined.
  const uint32_t used = b == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> b);
  const int32_t pen = (m_word >> 31) & 1;
  // No step to advance by (no resolution, no pixel size): the rest in one.
  if (!(m_step > 0)) {
    *t = 1;
    return pen;
  }
  int64_t run = 0;
  // Counts equal bits from the top and loads the pattern afresh after b of them, so a run carries
  // over the seam: 0xC3000000 with 8 bits gives 2 on, 4 off, then 4 on.
  while (((m_word >> 31) & 1) == static_cast<uint32_t>(pen)) {
    ++run;
    m_word <<= 1;
    if (--m_bitsLeft == 0) {
      m_word = pattern;
      m_bitsLeft = b;
      if (--m_repsLeft == 0) {
        m_repsLeft = b;
        const uint32_t top = pattern & used;
        if (top == 0 || top == used) {  // the run never ends
          *t = 1;
          return pen;
        }
      }
    }
  }
  *t = std::min(1.0, *t + static_cast<double>(run) * m_step);
  return pen;
}

void CVelLStyle0::PublishValues() {
  m_rec.repeats = repeats, m_rec.validBits = bits, m_rec.pattern = pattern, m_rec.length = scale;
}

bool CVelLStyle0::TakeValues() {
  if (m_rec.repeats == repeats && m_rec.validBits == bits && m_rec.pattern == pattern &&
      m_rec.length == scale)
    return false;
  repeats = m_rec.repeats, bits = m_rec.validBits, pattern = m_rec.pattern, scale = m_rec.length;
  return true;
}

void CVelLStyle0::WriteData(RecWriter& w, uint32_t) const {
  w.Put8(static_cast<uint32_t>(repeats));
  w.Put8(static_cast<uint32_t>(bits));
  w.Put32(pattern);
  w.PutFloat(scale);
  w.Put32(0);
  w.Put32(0);
}

bool CVelLStyle0::ReadData(CBDScan& b, uint32_t version) {
  const int32_t a = b.Read8(), n = b.Read8();
  const uint32_t p = b.Read32();
  const float s = b.ReadFloat();
  if (version >= 47) b.Skip(8);
  if (b.Failed()) return false;
  repeats = a, bits = n, pattern = p, scale = s;
  return true;
}

// --- segment lengths

double CVelLStyle1::EffectiveScale() const { return scale <= 0 ? m_table->DefaultScale() : scale; }

// Segments are drawn and left blank by turns. With lengths 0.5 and 0.25, scale 1 and a line of
// length 2, t goes to 0.25 drawn and then to 0.375 blank. Here too the place is kept in the style
// between calls.
int32_t CVelLStyle1::NextDash(IGeoProc*, double* t, double length) {
  if (*t == 0) {
    m_pen = 1;
    m_next = 0;
  }
  // A new round through the list begins drawn, so with three segments the third and then the first
  // are drawn in succession. An empty list draws the whole line.
  if (m_next >= segments.size()) {
    m_next = 0;
    m_pen = 1;
    if (segments.empty()) {
      *t = 1;
      return 1;
    }
  }
  const float v = segments[m_next++];
  const float step = v * static_cast<float>(EffectiveScale()) / static_cast<float>(length);
  // Written as a negation so that NaN is caught along with zero and negative steps; the rest of
  // the line then goes in one piece and the walk ends.
  if (!(step > 0) || step >= 1 - *t) {
    *t = 1;
    return m_pen;
  }
  *t += step;
  const int32_t pen = m_pen;
  m_pen = !m_pen;
  return pen;
}

CVelLStyle1::~CVelLStyle1() {
  if (m_rec.segments) m_rec.segments->Release();
}

void CVelLStyle1::PublishValues() {
  m_rec.length = scale;
  m_rec.segments = MakeArray(sizeof(float), 16, alignof(float));
  if (m_rec.segments && !segments.empty())
    m_rec.segments->ArAppend(segments.data(), static_cast<uint32_t>(segments.size()));
}

bool CVelLStyle1::TakeValues() {
  // The editor may have replaced the list (its "Undo") or left none.
  const uint32_t n = m_rec.segments ? m_rec.segments->ArCount() : 0;
  bool same = m_rec.length == scale && n == segments.size();
  for (uint32_t i = 0; same && i < n; ++i)
    same = *static_cast<const float*>(m_rec.segments->ArAt(i)) == segments[i];
  if (same) return false;
  scale = m_rec.length;
  segments.resize(n);
  for (uint32_t i = 0; i < n; ++i) segments[i] = *static_cast<const float*>(m_rec.segments->ArAt(i));
  return true;
}

void CVelLStyle1::WriteData(RecWriter& w, uint32_t version) const {
  w.Put16(static_cast<uint32_t>(segments.size()));
  w.Put16(static_cast<uint32_t>(state));
  w.PutFloat(scale);
  if (version >= 47) {
    w.Put32(0);
    w.Put32(0);
  }
  for (float v : segments) w.PutFloat(v);
}

bool CVelLStyle1::ReadData(CBDScan& b, uint32_t version) {
  const uint32_t n = b.Read16();
  const int32_t st = static_cast<int16_t>(b.Read16());
  const float s = b.ReadFloat();
  if (version >= 47) b.Skip(8);
  if (b.Failed() || !b.Need(4ull * n)) return false;
  std::vector<float> segs(n);
  for (float& v : segs) v = b.ReadFloat();
  if (b.Failed()) return false;
  state = st, scale = s, segments = std::move(segs);
  return true;
}

bool CVelLStyle1::ReadOldest(CBDScan& b) {
  uint32_t number = b.Read16();
  b.Skip(4);
  const float s = b.ReadFloat();
  const uint32_t n = b.Read16();
  const int32_t st = static_cast<int16_t>(b.Read16());
  // The name has a field of 32 bytes. A scan of its own keeps a short name from shifting the
  // lengths that follow and a long one from running into them.
  CBDScan field = b.Sub(32);
  std::u16string name;
  if (b.Failed() || !ReadRecStr(field, 0, &name) || !b.Need(4ull * n)) return false;
  std::vector<float> segs(n);
  for (float& v : segs) v = b.ReadFloat();
  if (b.Failed()) return false;
  // Stored numbers move up by one except 0: 1 becomes 2, so no style read here gets number 1.
  if (number != 0) ++number;
  SetNumber(static_cast<int32_t>(number));
  SetFlags(0);
  m_name = std::move(name);
  state = st, scale = s, segments = std::move(segs);
  return true;
}

// --- the table

CVelLStyleTbl::CVelLStyleTbl(ITableDoc* doc, bool fromFile) : CVelTable(doc, kKindLStyleTbl, true) {
  if (fromFile) return;
  m_format = 1;
  SetId(doc->AssignId());
  auto* solid = static_cast<CVelLStyle0*>(Add(0, u"Solid", kLSFlagDefault | kLSFlagProtected));
  auto* none = static_cast<CVelLStyle0*>(Add(0, u"No Outline", kLSFlagDefault | kLSFlagProtected));
  none->pattern = 0;
  // Add has derived the state from the default pattern already; with the pattern now 0 it must be
  // derived again, to kLSNoLine.
  none->DataChanged();
  SetNextNumber(2);
  SetCurId(solid->Id());
}

std::unique_ptr<CVelEntry> CVelLStyleTbl::MakeEntry(uint32_t kind) {
  if (kind == kKindLStyle0) return std::make_unique<CVelLStyle0>(this);
  if (kind == kKindLStyle1) return std::make_unique<CVelLStyle1>(this);
  return nullptr;
}

// The kind is the third byte, after the 16-bit number, as WriteBody puts it. The answer is 0 for a
// body too short to hold it or an unknown value.
uint32_t CVelLStyleTbl::NestedKind(const uint8_t* body, size_t size, uint32_t) const {
  if (size < 3) return 0;
  if (body[2] == 0) return kKindLStyle0;
  if (body[2] == 1) return kKindLStyle1;
  return 0;
}

CVelLStyle* CVelLStyleTbl::Add(int32_t kind, std::u16string_view name, uint32_t flags) {
  if (kind != 0 && kind != 1) return nullptr;
  auto e = MakeEntry(kind == 0 ? kKindLStyle0 : kKindLStyle1);
  auto* s = static_cast<CVelLStyle*>(e.get());
  s->SetName(name);
  s->SetFlags(flags);
  Adopt(std::move(e), -1, true);
  s->DataChanged();
  return s;
}

// Answers 1 for deleted, 2 for protected and 3 for in use. After a 1 the pointer is dead and the
// caller must not touch the style again.
int32_t CVelLStyleTbl::Delete(CVelLStyle* style) {
  if (style->IsProtected()) return 2;
  // A style that drawing objects name stays: deleting it would leave them
  // with an id that names nothing.
  bool used = false;
  m_doc->EnumObjectUse([&](const ITableDoc::ObjectUse& u) { used = used || u.lineStyle == style->Id(); });
  if (used) return 3;
  Erase(style);
  return 1;
}

void CVelLStyleTbl::SetCurId(uint32_t id) { CVelTable::SetCurId(id == 0 ? SolidId() : id); }

uint32_t CVelLStyleTbl::NumToId(int32_t number) const {
  if (const uint32_t id = CVelTable::NumToId(number)) return id;
  return SolidId();
}

// The name alone decides: a style of that name is used even if its pattern or scale differs from
// the foreign one.
uint32_t CVelLStyleTbl::FindOrAdd(const CVelLStyle& foreign) {
  if (const uint32_t id = FindByName(foreign.Name())) return id;
  return CopyOf(foreign)->Id();
}

CVelLStyle* CVelLStyleTbl::CopyOf(const CVelLStyle& foreign) {
  CVelLStyle* s = Add(foreign.state == kLSSegments ? 1 : 0, foreign.Name(), foreign.flags);
  s->scale = foreign.scale;
  if (auto* p = dynamic_cast<const CVelLStyle0*>(&foreign)) {
    auto* q = static_cast<CVelLStyle0*>(s);
    q->repeats = p->repeats, q->bits = p->bits, q->pattern = p->pattern;
  } else if (auto* p1 = dynamic_cast<const CVelLStyle1*>(&foreign)) {
    static_cast<CVelLStyle1*>(s)->segments = p1->segments;
  }
  // Add derived the state before the values were copied, so it is derived once more from the
  // copied ones.
  s->DataChanged();
  return s;
}

void CVelLStyleTbl::WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const {
  w.Put8(m_format);
  w.Put16(NextNumber());
  if (version >= kVersionWide) {
    w.Put16(CurId());  // the layout holds the id's low 16 bits
  } else {
    w.Put16(Cur() ? static_cast<uint32_t>(Cur()->Number()) : 0);
    w.Put32(curOffset);
  }
  w.PutFloat(m_defaultScale);
}

// Handles three layouts. From kVersionWide on just the fixed part is read here; before that the
// styles are nested in the same record, and in the oldest layout they follow as a plain list. The
// current style waits in m_storedCur, because Loaded can look it up once the styles are in.
bool CVelLStyleTbl::ReadRecord(CBDScan& rec, uint32_t version) {
  BlockFrame f;
  if (!ReadBlockFrame(rec, version, false, 0, &f) || rec.Failed()) return false;
  SetId(f.objectId ? f.objectId : m_doc->AssignId());
  if (f.objectId) m_doc->KeepId(f.objectId);
  bool ok = true;
  if (version >= kVersionOlder) {
    m_format = rec.Read8();
    SetNextNumber(rec.Read16());
    m_storedCur = rec.Read16();
    if (version < kVersionWide) rec.Skip(4);  // the current style's offset: the number decides
    m_defaultScale = rec.ReadFloat();
    if (rec.Failed()) return false;
    if (version < kVersionWide) ok = ReadNested(rec, version, 0, nullptr);
  } else {
    m_format = static_cast<uint8_t>(rec.Read16());
    SetNextNumber(rec.Read16());
    rec.Skip(2);
    m_storedCur = 0;
    if (rec.Failed()) return false;
    while (ok && rec.Remaining() >= 4) {
      // The size counts its own 4 bytes: 40 means a body of 36. Sizes of 1 to 3 are refused before
      // n - 4 could wrap around.
      const uint32_t n = rec.Read32();
      if (n == 0) break;
      if (n < 4 || n - 4 > rec.Remaining()) return false;
      CBDScan body = rec.Sub(n - 4);
      auto s = std::make_unique<CVelLStyle1>(this);
      ok = s->ReadOldest(body);
      if (ok) AdoptRead(std::move(s), 0);
    }
  }
  // The negation catches NaN as well. Styles with a scale of 0 use this value, and their dashes
  // would have no length if it were 0 too.
  if (!(m_defaultScale > 0)) m_defaultScale = 1.0f;
  return ok;
}

// Needs the styles in the table. Wide layouts hold the low 16 bits of the id, and the solid style
// is passed along with them; older ones hold a number, which NumToId turns into the solid style if
// it is unknown.
void CVelLStyleTbl::Loaded(uint32_t version) {
  if (version >= kVersionWide)
    SetCurFromStored16(m_storedCur, FindId(SolidId()), u"line style");
  else
    SetCurId(NumToId(static_cast<int32_t>(m_storedCur)));
}

}  // namespace veldb
