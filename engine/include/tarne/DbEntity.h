// The entity base: every object that lives in a drawing is a CDbEntity, a
// database object with a property record (line weight, line colour, line
// style, layer and a flag word) and the document it belongs to. The entity
// protocol is the two message blocks MSGC_ENT and MSGC_ENT2; the base gives
// the default answers, the linked objects (notify lists and link
// references), the tag lookup up the parent chain, the container test, the
// sub-list helpers and the start of the metadata enumeration. Its
// interaction handlers (clicks, drops, hit tests, object commands, resizing)
// are public so that the entity classes of the plug-ins call them directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnc/Metadata.h"
#include "tarne/Export.h"
#include "tarne/GeoProc.h"
#include "tarne/StyleIB.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/Control.h"

class IDocFile;
class IGeoProc;
class IEntity;
struct GEXT3;
struct LINKID;
struct TRUSTREQ;

// ---------------------------------------------------------------------------
// The entity protocol

enum : MSGID {
  MSG_EntInitAttr = 2561,  // null or ENTPROPS*: fills the property record
  MSG_EntGetProps = 2562,  // the address of the property record (ENTPROPS*)
  MSG_EntReportColors = 2565,
  MSG_EntFrameSize = 2566,  // int file version
  MSG_EntWriteHeader = 2567,
  MSG_EntSetupGeoProc = 2569,
  MSG_EntListCommon = 2570,
  MSG_EntGetSelf = 2572,
  MSG_EntRedraw = 2573,
  MSG_EntIsVisible = 2574,
  MSG_EntGetId = 2575,
  MSG_EntReplaceInIndex = 2576,
  MSG_EntAddToIndex = 2577,
  MSG_EntChgDrawsObj = 2580,  // IEntity** in and out
  MSG_EntViewClosed = 2582,
  MSG_EntCanDropRcv = 2583,
  MSG_EntGetBkFStyle = 2584,
  MSG_EntSetBkFStyle = 2585,
  MSG_EntCopyInto = 2586,
  MSG_EntIsViewContainer = 2587,
  MSG_EntRedrawLinkedObjs = 2588,  // IGeoProc*
  MSG_EntAddLinkedObjs = 2589,     // ISelSet*
  MSG_EntNotifyChgLinkedObjs = 2590,
  MSG_EntDblClick = 2591,        // MOUSEPKT*
  MSG_EntDfltRightClick = 2592,  // MOUSEPKT*
  MSG_EntHitTest = 2593,         // MSGS_EntHitTest*
  MSG_EntHitTestSL = 2594,       // MSGS_EntHitTest*
  MSG_EntMakeRsc = 2596,         // IStr*
  // MSG_EntDataChanged (2597) is declared with the metadata service.
  MSG_EntNewEntityDrop = 2599,
  MSG_EntIsIBlock = 2600,
  MSG_EntMergeIds = 2601,
  MSG_EntTextEdit = 2602,  // MSGS_EntTextEdit*
  MSG_EntCopySL = 2603,    // MSGS_EntCopySL*
  MSG_EntIsLayerLocked = 2605,
  MSG_EntLeftClick = 2612,  // MOUSEPKT*
  MSG_EntMakeProduct = 2613,
  MSG_EntMergeToCur = 2614,
  MSG_EntToMergeLayer = 2615,
  MSG_EntGetSheet = 2616,

  MSG_EntDraw = 2817,  // IGeoProc*
  MSG_EntGetCachedGeo = 2821,
  MSG_EntClassLabel = 2824,
  MSG_EntListText = 2825,   // IStr*
  MSG_EntCopy = 2826,       // MSGS_EntCopy*
  MSG_EntTransform = 2827,  // TMATD*
  MSG_EntSetReadOnly = 2831,
  MSG_EntGetMenuNum = 2833,
  MSG_EntRecType = 2834,
  MSG_EntBlockKind = 2836,
  MSG_EntGetFillAttr = 2838,
  MSG_EntFillDiffers = 2839,
  MSG_EntIsEntity = 2840,
  MSG_EntChildIdChanged = 2841,
  MSG_EntSnapToGrid = 2842,
  MSG_EntSplitAt = 2843,
  MSG_EntSubPiece = 2846,
  MSG_EntHasText = 2847,
  MSG_EntIsContainer = 2848,
  MSG_EntGetLineColor = 2850,
  MSG_EntGetFillColor = 2851,
  MSG_EntGetLineColor2 = 2852,
  MSG_EntGetFillStyle = 2854,
  MSG_EntGetLayer = 2855,
  MSG_EntSetRadius = 2856,
  MSG_EntSetSweep = 2858,
  MSG_EntSetStart = 2860,
  MSG_EntSetPt2 = 2862,
  MSG_EntSetPt3 = 2864,
  MSG_EntGetGeo2 = 2895,
  MSG_EntScaleText = 2896,  // double* factor
  MSG_EntResizeStart = 2918,
  MSG_EntResizeTo = 2919,
  MSG_EntGetInfo = 2920,    // MSGS_EntGetInfo*
  MSG_EntGetKeyPt = 2921,   // MSGS_EntGetPt*
  MSG_EntGetLinkPt = 2922,  // MSGS_EntGetPt*
  MSG_EntDynEdit = 2923,
  MSG_EntTblRegNumber = 2926,
  MSG_EntTblNextNumber = 2927,
  MSG_EntGetNameStr = 2928,
  MSG_EntStartTextEdit = 2835,  // posted through the main queue: the entity opens its text editor
  MSG_EntSetParam = 2872,       // MSGS_EntSetValue*
  MSG_EntSetQRot = 2880,        // MSGS_EntSetQRot*

