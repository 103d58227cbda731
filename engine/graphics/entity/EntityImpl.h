// The attribute classes and the helpers the entity framework shares.
//
// Invariants:
// - An attribute's parent is the entity that owns it; its attribute type
//   (m_nAtrType) never changes after construction.
// - Every record body is read through a bounded scanner over the record's
//   own length; a read that fails changes nothing in the attribute.
// - Texts are held in string objects the attribute owns (never null).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnc/ByteScan.h"
#include "tarne/Attributes.h"
#include "tarne/DbEntity.h"
#include "tarne/GetInfo.h"

namespace entimpl {

// A string object owned by its attribute. The metadata fields point at p,
// so it stays in place for the attribute's life.
struct OwnedStr {
  IStr* p = MakeStr();
  OwnedStr() = default;
  OwnedStr(const OwnedStr&) = delete;
  OwnedStr& operator=(const OwnedStr&) = delete;
  ~OwnedStr() {
    if (p) p->Release();
  }
  IStr* get() const noexcept { return p; }
  IStr* operator->() const noexcept { return p; }
  explicit operator bool() const noexcept { return p != nullptr; }
};

// Reads a UTF-16 text with its terminator; false (scanner failed) when the
// terminator is not inside the block.
bool ScanText(CBDScan& scan, std::u16string* out);
// Little-endian writers for record bodies.
void PutU8(std::vector<uint8_t>& b, uint8_t v);
void PutU16(std::vector<uint8_t>& b, uint16_t v);
void PutU32(std::vector<uint8_t>& b, uint32_t v);
void PutDouble(std::vector<uint8_t>& b, double v);
void PutText(std::vector<uint8_t>& b, IStr* s);
// The text of a string object, empty for null.
std::u16string TextOf(IStr* s);

// A framework text by id; the fallback when the text is missing (the
// resource manager then answers a marker that begins with '*').
const char16_t* RscLabel(uint32_t id, const char16_t* fallback);

// Formats a listing line from a framework text (or the built-in template
// when the resource is missing) and appends it.
void AppendListLine(IStr* out, uint32_t rscId, const char16_t* fallback, const char16_t* types, ...);

// The sub-list walked with an enumerator (erased objects passed over).
template <class F>
void ForEachChild(IDbObject* parent, F&& f) {
  MRef<IDbEnumObj> en(parent->DbGetEnum());
  if (!en) return;
  while (IDbObject* o = en->DbEnumNext()) f(o);
}

// The same walk without an enumerator, for the hot paths that neither add
// nor remove children while they walk (drawing, hit tests): no allocation.
template <class F>
void ForEachLiveChild(IDbObject* parent, F&& f) {
  IDbObject* end = parent->DbSLEnd();
  for (IDbObject* o = parent->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (o->DbIsErased() || AsU32(o->Msg(MSG_DbOType, 0)) < DBOT_LISTED) continue;
    f(o);
  }
}

// The attribute base: the frame, copying, listing, metadata header and the
// record messages; the types fill in their bodies.
class CAtrBase : public CDbObject {
 public:
  CAtrBase(IEntity* owner, uint32_t type);

  void* Msg(MSGDISPATCH) override;

  IEntity* Owner() noexcept { return AsEntity(m_pParent); }
  IMObject* OwnerDoc();

 protected:
  virtual const char16_t* KindName() = 0;
  virtual const char16_t* ClassLabel() { return u"Attribute"; }
  // The body after the frame.
  virtual void WriteBody(std::vector<uint8_t>& b) = 0;
  // Reads the body after the frame; commits only when the whole body read.
  virtual bool ReadBody(CBDScan& scan) = 0;
  virtual bool ReadLegacy(CBDScan& scan) { return ReadBody(scan); }
  virtual CAtrBase* MakeCopy(IEntity* parent) = 0;
  virtual void ListLine(IStr* out) = 0;
  virtual void ReportInner(MDPARM* p, IMetadata* svc) = 0;
  // The header field's name and flags.
  virtual const char16_t* HeaderName() { return u"attribute"; }
  virtual int32_t HeaderFlags() { return MDF_DELATR; }
  virtual bool HeaderCarriesObject() { return true; }
  virtual const char16_t* HeaderLabel() { return nullptr; }
  virtual const char16_t* HeaderValue() { return KindName(); }

