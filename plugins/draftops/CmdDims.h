// The dimension commands: linear dimensions of five kinds and ordinate
// dimensions, each built as the entity being built and committed when it is
// placed.
#pragma once

#include "DraftOps.h"

namespace draftops {

// The answer of a message whose step found no entity to build: the command
// has ended.
inline constexpr uintptr_t kRefused = CMDRUN_REFUSED;

class CCmdLDim2 : public CCmd {
 public:
  // kind: 0 "DIML", 1 "DIMV", 2 "DIMH", 3 "DIMP", 4 "DIMB".
  CCmdLDim2(IDocFile* doc, uint32_t kind);
  void* Msg(MSGDISPATCH) override;

  // The placement rule: sets the six fields of the dimension for the cursor
  // or final point c.
  static void Place(IMObject* dim, uint32_t kind, const GPOINT2D& p1, const GPOINT2D& p2, const GPOINT2D& c);
  // The segment rule: the ends of the segment of e nearest pt.
  static bool Segment(IMObject* e, const GPOINT3D& pt, GPOINT2D* p1, GPOINT2D* p2);

 private:
  // Runs the step of the current state; false when the command has ended.
  bool Step();
  void Discard();
  void* OnPoint(const GPOINT2D* p);
  void* OnPick(IMObject* e);
  void DrawCsr(const MSGS_CmdDrawCsr* r);

  IDocFile* m_doc;
  uint32_t m_state = 0;
  uint32_t m_kind;
  GPOINT2D m_p1{}, m_p2{};
  IMObject* m_dim = nullptr;  // the dimension being built
};

class CCmdODim2 : public CCmd {
 public:
  explicit CCmdODim2(IDocFile* doc);
  void* Msg(MSGDISPATCH) override;

 private:
  void Discard();
  void* OnPoint(const GPOINT2D* p);

  IDocFile* m_doc;
  uint32_t m_state = 0;
  GPOINT2D m_datum{}, m_origin{};
  IArray* m_offsets = nullptr;  // the entity's own, not owned
  uint8_t m_alongX = 0;
  IMObject* m_dim = nullptr;
};

IMObject* StartCmdDimL();
IMObject* StartCmdDimV();
IMObject* StartCmdDimH();
IMObject* StartCmdDimP();
IMObject* StartCmdDimB();
IMObject* StartCmdDimO();

}  // namespace draftops
