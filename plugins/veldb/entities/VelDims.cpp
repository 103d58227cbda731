/*
 * Implements the message handling that four dimension entities share through one class template,
 * plus the attribute list of each kind. Two copies of the style and texts are kept in step: m_d is
 * what gets read, drawn and copied, while m_md and m_text are what the attribute list exposes.
 * PutOut copies from m_d to the exposed side and TakeBack copies the other way, so whichever side
 * was just written must be copied across before the other is used. MSG_EntDataChanged runs
 * TakeBack and then resolves the font, and the constructor and MSG_DocFileLoaded send it to the
 * entity itself.
 */
#include "entities/VelDims.h"

#include <new>

#include "entities/VelHelpersImpl.h"
#include "tarnc/Index.h"
#include "tarnc/MsgSend.h"

using namespace velpeer;

namespace veldb {
namespace {

// Gives null when memory runs out, because of the nothrow new, so callers must check the result.
template <class T>
CVelEntity* Make(IDocFile* doc, IEntity* parent) {
  return new (std::nothrow) T(doc, parent);
}

constexpr VelMakerRow kVelDimsMakers[] = {
    {kClassLDim2, MakeVelLDim2},
    {kClassCDim2, MakeVelCDim2},
    {kClassADim2, MakeVelADim2},
    {kClassODim2, MakeVelODim2},
};

// The text colour's role.
constexpr int32_t kRoleText = 3;
constexpr int32_t kGeoKindDimStyle = 6;

// The entity's and the document's side of a dimension's drawing.
class CEntityHost final : public IDimHost {
 public:
  // Borrows both pointers without taking a reference; OnDraw builds the host on the stack for the
  // length of one Draw call.
  CEntityHost(CVelEntity* ent, IMObject* doc) : m_ent(ent), m_doc(doc) {}
  bool SetDrawAttrs(IGeoProc* gp) override { return AsBool(m_ent->Msg(MSG_EntSetDrawAttrs, MpPtr(gp))); }
  void DrawArrowHead(IGeoProc* gp, const ASTY& st, const GPOINT2D& tip, double dir) override {
    // The packet and the style and tip it points to are only good for the duration of this
    // message.
    MSGS_DocFileDrawArrowHead r{gp, &st, &tip, dir};
    MsgTo(m_doc, MSG_DocFileDrawArrow, MpPtr(&r));
  }
  uint32_t BkColor() override { return AsU32(MsgTo(m_doc, MSG_DocFileGetBkColor, 0)); }