  static void Report(MDPARM* p, IMetadata* svc, const char16_t* name, void* value, int32_t type,
                     int32_t flags = 0, const char16_t* names = nullptr, const int32_t* values = nullptr,
                     const char16_t* label = nullptr);

 private:
  void* OnCopy(const MSGS_EntCopy* r);
  void* OnEnumData(const MSGS_MDMEnumData* r);
  void* OnReadRecord(const MSGS_DocFileReadBody* r);
  void* OnWriteRecord(const MSGS_DocFileWriteBody* r);
  void* OnBodySize();
  void* OnLoadRec(const MSGS_AtrLoadRec* r);
  void* OnListText(IStr* out);
};

class CAtrTooltip final : public CAtrBase {
 public:
  explicit CAtrTooltip(IEntity* owner);
  void* Msg(MSGDISPATCH) override;
  bool Ok() const { return static_cast<bool>(m_text); }
  IStr* Text() { return m_text.get(); }

 private:
  const char16_t* KindName() override { return u"Tooltip"; }
  void WriteBody(std::vector<uint8_t>& b) override;
  bool ReadBody(CBDScan& scan) override;
  CAtrBase* MakeCopy(IEntity* parent) override;
  void ListLine(IStr* out) override;
  void ReportInner(MDPARM* p, IMetadata* svc) override;
  void* OnShowTooltip(const MSGS_AtrShowTooltip* r);
  void* OnEdit();

  OwnedStr m_text;
};

class CAtrNotify final : public CAtrBase {
 public:
  explicit CAtrNotify(IEntity* owner);
  void* Msg(MSGDISPATCH) override;
  const std::vector<uint32_t>& Ids() const { return m_ids; }

 private:
  const char16_t* KindName() override { return u"Notify_List"; }
  int32_t HeaderFlags() override { return MDF_RO; }
  bool HeaderCarriesObject() override { return false; }
  void WriteBody(std::vector<uint8_t>& b) override;
  bool ReadBody(CBDScan& scan) override;
  CAtrBase* MakeCopy(IEntity* parent) override;
  void ListLine(IStr* out) override;
  void ReportInner(MDPARM* p, IMetadata* svc) override;
  void* OnAdd(uint32_t id);
  void* OnRemove(uint32_t id);
  void* OnDispatch(const MSGS_AtrDispatch* r);
  void* OnAddLinked(IMObject* selSet);

  std::vector<uint32_t> m_ids;
};

class CAtrLinkRef final : public CAtrBase {
 public:
  explicit CAtrLinkRef(IEntity* owner);
  void* Msg(MSGDISPATCH) override;
  void SetLink(const LINKID* link, uint32_t useId);

 private:
  const char16_t* KindName() override { return u"LinkRef"; }
  const char16_t* HeaderName() override { return u"linkref"; }
  int32_t HeaderFlags() override { return MDF_RO; }
  bool HeaderCarriesObject() override { return false; }
  void WriteBody(std::vector<uint8_t>& b) override;
  bool ReadBody(CBDScan& scan) override;
  CAtrBase* MakeCopy(IEntity* parent) override;
  void ListLine(IStr* out) override;
  void ReportInner(MDPARM* p, IMetadata* svc) override;
  void* OnReevaluate();
  void* OnExecute();
  IMObject* Target();

  uint32_t m_useId = 0;
  LINKID m_link{};
};

// Tags and tool-bar attributes share a name; a tag has a value, a tool bar
// a window size.
class CAtrTag final : public CAtrBase {
 public:
  explicit CAtrTag(IEntity* owner);
  void* Msg(MSGDISPATCH) override;
  bool Ok() const { return m_name && m_value; }
  IStr* Name() { return m_name.get(); }
  IStr* Value() { return m_value.get(); }

 private:
  const char16_t* KindName() override { return u"Tag"; }
  void WriteBody(std::vector<uint8_t>& b) override;
  bool ReadBody(CBDScan& scan) override;
  CAtrBase* MakeCopy(IEntity* parent) override;
  void ListLine(IStr* out) override;
  void ReportInner(MDPARM* p, IMetadata* svc) override;
  void* OnMatch(const MSGS_AtrMatch* r);