  // Sheets: the queries answer a bool; the settings take one.
  MSG_EntSheetIsCommon = 2936,
  MSG_EntSheetIsOverlay = 2937,
  MSG_EntSheetIsPrintable = 2938,
  MSG_EntSheetIsHidden = 2939,
  MSG_EntSheetIsLocked = 2940,
  MSG_EntSheetIsProtected = 2941,
  MSG_EntSheetGetName = 2942,  // the sheet's name text
  MSG_EntSheetSetOverlay = 2946,
  MSG_EntSheetSetPrintable = 2947,
  MSG_EntSheetSetHidden = 2948,
  MSG_EntSheetSetLocked = 2949,
  MSG_EntSheetSetProtected = 2950,
  MSG_EntSheetSetName = 2951,  // text
};
static_assert((MSG_EntGetProps & MSGC_MASK) == MSGC_ENT && (MSG_EntGetInfo & MSGC_MASK) == MSGC_ENT2 &&
              MSG_EntDataChanged == 2597);

// The base's object popup menu.
constexpr int32_t ENT_MENU_DEFAULT = 101;
// Bit 1 of the flag word: the read-only mark.
constexpr uint32_t ENTF_READONLY = 2;

// The property record: five 32-bit values.
struct ENTPROPS {
  uint32_t weight;
  uint32_t color;
  uint32_t lstyle;  // object id of a line style
  uint32_t layer;   // object id of a layer
  uint32_t flags;
};
static_assert(sizeof(ENTPROPS) == 20 && offsetof(ENTPROPS, layer) == 12 && offsetof(ENTPROPS, flags) == 16);

// Argument records of the entity protocol.
struct MSGS_EntCopySL {
  IEntity* source;
  uint8_t copyEnts;
  uint8_t copyAtrs;
};
// Values set by index (MSG_EntSetParam, MSG_EntSetPt2, MSG_EntSetPt3,
// MSG_EntSetQRot).
struct MSGS_EntSetValue {
  int32_t index;
  double value;
};
static_assert(sizeof(MSGS_EntSetValue) == 16 && offsetof(MSGS_EntSetValue, value) == 8);
struct MSGS_EntSetPt2 {
  int32_t index;
  GPOINT2D pt;
};
static_assert(sizeof(MSGS_EntSetPt2) == 24 && offsetof(MSGS_EntSetPt2, pt) == 8);
struct MSGS_EntSetPt3 {
  int32_t index;
  GPOINT3D pt;
};
static_assert(sizeof(MSGS_EntSetPt3) == 32 && offsetof(MSGS_EntSetPt3, pt) == 8);
struct MSGS_EntSetQRot {
  int32_t index;
  const QROT* q;
};
static_assert(sizeof(MSGS_EntSetQRot) == 16 && offsetof(MSGS_EntSetQRot, q) == 8);
struct MSGS_EntCopy {
  uint32_t eraseSource;
  IEntity* parent;  // null: the source's parent
};
struct MSGS_EntTextEdit {
  IEntity* entity;
  void* reserved;
  uint32_t flag;
};
struct MSGS_EntGetInfo {
  int32_t code;  // EGETINFO
  void* input;
  void* output;
};
struct MSGS_EntGetPt {
  int32_t index;
  GPOINT3D* out;
};
// The hit-test record: the pick point and the pick processor.
struct MSGS_EntHitTest {
  GPOINT3D pt;
  IGeoProc* gp;
  void* reserved;
};
static_assert(sizeof(MSGS_EntSetColor) == 8 && offsetof(MSGS_EntSetColor, role) == 4);
static_assert(sizeof(MSGS_EntCopySL) == 16 && offsetof(MSGS_EntCopySL, copyEnts) == 8 &&
              offsetof(MSGS_EntCopySL, copyAtrs) == 9);
