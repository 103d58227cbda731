// What the editing, sheet, symbol, layout and image commands share: their
// texts, the current canvas's document, replacing entities by copies and
// walking the selected ones.
#include <new>
#include <string>

#include "CmdEditImpl.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

namespace {

// Ties a text number to its wording. The numbers have gaps, so a row's position says nothing about
// its number and lookups must compare n.
struct EditTextRow {
  int32_t n;
  const char16_t* text;
};
// Our wording of these commands' texts, the same as the resource script's.
constexpr EditTextRow kEditTexts[] = {
    {31, u"Pick entities to scale:"},
    {32, u"Scale factor <%1>:"},
    {33, u"Base point:"},
    {34, u"Pick entities to rotate:"},
    {35, u"Rotation angle <%1>:"},
    {36, u"Base point of the rotation:"},
    {37, u"Point on the rotation axis:"},
    {38, u"Line colour:"},
    {39, u"Pick entities to change:"},
    {40, u"Second point (direction from):"},
    {41, u"Third point (direction to):"},
    {45, u"First point of the image:"},
    {46, u"Right side of the image:"},
    {49, u"Symbol name:"},
    {50, u"Symbol origin:"},
    {51, u"Name of the symbol to delete:"},
    {54, u"Pick the prototype:"},
    {55, u"Pick the object to show:"},
    {56, u"Window of the first cell:"},
    {57, u"Insertion point:"},
    {58, u"Scale:"},
    {59, u"Rotation:"},
    {60, u"First link point:"},
    {61, u"Second link point:"},
    {62, u"Name of the symbol to place:"},
    {66, u"Pick entities to snap to the grid:"},
    {67, u"Pick entities for the image:"},
    {68, u"Pick entities to move:"},
    {69, u"Reference entity to place them above:"},
    {70, u"Reference entity to place them below:"},
    {73, u"Insertion point:"},
    {74, u"Corner of the box:"},
    {75, u"Sheet:"},
    {76, u"Target point:"},
    {77, u"First point of the mirror line:"},
    {78, u"Second point of the mirror line:"},
    {79, u"Sheet to delete:"},
    {80, u"Pick entities to copy:"},
    {83, u"Fill colour:"},
    {84, u"Line style:"},
    {85, u"Fill style:"},
    {86, u"Layer:"},
    {89, u"Line width:"},
};

}  // namespace

// Searches the table from the top. The result points to static text, so it must not be freed, and
// it is never null: number 42 has no row and gives the empty string.
const char16_t* EditOwnText(int32_t n) {
  for (const EditTextRow& r : kEditTexts)
    if (r.n == n) return r.text;
  return u"";
}

// Goes from the document manager to its current canvas and from there to the canvas's document. A
// missing link at either step gives null, so callers have to check. No reference is added here.
IMObject* CurCanvasDoc() {
  IMObject* dm = pgp[hDocMgr];
  auto* canvas = dm ? static_cast<IMObject*>(dm->Msg(MSG_DMgrGetCurCanvas, 0)) : nullptr;
  return canvas ? static_cast<IMObject*>(canvas->Msg(MSG_CtlGetDoc, 0)) : nullptr;
}

void Alert(const char16_t* title, const char16_t* text) { MakeDlgAlert(title, text, nullptr); }

IMObject* CopyEntity(IMObject* entity, bool erase, IMObject* parent) {
  if (!entity) return nullptr;
  // The source loses its selection before the copy is tried, so it stays deselected even when the
  // copy fails.
  entity->Msg(MSG_DbSetSelected, MpBool(false));
  MSGS_EntCopy r{erase ? 1u : 0u, AsEntity(parent)};
  return static_cast<IMObject*>(entity->Msg(MSG_EntCopy, MpPtr(&r)));
}

// On false nothing has been transformed or redrawn, but CopyEntity has already deselected the
// entity.
bool ReplaceTransformed(IMObject* doc, IMObject* entity, const TMATD& m) {
  IMObject* copy = CopyEntity(entity, true);
  if (!copy) return false;
  // The message takes a pointer to a matrix it may write to, so it gets a local one and the
  // caller's m stays as it was.
  TMATD tm = m;
  copy->Msg(MSG_EntTransform, MpPtr(&tm));
  RedrawEnt(doc, copy, false);
  return true;
}

// Meant to run before ReplaceTransformed is applied to the selection, so that a refusal comes
// before the first change. It stops at the first entity that fails, which gives one alert at most.
// A null document or an empty selection passes as true.
bool SelectedStayFinite(IMObject* doc, const TMATD& m) {
  std::vector<IMObject*> picked;
  SelectedEntities(doc, &picked);
  for (IMObject* e : picked)
    if (!EntTransformStaysFinite(e, &m)) {
      AlertNotFinite();
      return false;
    }
  return true;
}

