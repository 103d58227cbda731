// The drawing commands plug-in: its object, its keyword table and what every
// drawing command shares (prompts from the plug-in's texts, the document's
// acceptance check, the undo step, entities made by class code and set by
// attribute name, rubber-band redraws).
//
// Invariants: the module values are written once when the plug-in binds, on
// the user-interface thread. A command never constructs an entity class; the
// document makes it, and a null answer is a refusal like the document's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "tarne.h"
#include "tarne/Cmd.h"
#include "tarne/DbEntity.h"
#include "velcmds/SheetDialogs.h"
#include "veldb/DrawingIds.h"

namespace velcmds {

constexpr uint32_t kVelCmdsModuleId = 4101;  // 0x1005

// Angles in radians.
constexpr double kFullTurn = 6.283185307179586;
constexpr double kQuarterTurn = 1.570796326794897;

// ---------------------------------------------------------------------------
// The plug-in

struct VelCmdsState {
  int32_t slot = -1;
  uint32_t rscBase = 0;
  IMObject* plugin = nullptr;
  int32_t registered = 0;  // keywords handed to the command manager
};
VelCmdsState& VelCmdsGlobals();

// One row of the keyword table.
struct KeywordRow {
  const char16_t* keyword;
  CMDSTARTER starter;
  bool gated;  // registered only for products without the sibling flags
};
std::span<const KeywordRow> KeywordTable();

class CVelCmds final : public CDbObject {
 public:
  CVelCmds();
  ~CVelCmds() override;
  void* Msg(MSGDISPATCH) override;
};

// Makes the plug-in object once; later calls answer the same object.
CVelCmds* BindVelCmds();

// ---------------------------------------------------------------------------
// What the drawing commands share

// The plug-in's text number n (resource base + n) from its resource script,
// or our own wording when there is no resource manager.
const char16_t* CmdText(int32_t n);
// Our wording of text n, the same as the plug-in's resource script holds.
const char16_t* OwnText(int32_t n);
// The editing, sheet, symbol, layout and image commands' share of it.
const char16_t* EditOwnText(int32_t n);
// Focus, the prompt of text n (none for 0), update.
void ShowPrompt(int32_t n);
// Focus, a formatted prompt, update.
void ShowPromptText(const char16_t* text);

// The acceptance check at the first creating input: true when the document
// under the cursor refuses the class. The command has then been aborted and
// released: the caller returns at once without touching it.
bool DocRefuses(CCmd* cmd, uint32_t classCode);
// The first creating input: the acceptance check, an undo step and a
// temporary entity of the class in hDynEnt. Null when the command has
// ended; *answer is then what the handler returns, and the caller returns
// at once without touching the command.
IMObject* BeginDynEnt(CCmd* cmd, uint32_t classCode, void** answer);
// Opens an undo step on the master list.
void MarkUndo();
// Undoes and drops the current undo step.
void RollbackUndo();
// A temporary entity of the class from the command document, or null.
IMObject* MakeTempEntity(uint32_t classCode);
// A null entity from the document is a refusal: the alert, the command ends.
// Answers the refusal status for the handler to return.
void* RefuseNoEntity(CCmd* cmd);

bool SetPt2(IMObject* e, const char16_t* name, const GPOINT2D& p);
bool SetPt3(IMObject* e, const char16_t* name, const GPOINT3D& p);
bool SetDouble(IMObject* e, const char16_t* name, double v, int32_t type);
// The entity's own setter messages.
void SendValue(IMObject* e, MSGID id, int32_t index, double v);
void SendPt2(IMObject* e, int32_t index, const GPOINT2D& p);
void SendPt3(IMObject* e, int32_t index, const GPOINT3D& p);
void SendQRot(IMObject* e, const QROT& q);

// Redraws an entity through a view (or document); present 1 shows the picture.
void RedrawEnt(IMObject* to, IMObject* entity, bool present);
// Runs a request keyword through the command manager.
void RunRequest(const char16_t* keyword);
// Tells the entity its data changed.
void DataChanged(IMObject* e);
// Lets the grid apply ortho to the next point of a chain.
void SetOrthoOk();

inline GPOINT2D To2(const GPOINT3D& p) { return {p.x, p.y}; }

// Makes a command and runs its first request (none for null); null when
// there is no memory for it.
template <class C, class... A>
IMObject* StartCmd(const char16_t* request, A... args) {
  auto* c = new (std::nothrow) C(args...);
  if (!c) return nullptr;
  if (request) RunRequest(request);
  return c;
}

// What a drawing command does not answer itself: object ids to CDbObject,
// the command block to CCmd, anything else 0. Used inside Msg.
#define VELCMD_PASS_ON()                                                \
  do {                                                                  \
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp); \
    if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);   \
    return nullptr;                                                     \
  } while (0)

// Starters of the commands built so far.
IMObject* StartLine2();
IMObject* StartLine3();
IMObject* StartCir2();
IMObject* StartCir3();
IMObject* StartCirP();
IMObject* StartCirD();
IMObject* StartCirR();
IMObject* StartCir3d();
IMObject* StartDbln();
IMObject* StartArc3();
IMObject* StartArcB();
IMObject* StartArcR();
IMObject* StartArcS();
IMObject* StartArc3d();
IMObject* StartChangeLC();
IMObject* StartChangeFC();
IMObject* StartChangeLS();
IMObject* StartChangeFS();
IMObject* StartChangeLyr();
IMObject* StartChangeLW();
IMObject* StartFront();
IMObject* StartBack();
IMObject* StartAbove();
IMObject* StartBelow();
IMObject* StartNewSheet();
IMObject* StartSwitchSheet();
IMObject* StartDelSheet();
IMObject* StartMoveSheet();
IMObject* StartCopySheet();
IMObject* StartFirstSheet();
IMObject* StartNextSheet();
IMObject* StartPriorSheet();
IMObject* StartPasteObj();
IMObject* StartRotate();
IMObject* StartMakeDirXLink();
IMObject* StartGSRect();
IMObject* StartGroup();
IMObject* StartMPoly();
IMObject* StartSymDef();
IMObject* StartSymRef();
IMObject* StartSymRefM();
IMObject* StartDelSym();
IMObject* StartLayoutSyms();
IMObject* StartListSyms();
IMObject* StartGSRRect();
IMObject* StartGSDiamond();
IMObject* StartGSTerminal();
IMObject* StartGSCircle();
IMObject* StartGSEllipse();
IMObject* StartGSFolder();
IMObject* StartGSLink();
IMObject* StartImage();
IMObject* StartIndex();
IMObject* StartDGrid();
IMObject* StartMakeDirFolder();
IMObject* StartXLink();
IMObject* StartMakeFactory();
IMObject* StartRotAln();
IMObject* StartReSnap();
IMObject* StartScale();
IMObject* StartDynRot();
IMObject* StartDynScl();
IMObject* StartMirror();
IMObject* StartMirCpy();
IMObject* StartStretch();
IMObject* StartQStretch();
IMObject* StartWriteImgFile();
IMObject* StartWriteImgClip();

// The remembered half width of double lines (0.1 at load).
double& DblnHalfWidth();

// The sheet dialogs' template texts: resource base + these items.
enum : int32_t { kSheetDlgAdd = 81, kSheetDlgRename = 82, kSheetDlgReorder = 88 };
IMObject* StartNewSheetDlg();
IMObject* StartRenameSheetDlg();
IMObject* StartReorderSheetsDlg();

}  // namespace velcmds
