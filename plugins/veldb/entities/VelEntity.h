// The common entity base: every object the drawing database keeps in a
// document (the drawing entities, the page-layout objects, sheets, the
// tables and the record keepers) is a CVelEntity. It adds no data to
// CDbEntity; it gives every such object the same answers about colours,
// object ids and their index, copying, drawing set-up, listing and
// visibility, and it reads and writes the common header of entity records.
//
// It also carries the frame that the drawing entities share: the record
// body messages (read through a bounded cursor over the record, written by
// the class's serialiser), the extents cache and the steps of a draw, copy,
// the split results, the list lines, the attribute list and the hand-off to
// the dynamic editors. A class answers its own ids and ends its Msg with
// CVelEntity::Msg, which hands what it does not know to CDbEntity::Msg.
//
// Invariants: a body reader never reads outside the record the file frame
// delimits (its cursor is clipped to the record); a body that does not
// hold what its counts and lengths declare makes the read answer 0, and the
// loader keeps the record with a keeper or drops it with a warning. The
// body size a class declares is exactly what its writer puts down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "entities/ReadFiniteImpl.h"
#include "file/EntHeader.h"
#include "tarnc.h"
#include "tarnc/Metadata.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarne/GetInfo.h"
#include "tarne/StyleIB.h"

namespace veldb {

// The body size of an entity its record cannot hold (a count past the 16
// bits of its field, a record past 2 GiB): the save refuses and names it,
// rather than leave it out or cut it. -1 is an entity with nothing to store.
inline constexpr int32_t kBodyTooLarge = -2;

// ---------------------------------------------------------------------------
// The drawing entities' names of the entity protocol (the ids are those of
// the entity base; some of them carry another name there).
enum : MSGID {
  MSG_EntHeaderSize = MSG_EntFrameSize,       // 2566
  MSG_EntSetDrawAttrs = MSG_EntSetupGeoProc,  // 2569
  MSG_EntListHeader = MSG_EntListCommon,      // 2570
  MSG_EntCopyBase = MSG_EntCopyInto,          // 2586
  MSG_EntGetExtCache = MSG_EntGetCachedGeo,   // 2821
  MSG_EntGetClassNum = MSG_EntGetMenuNum,     // 2833
  MSG_EntGetRecType = MSG_EntRecType,         // 2834
  MSG_EntGetFillRec = MSG_EntGetFillAttr,     // 2838
  MSG_EntIsFilled = MSG_EntFillDiffers,       // 2839
  MSG_EntSubCurve = MSG_EntSubPiece,          // 2846
  MSG_EntSetAngle = MSG_EntSetStart,          // 2860
  MSG_EntGetPoint = MSG_EntGetKeyPt,          // 2921
  MSG_EntStartDynEdit = MSG_EntDynEdit,       // 2923
  MSG_EntXPSetDelegate = 2822,                // MSGS_EntXPSetDelegate*
  MSG_EntXPGetDelegate = 2823,
  MSG_EntXPGetId = 2828,
  MSG_EntSetSplineInt = 2870,  // MSGS_EntSetInt*
  MSG_EntSetNodes2 = 2874,     // MSGS_EntSetNodes*
  MSG_EntGetNodes2 = 2875,     // int index
  MSG_EntSetNodes3 = 2876,
  MSG_EntGetNodes3 = 2877,
};

// The colour that stands for "no colour of that role".
inline constexpr uint32_t kNoColor = 0x81FFFEFC;
// The colour a selected object is drawn in.
inline constexpr uint32_t kSelectedColor = 0xAFFF00FF;

struct MSGS_EntSetInt {
  int32_t index;
  int32_t value;
};
struct MSGS_EntSetNodes {
  int32_t index;
  IArray* nodes;
};
struct MSGS_EntSubCurve {
  double t0;
  double t1;
};
struct MSGS_EntSnapToGrid {
  IMObject* grid;
  uint32_t flags;  // bit 1: points, bit 4: distances
};
struct MSGS_EntCopyInto {
  uint32_t keep;  // 1: the target replaces this object
  IEntity* target;
};
struct MSGS_EntWriteHeader {
  uint8_t** cursor;
  int32_t version;
};
struct MSGS_EntReportColors {
  IMObject* receiver;
  int32_t check;  // only 700 reports
};
struct MSGS_EntXPSetDelegate {
  IEntity* delegate;
  IMObject* plugin;
  uint32_t xpid;
};
static_assert(sizeof(MSGS_EntSetInt) == 8 && offsetof(MSGS_EntSetInt, value) == 4);
static_assert(sizeof(MSGS_EntSetNodes) == 16 && offsetof(MSGS_EntSetNodes, nodes) == 8);
static_assert(sizeof(MSGS_EntSubCurve) == 16 && offsetof(MSGS_EntSubCurve, t1) == 8);
static_assert(sizeof(MSGS_EntSnapToGrid) == 16 && offsetof(MSGS_EntSnapToGrid, flags) == 8);
static_assert(sizeof(MSGS_EntCopyInto) == 16 && offsetof(MSGS_EntCopyInto, target) == 8);
static_assert(sizeof(MSGS_EntWriteHeader) == 16 && offsetof(MSGS_EntWriteHeader, version) == 8);
static_assert(sizeof(MSGS_EntReportColors) == 16 && offsetof(MSGS_EntReportColors, check) == 8);
static_assert(sizeof(MSGS_EntXPSetDelegate) == 24 && offsetof(MSGS_EntXPSetDelegate, xpid) == 16);

// ---------------------------------------------------------------------------
// Records in the drawing file

// What reading or writing a record needs of the document beyond its bytes:
// the table numbers and colours of older files, whether the file's object
// ids are kept (false: every object read takes a fresh id), and the offset
// added to ids read (a drawing dragged into another document).
struct VelRecCtx {
  IRecordIds* ids = nullptr;  // null: numbers and colours as they stand
  uint32_t idsKept = 1;
  uint32_t idOffset = 0;
};

// The argument of MSG_DocFileReadBody and MSG_DocFileWriteBody inside the
// drawing database: the engine's records with the context after them. The
// cursor of a read points at the record's first byte; size bounds the
// bytes there (0: the record's own length field is the bound).
struct MSGS_VelReadBody {
  const uint8_t* cursor;
  int32_t version;
  uint32_t size;
  const VelRecCtx* ctx;  // null: the defaults
};
struct MSGS_VelWriteBody {
  uint8_t* cursor;  // room for MSG_DocFileBodySize + MSG_EntHeaderSize bytes
  int32_t version;
  uint32_t spare;  // that room in bytes, when the caller gives it (0: not given)
  const VelRecCtx* ctx;
};
static_assert(sizeof(MSGS_VelReadBody) == 24 && offsetof(MSGS_VelReadBody, version) == 8 &&
              offsetof(MSGS_VelReadBody, size) == 12 && offsetof(MSGS_VelReadBody, ctx) == 16);
static_assert(sizeof(MSGS_VelWriteBody) == 24 && offsetof(MSGS_VelWriteBody, version) == 8 &&
              offsetof(MSGS_VelWriteBody, ctx) == 16);

// The extents cache of most 2-D classes and the containers.
struct VelExtCache {
  // True while the box holds. Setting it false marks the cache stale; an
  // outline that placed nothing is kept apart as measured (MarkEmpty), so
  // that it is not measured again at every draw, and still reads false.
  class State {
   public:
    State& operator=(int v) {
      m_v = v ? kHolds : kStale;
      return *this;
    }
    operator bool() const { return m_v == kHolds; }
    bool Measured() const { return m_v != kStale; }
    void MarkEmpty() { m_v = kEmpty; }