static_assert(sizeof(MSGS_EntCopy) == 16 && offsetof(MSGS_EntCopy, parent) == 8);
static_assert(sizeof(MSGS_EntTextEdit) == 24 && offsetof(MSGS_EntTextEdit, flag) == 16);
static_assert(sizeof(MSGS_EntGetInfo) == 24 && offsetof(MSGS_EntGetInfo, input) == 8 &&
              offsetof(MSGS_EntGetInfo, output) == 16);
static_assert(sizeof(MSGS_EntGetPt) == 16 && offsetof(MSGS_EntGetPt, out) == 8);
static_assert(sizeof(MSGS_EntHitTest) == 40 && offsetof(MSGS_EntHitTest, gp) == 24);

// Reading and writing a record body: the cursor points at the record's
// start (its frame). The reader clips size to the bytes that are there; 0
// takes the record's own length field as the bound.
struct MSGS_DocFileReadBody {
  const uint8_t* cursor;
  int32_t version;
  uint32_t size;
};
struct MSGS_DocFileWriteBody {
  uint8_t* cursor;
  int32_t version;
};
static_assert(sizeof(MSGS_DocFileReadBody) == 16 && offsetof(MSGS_DocFileReadBody, version) == 8 &&
              offsetof(MSGS_DocFileReadBody, size) == 12);
static_assert(sizeof(MSGS_DocFileWriteBody) == 16 && offsetof(MSGS_DocFileWriteBody, version) == 8);

enum : MSGID {
  MSG_DocFileReadBody = 26408,   // MSGS_DocFileReadBody*; 1 when the record was read
  MSG_DocFileWriteBody = 26411,  // MSGS_DocFileWriteBody*; the advanced cursor
  MSG_DocFileBodySize = 26412,   // int version: the record length
};

// ---------------------------------------------------------------------------
// The entity interface: wrappers that each send one message.

class IEntity : public IDbObject {
 public:
  ENTPROPS* EntGetProps() { return static_cast<ENTPROPS*>(Msg(MSG_EntGetProps, 0)); }
  IDocFile* EntGetDoc() { return static_cast<IDocFile*>(Msg(MSG_EntGetDoc, 0)); }
  uint32_t EntGetId() { return AsU32(Msg(MSG_EntGetId, 0)); }
  bool EntIsEntity() { return AsBool(Msg(MSG_EntIsEntity, 0)); }
  bool EntIsContainer() { return AsBool(Msg(MSG_EntIsContainer, 0)); }
  bool EntIsReadOnly() { return AsBool(Msg(MSG_EntIsReadOnly, 0)); }
  void EntSetReadOnly(bool f) { Msg(MSG_EntSetReadOnly, MpBool(f)); }
  void EntDataChanged(void* arg) { Msg(MSG_EntDataChanged, MpPtr(arg)); }
  void EntDraw(IGeoProc* gp) { Msg(MSG_EntDraw, MpPtr(gp)); }
  void EntListText(IStr* s) { Msg(MSG_EntListText, MpPtr(s)); }
  IEntity* EntCopy(bool erase, IEntity* parent) {
    MSGS_EntCopy r{erase ? 1u : 0u, parent};
    return static_cast<IEntity*>(Msg(MSG_EntCopy, MpPtr(&r)));
  }
  const char16_t* EntGetTagValue(const char16_t* tag) {
    return static_cast<const char16_t*>(Msg(MSG_EntGetTagValue, MpPtr(tag)));
  }
  bool EntGetInfo(int32_t code, void* in, void* out) {
    MSGS_EntGetInfo r{code, in, out};
    return AsBool(Msg(MSG_EntGetInfo, MpPtr(&r)));
  }
};

inline IEntity* AsEntity(IMObject* p) noexcept { return reinterpret_cast<IEntity*>(p); }
inline IMObject* AsObj(IDocFile* p) noexcept { return reinterpret_cast<IMObject*>(p); }
inline IMObject* AsObj(IGeoProc* p) noexcept { return reinterpret_cast<IMObject*>(p); }

// True when every point of the entity, moved by m, is still a finite
// number: the matrix is finite and so are the corners of the entity's
// extents under it (each point lies inside them). An entity with no
// extents passes.
TARNE_API bool EntTransformStaysFinite(IMObject* entity, const TMATD* m);
// The same for every member of a selection set (walked with MSG_SSRestart
// and MSG_SSNext); when one would not stay finite, the refusal is shown and
// the answer is false.
TARNE_API bool SetTransformStaysFinite(IMObject* set, const TMATD* m);
// Shows the refusal of a transform whose result would not be finite.
TARNE_API void AlertNotFinite();

