// The containers: the group (record type 10), the symbol definition (11)
// and the symbol reference (12). A group binds its members; a definition
// is a named block kept in the document's "Symbol Definitions" list; a
// reference shows the definition of its name through a placement matrix.
//
// A definition may, in a damaged or crafted file, hold a reference to
// itself, directly or through other definitions. Drawing and measuring
// therefore keep a chain of the definitions whose members are being drawn:
// a reference back into the chain draws nothing, and the chain is at most
// kMaxSymbolNesting deep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "doc/DocFileMsgs.h"  // what the containers ask of the drawing document
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "file/RecWriter.h"
#include "tarnc.h"
#include "tarnc/ByteScan.h"

namespace veldb {

inline constexpr uint32_t kTypeGroup = 10;
inline constexpr uint32_t kTypeSymDef = 11;
inline constexpr uint32_t kTypeSymRef = 12;
inline constexpr int32_t kMaxSymbolNesting = 32;

// The bodies after the common header.
struct SymDefBody {
  uint32_t value = 0;  // stored and copied, read by nothing
  GPOINT3D origin{};
  std::u16string name;
};
struct SymRefBody {
  uint8_t factory = 0;
  TMATD tmat{};  // identity in a new reference
  std::u16string name;
};

// Readers fill their output only when the whole body was read; false with
// the cursor failed otherwise.
bool ReadSymDefBody(CBDScan& rec, uint32_t version, SymDefBody* out);
void WriteSymDefBody(RecWriter& w, uint32_t version, const SymDefBody& b);
uint32_t SymDefBodySize(uint32_t version, const SymDefBody& b);
bool ReadSymRefBody(CBDScan& rec, uint32_t version, SymRefBody* out);
void WriteSymRefBody(RecWriter& w, uint32_t version, const SymRefBody& b);
uint32_t SymRefBodySize(uint32_t version, const SymRefBody& b);

// One definition's place in the chain of definitions being drawn, held
// while its members are drawn. Entered() is false when the definition is
// already in the chain, or the chain is full: then nothing is drawn.
class SymDrawMark {
 public:
  explicit SymDrawMark(const void* def);
  ~SymDrawMark();
  SymDrawMark(const SymDrawMark&) = delete;
  SymDrawMark& operator=(const SymDrawMark&) = delete;
  bool Entered() const { return m_entered; }
  // The definitions being drawn now (for tests).
  static int32_t Depth();

 private:
  bool m_entered = false;
};

class CVelGroup : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override { static_cast<CVelGroup*>(copy)->m_idHit = m_idHit; }

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnGetExtCache();
  void* OnHitTest(const MSGS_EntHitTest* r);
  void* OnClickEvent(MSGID id, MOUSEPKT* pkt);

  uint32_t m_idHit = 0;  // the member hit last
  VelExtCache m_cache;
};

class CVelSymDef : public CVelEntity {
 public:
  CVelSymDef(IDocFile* doc, IEntity* parent);
  ~CVelSymDef() override;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  void SetName(const char16_t* name);
  const char16_t* Name();
  GPOINT3D& Origin() { return m_origin; }

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  SymDefBody Body();
  void* OnDraw(IGeoProc* gp);
  void* OnGetInfo(const MSGS_EntGetInfo* r);
  void* OnListText(IStr* s);

  GPOINT3D m_origin{};
  IStr* m_pName = nullptr;  // owned
  uint32_t m_value = 0;
  VelExtCache m_cache;
};

class CVelSymRef : public CVelEntity {
 public:
  CVelSymRef(IDocFile* doc, IEntity* parent);
  ~CVelSymRef() override;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  void SetName(const char16_t* name);
  const char16_t* Name();
  TMATD& Matrix() { return m_tmat; }
  uint8_t& Factory() { return m_factory; }

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;

 private:
  SymRefBody Body();
  IMObject* FindDef();
  void* OnDraw(IGeoProc* gp);
  void* OnDataChanged(void* arg);
  void* OnGetInfo(const MSGS_EntGetInfo* r);
  void* OnGetPoint(const MSGS_EntGetPt* r);
  void* OnListText(IStr* s);
  void* OnDblClick(MOUSEPKT* pkt);
  void* OnRehome(IMObject* source);
  void* OnFillSelection(IMObject* set);
  void* OnTooltip(const CTLHOVER* hover);

  GFILLREC m_fill{};
  TMATD m_tmat{};
  IStr* m_pName = nullptr;  // owned
  uint8_t m_factory = 0;
  IMObject* m_pDef = nullptr;  // found by name; not counted, forgotten on changes
  VelExtCache m_cache;
  int32_t m_nNest = 0;  // set while the reference measures itself
};

CVelEntity* MakeVelGroup(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelSymDef(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelSymRef(IDocFile* doc, IEntity* parent);

}  // namespace veldb
