/*
 * Answers the messages that drawing objects have in common: colours, visibility, drawing
 * attributes, listing, copying, id handling and the reading and writing of file records. Msg is
 * the entry point; it hands each message to a handler or on to CDbEntity, and the handlers ask the
 * derived class for what varies through virtual methods and further messages such as the one
 * behind FillRecord. The attribute record m_props, the object id m_nId and the document's index
 * are the shared state: reading, copying, merging and erasing must keep the index slot of an id in
 * step with the object that holds it. Records pass through ReadRecord and WriteRecordOfSize, which
 * put the common header round the body the class reads or writes.
 */
#include "entities/VelEntity.h"

#include <cstdarg>
#include <string>
#include <string_view>

#include "entities/EntityHeap.h"
#include "entities/VelClasses.h"
#include "entities/VelHelpersImpl.h"
#include "file/FileFormat.h"
#include "tarnc/AtrMgr.h"
#include "tarnc/Index.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/RscMgr.h"
#include "tarne/Attributes.h"
#include "tarnw/DocFile.h"

using namespace velpeer;

namespace veldb {
namespace {

uint32_t g_rscBase = 0;  // set once when the plug-in binds, on the UI thread

// One shared instance, built on the first call, stands in when a record context brings no table of
// its own, so IdsOf can hand out a reference without a null case.
IRecordIds& VelEntityPlainIds() {
  static IRecordIds ids;
  return ids;
}

IRecordIds& IdsOf(const VelRecCtx& ctx) { return ctx.ids ? *ctx.ids : VelEntityPlainIds(); }

// Halves the top byte and leaves the lower three alone. 0x80112233 shifts to 0x40089119, the mask
// keeps 0x40000000, and the result is 0x40112233. The mask also drops the bit that the shift
// pushes out of the top byte into the one below.
uint32_t HalveAlpha(uint32_t c) { return (c & 0xFFFFFFu) | ((c >> 1) & 0x7F000000u); }

}  // namespace

CVelEntity::CVelEntity(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {
  // Virtual dispatch stops here while constructing: the fill record of a
  // derived class is not reached yet; such classes send it again.
  Msg(MSG_EntInitAttr, 0);
}

// The throwing form goes through the nothrow one, so the choice of heap is made in one place and a
// null answer becomes bad_alloc here.
void* CVelEntity::operator new(size_t n) {
  if (void* p = CVelEntity::operator new(n, std::nothrow)) return p;
  throw std::bad_alloc();
}

void* CVelEntity::operator new(size_t n, const std::nothrow_t&) noexcept {
  return kEntityHeapOn ? EntityHeap::Alloc(n) : ::operator new(n, std::nothrow);
}

// Must branch on the same switch as operator new, or a block would go back to a heap it did not
// come from. The entity heap is also told the size; as the destructor is virtual, n is the size of
// the object's real class even when it is deleted through a base pointer.
void CVelEntity::operator delete(void* p, size_t n) noexcept {
  if (kEntityHeapOn)
    EntityHeap::Free(p, n);
  else
    ::operator delete(p);
}

CVelEntity::~CVelEntity() {
  if (m_nId != 0 && m_pDoc) {
    MSGS_IdxSet r{m_nId, nullptr};
    // Only the slot that still names this object is cleared: an erased one
    // whose notice was held back (it was being edited) may still be named.
    if (DocObj()->Msg(MSG_IdxGet, MpU32(m_nId)) == static_cast<IMObject*>(this))
      DocObj()->Msg(MSG_IdxReplace, MpPtr(&r));
  }
}

void CVelEntity::SetRscBase(uint32_t base) { g_rscBase = base; }
uint32_t CVelEntity::RscBase() { return g_rscBase; }

const char16_t* CVelEntity::RscText(int32_t n, const char16_t* fallback) {
  return g_rscBase ? RscTextOr(g_rscBase + static_cast<uint32_t>(n), fallback) : fallback;
}

// A case that returns settles the message here. A case that breaks, either after a side effect or
// because the object has no class row, still reaches CDbEntity::Msg at the end, so a derived class
// that ends its own Msg with this one gets both layers.
void* CVelEntity::Msg(MSGDISPATCH) {
  switch (idMsg) {
    // The flag is compared with mp before the base sees the message, so it still shows the old
    // state. Erasing an object that is already flagged erased, or bringing back one that is not,
    // notes no edit.
    case MSG_DbErase:
    case MSG_DbSetErased:
      // Erased or brought back (a command, an undo or a redo): the drawing
      // differs from its file.
      if (((ObjFlags() & DBF_ERASED) != 0) != (mp != 0)) NoteEdited();
      break;
    case MSG_EntTransform:
    case MSG_EntDataChanged:
      NoteEdited();
      break;
    case MSG_DbOType:
      return RtnU32(ClassInfo() ? ClassInfo()->code : 0x60000u);
    case MSG_EntRecType:
      if (ClassInfo()) return RtnU32(ClassInfo()->type);
      break;
    case MSG_EntGetMenuNum:
      if (ClassInfo()) return RtnInt(ClassInfo()->menu);
      break;
    case MSG_EntClassLabel:
      if (ClassInfo() && ClassInfo()->label)
        return const_cast<char16_t*>(RscText(ClassInfo()->label, ClassInfo()->labelText));
      break;
    case MSG_EntCopy:
      if (ClassInfo()) return OnEntCopy(MPARMPTR(const MSGS_EntCopy*));
      break;
    case MSG_DbMLNotifyErased:
      return OnNotifyErased(true);
    case MSG_DbMLNotifyUnerased:
      return OnNotifyErased(false);
    case MSG_EntInitAttr:
      return OnInitAttr(MPARMPTR(const ENTPROPS*));
    case MSG_EntGetProps:
      return &m_props;
    case MSG_EntGetColor:
      return OnGetColor(static_cast<int32_t>(mp));
    case MSG_EntSetColor:
      return OnSetColor(MPARMPTR(const MSGS_EntSetColor*));
    case MSG_EntReportColors:
      return OnReportColors(MPARMPTR(const MSGS_EntReportColors*));
    case MSG_EntFrameSize:
      return RtnU32(FrameSize(static_cast<uint32_t>(mp)));
    case MSG_EntWriteHeader:
      return OnWriteHeaderMsg(MPARMPTR(const MSGS_EntWriteHeader*));
    case MSG_EntSetupGeoProc:
      return OnSetupGeoProc(MPARMPTR(IGeoProc*));
    case MSG_EntListCommon:
      return OnListCommon(MPARMPTR(IStr*));
    case MSG_EntGetSelf:
      return static_cast<IMObject*>(this);
    case MSG_EntRedraw: {
      MSGS_DocFileRedrawEnt r{this, static_cast<uint8_t>(mp ? 1 : 0)};
      MsgTo(DocObj(), MSG_DocFileRedrawEnt, MpPtr(&r));
      return IM_RTN_NOTHING;
    }
    case MSG_EntIsVisible:
      return OnIsVisible();
    case MSG_EntGetId:
      return RtnU32(m_nId);
    case MSG_EntReplaceInIndex: {
      MSGS_IdxSet r{m_nId, static_cast<IMObject*>(this)};
      return MsgTo(DocObj(), MSG_IdxReplace, MpPtr(&r));
    }
    case MSG_EntAddToIndex: {
      MSGS_IdxSet r{m_nId, static_cast<IMObject*>(this)};
      return MsgTo(DocObj(), MSG_IdxAdd, MpPtr(&r));
    }
    case MSG_EntCopyInto:
      return OnCopyInto(MPARMPTR(const MSGS_EntCopyInto*));
    case MSG_EntMergeIds:
      return OnMergeIds(MPARMPTR(IMObject*));
    case MSG_EntIsLayerLocked:
      return OnIsLayerLocked();
    case MSG_EntGetSheet:
      return OnGetSheet();
    case MSG_EntFillDiffers:
      return OnFillDiffers();
    case MSG_DocFileInvalidate:
      MsgTo(DocObj(), MSG_DocFileInvalidate, 0);
      return IM_RTN_NOTHING;
    case MSG_DocFileReadBody:
      return OnReadBodyMsg(MPARMPTR(const MSGS_VelReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBodyMsg(MPARMPTR(const MSGS_VelWriteBody*));
    // Narrows the 64-bit size to the 32-bit answer without wrapping: 3,000,000,000 is above
    // INT32_MAX (2,147,483,647) and comes out as kBodyTooLarge. Any other negative size becomes
    // -1, so a caller has just two special values to tell apart.
    case MSG_DocFileBodySize: {
      const int64_t n = BodySize(static_cast<uint32_t>(mp));
      if (n == kBodyTooLarge || n > INT32_MAX) return RtnInt(kBodyTooLarge);
      return RtnInt(n < 0 ? -1 : static_cast<int32_t>(n));
    }
  }
  return CDbEntity::Msg(idMsg, mp);
}

// ---------------------------------------------------------------------------
// Attributes and colours

void* CVelEntity::OnInitAttr(const ENTPROPS* rec) {
  // With a record given, its values are taken as they are; with null, the document's current
  // attributes are asked for. An object without a document and without a record keeps the m_props
  // it has.
  if (rec) {
    m_props = *rec;
  } else if (m_pDoc) {
    ENTPROPS cur{};
    DocObj()->Msg(MSG_HdrGetCurAttrs, MpPtr(&cur));
    m_props = cur;
    // The document's colour for role 3 is sent back through Msg rather than stored, because this
    // class keeps no such colour: OnSetColor ignores role 3, and a derived class that has a use
    // for it can catch the message.
    MSGS_EntSetColor text{AsU32(DocObj()->Msg(MSG_EntGetColor, 3)), 3};
    Msg(MSG_EntSetColor, MpPtr(&text));
  }
  // The fill comes from the document in both cases, since ENTPROPS carries none. A null answer
  // leaves the fill record as it was.
  if (GFILLREC* fill = FillRecord()) {
    if (const auto* cur = static_cast<const GFILLREC*>(MsgTo(DocObj(), MSG_FSGetFillAttr, 0))) *fill = *cur;
  }
  return IM_RTN_NOTHING;
}

// Role 0 is the object's own colour and role 1 its fill colour. A missing fill record and any
// other role answer kNoColor rather than 0, because 0 can be a stored colour value.
void* CVelEntity::OnGetColor(int32_t role) {
  if (role == 0) return RtnU32(m_props.color);
  if (role == 1) {
    const GFILLREC* fill = FillRecord();
    return RtnU32(fill ? fill->color : kNoColor);
  }
  return RtnU32(kNoColor);
}

void* CVelEntity::OnSetColor(const MSGS_EntSetColor* r) {
  if (!r) return IM_RTN_NOTHING;
  if (r->role == 0) {
    m_props.color = r->color;
  } else if (r->role == 1) {
    // Role 4 below changes the document's background and not this object, which is why it is
    // followed by an invalidation of the whole document. Roles without a branch are ignored.
    if (GFILLREC* fill = FillRecord()) fill->color = r->color;
  } else if (r->role == 4) {
    MsgTo(DocObj(), MSG_DocFileSetBkColor, MpU32(r->color));
    MsgTo(DocObj(), MSG_DocFileInvalidate, 0);
  }
  return IM_RTN_NOTHING;
}

// Reports by sending the receiver the same message that sets a colour, first for role 0 and then,
// if there is a fill record, for role 1. The receiver can therefore take the colours over with its
// ordinary setter.
void* CVelEntity::OnReportColors(const MSGS_EntReportColors* r) {
  if (!r || !r->receiver || r->check != 700) return IM_RTN_NOTHING;
  MSGS_EntSetColor c{m_props.color, 0};
  r->receiver->Msg(MSG_EntSetColor, MpPtr(&c));
  if (const GFILLREC* fill = FillRecord()) {
    MSGS_EntSetColor f{fill->color, 1};
    r->receiver->Msg(MSG_EntSetColor, MpPtr(&f));
  }
  return IM_RTN_NOTHING;
}

// A fill colour of 0 counts as unfilled whatever the style says, and is tested first so that the
// document need not be asked. Otherwise the object is filled when its style is not the document's
// no-fill style.
void* CVelEntity::OnFillDiffers() {
  const GFILLREC* fill = FillRecord();
  if (!fill || fill->color == 0) return RtnBool(false);
  const uint32_t noFill = AsU32(MsgTo(DocObj(), MSG_FSGetNoFillId, 0));
  return RtnBool(fill->styleId != noFill);
}

// ---------------------------------------------------------------------------
// Index and visibility

// A change to a drawing's entity marks the drawing modified, so that it is
// saved, and asked about before its last view closes, whichever command or
// undo made it. A command's temporary entity is not the drawing's yet.
void CVelEntity::NoteEdited() {
  if (m_pDoc && !(ObjFlags() & DBF_TEMP)) DocObj()->Msg(MSG_DocFileSetChanged, 0);
}

// An erased object leaves its index slot empty but keeps m_nId, so that bringing it back can put
// it into the same slot. The answer is false when there is no document or no id to work with.
void* CVelEntity::OnNotifyErased(bool erased) {
  if (!m_pDoc || m_nId == 0) return RtnBool(false);
  MSGS_IdxSet r{m_nId, erased ? nullptr : static_cast<IMObject*>(this)};
  DocObj()->Msg(MSG_IdxSet, MpPtr(&r));
  return RtnBool(true);
}

// The tests run from strongest to weakest: erased, then the layer. The base is asked about
// visibility only when no layer data is found; with a layer, a no-print layer hides the object
// just while the document prints, and the hidden flag decides the rest.
void* CVelEntity::OnIsVisible() {
  if (AsBool(Msg(MSG_DbIsErased, 0))) return RtnBool(false);
  const LAYERDATA* layer = nullptr;
  if (m_pDoc && m_props.layer) {
    MSGS_IdxSendMsg q{m_props.layer, MSG_LayerGetData, nullptr};
    layer = static_cast<const LAYERDATA*>(DocObj()->Msg(MSG_IdxSendMsg, MpPtr(&q)));
  }
  if (!layer) return Msg(MSG_DbIsVisible, 0);
  if (layer->noPrint && AsBool(DocObj()->Msg(MSG_DocFileIsPrinting, 0))) return RtnBool(false);
  return RtnBool(!layer->hidden);
}

void* CVelEntity::OnIsLayerLocked() {
  if (m_props.layer == 0 || !m_pDoc) return RtnBool(false);
  // MSG_IdxSendMsg passes the inner message to the object with the given id and brings back that
  // object's answer, so no pointer to the layer is needed here.
  MSGS_IdxSendMsg q{m_props.layer, MSG_LayerIsLocked, nullptr};
  return DocObj()->Msg(MSG_IdxSendMsg, MpPtr(&q));
}

// Climbs from the parent, so an object that is itself a sheet is not its own answer. The walk ends
// with null at the document or at the top of the chain.
void* CVelEntity::OnGetSheet() {
  for (IMObject* p = m_pParent; p && p != DocObj();) {
    if (AsBool(p->Msg(MSG_DbAskIsSheet, 0))) return p;
    p = static_cast<IMObject*>(p->Msg(MSG_DbParent, 0));
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Drawing set-up

IMObject* CVelEntity::DashStyle() {
  // Null covers several cases that draw alike: no document, style id 0, an id the index does not
  // know, the solid style, and a style that says it is not dashed. Callers can pass the result on
  // as "dashes or none".
  if (!m_pDoc || !m_props.lstyle) return nullptr;
  auto* style = static_cast<IMObject*>(DocObj()->Msg(MSG_IdxGet, MpU32(m_props.lstyle)));
  if (style &&
      (m_props.lstyle == AsU32(style->Msg(MSG_LSGetSolidId, 0)) || !AsBool(style->Msg(MSG_LSIsDashed, 0))))
    return nullptr;
  return style;
}

void* CVelEntity::OnSetupGeoProc(IGeoProc* gp) {
  if (!gp) return RtnBool(true);
  IMObject* p = AsObj(gp);
  IMObject* doc = DocObj();
  IMObject* pal = pgp[hPaletteMgr];
  p->Msg(MSG_GPSetObj, MpPtr(static_cast<IMObject*>(this)));
  // Its own flags are read as its base answers them: this runs for every
  // entity at every draw.
  const uint16_t flags = ObjFlags();
  if (!(flags & (DBF_ERASED | DBF_SELECTED))) {
    // Its own attributes: in one message to a processor that takes them so,
    // one by one to any other.
    if (pal) pal->Msg(MSG_PalSetColorTable, MpPtr(doc));
    IMObject* dash = DashStyle();
    const bool visRef = (flags & DBF_VISREF) != 0;
    // The alpha is halved after the palette has resolved the colour; done before, it would alter
    // the value the palette has to look up.
    auto resolve = [pal, visRef](uint32_t c) {
      if (pal) c = AsU32(pal->Msg(MSG_PalResolve, MpU32(c)));
      return visRef ? HalveAlpha(c) : c;
    };
    const uint32_t c = resolve(m_props.color);
    const GFILLREC* fill = FillRecord();
    const uint32_t fc = fill ? resolve(fill->color) : 0;
    const MSGS_GPSetAttrs attrs{doc, dash, fill, m_props.weight, c, c, fc};
    // A true answer means the processor took the whole set at once. On any other answer the same
    // values follow one by one, so an attribute added to the struct also needs its own message
    // below.
    if (AsBool(p->Msg(MSG_GPSetAttrs, MpPtr(&attrs)))) return RtnBool(true);
    p->Msg(MSG_GPSetDoc, MpPtr(doc));
    p->Msg(MSG_GPSetLWidth, MpU32(m_props.weight));
    p->Msg(MSG_GPSetLStyleIB, MpPtr(dash));
    p->Msg(MSG_GPSetLColor, MpU32(c));
    p->Msg(MSG_GPSetTColor, MpU32(c));
    p->Msg(MSG_GPSetFColor, MpU32(fc));
    MSGS_GPSetFillProps f{doc, fill};
    p->Msg(MSG_GPSetFillProps, MpPtr(&f));
    return RtnBool(true);
  }

  p->Msg(MSG_GPSetDoc, MpPtr(doc));
  if (pal) pal->Msg(MSG_PalSetColorTable, MpPtr(doc));
  p->Msg(MSG_GPSetLWidth, MpU32(m_props.weight));
  auto all = [p](uint32_t c) {
    p->Msg(MSG_GPSetLColor, MpU32(c));
    p->Msg(MSG_GPSetFColor, MpU32(c));
    p->Msg(MSG_GPSetTColor, MpU32(c));
  };
  // Tested before the selected case, so an object that is both erased and selected is drawn as
  // erased: in the background colour, with solid lines and no fill, which paints over what it had
  // drawn.
  if (flags & DBF_ERASED) {
    all(AsU32(MsgTo(doc, MSG_DocFileGetBkColor, 0)));
    MSGS_GPSetFillProps f{doc, nullptr};
    p->Msg(MSG_GPSetFillProps, MpPtr(&f));
    p->Msg(MSG_GPSetLStyleIB, 0);
    return RtnBool(true);
  }
  p->Msg(MSG_GPSetLStyleIB, MpPtr(DashStyle()));
  all(kSelectedColor);
  // The highlight fill is a local record with the document's solid style, so showing a selection
  // leaves the object's own fill record untouched.
  const GFILLREC sel{AsU32(MsgTo(doc, MSG_FSGetSolidId, 0)), kSelectedColor, 0};
  MSGS_GPSetFillProps f{doc, &sel};
  p->Msg(MSG_GPSetFillProps, MpPtr(&f));
  p->Msg(MSG_GPSetLStyleIB, 0);
  return RtnBool(true);
}

// ---------------------------------------------------------------------------
// Listing

void* CVelEntity::OnListCommon(IStr* s) {
  if (!s) return IM_RTN_NOTHING;
  if (const auto* label = static_cast<const char16_t*>(Msg(MSG_EntClassLabel, 0))) s->StrAppend(label);
  // Names come from the drawing (a file may hold any text): each is cut to
  // kListName units, and the format to kListFormat, so the line always
  // fits its buffer.
  constexpr size_t kListName = 200, kListFormat = 400;
  auto name = [this](uint32_t id) {
    // An id of 0, a missing document and an object without a name all give an empty string, so the
    // listing still prints its line with empty brackets.
    std::u16string out;
    if (!m_pDoc || !id) return out;
    MSGS_IdxSendMsg q{id, MSG_EntGetNameStr, nullptr};
    const auto* n = static_cast<const char16_t*>(DocObj()->Msg(MSG_IdxSendMsg, MpPtr(&q)));
    for (size_t i = 0; n && n[i] && i < kListName; ++i) out.push_back(n[i]);
    return out;
  };
  auto format = [](int32_t n, const char16_t* fallback) {
    const char16_t* f = RscText(n, fallback);
    return std::char_traits<char16_t>::length(f) <= kListFormat ? f : fallback;
  };
  // The names are held in named strings because the formatter gets raw pointers from c_str(),
  // which must stay valid through the call.
  const std::u16string layer = name(m_props.layer), lstyle = name(m_props.lstyle);
  char16_t line[2048];
  if (const GFILLREC* fill = FillRecord()) {
    const std::u16string fstyle = name(fill->styleId);
    // The signature lists the argument types in order. The two zeros take places 7 and 8, which
    // the fallback text does not use, so that the fill colour stays %9 and the fill style %10 and
    // %11. A change to the arguments must keep signature and texts in step.
    SvcStFormat(line, u"iisxisddxis",
                format(100, u"\n  id=%1 layer=%2 (%3) color=%4 lstyle=%5 (%6) fill=%9 fstyle=%10 (%11)\n"),
                static_cast<int>(m_nId), static_cast<int>(m_props.layer), layer.c_str(),
                static_cast<int>(m_props.color), static_cast<int>(m_props.lstyle), lstyle.c_str(), 0.0, 0.0,
                static_cast<int>(fill->color), static_cast<int>(fill->styleId), fstyle.c_str());
  } else {
    SvcStFormat(line, u"iisxis", format(193, u"\n  id=%1 layer=%2 (%3) color=%4 lstyle=%5 (%6)\n"),
                static_cast<int>(m_nId), static_cast<int>(m_props.layer), layer.c_str(),
                static_cast<int>(m_props.color), static_cast<int>(m_props.lstyle), lstyle.c_str());
  }
  s->StrAppend(line);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Copying and ids

void* CVelEntity::OnCopyInto(const MSGS_EntCopyInto* r) {
  // Makes target a copy of this object's common part and children. With keep set, target also
  // takes over the id and the index slot and this object is erased; without it, target gets a
  // fresh id and this object stays.
  if (!r || !r->target) return IM_RTN_NOTHING;
  IEntity* target = r->target;
  const bool keep = r->keep != 0;
  auto* parent = static_cast<IMObject*>(target->Msg(MSG_DbParent, 0));
  // Under the same parent the replacement goes in right before the original, so it keeps that
  // place among its siblings rather than the one where it was made.
  if (keep && parent == m_pParent) target->DbInsBefore(static_cast<IMObject*>(this));
  if (parent && AsBool(target->Msg(MSG_EntIsEntity, 0)) && AsBool(parent->Msg(MSG_EntIsEntity, 0))) {
    // The copy's document is its new parent's (a copy into another drawing).
    if (auto* v = dynamic_cast<CVelEntity*>(static_cast<IMObject*>(target)))
      v->m_pDoc = static_cast<IDocFile*>(parent->Msg(MSG_EntGetDoc, 0));
  }
  // Table blocks skip the copying of attributes and fill, but still go through the id and child
  // steps below.
  if (!IsIBlock()) {
    if (auto* props = static_cast<ENTPROPS*>(target->Msg(MSG_EntGetProps, 0))) *props = m_props;
    MsgTo(DocObj(), MSG_DocFileSetChanged, MpBool(true));
    const GFILLREC* mine = FillRecord();
    auto* theirs = static_cast<GFILLREC*>(target->Msg(MSG_FSGetFillAttr, 0));
    if (mine && theirs) *theirs = *mine;
  }
  IDocFile* targetDoc = static_cast<IDocFile*>(target->Msg(MSG_EntGetDoc, 0));
  IMObject* tdoc = AsObj(targetDoc ? targetDoc : m_pDoc);
  if (!keep) {
    MsgTo(tdoc, MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(target)));
    if (parent) {
      // The pair is new id first, then old, the same order OnMergeIds uses, so that the parent can
      // replace the reference it holds.
      const uint32_t ids[2] = {target->DbId(), m_nId};
      parent->Msg(MSG_EntChildIdChanged, MpPtr(ids));
    }
  } else {
    // Both objects are marked as being edited before the erase, which can hold back the notice
    // that would empty the slot. The target then gets the id and the slot. This object still
    // carries the same m_nId, but its destructor finds the target in the slot and leaves it alone.
    Ent()->DbSetEdited(true);
    target->DbSetEdited(true);
    Ent()->DbErase(true);
    target->DbSetId(m_nId);
    MSGS_IdxSet s{m_nId, static_cast<IMObject*>(target)};
    MsgTo(DocObj(), MSG_IdxReplace, MpPtr(&s));
    if (pgp[hActiveObj] == static_cast<IMObject*>(this)) pgp[hActiveObj] = target;
  }
  // The children: collected first, since copying appends to lists.
  std::vector<IMObject*> kids;
  IDbObject* end = Ent()->DbSLEnd();
  for (IDbObject* c = Ent()->DbFirstSL(); c && c != end; c = c->DbNextMain())
    if (!c->DbIsErased() && AsU32(c->Msg(MSG_DbOType, 0)) >= DBOT_LISTED) kids.push_back(c);
  // Each child copies itself into the target through its own MSG_EntCopy. When replacing, the
  // original child is erased only after its copy has been asked for.
  for (IMObject* c : kids) {
    MSGS_EntCopy cr{keep ? 1u : 0u, target};
    c->Msg(MSG_EntCopy, MpPtr(&cr));
    if (keep) static_cast<IDbObject*>(c)->DbErase(true);
  }
  if (keep) {
    // Sent after the index and the children are done, so a subscriber that looks the id up finds
    // the replacement with its children.
    MSGS_EvtObjReplaced ev{DocObj(), m_nId};
    MsgSlot(hSubscribe, MSG_EvtObjReplaced, MpPtr(&ev));
  }
  return IM_RTN_NOTHING;
}

// Gives an object brought in from another document an id of this one and translates its table
// references. Without a source the ids of layer, fill style and line style stay as they are.
void* CVelEntity::OnMergeIds(IMObject* source) {
  if (!m_pDoc) return IM_RTN_NOTHING;
  const uint32_t old = m_nId;
  DocObj()->Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(this)));
  if (m_pParent) {
    const uint32_t ids[2] = {m_nId, old};
    m_pParent->Msg(MSG_EntChildIdChanged, MpPtr(ids));
  }
  if (!source) return IM_RTN_NOTHING;
  // An id means something only in its own document, so the old one is looked up in the source and
  // the entry found there is matched or added here. A layer that was 12 in the source may so
  // become 47. An id the source does not know is left unchanged.
  auto theirs = [source](uint32_t id) { return static_cast<IMObject*>(source->Msg(MSG_IdxGet, MpU32(id))); };
  if (IMObject* layer = theirs(m_props.layer))
    m_props.layer = AsU32(DocObj()->Msg(MSG_LayerFindOrAdd, MpPtr(layer)));
  if (GFILLREC* fill = FillRecord(); fill && fill->styleId)
    if (IMObject* fs = theirs(fill->styleId))
      fill->styleId = AsU32(DocObj()->Msg(MSG_FSFindOrAdd, MpPtr(fs)));
  if (m_props.lstyle)
    if (IMObject* ls = theirs(m_props.lstyle))
      m_props.lstyle = AsU32(DocObj()->Msg(MSG_LSFindOrAdd, MpPtr(ls)));
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Records

uint32_t CVelEntity::FrameSize(uint32_t version) { return FrameSize(version, FillRecord()); }

// The fill is passed in so that a caller that already has it saves a message. Table blocks ignore
// it: 12 bytes from kVersionWide on; before that 4 for the entry kinds, and for the others 6 from
// kVersionOlder on and 12 below it.
uint32_t CVelEntity::FrameSize(uint32_t version, const GFILLREC* fill) {
  if (IsIBlock()) {
    if (version >= kVersionWide) return 12;
    if (AsU32(Msg(MSG_EntBlockKind, 0)) >= kFirstEntryKind) return 4;
    return version >= kVersionOlder ? 6 : 12;
  }
  return EntityFrameSize(version, fill != nullptr);
}

// Leaves the length out, since WriteEntHeader takes it separately. The type comes from the class
// row when the caller has one, which saves a message.
void CVelEntity::HeaderFromProps(EntHeader* h, const GFILLREC* fill, const VelClassInfo* info) {
  h->type = info ? info->type : AsU32(Msg(MSG_EntRecType, 0));
  h->penWidth = m_props.weight;
  h->colour = m_props.color;
  h->lineStyle = m_props.lstyle;
  h->layer = m_props.layer;
  h->flags = m_props.flags;
  h->objectId = m_nId;
  if (fill) h->fill = {fill->styleId, fill->color, fill->third};
}

// An id of 0 asks the document for a new one. Any other is shifted by the context's offset, so 15
// with an offset of 1000 is indexed as 1015. The document's id counter is then told of the result,
// so that ids given out later do not run into it.
void CVelEntity::RegisterReadId(uint32_t idRead, const VelRecCtx& ctx) {
  if (idRead == 0) {
    MsgTo(DocObj(), MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(this)));
    if (!m_pDoc) m_nId = 0;
  } else {
    m_nId = idRead + ctx.idOffset;
    MSGS_IdxSet r{m_nId, static_cast<IMObject*>(this)};
    MsgTo(DocObj(), MSG_IdxAdd, MpPtr(&r));
  }
  MsgTo(DocObj(), MSG_DocFileRaiseIdCounter, MpU32(m_nId));
}

uint32_t CVelEntity::ReadHeader(CBDScan& rec, uint32_t version, const VelRecCtx& ctx) {
  GFILLREC* fill = FillRecord();
  EntHeader h;
  if (!ReadEntHeader(rec, version, fill != nullptr, ctx.idsKept != 0, IdsOf(ctx), &h)) return 0;
  m_props = {h.penWidth, h.colour, h.lineStyle, h.layer, h.flags};
  if (fill && h.fillSet) {
    // A header can carry a fill colour without a style; the style the object already has then
    // stays.
    if (h.fillStyleSet) fill->styleId = h.fill.style;
    fill->color = h.fill.colour;
    fill->third = h.fill.third;
  }
  RegisterReadId(h.objectId, ctx);
  return h.length;
}

void CVelEntity::WriteHeader(RecWriter& w, uint32_t version, const VelRecCtx& ctx, uint32_t bodySize) {
  const GFILLREC* fill = FillRecord();
  WriteHeader(w, version, ctx, fill, bodySize + FrameSize(version, fill));
}

void CVelEntity::WriteHeader(RecWriter& w, uint32_t version, const VelRecCtx& ctx, const GFILLREC* fill,
                             uint32_t length) {
  EntHeader h;
  HeaderFromProps(&h, fill);
  WriteEntHeader(w, version, fill != nullptr, h, IdsOf(ctx), length);
}

bool CVelEntity::ReadRecord(CBDScan& rec, uint32_t version, const VelRecCtx& ctx) {
  GFILLREC* fill = FillRecord();
  EntHeader h;
  // The record's own length bounds the body; it may not claim more than
  // the bytes there.
  const uint8_t* start = rec.GetPos();
  if (!ReadEntHeader(rec, version, fill != nullptr, ctx.idsKept != 0, IdsOf(ctx), &h)) return false;
  const size_t used = static_cast<size_t>(rec.GetPos() - start);
  // The first test guards the subtraction in the second: both values are unsigned, so a length of
  // 20 after 28 header bytes would wrap to a huge body size. A length of 68 after 28 bytes gives a
  // body of 40.
  if (h.length < used || h.length - used > rec.Remaining()) return false;
  // The body gets a cursor of its own, so a reader that runs too far fails there and cannot reach
  // the next record. If it reads less than the body holds, the Skip below still moves rec to the
  // record's end.
  CBDScan body(rec.GetPos(), h.length - used);
  if (!ReadBody(body, version) || body.Failed()) return false;
  if (uint32_t* font = version < kVersionWide ? BodyFontId() : nullptr) *font = IdsOf(ctx).FontNumToId(*font);
  rec.Skip(h.length - static_cast<uint32_t>(used));
  m_props = {h.penWidth, h.colour, h.lineStyle, h.layer, h.flags};
  if (fill && h.fillSet) {
    if (h.fillStyleSet) fill->styleId = h.fill.style;
    fill->color = h.fill.colour;
    fill->third = h.fill.third;
  }
  // The id is registered only now, after the body has proved whole, so a failed record leaves no
  // entry in the index.
  RegisterReadId(h.objectId, ctx);
  MakeChunkAttributes(h);
  // Comes last, so that a class acting on the change finds geometry, properties, id and attributes
  // in place.
  Msg(MSG_EntDataChanged, 0);
  return true;
}

// Versions 45 to 48 carry attributes in the header: each chunk becomes an
// attribute of its type (types the registry does not know are passed over)
// that loads the chunk's data.
void CVelEntity::MakeChunkAttributes(const EntHeader& h) {
  IMObject* reg = pgp[hAtrMgr];
  if (!reg) return;
  for (const AttrChunk& c : h.attributes) {
    MSGS_AtrMake make{static_cast<int32_t>(c.type), Ent()};
    auto* atr = static_cast<IMObject*>(reg->Msg(MSG_AtrMake, MpPtr(&make)));
    if (!atr) continue;
    MSGS_AtrLoadRec load{c.data, c.size};
    atr->Msg(MSG_AtrLoadRec, MpPtr(&load));
  }
}

bool CVelEntity::WriteRecord(RecWriter& w, uint32_t version, const VelRecCtx& ctx, size_t* declared) {
  const int64_t size = BodySize(version);
  // Covers both -1 and kBodyTooLarge, before a byte is appended. A caller that must tell the two
  // apart has to ask for the body size itself.
  if (size < 0) return false;
  WriteRecordOfSize(w, version, ctx, size, declared);
  return true;
}

void CVelEntity::WriteRecordOfSize(RecWriter& w, uint32_t version, const VelRecCtx& ctx, int64_t size,
                                   size_t* declared) {
  // The writer may already hold earlier records, so the start is remembered for measuring this one
  // and for finding its length field.
  const size_t at = w.Size();
  // The fill record, the frame and the type, asked once and without a
  // message where the class knows them: a save asks every entity. A class
  // of the identity table is never a table block.
  const GFILLREC* fill = RecordFill();
  const VelClassInfo* info = ClassInfo();
  const uint32_t frame = info ? EntityFrameSize(version, fill != nullptr) : FrameSize(version, fill);
  if (declared) *declared = static_cast<size_t>(size) + frame;
  EntHeader h;
  HeaderFromProps(&h, fill, info);
  WriteEntHeader(w, version, fill != nullptr, h, IdsOf(ctx), static_cast<uint32_t>(size) + frame);
  // The body writes the number in the id's place; the id stays.
  uint32_t* font = version < kVersionWide ? BodyFontId() : nullptr;
  const uint32_t fontId = font ? *font : 0;
  if (font) *font = IdsOf(ctx).FontNumber(fontId);
  WriteBody(w, version);
  if (font) *font = fontId;
  // A writer that put down another size than it declared would break the
  // chain of records: the length field follows what is there.
  const size_t written = w.Size() - at;
  // The length is the record's first four bytes, hence the patch at its start. If 40 + 28 = 68
  // bytes were declared and 72 written, 72 goes in.
  if (written != static_cast<size_t>(size) + frame) w.Patch32(at, static_cast<uint32_t>(written));
}

// A class that overrides none of these three still gets a record, made of the header alone. To
// stay out of the file it must answer a size of -1.
bool CVelEntity::ReadBody(CBDScan&, uint32_t) { return true; }
void CVelEntity::WriteBody(RecWriter&, uint32_t) {}
int64_t CVelEntity::BodySize(uint32_t) { return 0; }

void* CVelEntity::OnReadBodyMsg(const MSGS_VelReadBody* r) {
  if (!r || !r->cursor) return RtnBool(false);
  // The bound: the bytes there, else the record's own length.
  size_t size = r->size;
  if (size == 0) {
    CBDScan len(r->cursor, 4);
    size = len.Read32();
    if (len.Failed()) return RtnBool(false);
  }
  CBDScan rec(r->cursor, size);
  return RtnBool(ReadRecord(rec, static_cast<uint32_t>(r->version), r->ctx ? *r->ctx : DefaultRecCtx()));
}

void* CVelEntity::OnWriteBodyMsg(const MSGS_VelWriteBody* r) {
  if (!r || !r->cursor) return nullptr;
  // One buffer for every record this thread writes: a save writes a record
  // for each entity.
  static thread_local std::vector<uint8_t> bytes;
  // Clearing keeps the memory for the next record. Because the buffer is shared by the whole
  // thread, a body writer must not send MSG_DocFileWriteBody itself while it runs.
  bytes.clear();
  RecWriter w(&bytes);
  if (!WriteRecord(w, static_cast<uint32_t>(r->version), r->ctx ? *r->ctx : DefaultRecCtx()))
    return r->cursor;
  // The room is what the sizes declared (spare, when the caller gives it): a
  // record that came out longer is not put past it.
  if (r->spare && bytes.size() > r->spare) return r->cursor;
  std::copy(bytes.begin(), bytes.end(), r->cursor);
  // The answer is the position after the record. An unmoved cursor tells the caller that nothing
  // was put down, and null that it gave no cursor. With spare at 0 the length is not checked, so
  // the caller must have made room for it.
  return r->cursor + bytes.size();
}

// The cursor is passed by address and moved past the header, ready for the body. A negative body
// size counts as 0, so the header is still written, with the frame size as its length.
void* CVelEntity::OnWriteHeaderMsg(const MSGS_EntWriteHeader* r) {
  if (!r || !r->cursor || !*r->cursor) return IM_RTN_NOTHING;
  const int64_t size = BodySize(static_cast<uint32_t>(r->version));
  std::vector<uint8_t> bytes;
  RecWriter w(&bytes);
  WriteHeader(w, static_cast<uint32_t>(r->version), DefaultRecCtx(),
              size < 0 ? 0 : static_cast<uint32_t>(size));
  std::copy(bytes.begin(), bytes.end(), *r->cursor);
  *r->cursor += bytes.size();
  return IM_RTN_NOTHING;
}

}  // namespace veldb
