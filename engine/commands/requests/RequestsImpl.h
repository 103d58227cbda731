// The input requests: point requests, value requests and the point
// modifiers. Invariants:
// - A request is a CCmd of CMDTYPE_REQUEST above its asker; it sets its
//   reply (m_idReply, m_mpReply) and ends by Release, and the base's
//   destructor answers the asker after re-prompting it.
// - A value handed by pointer lives in the ending request or in storage of
//   the request's kind: valid only while the asker handles the reply.
// - Every request tells the script manager to go on as it ends.
#pragma once

#include <string>

#include "tarne/Cmd.h"

// Typed angles are in degrees.
inline constexpr double kDegToRad = 3.141592654 / 180;

// The base of the requests: the reply is set once and the request released
// once, however many ends reach it (a typed answer and a cancel in one
// turn, a picker's answer after the break); a second release would free the
// request under its asker.
class CCmdRequest : public CCmd {
 protected:
  CCmdRequest() : CCmd(CMDTYPE_REQUEST) {}
  void ReplyWith(MSGID id, MPPTR mp) {
    if (m_fReplied) return;
    m_fReplied = true;
    m_idReply = id;
    m_mpReply = mp;
    Release();
  }
  bool Replied() const { return m_fReplied; }

 private:
  bool m_fReplied = false;
};

// Registers the starters of every request keyword in the command table.
void RegisterRequests(INameTree* table);

// CmdMgrFocus, CmdMgrPrompt with text, CmdMgrUpdate.
void ReqPrompt(const char16_t* text);

// A typed line whose numbers lie beyond the range of a double is no
// answer: the request asks its prompt again (MSG_CmdRestore) and the prompt
// window shows the error in place of it until the user types; the request
// stays current.
void ReqRefuseOverflow(IMObject* req);

// The point modifiers' keyword number (1 to 24) of a whole typed line,
// letter case ignored; 0 when the line is none of them.
int32_t ReqModKeyword(const char16_t* line);
// Starts the modifier of that keyword number above the current command.
IMObject* StartReqMod(int32_t keyword);

// Point requests: "$REQPT2" answers a 2-D point, "$REQPT3" a 3-D point.
class CCmdReqPt : public CCmdRequest {
 public:
  explicit CCmdReqPt(bool is3d);
  ~CCmdReqPt() override;
  void* Msg(MSGDISPATCH) override;

  // The depth of the last point given in depth mode, shared by 3-D requests.
  static double s_lastDepth;

 private:
  void* OnText(const char16_t* line);
  void* OnMouse(MOUSEPKT* pkt);
  void* OnRestore();
  void* OnBreak();
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r);
  void* OnModPt(const MSGS_CmdModPt* r);
  bool Depth(GPOINT3D* pt);
  void Snap(GPOINT3D* pt);
  void ReplyPoint();

  bool m_b3d;
  bool m_bNumberAllowed = true;
  int32_t m_stage = 0;  // 3-D: 0 the point, 1 its depth
  GPOINT3D m_pt{};
  GLINE3D m_depthLine{};
  GPOINT3D m_baseDir{};
  GLINE3D m_csrRay{};
  GPOINT3D m_rubber[2]{};
  double m_depthT = 0;
  double m_number = 0;
  bool m_bMoving = false;   // a move's cursor is being drawn
  bool m_bSnapHit = false;  // the move's snap hit-tested into hCsrEnt
};

// The number requests "$REQINT", "$REQDBL", "$REQBRNG", "$REQAWID": one
// typed value through the scanner; the right button or an unreadable line
// takes the asker's default.
struct ReqNumberKind {
  MSGID reply;
  int32_t mode;     // SCANEXPR_
  double scale;     // applied to a double before it is replied
  double* storage;  // the kind's value; null for the integer (by value)
};
class CCmdReqNumber : public CCmdRequest {
 public:
  explicit CCmdReqNumber(const ReqNumberKind& kind);
  ~CCmdReqNumber() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnText(const char16_t* line);
  const ReqNumberKind& m_kind;
};
class CCmdReqInt : public CCmdReqNumber {
 public:
  CCmdReqInt();
};
class CCmdReqDbl : public CCmdReqNumber {
 public:
  CCmdReqDbl();
};
class CCmdReqBrng : public CCmdReqNumber {
 public:
  CCmdReqBrng();
};
class CCmdReqAWid : public CCmdReqNumber {
 public:
  CCmdReqAWid();
};