 private:
  CVelEntity* m_ent;
  IMObject* m_doc;
};

// A null object and a null text both become an empty string; building a u16string from a null
// pointer would be undefined.
std::u16string TextOf(IStr* s) {
  const char16_t* p = s ? s->StrPtr() : nullptr;
  return p ? std::u16string(p) : std::u16string();
}

GPOINT2D RefPoint(const LDim2& d) { return d.RefPoint(); }
GPOINT2D RefPoint(const ADim2& d) { return d.RefPoint(); }
GPOINT2D RefPoint(const CDim2& d) { return d.RefPoint(); }
GPOINT2D RefPoint(const ODim2& d) { return d.RefPoint(); }

}  // namespace

// A const object at namespace scope has internal linkage by default; this extern declaration lets
// other files link to the table.
extern const VelFamily kVelDimensions;
const VelFamily kVelDimensions{"dimensions", kVelDimsMakers};

CVelEntity* MakeVelLDim2(IDocFile* doc, IEntity* parent) { return Make<CVelLDim2>(doc, parent); }
CVelEntity* MakeVelADim2(IDocFile* doc, IEntity* parent) { return Make<CVelADim2>(doc, parent); }
CVelEntity* MakeVelCDim2(IDocFile* doc, IEntity* parent) { return Make<CVelCDim2>(doc, parent); }
CVelEntity* MakeVelODim2(IDocFile* doc, IEntity* parent) { return Make<CVelODim2>(doc, parent); }

// ---------------------------------------------------------------------------
// What the four share

template <class D>
CVelDim<D>::CVelDim(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {
  m_md.fmttext = MakeStr();
  m_text = MakeStr();
  // Asks the document for its current colour in the text role, so a new dimension starts with it.
  m_d.dim.textColor = AsU32(MsgTo(DocObj(), MSG_EntGetColor, kRoleText));
  // Must come before the message below: its TakeBack copies m_md and m_text into m_d, and would
  // otherwise overwrite the record's initial style with the zeroed m_md.
  PutOut();
  Msg(MSG_EntDataChanged, 0);
}

template <class D>
CVelDim<D>::~CVelDim() {
  // These strings were made in the constructor and belong to this object. PutOut therefore changes
  // their contents and never swaps the pointers.
  if (m_md.fmttext) m_md.fmttext->Release();
  if (m_text) m_text->Release();
}

template <class D>
void CVelDim<D>::PutOut() {
  m_md.rec = m_d.dim.style.rec;
  if (m_md.fmttext) m_md.fmttext->StrSet(m_d.dim.style.fmttext.c_str());
  if (m_text) m_text->StrSet(m_d.dim.dimtext.c_str());
}

template <class D>
void CVelDim<D>::TakeBack() {
  // Text is copied back only where a string object exists, so a failed MakeStr leaves the record's
  // own text untouched.
  m_d.dim.style.rec = m_md.rec;
  if (m_md.fmttext) m_d.dim.style.fmttext = TextOf(m_md.fmttext);
  if (m_text) m_d.dim.dimtext = TextOf(m_text);
}

template <class D>
void CVelDim<D>::ResolveFont(void* changed) {
  // Fills in a missing font id and the cached font object. Say font is 7 and its lookup gives
  // null: a linear dimension takes the current id, perhaps 2, and looks up again, while the other
  // kinds keep 7 with a null gfont.
  DimCommon& c = m_d.dim;
  // The argument is compared by address with the field that ReportFields hands out. A new id makes
  // the cached object stale; any other change keeps it.
  if (changed == &c.font) c.gfont = nullptr;
  const auto current = [&] { return AsU32(MsgTo(DocObj(), MSG_FontTblGetCurId, 0)); };
  const auto lookup = [&] {
    // The lookup goes through the document's index, which passes the inner message on to the
    // entity with this id.
    MSGS_IdxSendMsg r{c.font, MSG_FontEntGetGFont, nullptr};
    return static_cast<IMObject*>(MsgTo(DocObj(), MSG_IdxSendMsg, MpPtr(&r)));
  };
  if (c.font == 0) c.font = current();
  if (!c.gfont) c.gfont = lookup();
  if (!c.gfont && FallBackToCurrentFont()) {
    c.font = current();
    c.gfont = lookup();
  }
}

template <class D>
void* CVelDim<D>::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntGetColor:
      // Only the text role is answered here; other roles go on to the base class.
      if (static_cast<int32_t>(mp) == kRoleText) return RtnU32(m_d.dim.textColor);
      break;
    case MSG_EntSetColor:
      if (const auto* r = MPARMPTR(const MSGS_EntSetColor*); r && r->role == kRoleText) {
        m_d.dim.textColor = r->color;
        return IM_RTN_NOTHING;
      }
      break;
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDataChanged:
      TakeBack();
      ResolveFont(MPARMPTR(void*));
      break;
    case MSG_EntMergeIds:
      // The font object belongs to the document the dimension came from.
      m_d.dim.font = RehomeFontId(MPARMPTR(IMObject*), DocObj(), m_d.dim.font);
      // Dropping the cached object makes the next ResolveFont look it up in the new document.
      m_d.dim.gfont = nullptr;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntDraw + 1:
    case MSG_EntDraw + 2:
    case MSG_EntDraw + 3:
      // Kinds that decline these messages leave them to the base class.
      if (DrawsAllGeometry()) return OnDraw(MPARMPTR(IGeoProc*));
      break;
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntTransform:
      if (mp) m_d.Transform(MPARMPTR(const TMATD*));
      return IM_RTN_NOTHING;
    case MSG_EntGetGeo2:
      // Hands out the exposed copy, so a change made through this pointer reaches the drawing only
      // after MSG_EntDataChanged.
      return static_cast<int32_t>(mp) == kGeoKindDimStyle ? &m_md.rec : nullptr;
    case MSG_EntScaleText:
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      // A null, zero or negative factor changes nothing.
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) {
        m_d.dim.style.rec.txheight = static_cast<float>(m_d.dim.style.rec.txheight * *f);
        // Both copies must change together. With height 2.0 and factor 1.5 both become 3.0; if
        // m_md kept 2.0, the next TakeBack would undo the scaling.
        m_md.rec.txheight = m_d.dim.style.rec.txheight;
      }
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      // Every code from EGI_ORG_PT to EGI_CEN_PT gets the same reference point; other codes fall
      // through to the base class.
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && r->output && r->code >= EGI_ORG_PT && r->code <= EGI_CEN_PT) {
        const GPOINT2D p = RefPoint(m_d);
        *static_cast<GPOINT3D*>(r->output) = {p.x, p.y, 0.0};
        return RtnBool(true);
      }
      break;
    case MSG_EntGetPoint: {
      const auto* r = MPARMPTR(const MSGS_EntGetPt*);
      // A dimension has just one point, index 0; other indexes are refused here without asking the
      // base class.
      if (!r || r->index != 0 || !r->out) return RtnBool(false);
      const GPOINT2D p = RefPoint(m_d);
      *r->out = {p.x, p.y, 0.0};
      return RtnBool(true);
    }
    case MSG_EntHasText:
      return RtnBool(true);
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*),
                      [this](MDPARM* p, IMetadata* svc) { ReportFields(p, svc); });
    case MSG_DocFileLoaded:
      // Resolves the font again once the document has loaded; ReadBody itself only fills the
      // record and the exposed copy.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
  }
  return CVelEntity::Msg(idMsg, mp);
}

