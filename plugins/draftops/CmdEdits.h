// The edit commands: trims, break, split, part insertion, connect and copy
// arrays. Each keeps the entities it was given without owning them and
// opens its own undo steps, so that one undo takes back one result.
#pragma once

#include <string>
#include <vector>

#include "DraftOps.h"
#include "tarne/DynTrak.h"
#include "tarne/SelSetEx.h"

namespace draftops {

// ---------------------------------------------------------------------------
// Trims

// What the five trims share: the document, the state, the undo steps they
// opened, and the abort and break handling.
class CCmdTrimBase : public CCmd {
 public:
  void* Msg(MSGDISPATCH) override;

  // Keeps the part of e on the side of the pick parameter tp up to the cut
  // parameter tc; the old entity is erased when a copy was made.
  static bool KeepSide(IMObject* e, double tp, double tc);

 protected:
  CCmdTrimBase(IDocFile* doc, uint32_t prompt0, const char16_t* text0, uint32_t prompt1,
               const char16_t* text1);
  void Mark();
  // Ends the command; abort takes back the last step it opened.
  void End(bool abort);
  virtual void OnEnd() {}
  virtual void* OnPick(IMObject* e) = 0;

  IDocFile* m_doc;
  uint32_t m_state = 0;
  int m_marks = 0;

 private:
  uint32_t m_prompt[2];
  const char16_t* m_text[2];
};

class CCmdTrim : public CCmdTrimBase {
 public:
  explicit CCmdTrim(IDocFile* doc);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnPick(IMObject* e) override;
  IMObject* m_ent = nullptr;
  GPOINT3D m_pick{};
};

class CCmdTrimTo : public CCmdTrimBase {
 public:
  explicit CCmdTrimTo(IDocFile* doc);

 private:
  void* OnPick(IMObject* e) override;
  IMObject* m_bound = nullptr;
};

class CCmdTrimInt : public CCmdTrimBase {
 public:
  explicit CCmdTrimInt(IDocFile* doc);

 private:
  void* OnPick(IMObject* e) override;
  IMObject* m_first = nullptr;
  GPOINT3D m_pick{};
};

class CCmdTrimLen : public CCmdTrimBase {
 public:
  explicit CCmdTrimLen(IDocFile* doc);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnPick(IMObject* e) override;
  double m_len = 0;
};

class CCmdTrimBounds : public CCmdTrimBase {
 public:
  explicit CCmdTrimBounds(IDocFile* doc);
  ~CCmdTrimBounds() override;
  void* Msg(MSGDISPATCH) override;
  // Trims e, picked at parameter tp, against every entity of the set: the
  // picked span and every second span from it stay.
  static bool TrimAgainst(IMObject* e, double tp, ISelSet* bounds);

 private:
  void* OnPick(IMObject* e) override;
  void OnEnd() override;
  ISelSet* m_bounds = nullptr;
};

// ---------------------------------------------------------------------------
// Break, split, part

class CCmdBreak : public CCmd {
 public:
  explicit CCmdBreak(IDocFile* doc);
  ~CCmdBreak() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void Abort();
  bool ParamAt(const GPOINT3D& p, double* t);
  void* OnPoint(const GPOINT3D* p);
  void* OnPick(IMObject* e);
  void Replace(const MSGS_SSTransformEnt* r);
  void DrawCsr(const MSGS_CmdDrawCsr* r);

  IDocFile* m_doc;
  uint32_t m_state = 0;
  IMObject* m_ent = nullptr;
  GPOINT3D m_pick{};
  double m_t1 = 0, m_t2 = 0;
  ISelSetEx* m_set = nullptr;
  IMObject* m_capture = nullptr;
  uint8_t m_keepMiddle = 0;
};

class CCmdSplit : public CCmd {
 public:
  CCmdSplit();
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnPoint(const GPOINT3D* p);
  uint32_t m_state = 0;
  IMObject* m_ent = nullptr;
  GPOINT3D m_pick{};
};

// The remembered path and file-type choice of a part file dialog. The path
// is kept as a string; the dialog is handed a buffer of its fixed size, and
// a path that does not fit it is not offered.
struct PartFileChoice {
  std::u16string path;
  int32_t filterIndex = 0;
};

// Opens the file-name dialog for a part file on behalf of owner; the buffer
// must hold DLG_PATH_MAX units. Null when no dialog was made.
IMObject* OpenPartDialog(IMObject* owner, IDocFile* doc, PartFileChoice* choice, char16_t* buffer);
// The chosen path from the dialog's answer, bounded by the buffer; false
// when the answer holds no terminated path.
bool TakeChosenPath(const MSGS_DlgFileChosen* r, PartFileChoice* choice);
// Loads a part file as a document without a view; null when it does not
// load or holds no entity list.
IMObject* LoadPart(const std::u16string& path, IMObject** entList);
// Imports an entity of another document into doc, under group when there
// is one; the new entity, or null.
IMObject* ImportInto(IMObject* doc, IMObject* e, IMObject* group);
// A new group in the document, committed, with the current attributes.
IMObject* MakeGroup(IMObject* doc);

class CCmdPart : public CCmd {
 public:
  explicit CCmdPart(IDocFile* doc);
  ~CCmdPart() override;
  void* Msg(MSGDISPATCH) override;