   private:
    enum : uint8_t { kStale, kHolds, kEmpty };
    uint8_t m_v = kStale;
  };
  GEXT3 box{};
  State valid;

  // The answer to MSG_EntGetExtCache: the box, null while it is stale.
  void* Answer() { return valid ? &box : nullptr; }
};
static_assert(sizeof(VelExtCache) == sizeof(GEXT3) + 8);

struct VelClassInfo;

// ---------------------------------------------------------------------------
// The base

class CVelEntity : public CDbEntity {
 public:
  // Made as the parent's last child; takes the document's current
  // attributes (MSG_EntInitAttr with null).
  CVelEntity(IDocFile* doc, IEntity* parent);
  // Clears the object's slot in the document's index unless it is erased.
  ~CVelEntity() override;

  // Every entity class lives on the entity heap (EntityHeap.h).
  static void* operator new(size_t n);
  static void* operator new(size_t n, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, size_t n) noexcept;

  void* Msg(MSGDISPATCH) override;

  // The class's row of the identity table; null for objects that are no
  // drawing entity (tables, keepers, sheets).
  virtual const VelClassInfo* ClassInfo() const { return nullptr; }
  // Whether its MSG_EntDraw, in a view that does not show it alone, tests
  // its kept box (MSG_EntGetExtCache) before it sends or sets anything, and
  // then sends nothing when the renderer finds that box outside: a sheet
  // may then leave it out of a redraw by that box.
  virtual bool CullsByKeptBox() const { return false; }
  // An entity that draws only strokes of its pen (a solid line, a text of a
  // stroke or shape font) draws no pixel further from a box of its own than
  // the pen's radius and the anti-aliased edge: such an entity gives that
  // box and its weight (grown by the device pixels it may draw past the box
  // at any scale), and a sheet may leave it out of a redraw that places the
  // box far enough off the device.
  virtual bool InkBox(GEXT3*, uint32_t* /*weight*/) { return false; }
  // The line style that dashes the entity's lines, null when they are solid.
  IMObject* DashStyle();

