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

class CCmdADim2 : public CCmd {
 public:
  // byEntities: 1 "DIMAB", 0 "DIMAQ".
  CCmdADim2(IDocFile* doc, uint8_t byEntities);
  ~CCmdADim2() override;
  void* Msg(MSGDISPATCH) override;

  // The vertex of two picked lines, each from its nearest end along its
  // direction; false when they are parallel.
  static bool Vertex(const GLINE2D& a, const GLINE2D& b, GPOINT2D* out);

 private:
  void Abort();
  bool Build(IMObject* doc);
  void SetArc(const GPOINT2D& p, bool leg);
  void* OnPoint(const GPOINT2D* p);
  void* OnPick(IMObject* e);
  bool LineOf(IMObject* e, GLINE2D* out);

  IDocFile* m_doc;
  uint32_t m_state = 0;
  uint8_t m_byEntities;
  IMObject* m_savedMod = nullptr;
  GPOINT2D m_vertex{};
  double m_start = 0, m_width = 0;
  IMObject* m_ents[2] = {};
  GLINE2D m_lines[2] = {};
  IMObject* m_dim = nullptr;
};

class CCmdCDim2 : public CCmd {
 public:
  CCmdCDim2(IDocFile* doc, uint8_t diameter, uint8_t atPick);
  ~CCmdCDim2() override;
  void* Msg(MSGDISPATCH) override;
  // Whether the document made no dimension to start with.
  bool Refused() const { return m_dim == nullptr; }

  // The circle rule: the centre and the arrow point of e nearest q.
  static bool CircleRule(IMObject* e, const GPOINT3D& q, GPOINT2D* centre, GPOINT2D* arrow);

 private:
  bool NewDim();
  void Discard();
  void Commit();
  void Bend(const GPOINT2D& b, bool reply);
  void* OnPick(IMObject* e);
  void* OnPoint(const GPOINT2D* p);

  IDocFile* m_doc;
  uint32_t m_state = 0;
  uint8_t m_diameter, m_atPick, m_modInstalled = 0;
  IMObject* m_savedMod = nullptr;
  GLINE3D m_line{};
  IMObject* m_dim = nullptr;
};

IMObject* StartCmdDimRI();
IMObject* StartCmdDimDI();
IMObject* StartCmdDimR();
IMObject* StartCmdDimD();
IMObject* StartCmdDimAB();
IMObject* StartCmdDimAQ();
IMObject* StartCmdDimL();
IMObject* StartCmdDimV();
IMObject* StartCmdDimH();
IMObject* StartCmdDimP();
IMObject* StartCmdDimB();
IMObject* StartCmdDimO();

}  // namespace draftops