// Appends to the list without clearing it, and leaves it untouched when there is no document or
// enumerator. The pointers carry no references of their own.
void SelectedEntities(IMObject* doc, std::vector<IMObject*>* out) {
  if (!doc) return;
  EraseCsr(doc, false);
  auto* en = static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0));
  if (!en) return;
  while (IDbObject* o = en->DbEnumNext())
    if (o->DbIsSelected()) out->push_back(o);
  en->Release();
}

// The record lives on this stack frame, so it is valid only during the call. A CSelSetCmd receives
// each member in OnEachItem.
void ForEachItem(IMObject* set, IMObject* cmd) {
  MSGS_SSApply r{cmd, MSG_SSEachItem};
  MsgTo(set, MSG_SSForEach, MpPtr(&r));
}

bool SetSize(IMObject* e, const char16_t* name, const GSIZE2& s) {
  GSIZE2 v = s;
  return e && MDMObjSetData(e, name, &v, ENTDATA_GSIZE2);
}
bool SetText(IMObject* e, const char16_t* name, const char16_t* text) {
  MRef<IStr> s(MakeStr(text));
  // The attribute's value is the string pointer itself, so the setter is given the address of p.
  // MRef drops our reference on return.
  IStr* p = s.get();
  return e && p && MDMObjSetData(e, name, &p, ENTDATA_STG);
}
bool SetEnum(IMObject* e, const char16_t* name, const char16_t* value) {
  auto* md = GPObj<IMetadata>(hMetadata);
  MSGS_MDMObjData r{e, name, const_cast<char16_t*>(value), 0};
  return e && md && AsBool(md->Msg(MSG_MDMObjSetEnumText, MpPtr(&r)));
}
// The setters above do not send this, so a caller can set several values and announce them once.
void DataChanged(IMObject* e) { MsgTo(e, MSG_EntDataChanged); }
// The buffer behind value must fit the given type, since only an untyped pointer is passed on.
// False means a missing entity, missing metadata or a failed read.
bool GetData(IMObject* e, const char16_t* name, void* value, int32_t type) {
  auto* md = GPObj<IMetadata>(hMetadata);
  return e && md && md->MDMObjGetData(e, name, value, type);
}
std::u16string Expand(const std::u16string& path) {
  char16_t in[SVC_MAX_PATH] = {}, out[SVC_MAX_PATH] = {};
  // Copies at most SVC_MAX_PATH - 1 characters, and the zeroed buffer supplies the terminator. If
  // the expansion fails, the caller gets the full path back unchanged.
  path.copy(in, SVC_MAX_PATH - 1);
  MSGS_SvcExpandPath r{out, in};
  return MsgSlot(hServices, MSG_SvcExpandPath, MpPtr(&r)) ? std::u16string(out) : path;
}
void CommonAbort(CCmd* cmd) {
  if (IMObject* dyn = pgp[hDynEnt]) {
    // The slot is emptied before the release, so nothing that runs during the release can find the
    // entity through it.
    pgp[hDynEnt] = nullptr;
    dyn->Release();
  }
  Invalidate(pgp[hCmdDoc]);
  // Comes last because the command may be destroyed here; the caller must not use cmd afterwards
  // unless it holds another reference.
  cmd->Release();
}
namespace {

// The posted start of an entity's in-place text editor: it holds a
// reference to the entity until the queue delivers it, and passes it on
// only while the entity is still in the drawing.
class CDeferredTextEdit final : public IMObject {
 public:
  explicit CDeferredTextEdit(IMObject* target) : m_target(target) { m_target->AddRef(); }
  ~CDeferredTextEdit() override { m_target->Release(); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_EntStartTextEdit) return nullptr;
    auto* o = static_cast<IDbObject*>(m_target);
    if (!o->DbIsErased()) m_target->Msg(MSG_EntStartTextEdit, mp);
    // Delivery uses up the object's own reference. The destructor then lets go of the target, so
    // each post serves one delivery.
    Release();
    return IM_RTN_NOTHING;
  }

 private:
  IMObject* m_target;
};

}  // namespace

void PostTextEdit(IMObject* e) {
  auto* d = e ? new (std::nothrow) CDeferredTextEdit(e) : nullptr;
  if (!d) return;
  MSGS_MQPost r{d, MSG_EntStartTextEdit, 0, nullptr};
  // Without a queue, or when the post is refused, no delivery will come to release the object, so
  // it is released here.
  if (!pgp[hMsgQueue] || AsU32(pgp[hMsgQueue]->Msg(MSG_MQPost, MpPtr(&r))) != MQPOST_OK) d->Release();
}

void UndoLastStep() { MsgSlot(hDbMasterList, MSG_DbMLUndo); }
void Invalidate(IMObject* doc) { MsgTo(doc, MSG_DocFileInvalidate); }
void EraseCsr(IMObject* doc, bool all) { MsgTo(doc, MSG_DocFileEraseCsr, MpBool(all)); }

}  // namespace velcmds