template <class D>
bool CVelDim<D>::ReadBody(CBDScan& body, uint32_t version) {
  // On failure the exposed copy is not refreshed.
  if (!m_d.ReadBody(body, version)) return false;
  PutOut();
  return true;
}

template <class D>
void CVelDim<D>::CopyGeometryTo(CVelEntity* copy) {
  // The cast is unchecked, so the copy must be a dimension of the same kind.
  auto* c = static_cast<CVelDim<D>*>(copy);
  c->m_d = m_d;  // the texts are strings of the copy's own
  // Writes into the copy's own string objects. Sharing the pointers instead would release them
  // twice.
  c->PutOut();
}

template <class D>
void* CVelDim<D>::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  CEntityHost host(this, DocObj());
  m_d.Draw(host, gp);
  return IM_RTN_NOTHING;
}

template <class D>
void* CVelDim<D>::OnListText(IStr* s) {
  if (!s) return IM_RTN_NOTHING;
  ListHeader(s);
  const VelClassInfo* info = ClassInfo();
  // Decided at compile time, since only ODim2 has the bearing and odsets members used here.
  if constexpr (std::is_same_v<D, ODim2>) {
    AppendLine(s, 222, u"  bearing=%1 origin=%2 length=%3\n", u"apd", m_d.bearing, &m_d.origin, m_d.orglen);
    for (const Ordinate& o : m_d.odsets)
      AppendLine(s, 223, u"  offset=%1 leader=%2\n", u"dd", o.offset, o.length);
  } else {
    // The message id is one past the class's label, or 0 when the class has no entry.
    AppendLine(s, info ? info->label + 1 : 0, u"", u"");
  }
  return IM_RTN_NOTHING;
}

// The member bodies live in this file, so each kind is instantiated here for code that sees only
// the header.
template class CVelDim<LDim2>;
template class CVelDim<ADim2>;
template class CVelDim<CDim2>;
template class CVelDim<ODim2>;

// ---------------------------------------------------------------------------
// The four kinds

const VelClassInfo* CVelLDim2::ClassInfo() const {
  // Looked up on the first call and kept from then on, even if the result is null.
  static const VelClassInfo* info = FindVelClass(kClassLDim2);
  return info;
}
const VelClassInfo* CVelADim2::ClassInfo() const {
  static const VelClassInfo* info = FindVelClass(kClassADim2);
  return info;
}
const VelClassInfo* CVelCDim2::ClassInfo() const {
  static const VelClassInfo* info = FindVelClass(kClassCDim2);
  return info;
}
const VelClassInfo* CVelODim2::ClassInfo() const {
  static const VelClassInfo* info = FindVelClass(kClassODim2);
  return info;
}

