// The edit and dimension command set: the plug-in object, its module-wide
// values, the keyword table and the helpers its commands share.
#pragma once

#include <cstdint>

#include "draftops/DraftOpsMsgs.h"
#include "tarnc.h"
#include "tarnc/Metadata.h"
#include "tarnc/RscMgr.h"
#include "tarnc/SelSet.h"
#include "tarnc/XPMgr.h"
#include "tarne.h"
#include "tarnw.h"
#include "veldb/DrawingIds.h"

namespace draftops {

inline constexpr uint32_t kModuleId = 4098;
inline constexpr uint32_t kOType = 0x10002;

// Set once while the module is attached.
struct DraftOpsState {
  void* hModule = nullptr;
  int32_t slot = -1;
  uint32_t rscBase = 0;
  IMObject* plugin = nullptr;
};
DraftOpsState& Globals();

// One row of the keyword table; rows whose commands this build lacks have
// no starter and are not registered.
struct KeywordRow {
  const char16_t* keyword;
  CMDSTARTER starter;
};
inline constexpr int kKeywordCount = 27;
extern const KeywordRow kKeywords[kKeywordCount];

class CDraftOps : public CDbObject {
 public:
  explicit CDraftOps(void* hModule);
  ~CDraftOps() override;
  void* Msg(MSGDISPATCH) override;
};

// The document of the current canvas, or null.
IDocFile* CurCanvasDoc();
// The text of the plug-in's own prompt n (resource base + n); the built-in
// text when the resource table has none.
const char16_t* PromptText(uint32_t n);
// Shows a prompt the way every command of the set does on MSG_CmdRestore.
void ShowPrompt(const char16_t* text);

// Fields of an entity through the metadata service; false when the service
// is absent or the field is missing or of another type.
bool SetField(IMObject* e, const char16_t* name, const void* value, int32_t type);
bool GetField(IMObject* e, const char16_t* name, void* out, int32_t type);

// Undo steps on the master list.
void MarkUndo();
void RollbackUndo();

// Redraws an entity in a document, or repaints the whole document.
void RedrawEnt(IMObject* doc, IMObject* entity, bool redraw);
void Invalidate(IMObject* doc);

// Asks a document for a new entity of a class with no parent; null when
// there is no document or it makes none.
IMObject* MakeEntity(IMObject* doc, int32_t classCode);
// Whether the document makes entities of the class.
bool CanMake(IMObject* doc, int32_t classCode);

// One entity query (MSG_EntGetInfo); false when there is no entity or it
// does not answer.
bool Query(IMObject* e, int32_t code, const void* in, void* out);
// The parameter (0 at the start, 1 at the end) of a point on an entity.
bool ParamOf(IMObject* e, const GPOINT3D& p, double* t);
// The raw cursor point, as the last pick left it.
GPOINT3D RawCursor();
// A built entity that is not kept leaves its list and goes.
void DropEntity(IMObject* e);
// The document an entity belongs to.
IMObject* DocOf(IMObject* e);
void EraseCsr(IMObject* doc, bool all);
// A new entity holding the part of e between two parameters, or null.
IMObject* CopyRange(IMObject* e, double t0, double t1);
// Marks an entity selected or not and redraws it in its own document.
void SetSelected(IMObject* e, bool on);

// Draws every entity of a set, or of a list when set is null, through the
// processor under a matrix, without copying anything.
void DrawUnder(IGeoProc* gp, const TMATD& m, ISelSet* set, IMObject* list);

}  // namespace draftops