  OwnedStr m_name, m_value;
  uint8_t m_flag = 0;
};

class CAtrToolbar final : public CAtrBase {
 public:
  explicit CAtrToolbar(IEntity* owner);
  void* Msg(MSGDISPATCH) override;
  bool Ok() const { return static_cast<bool>(m_name); }
  IStr* Name() { return m_name.get(); }
  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }

 private:
  const char16_t* KindName() override { return u"Toolbar"; }
  const char16_t* ClassLabel() override { return u"Toolbar"; }
  void WriteBody(std::vector<uint8_t>& b) override;
  bool ReadBody(CBDScan& scan) override;
  CAtrBase* MakeCopy(IEntity* parent) override;
  void ListLine(IStr* out) override;
  void ReportInner(MDPARM* p, IMetadata* svc) override;
  void* OnMatch(const MSGS_AtrMatch* r);

  OwnedStr m_name;
  uint32_t m_width = ATR_TOOLBAR_WIDTH;
  uint32_t m_height = ATR_TOOLBAR_HEIGHT;
};

class CAtrEvent final : public CAtrBase {
 public:
  explicit CAtrEvent(IEntity* owner);
  void* Msg(MSGDISPATCH) override;
  bool Ok() const { return m_rec.script && m_rec.label; }
  ATREVENTREC& Rec() { return m_rec; }
  // A move or copy always belongs to a drop.
  static uint32_t FixEvent(uint32_t event, uint32_t action);
  // The gated steps, run once the trust gate allowed them.
  void RunAllowed(uint32_t action, const char16_t* target);

  ~CAtrEvent() override;

 private:
  const char16_t* KindName() override { return u"LinkRef"; }
  const char16_t* HeaderName() override { return u"event_atr"; }
  const char16_t* HeaderValue() override;
  const char16_t* HeaderLabel() override;
  void WriteBody(std::vector<uint8_t>& b) override;
  bool ReadBody(CBDScan& scan) override;
  CAtrBase* MakeCopy(IEntity* parent) override;
  void ListLine(IStr* out) override;
  void ReportInner(MDPARM* p, IMetadata* svc) override;
  void* OnSetData(const ATREVENTREC* r);
  void* OnShowTooltip(const MSGS_AtrShowTooltip* r);
  void* OnExecute(void* trigger);
  void* OnTrustAllowed(const struct TRUSTREQ* r);
  void* OnEdit();
  void* RunDropCommand(IMObject* dropped);
  void* RunObjectCommand(const char16_t* text);

  ATREVENTREC m_rec{EVENT_NOTHING, ACTION_NOTHING, 0, nullptr, nullptr};
  friend class ::CDbEntity;
};

// The event and action names, in the order of the metadata editor.
extern const char16_t kEventNames[];
extern const int32_t kEventValues[];
extern const char16_t kActionNames[];
extern const int32_t kActionValues[];
const char16_t* EventName(uint32_t event);
const char16_t* ActionName(uint32_t action);

// For "Open All": false (logged) for a target its action never opens.
bool OpenAllTakes(uint32_t action, const std::u16string& target);
// "FACTORY1;": moves a new copy three pixels right and down on the current
// canvas and draws it there.
void ShiftCopyOnCanvas(IMObject* copy);
// "ZEXT;" and "ZOBJ;": fits the current canvas's view to the drawing's
// extents (null) or to the entity's.
void ZoomCanvasTo(IMObject* entity);

// What happened to an entity, as the pick indexes follow it: its shape
// changed, it was made (and linked where its constructor put it), it was
// erased or brought back, or it was destroyed. A destroyed entity's note
// keeps only its address, to compare, never to use: a later entity may be
// made at the same address.
enum class EntChangeKind : uint8_t { kShape, kMade, kErased, kGone };
struct EntChangeNote {
  IDbObject* obj;
  EntChangeKind kind;
};

// The changes to entities since the entity change count was `since`, oldest
// first (repeats kept); false when a list changed otherwise since (an
// entity moved or removed), or when the log of changes no longer
// reaches back that far.
bool EntChangesSince(uint64_t since, std::vector<EntChangeNote>* out);

// The accumulator's best distance so far.
double NearestBestDistance();

// Runs one gated action of an event attribute with the trust already given
// (also used by "Open All" for the targets it asked about).
void RunGatedAction(IMObject* attribute, uint32_t action, const char16_t* target);

}  // namespace entimpl