// Passes the addresses of live members, so they hold only as long as the entity does. The style
// and dimtext come from the exposed copy, the rest straight from m_d.
void CVelLDim2::ReportFields(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"origin", &m_d.origin, ENTDATA_GPOINT2D);
  Report(p, svc, u"dimstyle", &m_md, ENTDATA_DSTY);
  Report(p, svc, u"txorg", &m_d.txorg, ENTDATA_GPOINT2D);
  Report(p, svc, u"bang", &m_d.bang, ENTDATA_BRNG);
  Report(p, svc, u"ldrlen0", &m_d.ldrlen0, ENTDATA_DIST);
  Report(p, svc, u"ldrlen1", &m_d.ldrlen1, ENTDATA_DIST);
  Report(p, svc, u"realdist", &m_d.realdist, ENTDATA_DIST);
  Report(p, svc, u"dispdist", &m_d.dispdist, ENTDATA_DIST);
  Report(p, svc, u"arrows", &m_d.arrows, ENTDATA_UINT);
  Report(p, svc, u"flags", &m_d.flags, ENTDATA_UINT);
  Report(p, svc, u"dimtext", &m_text, ENTDATA_STG);
  Report(p, svc, u"font", &m_d.dim.font, ENTDATA_FONTID);
}

void CVelADim2::ReportFields(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"dimstyle", &m_md, ENTDATA_DSTY);
  // Centre, radius and angles sit in the nested arc record but are reported as flat names.
  Report(p, svc, u"center", &m_d.arc.circle.centre, ENTDATA_GPOINT2D);
  Report(p, svc, u"radius", &m_d.arc.circle.radius, ENTDATA_DIST);
  Report(p, svc, u"starting_angle", &m_d.arc.start, ENTDATA_BRNG);
  Report(p, svc, u"arc_width", &m_d.arc.sweep, ENTDATA_AWID);
  Report(p, svc, u"L0_radius", &m_d.L0_radius, ENTDATA_DIST);
  Report(p, svc, u"L1_radius", &m_d.L1_radius, ENTDATA_DIST);
  Report(p, svc, u"txorg", &m_d.txorg, ENTDATA_GPOINT2D);
  Report(p, svc, u"dispdist", &m_d.dispdist, ENTDATA_DIST);
  Report(p, svc, u"flags", &m_d.flags, ENTDATA_UINT);
  Report(p, svc, u"arrows", &m_d.arrows, ENTDATA_UINT);
  Report(p, svc, u"dimtext", &m_text, ENTDATA_STG);
  Report(p, svc, u"font", &m_d.dim.font, ENTDATA_FONTID);
}

void CVelCDim2::ReportFields(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"dimstyle", &m_md, ENTDATA_DSTY);
  Report(p, svc, u"origin", &m_d.origin, ENTDATA_GPOINT2D);
  Report(p, svc, u"arworg", &m_d.arworg, ENTDATA_GPOINT2D);
  Report(p, svc, u"bendorg", &m_d.bendorg, ENTDATA_GPOINT2D);
  Report(p, svc, u"ldrorg", &m_d.ldrorg, ENTDATA_GPOINT2D);
  Report(p, svc, u"txorg", &m_d.txorg, ENTDATA_GPOINT2D);
  Report(p, svc, u"dispdist", &m_d.dispdist, ENTDATA_DIST);
  Report(p, svc, u"flags", &m_d.flags, ENTDATA_UINT);
  Report(p, svc, u"dimtext", &m_text, ENTDATA_STG);
  Report(p, svc, u"font", &m_d.dim.font, ENTDATA_FONTID);
}

// Unlike the other three kinds, this one reports no dimtext.
void CVelODim2::ReportFields(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"dimstyle", &m_md, ENTDATA_DSTY);
  Report(p, svc, u"origin", &m_d.origin, ENTDATA_GPOINT2D);
  Report(p, svc, u"bearing", &m_d.bearing, ENTDATA_BRNG);
  Report(p, svc, u"orglen", &m_d.orglen, ENTDATA_DIST);
  // Passes what the container's Field() gives, with a type of its own, rather than a plain member
  // address.
  Report(p, svc, u"odsets", m_d.odsets.Field(), kTypeOrdinates);
  Report(p, svc, u"font", &m_d.dim.font, ENTDATA_FONTID);
}

}  // namespace veldb
