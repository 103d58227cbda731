// What the shape, path, point, text and page commands share: the document
// of the current canvas, entities made through a given document, node lists
// and attributes by name, cursors and the deferred start of text editing.
#include "ShapeCmdsImpl.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

IMObject* CanvasDoc() {
  IMObject* dm = pgp[hDocMgr];
  auto* canvas = dm ? static_cast<IMObject*>(dm->Msg(MSG_DMgrGetCurCanvas, 0)) : nullptr;
  return canvas ? static_cast<IMObject*>(canvas->Msg(MSG_CtlGetDoc, 0)) : nullptr;
}

bool CurDocCanMake(uint32_t classCode) {
  return AsBool(MsgTo(CanvasDoc(), MSG_DocFileCanMake, MpU32(classCode)));
}

IMObject* MakeEntityIn(IMObject* doc, uint32_t classCode) {
  MSGS_DocFileMakeEntity r{static_cast<int32_t>(classCode), nullptr};
  return static_cast<IMObject*>(MsgTo(doc, MSG_DocFileMakeEntity, MpPtr(&r)));
}

IArray* NodeList(IMObject* e, const char16_t* name, int32_t type) {
  IArray* nodes = nullptr;
  auto* md = GPObj<IMetadata>(hMetadata);
  if (!e || !md || !md->MDMObjGetData(e, name, &nodes, type)) return nullptr;
  return nodes;
}

bool SetSize2(IMObject* e, const char16_t* name, double w, double h) {
  GSIZE2 v{w, h};
  return e && MDMObjSetData(e, name, &v, ENTDATA_GSIZE2);
}
bool SetSize3(IMObject* e, const char16_t* name, const GSIZE3& s) {
  GSIZE3 v = s;
  return e && MDMObjSetData(e, name, &v, ENTDATA_GSIZE3);
}
bool SetBool(IMObject* e, const char16_t* name, bool v) {
  uint8_t b = v ? 1 : 0;
  return e && MDMObjSetData(e, name, &b, ENTDATA_BOOL);
}
bool SetUInt(IMObject* e, const char16_t* name, uint32_t v) {
  return e && MDMObjSetData(e, name, &v, ENTDATA_UINT);
}

// DataChanged is the editing commands' own (CmdEditCommon.cpp).

void EraseCsr(IMObject* doc) { MsgTo(doc, MSG_DocFileEraseCsr, MpBool(true)); }

void CrossHair2(const MSGS_CmdDrawCsr* r) {
  if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
}
void CrossHair3(const MSGS_CmdDrawCsr* r) {
  if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
}
void ToXYPlane(const MSGS_CmdDrawCsr* r) {
  if (r->gdraw) r->gdraw->Msg(MSG_GPToXYPlane, MpPtr(r->pt));
}

void PostStartTextEdit(IMObject* e) {
  IMObject* q = pgp[hMsgQueue];
  if (!q || !e) return;
  MSGS_MQPost r{e, MSG_EntStartTextEdit, 0, nullptr};
  q->Msg(MSG_MQPost, MpPtr(&r));
}

int32_t& RPolySides() {
  static int32_t sides = 4;
  return sides;
}

GPOINT2D& LastTextOrigin() {
  static GPOINT2D origin{0, 0};
  return origin;
}

}  // namespace velcmds