  // --- Records. A whole record (header and body) through the class's
  // serialisers. ReadRecord answers false, with nothing reported as read,
  // when the header or the body does not fit the record; the id read is
  // registered only after the body was read whole.
  bool ReadRecord(CBDScan& rec, uint32_t version, const VelRecCtx& ctx);
  // Appends the record; false (nothing written) when the class leaves
  // itself out of a file of that version. declared, when given, receives
  // the size its body and frame sizes declared (the length field holds the
  // size written).
  bool WriteRecord(RecWriter& w, uint32_t version, const VelRecCtx& ctx, size_t* declared = nullptr);
  // The same with the body size already asked (BodySize(version), not
  // negative): a save asks it once for each entity.
  void WriteRecordOfSize(RecWriter& w, uint32_t version, const VelRecCtx& ctx, int64_t size,
                         size_t* declared);

  // The common entity header: reads it into the attribute record, the fill
  // record and the object id, and registers the id. Answers the record
  // length, 0 when the header does not fit.
  uint32_t ReadHeader(CBDScan& rec, uint32_t version, const VelRecCtx& ctx);
  // The header with length = body size + frame size.
  void WriteHeader(RecWriter& w, uint32_t version, const VelRecCtx& ctx, uint32_t bodySize);
  uint32_t FrameSize(uint32_t version);

  // The class's own record body, after the common header.
  virtual bool ReadBody(CBDScan& body, uint32_t version);
  virtual void WriteBody(RecWriter& w, uint32_t version);
  // -1 leaves the object and its sub-list out of the file; kBodyTooLarge
  // (a count past what its field holds) refuses the save.
  virtual int64_t BodySize(uint32_t version);
  // The font id the class's body carries (texts), or null. Files below
  // version 40 store the font entry's number in its place.
  virtual uint32_t* BodyFontId() { return nullptr; }

  // The fill record through MSG_FSGetFillAttr (null without one).
  GFILLREC* FillRecord() { return static_cast<GFILLREC*>(Msg(MSG_FSGetFillAttr, 0)); }
  // The fill record its file record carries: what FillRecord answers. The
  // classes a drawing holds by the hundred thousand answer it without the
  // message, since a save asks every entity.
  virtual GFILLREC* RecordFill() { return FillRecord(); }
  // For a walk over a drawing's objects without a message each: the end
  // marker of the object's sub-list (null without one) and the object
  // linked after it.
  CDbObject* SubListEnd() const noexcept { return m_pSLEnd; }
  CDbObject* LinkedNext() const noexcept { return m_pNext; }
  ENTPROPS& Props() noexcept { return m_props; }
  IMObject* Parent() const noexcept { return m_pParent; }

