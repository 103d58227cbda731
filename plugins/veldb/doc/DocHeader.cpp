/*
 * Answers the messages sent to a drawing's header: it unpacks each parameter, passes most requests
 * to the settings record m_hdr, and packs the result for the caller. Reading and writing a file
 * body go through the same record, so loaded values are what later queries return. Where an answer
 * depends on more than the header, such as printing state, table ids or sheets, the handlers ask
 * m_doc, which they use without a null check. Messages not handled here fall through to CDbObject.
 */
#include "doc/DocHeader.h"

#include <cstring>

#include "doc/VelFile.h"
#include "entities/VelHelpersImpl.h"
#include "views/VelSheet.h"

namespace veldb {

CDocHeader::CDocHeader(CVelFile* doc, IMObject* blocks) : CDbObject(blocks, 0), m_doc(doc) {}

void* CDocHeader::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase);
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileBodySize:
      return RtnInt(static_cast<int32_t>(m_hdr.BodySize()));
    case MSG_EntFrameSize:
      return RtnU32(m_hdr.FrameSize(static_cast<uint32_t>(mp)));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileAssignId:
      return OnAssignId(MPARMPTR(IMObject*));
    case MSG_DocFileRaiseIdCounter:
      return RtnU32(m_hdr.RaiseIdCounter(static_cast<uint32_t>(mp)));
    case MSG_DocFileGetCurSheet:
      return OnGetCurSheet();
    case MSG_DocFileSetCurSheet:
      return OnSetCurSheet(MPARMPTR(IMObject*));
    case MSG_DocFileGetBkColor:
      return RtnU32(m_hdr.GetColor(kRoleBackground));
    case MSG_DocFileSetBkColor:
      m_hdr.SetColor(kRoleBackground, static_cast<uint32_t>(mp));
      return IM_RTN_NOTHING;
    case MSG_DocFileGetLineColor:
      return RtnU32(m_hdr.GetColor(kRoleLine));
    case MSG_DocFileGetFillColor:
      return RtnU32(m_hdr.GetColor(kRoleFill));
    case MSG_DocFileGetArrowDefs:
      return const_cast<ArrowDefs*>(m_hdr.GetArrowDefs());
    case MSG_DocFileGetShadow:
      // The shadow record is chosen on each request by whether the document is printing at that
      // moment, so a pointer fetched earlier may not suit a later print.
      return const_cast<ShadowRec*>(m_hdr.GetShadow(AsBool(m_doc->Msg(MSG_DocFileIsPrinting, 0))));
    case MSG_DocFileGetToolMode:
      return RtnInt(m_hdr.GetToolMode());
    case MSG_DocFileSetToolMode:
      m_hdr.SetToolMode(MPARMINT);
      return IM_RTN_NOTHING;
    case MSG_HdrGetCurAttrs:
      return OnGetCurAttrs(MPARMPTR(ENTPROPS*));
    case MSG_EntGetColor:
      return RtnU32(m_hdr.GetColor(MPARMINT));
    case MSG_EntSetColor:
      return OnSetColor(MPARMPTR(const MSGS_EntSetColor*));
    case MSG_EntGetBkFStyle:
      return RtnU32(m_hdr.GetBkFStyle());
    case MSG_EntSetBkFStyle:
      m_hdr.SetBkFStyle(static_cast<uint32_t>(mp));
      return IM_RTN_NOTHING;
    case MSG_DrawGetLineWeight:
      return RtnU32(m_hdr.GetLineWeight());
  }
  // The switches: one bit per id, queries from 26508, settings from 26518.
  static constexpr uint32_t kBits[] = {kHdrGridShown, kHdrSnapOn,  kHdrBit2,     kHdrOrthoOn,
                                       kHdrAttachOn,  kHdrDepthOn, kHdrSheetSolo};
  // The offset from the first id is the index into kBits, so the table must keep the order of the
  // ids: 26511 is offset 3 and reads kHdrOrthoOn, and 26521 sets the same bit.
  if (idMsg >= MSG_DocFileIsGridShown && idMsg < MSG_DocFileIsGridShown + 7)
    return RtnBool(m_hdr.GetSwitch(kBits[idMsg - MSG_DocFileIsGridShown]));
  if (idMsg >= MSG_DocFileSetGridShown && idMsg < MSG_DocFileSetGridShown + 7) {
    m_hdr.SetSwitch(kBits[idMsg - MSG_DocFileSetGridShown], MPARMBOOL);
    return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CDbObject);
}