// A drawing file counts an entity's nodes in 16 signed bits: a command that
// would build a longer node list refuses with this text.
inline constexpr uint32_t kEntMaxNodes = 32767;
inline constexpr char16_t kEntTooManyNodesText[] =
    u"An entity of a drawing holds at most 32,767 nodes: the point was not added. End this one and go on "
    u"with a new one.";

// ---------------------------------------------------------------------------
// The entity base

class TARNE_API CDbEntity : public CDbObject {
 public:
  // Made as the parent's last child; undoable and visible, id 0, flag word 0.
  CDbEntity(IDocFile* pDoc, IEntity* pParent);
  ~CDbEntity() override;

  void* Msg(MSGDISPATCH) override;

  IEntity* Ent() noexcept { return AsEntity(this); }
  IDocFile* Doc() const noexcept { return m_pDoc; }

  // Metadata: the common fields ("entid", "enttype", "entprops" and, for
  // filled entities, "fillprops"), then the derived class's, then the end.
  void* EnumDataStart(MDPARM* p, IMetadata* svc, const char16_t* typeName);
  void* EnumDataEnd(MDPARM* p, IMetadata* svc);

  // Send one message to every object of the sub-list, erased ones passed over.
  void ListSublistEnts(IStr* str);
  void EnumSublistGeo(IGeoProc* gp);
  void TFormSublistEnts(TMATD* tm);
  // True when the processor's view shows this object by itself; the
  // contents were then drawn.
  bool SOWinDraw(IGeoProc* gp);
  // The two stepped lines below and right of a box that holds contents;
  // (x, y) is the top-left corner, y growing upwards.
  void DrawContainerMarker(IGeoProc* gp, double x, double y, double w, double h);

  // Default answers; derived classes call them for the ids they answer the
  // base's way.
  void* OnEntIsContainer();
  void* OnEntChgDrawsObj(IEntity** slot);
  void* OnEntChgDrawsAll(IEntity** slot);
  void* OnEntChgDrawsThis(IEntity** slot);
  void* OnEntCopySL(const MSGS_EntCopySL* r);
  void* OnGetTagValue(const char16_t* tag);
  void* OnRedrawLinkedObjs(IGeoProc* gp);
  void* OnNotifyChgLinkedObjs();
  void* OnAddLinkedObjs(IMObject* selSet);
  void* OnEntDataChanged(void* arg);
  void* OnAtrNotifyDataChanged(void* arg);
  void* OnEntGetInfo(const MSGS_EntGetInfo* r);

  // Interaction.
  void* OnLeftClick(MOUSEPKT* pkt);
  void* OnDblClick(MOUSEPKT* pkt);
  void* OnDblClickNoSLRqd(MOUSEPKT* pkt);
  void* OnDfltRightClick(MOUSEPKT* pkt);
  void* OnSelectorNotify(const void* selection);
  void* OnDropSend(IMObject* target);
  void* OnDropRcv(IMObject* dropped);
  void* OnDropRcvOk(IMObject* dropped);
  void* OnDropRcvParent(IMObject* dropped);
  void* OnDropRcvSWO(IMObject* dropped);
  void* OnNewEntityDrop();
  void* OnEntHitTest(const MSGS_EntHitTest* r);
  void* OnEntHitTestSL(const MSGS_EntHitTest* r);
  void* OnTooltip(const CTLHOVER* hover);
  void* OnDfltScriptText(const char16_t* text);
  void EraseThisEntity();
  void DoOpenAll();

  // Box resizing; one resize runs at a time.
  int32_t CheckResizeXT(MOUSEPKT* pkt, GEXT3* box);
  int32_t PrepResizeXT(GPOINT2D* pt);
  void ResizeNodes2XT(uint32_t count, GPOINT2D* pts);
  void DrawHandlesXT(IGeoProc* gp, bool keepColors, GEXT3* box);

 protected:
  IMObject* DocObj() const noexcept { return AsObj(m_pDoc); }

  ENTPROPS m_props{};
  IDocFile* m_pDoc = nullptr;  // not owned: the document owns its entities

 private:
  void* OnMergeToCur();
  void* OnToMergeLayer();
  void* OnSetReadOnly(bool on);
  void* FillValue(int which);
  void* RunClickEvents(uint32_t eventType, MOUSEPKT* pkt, bool* handled);
  void* OnTrustAllowed(const TRUSTREQ* r);

  // Set while this entity passes a change on: a change that comes back to
  // it through a cycle of notify lists ends here.
  uint8_t m_fNotifying = 0;
};