  // The plug-in's resource base for labels and list texts (its module slot
  // shifted left by 16); 0 until the plug-in is bound.
  static void SetRscBase(uint32_t base);
  static uint32_t RscBase();
  // The text of resource base + n, or fallback when there is none.
  static const char16_t* RscText(int32_t n, const char16_t* fallback);

 protected:
  // --- 8.106 answers.
  void* OnInitAttr(const ENTPROPS* rec);
  void* OnGetColor(int32_t role);
  void* OnSetColor(const MSGS_EntSetColor* r);
  void* OnReportColors(const MSGS_EntReportColors* r);
  void* OnWriteHeaderMsg(const MSGS_EntWriteHeader* r);
  void* OnSetupGeoProc(IGeoProc* gp);
  void* OnListCommon(IStr* s);
  void* OnIsVisible();
  void* OnCopyInto(const MSGS_EntCopyInto* r);
  void* OnMergeIds(IMObject* source);
  void* OnIsLayerLocked();
  void* OnGetSheet();
  void* OnFillDiffers();
  void* OnNotifyErased(bool erased);
  void NoteEdited();
  void* OnReadBodyMsg(const MSGS_VelReadBody* r);
  void* OnWriteBodyMsg(const MSGS_VelWriteBody* r);

  // --- The frame of the drawing entities.
  // The class answers of the identity table (type, code, label, menu).
  // A copy: a bare object of the same class under the parent (null: this
  // object's parent), the common part through MSG_EntCopyBase, then the
  // class's geometry (CopyGeometryTo).
  void* OnEntCopy(const MSGS_EntCopy* r);
  virtual CVelEntity* MakeBare(IEntity* parent);
  virtual void CopyGeometryTo(CVelEntity* copy);
  // Draw steps 2 and 3: refresh the cache when the extents flag or a clear
  // cache flag asks for it (outline sends the geometry to the extents
  // processor), then answer true when the box lies outside the processor.
  template <class Outline>
  bool RefreshExtents(VelExtCache& cache, Outline outline) {
    if (cache.valid.Measured() && !DbIsExtInvalidFast()) return false;
    IGeoProc* ext = TakeExtentsProc();
    if (!ext) return false;
    outline(ext);
    TakeExtents(ext, cache);
    return true;
  }
  bool IsOutside(IGeoProc* gp, VelExtCache& cache);
  // A measure that places nothing takes the kept box whole: it is the box of
  // the outline the draw would send, and saves measuring that outline again.
  static bool MeasuredByKeptBox(IGeoProc* gp, const VelExtCache& cache) {
    return cache.valid && AsBool(AsObj(gp)->Msg(MSG_GPTakeWorldBox, MpPtr(&cache.box)));
  }
  // Step 7: the frame and handles when the resize-frame flag is set.
  void DrawHandles(IGeoProc* gp, VelExtCache& cache);
  // Step 5's question: filled, and the processor not inside a fill group.
  bool FillsNow(IGeoProc* gp);
  void SetDrawAttrs(IGeoProc* gp) { Msg(MSG_EntSetDrawAttrs, MpPtr(gp)); }
  // The fill record's messages of a class that keeps one (asked for under
  // either id, or set): true with the answer in *answer.
  static bool FillMsg(MSGID idMsg, MPPTR mp, GFILLREC& fill, void** answer) {
    switch (idMsg) {
      case MSG_FSGetFillAttr:
      case MSG_EntGetFillAttr:
        *answer = &fill;
        return true;
      case MSG_FSSetFillAttr:
        if (mp) fill = *MPARMPTR(const GFILLREC*);
        *answer = IM_RTN_NOTHING;
        return true;
    }
    return false;
  }
  // The list text: the header, then each line formatted from resource
  // base + n (fallback when the resource is missing) with the signature.
  void ListHeader(IStr* s) { Msg(MSG_EntListHeader, MpPtr(s)); }
  template <class... Args>
  static void AppendLine(IStr* s, int32_t n, const char16_t* fallback, const char16_t* sig, Args... args) {
    char16_t line[1024];  // list lines are short: a few numbers each
    SvcStFormat(line, sig, RscText(n, fallback), args...);
    s->StrAppend(line);
  }
  // Attribute list: the common fields under the list name, then the
  // class's own, then the end.
  static void Report(MDPARM* p, IMetadata* svc, const char16_t* name, void* value, int32_t type,
                     const int32_t* values = nullptr, const char16_t* names = nullptr, int32_t flags = 0);
  // The whole attribute list: the common fields under the class's list
  // name, then what fields reports (MDPARM*, IMetadata*), then the end.
  template <class Fields>
  void* EnumData(const MSGS_MDMEnumData* r, Fields fields) {
    if (!r || !r->svc) return IM_RTN_NOTHING;
    MDPARM p{r->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
    EnumDataStart(&p, r->svc, ListName());
    fields(&p, r->svc);
    EnumDataEnd(&p, r->svc);
    return IM_RTN_NOTHING;
  }
  const char16_t* ListName();
  // Sets a field of another object by attribute name through the metadata
  // service (which then tells it MSG_EntDataChanged).
  static bool SetByName(IMObject* obj, const char16_t* name, void* value, int32_t type);
  // Runs a dynamic-edit keyword and hands this entity and the point to the
  // command it starts.
  void StartDynEdit(const char16_t* keyword, GPOINT3D* pt);
  // Snaps a 2-D or 3-D point through a grid.
  static void SnapPt2(IMObject* grid, GPOINT2D* p);
  static void SnapPt3(IMObject* grid, GPOINT3D* p);

  bool DbIsExtInvalidFast() { return AsBool(Msg(MSG_DbIsExtInvalid, 0)); }

 private:
  // An empty extents processor: the one kept from the last measure when no
  // other measure holds it (a drawing's first draw measures every entity),
  // else a new one. TakeExtents gives it back.
  static IGeoProc* TakeExtentsProc();
  void TakeExtents(IGeoProc* ext, VelExtCache& cache);
  void RegisterReadId(uint32_t idRead, const VelRecCtx& ctx);
  // info: the class row when the class has one (its type is the record type).
  void HeaderFromProps(EntHeader* h, const GFILLREC* fill, const VelClassInfo* info = nullptr);
  void WriteHeader(RecWriter& w, uint32_t version, const VelRecCtx& ctx, const GFILLREC* fill,
                   uint32_t length);
  uint32_t FrameSize(uint32_t version, const GFILLREC* fill);
  void MakeChunkAttributes(const EntHeader& h);
  bool IsIBlock() { return AsBool(Msg(MSG_EntIsIBlock, 0)); }
};

inline const VelRecCtx& DefaultRecCtx() {
  static const VelRecCtx ctx{};
  return ctx;
}

// Reads a 2-D point, a double or a float field: doubles from version 25,
// floats below (older layouts).
inline double ReadCoord(CBDScan& s, bool floats) { return floats ? ReadFiniteF(s) : ReadFinite(s); }

// The answer to a point asked for: true with the point put in out (a 2-D
// point at z 0), false when there is no place for it.
inline void* PointAnswer(GPOINT3D* out, const GPOINT3D& p) {
  if (!out) return RtnBool(false);
  *out = p;
  return RtnBool(true);
}
inline void* PointAnswer(GPOINT3D* out, const GPOINT2D& p) { return PointAnswer(out, GPOINT3D{p.x, p.y, 0}); }

// Gives back the extents processor kept between measures (the module unloads).
void ReleaseKeptExtents();

// A setter of a class with one such field (a point, a value, a rotation):
// only index 0 is set; false without a record, for another index or for a
// missing rotation.
template <class Rec, class T>
void* SetAt0(const Rec* r, T* field) {
  if (!r || r->index != 0) return RtnBool(false);
  if constexpr (requires { r->pt; }) {
    *field = r->pt;
  } else if constexpr (requires { r->q; }) {
    if (!r->q) return RtnBool(false);
    *field = *r->q;
  } else {
    *field = r->value;
  }
  return RtnBool(true);
}

}  // namespace veldb