// False means only that the request, its cursor or its size was missing; the outcome of ReadRecord
// is not passed on.
void* CDocHeader::OnReadBody(const MSGS_DocFileReadBody* r) {
  if (!r || !r->cursor || r->size == 0) return RtnBool(false);
  CBDScan rec(r->cursor, r->size);
  const bool idsKept = m_doc->IdsKept();
  // A damaged header record drops nothing: the defaults stand.
  m_hdr.ReadRecord(rec, static_cast<uint32_t>(r->version), idsKept);
  return RtnBool(true);
}

// The record is built in a vector first, then copied to the cursor, where the caller must have
// room for all of it. The result points just past the last byte: a 120-byte record written at p
// returns p + 120. The request's own cursor stays unchanged.
void* CDocHeader::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  if (!r || !r->cursor) return nullptr;
  std::vector<uint8_t> out;
  RecWriter w(&out);
  m_hdr.WriteRecord(w, static_cast<uint32_t>(r->version), true);
  std::memcpy(r->cursor, out.data(), out.size());
  return r->cursor + out.size();
}

// What a new object of the drawing is drawn with: the default pen, the line
// colour, and the current line style and layer of the document's tables (0
// where the document has no such table).
void* CDocHeader::OnGetCurAttrs(ENTPROPS* out) {
  if (!out) return IM_RTN_NOTHING;
  IMObject* doc = m_doc;
  *out = {m_hdr.GetLineWeight(), m_hdr.GetColor(kRoleLine), AsU32(doc->Msg(MSG_LSGetCurId, 0)),
          AsU32(doc->Msg(MSG_LayerGetCurId, 0)), 0};
  return IM_RTN_NOTHING;
}

void* CDocHeader::OnSetColor(const MSGS_EntSetColor* r) {
  if (!r) return IM_RTN_NOTHING;
  IMObject* doc = m_doc;
  // A background change is sent to the document as messages, with an invalidate after it; other
  // roles are stored directly and ask for no redraw here.
  if (r->role == kRoleBackground) {
    doc->Msg(MSG_DocFileSetBkColor, MpU32(r->color));
    doc->Msg(MSG_DocFileInvalidate, 0);
  } else {
    m_hdr.SetColor(r->role, r->color);
  }
  return IM_RTN_NOTHING;
}

// A null object is turned away before the counter is touched, so it uses up no id.
void* CDocHeader::OnAssignId(IMObject* object) {
  if (!object) return nullptr;
  const uint32_t id = m_hdr.AssignId();
  m_doc->RegisterId(object, id);
  return RtnU32(id);
}

// The current sheet is kept as an id, with 0 for none, and is looked up anew on each call.
void* CDocHeader::OnGetCurSheet() {
  const uint32_t id = m_hdr.GetCurSheetId();
  return id ? m_doc->ObjectAt(id) : nullptr;
}

// Only a sheet becomes current, shown and unlocked; anything else leaves
// the drawing without a current sheet. With sheets as pages, every other
// sheet that is neither an overlay nor the COMMON sheet is hidden.
void* CDocHeader::OnSetCurSheet(IMObject* sheet) {
  if (sheet && AsU32(sheet->Msg(MSG_DbOType, 0)) != CVelSheet::kOType) sheet = nullptr;
  const uint32_t prior = m_hdr.GetCurSheetId();
  const uint32_t id = sheet ? static_cast<IDbObject*>(sheet)->DbId() : 0;
  // The prior id must be read before SetCurSheetId overwrites it. Going from sheet 12 to 15
  // records 12 in sheet 15; choosing 15 again records nothing, otherwise the sheet would become
  // its own predecessor.
  if (auto* s = dynamic_cast<CVelSheet*>(sheet); s && prior != id) s->SetPriorCurrent(prior);
  m_hdr.SetCurSheetId(id);
  if (sheet) {
    sheet->Msg(MSG_EntSheetSetHidden, 0);
    sheet->Msg(MSG_EntSheetSetLocked, 0);
  }
  IDbObject* list = m_doc->Entities();
  if (!m_hdr.GetSwitch(kHdrSheetSolo) || !list || !list->DbHasSL()) return IM_RTN_NOTHING;
  // With no current sheet, the test against it excludes nothing, so every ordinary sheet is
  // hidden.
  for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain())
    if (o != sheet && o->DbAskIsSheet() && !AsBool(o->Msg(MSG_EntSheetIsOverlay, 0)) &&
        !AsBool(o->Msg(MSG_EntSheetIsCommon, 0)))
      o->Msg(MSG_EntSheetSetHidden, 1);
  return IM_RTN_NOTHING;
}

}  // namespace veldb
