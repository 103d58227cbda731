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

#include <cstdint>
#include <string>

#include "file/RecWriter.h"
#include "tarnc.h"
#include "tarnc/ByteScan.h"
#include "tarne/DbEntity.h"

namespace veldb {

inline constexpr uint32_t kTypeGroup = 10;
inline constexpr uint32_t kTypeSymDef = 11;
inline constexpr uint32_t kTypeSymRef = 12;
inline constexpr int32_t kMaxSymbolNesting = 32;

// What the containers ask of the drawing document.
enum : MSGID {
  MSG_DocFileSymDefDeleted = 26482,  // the definition going away
  MSG_DocFileFindSymDef = 26483,     // const char16_t* name: the definition, compared without case
  MSG_DocFileMarkUsed = 26484,
};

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

class CVelGroup : public CDbEntity {
 public:
  CVelGroup(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnGetExtCache();
  void* OnHitTest(const MSGS_EntHitTest* r);
  void* OnCopy(const MSGS_EntCopy* r);
  void* OnTransform(TMATD* tm);
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  void* OnWriteBody(const MSGS_DocFileWriteBody* r);

  uint32_t m_idHit = 0;  // the member hit last
  GEXT3 m_ext{};
};

class CVelSymDef : public CDbEntity {
 public:
  CVelSymDef(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;

  const SymDefBody& Body() const { return m_body; }
  SymDefBody& Body() { return m_body; }

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnGetInfo(const MSGS_EntGetInfo* r);
  void* OnCopy(const MSGS_EntCopy* r);
  void* OnTransform(TMATD* tm);
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  void* OnWriteBody(const MSGS_DocFileWriteBody* r);

  SymDefBody m_body;
  GEXT3 m_ext{};
};

class CVelSymRef : public CDbEntity {
 public:
  CVelSymRef(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;

  const SymRefBody& Body() const { return m_body; }
  SymRefBody& Body() { return m_body; }

 private:
  IMObject* FindDef();
  void* OnDraw(IGeoProc* gp);
  void* OnDataChanged(void* arg);
  void* OnGetInfo(const MSGS_EntGetInfo* r);
  void* OnGetPoint(const MSGS_EntGetPt* r);
  void* OnCopy(const MSGS_EntCopy* r);
  void* OnTransform(const TMATD* tm);
  void* OnMarkUsed();
  void* OnReadBody(const MSGS_DocFileReadBody* r);
  void* OnWriteBody(const MSGS_DocFileWriteBody* r);

  GFILLREC m_fill{};
  SymRefBody m_body;
  IMObject* m_pDef = nullptr;  // found by name; not counted, forgotten on changes
  GEXT3 m_ext{};
  int32_t m_nNest = 0;  // set while the reference measures itself
};

}  // namespace veldb