  static PartFileChoice& Choice();

 private:
  void Ask();
  void* OnChosen(const MSGS_DlgFileChosen* r);
  void* OnPoint(const GPOINT3D* p);

  IDocFile* m_doc;
  uint32_t m_state = 0;
  IMObject* m_dlg = nullptr;
  IMObject* m_part = nullptr;
  IMObject* m_list = nullptr;
  IDynTrak* m_trak = nullptr;
  TMATD m_place{};
  char16_t m_path[DLG_PATH_MAX] = {};
};

// ---------------------------------------------------------------------------
// Connect

class CCmdConnect : public CCmd {
 public:
  explicit CCmdConnect(IDocFile* doc);
  ~CCmdConnect() override;
  void* Msg(MSGDISPATCH) override;
  // The turn and scale about p2 that takes the direction p2-p3 onto p2-p4;
  // false when the scale is not a finite number of 0 or more.
  static bool TurnAndScale(const GPOINT2D& p2, const GPOINT2D& p3, const GPOINT2D& p4, TMATD* m);

 private:
  void Abort();
  void* OnSelSet(ISelSet* set);
  void* OnPoint(const GPOINT2D* p);
  void TransformCopies(const TMATD& m);

  IDocFile* m_doc;
  ISelSet* m_set = nullptr;
  ISelSet* m_copies = nullptr;
  TMATD m_m{};
  uint32_t m_state = 0;
  GPOINT2D m_p[4] = {};
};

// ---------------------------------------------------------------------------
// Copy arrays

// The counts and centre kept from one copy array to the next.
struct ArrayDefaults {
  int32_t cols = 1, rows = 1, perRing = 1, rings = 1;
  GPOINT3D centre{};
  PartFileChoice file;
};

// Counts are taken as at least 1; an array of more copies than this is
// asked for again.
inline constexpr int64_t kMaxCopies = 1000000;

class CCmdCopyArray : public CCmd {
 public:
  CCmdCopyArray(IDocFile* doc, uint8_t part, uint8_t circular, uint8_t multiRing);
  ~CCmdCopyArray() override;
  void* Msg(MSGDISPATCH) override;

  static ArrayDefaults& Defaults();

  // The matrix of copy number k.
  void CopyMatrix(int64_t k, TMATD* m) const;
  int64_t CopyCount() const;

 private:
  void Step();
  void Abort();
  void Prompt();
  void* OnCount(int32_t n);
  void* OnBreak();
  void* OnUndo();
  void* OnPoint3(const GPOINT3D* p);
  void* OnPoint2(const GPOINT2D* p);
  void* OnNumber(const double* v);
  void* OnSelSet(ISelSet* set);
  void* OnChosen(const MSGS_DlgFileChosen* r);
  void* OnCopyEnt(IMObject* e);
  void AfterAngle();
  void MakeCopies();
  void* Finish();
  void Preview(const MSGS_CmdDrawCsr* r);
  void PreviewCopies(IGeoProc* gp, bool single);
  // Whether the counts just given stay within the limit.
  bool CountsFit() const;

  IDocFile* m_doc;
  uint8_t m_part, m_circular, m_multiRing;
  uint32_t m_state = 0;
  bool m_refused = false;
  ISelSet* m_set = nullptr;
  IStr* m_text = nullptr;
  TMATD m_m{};
  GPOINT3D m_p1{};
  double m_dx = 0, m_dy = 0, m_dz = 0;
  GPOINT2D m_r1{}, m_r2{};
  double m_angleStep = 0, m_defAngle = 0;
  double m_ringStep = 0, m_ringCos = 1, m_ringSin = 0;
  IMObject* m_partDoc = nullptr;
  IMObject* m_partList = nullptr;
  IMObject* m_dlg = nullptr;
  TMATD m_place{};
  IDynTrak* m_trak = nullptr;
  IMObject* m_group = nullptr;
  char16_t m_path[DLG_PATH_MAX] = {};
};

IMObject* StartCmdRepeat();
IMObject* StartCmdCAry();
IMObject* StartCmdCAryM();
IMObject* StartCmdPAry();
IMObject* StartCmdCPAry();
IMObject* StartCmdCPAryM();
IMObject* StartCmdPart();
IMObject* StartCmdConnect();

}  // namespace draftops

// The exported starters: other modules start these commands directly.
extern "C" {
__attribute__((visibility("default"))) IMObject* StartCmdBreak();
__attribute__((visibility("default"))) IMObject* StartCmdSplit();
__attribute__((visibility("default"))) IMObject* StartCmdTrim();
__attribute__((visibility("default"))) IMObject* StartCmdTrimBounds();
__attribute__((visibility("default"))) IMObject* StartCmdTrimInt();
__attribute__((visibility("default"))) IMObject* StartCmdTrimLength();
__attribute__((visibility("default"))) IMObject* StartCmdTrimTo();
}