// "$REQDIST": a typed distance, or two points and the distance between them.
class CCmdReqDist : public CCmdRequest {
 public:
  CCmdReqDist();
  ~CCmdReqDist() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnPoint(const GPOINT2D* pt);
  void* OnText(const char16_t* line);
  void* OnRestore();
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r);

  int32_t m_stage = 0;
  GPOINT3D m_first{};
};

// "$REQTEXT" (a blank ends the word) and "$REQTEXTLINE" (whole lines).
class CCmdReqText : public CCmdRequest {
 public:
  explicit CCmdReqText(bool lineMode);
  ~CCmdReqText() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnText(const char16_t* text);
  void* OnMouse(MOUSEPKT* pkt);

  bool m_bLineMode;
};

// "$REQWIN2" and "$REQWIN3": two corners through nested point requests.
class CCmdReqWin : public CCmdRequest {
 public:
  explicit CCmdReqWin(bool is3d);
  ~CCmdReqWin() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnPoint(const GPOINT3D& pt);
  void* OnRestore();
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r);

  bool m_b3d;
  int32_t m_stage = 1;
  GPOINT3D m_c[2]{};
  GWIN2 m_win2{};
  GWIN3 m_win3{};
};

// A point modifier: started by a point request whose whole typed line is
// one of the 24 keywords; asks what it needs through its own requests and
// answers the point request with MSG_CmdModPt, or MSG_CmdModNone when it
// has no point. While installed in hReqMod it constrains cursor points.
class CCmdReqMod : public CCmdRequest {
 public:
  explicit CCmdReqMod(int32_t keyword);
  ~CCmdReqMod() override;
  void* Msg(MSGDISPATCH) override;

  int32_t State() const noexcept { return m_state; }

 private:
  void* OnRestore();
  void* OnDbl(const double* v);
  void* OnDist(const double* v);
  void* OnBrng(const double* v);
  void* OnEnt(IEntity* e);
  void* OnPoint(const GPOINT3D* p);
  void* OnModifyPt(GPOINT3D* p);
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r);
  void* OnModDrawCsr(const MSGS_CmdModDrawCsr* r);
  void Ask(int32_t state, const char16_t* keyword);
  void Install();
  void SetLine(const GPOINT3D& dir);
  void EndNone();
  void EndPoint();
  // The keyword's point on the entity near the cursor point; false when the
  // entity cannot answer.
  bool PointOn(IEntity* e, const GPOINT3D& csr, MSGS_CmdModPt* out) const;

  int32_t m_state = 0;
  int32_t m_keyword;
  double m_value = 0;
  GPOINT3D m_prior{};
  GPOINT3D m_tracked{};
  GPOINT3D m_dir{};
  GLINE3D m_line{};
  IMObject* m_pSaved = nullptr;
  IMObject* m_pSub = nullptr;  // its own point request while that runs
  IEntity* m_pFirst = nullptr;
  MSGS_CmdModPt m_answer{};
};

// "$REQPICK1" and "$REQPICK1RO": one entity under a click (the last drawn
// wins) or at typed coordinates (the first in list order wins).
class CCmdReqPick1 : public CCmdRequest {
 public:
  explicit CCmdReqPick1(bool modify);
  ~CCmdReqPick1() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnText(const char16_t* line);
  void* OnMouse(MOUSEPKT* pkt);
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r);

  IMObject* m_pCsrDoc = nullptr;
  GPOINT3D m_pt{};
  bool m_bModify;
};

// "$REQPICKSS", "$REQPICKSSRO" (a selection set), "$REQPICKM" and
// "$REQPICKMRO" (the entities left selected): entities added and removed by
// clicks, windows, colour, object id, all at once or typed coordinates.
class CCmdReqPickSS : public CCmdRequest {
 public:
  CCmdReqPickSS(bool modify, bool multiple);
  ~CCmdReqPickSS() override;
  void* Msg(MSGDISPATCH) override;

  uint32_t Count() const noexcept { return m_count; }

 private:
  void* OnMouse(MOUSEPKT* pkt);
  void* OnKey(uint32_t key);
  void* OnRestore();
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r);
  void* OnColor(uint32_t color);
  void* OnObjectId(int32_t id);
  bool TypedKey(char16_t c);
  void EndTyping();
  void PickAt();
  void PickWindow();
  void All();
  void Clear();
  void Finish();
  void Abort();
  void Scan(IDbEnumObj* en, IGeoProc* pick);
  void Take(IDbObject* o);
  bool Eligible(IDbObject* o);
  void Repaint();

  int32_t m_state = 0;  // 0 picking, 1 window's second corner, 2 by colour, 3 by object id
  bool m_bModify;
  bool m_bMultiple;
  bool m_bDeselect = false;
  bool m_bTyping = false;
  bool m_bScript = false;
  uint32_t m_count = 0;
  uint32_t m_changed = 0;
  GPOINT3D m_pt{};
  GPOINT3D m_first{};
  POINT m_press{};
  GPOINT3D m_pressPt{};     // where the pending press was, in the drawing
  bool m_bPressed = false;  // a press not yet told apart as click or window
  IMObject* m_pLastGp = nullptr;
  std::u16string m_typed;
  std::u16string m_script;
};

// The scope of picking: the sub-list of the object that the view under the
// cursor shows by itself, else the entity list of hCurDoc; null when none.
IDbEnumObj* PickScope();

// The table requests "$REQCOLOR", "$REQLAYER", "$REQLSTYLE", "$REQFSTYLE"
// and "$REQSHEET": an item typed by name (a colour by number), taken from
// a clicked entity, or chosen in the table's selection dialog on Enter. A
// dialog that is cancelled aborts the request: no value is made up.
enum class TableKind : int32_t { Color, Layer, LStyle, FStyle, Sheet };
class CCmdReqTable : public CCmdRequest {
 public:
  explicit CCmdReqTable(TableKind kind);
  ~CCmdReqTable() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnText(const char16_t* text);
  void* OnMouse(MOUSEPKT* pkt);
  void* OnBreak();
  void* OnPicked(MSGID id, MPPTR mp);
  bool FromEntity(IEntity* e, MPPTR* value);
  MSGID ValueReply() const;

  TableKind m_kind;
  IDocFile* m_pCsrDoc = nullptr;
  IDocFile* m_pTableDoc = nullptr;
  GPOINT3D m_pt{};
  uint32_t m_presetColor = 0xFF000000u;
  int32_t m_presetRole = 0;
  uint32_t m_presetItem = 0;
  IMObject* m_pPresetSheet = nullptr;
  IDialog* m_pDialog = nullptr;

 public:
  IDialog* Dialog() const { return m_pDialog; }  // the open picker (tests)
};
class CCmdReqColor : public CCmdReqTable {
 public:
  CCmdReqColor() : CCmdReqTable(TableKind::Color) {}
};
class CCmdReqLayer : public CCmdReqTable {
 public:
  CCmdReqLayer() : CCmdReqTable(TableKind::Layer) {}
};
class CCmdReqLStyle : public CCmdReqTable {
 public:
  CCmdReqLStyle() : CCmdReqTable(TableKind::LStyle) {}
};
class CCmdReqFStyle : public CCmdReqTable {
 public:
  CCmdReqFStyle() : CCmdReqTable(TableKind::FStyle) {}
};
class CCmdReqSheet : public CCmdReqTable {
 public:
  CCmdReqSheet() : CCmdReqTable(TableKind::Sheet) {}
};

// "$REQLINKPT": the nearest link point of the entity under the cursor.
class CCmdReqLinkPt : public CCmdRequest {
 public:
  CCmdReqLinkPt();
  ~CCmdReqLinkPt() override;
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnMouse(MOUSEPKT* pkt);
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r);

  IDocFile* m_pCsrDoc = nullptr;
  GPOINT3D m_pt{};
};
