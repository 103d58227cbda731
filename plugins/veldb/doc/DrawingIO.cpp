#include "doc/DrawingIO.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "doc/DocHeader.h"
#include "doc/DocKeeper.h"
#include "doc/DocTable.h"
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "file/DrawingFile.h"
#include "file/DrawingWalk.h"
#include "shapes/VelImageObj.h"
#include "tarnc/PlatSystem.h"
#include "tarne/Attributes.h"

namespace veldb {

namespace {

constexpr uint32_t kTypeSheet = 36;
constexpr uint32_t kOldTypeSheet = 41;
constexpr uint32_t kTypeObjectCache = 130;
constexpr uint32_t kTypeNamedIndex = 131;

// The record dispatcher: one object per record, under the list the file
// format names for its type.
class CDrawingLoaderSink final : public IWalkSink {
 public:
  // idFloor: the highest id the file's records carry. bytes: the stream
  // walked, whose records are given back behind the walk when it walks them
  // once (null: kept whole).
  CDrawingLoaderSink(CVelFile* doc, uint32_t version, uint32_t idFloor, RecordBytes* bytes)
      : m_doc(doc), m_version(version), m_idFloor(idFloor), m_bytes(bytes) {
    // The objects of a large drawing fill hundreds of megabytes of fresh
    // memory: their small blocks go on large pages, and the records behind
    // the one read give their pages to them. A small drawing's few blocks
    // stay on small pages.
    if (bytes && bytes->size() >= kLargeStream) m_heap.emplace();
  }

  void* OnRecord(const RecordRef& rec, void* current, uint32_t* length, bool* push) override {
    if (m_heap) m_heap->Check();
    if (m_bytes) m_bytes->ReleaseBefore(rec.start);
    auto* list = static_cast<IMObject*>(current);
    IMObject* obj = nullptr;
    // Ids given while the file is read (to records that carry none) start
    // above every id the file carries: none may be taken before the record
    // that carries it comes. The header's record sets the counter, so the
    // floor holds from the first other record and again after the header.
    const bool header = rec.type == kTypeBlock && rec.kind == 0;
    if (!header && !m_floorHeld) HoldIdFloor();
    if (rec.type == kTypeBlock) {
      // From version 40 a table's entries are the records of its sub-list.
      if (auto* table = dynamic_cast<CDocTable*>(list)) {
        if (!table->ReadEntry(rec.start, rec.length, m_version)) {
          ++m_dropped;
          LogLine(u"Damaged table entry dropped: ", FromUtf8(std::to_string(rec.kind)));
        }
        return nullptr;
      }
      obj = MakeBlock(rec);
    } else {
      const bool old = m_version < kVersionOlder;
      const RecordTypeInfo* info = old ? FindOldRecordType(rec.type) : FindRecordType(rec.type);
      const RecParent where = info ? info->parent : RecParent::kCurrent;
      if (!old && (rec.type == kTypeObjectCache || rec.type == kTypeNamedIndex)) {
        m_doc->ReadStoreRecord(rec.type, rec.start, rec.length);
        return nullptr;
      }
      IMObject* parent = list;
      if (where == RecParent::kIBlocks) parent = m_doc->IBlocks();
      if (where == RecParent::kSymbolDefs) parent = m_doc->SymbolDefs();
      if (where == RecParent::kEntities) parent = m_doc->Entities();
      const bool sheet = rec.type == (old ? kOldTypeSheet : kTypeSheet);
      // An object that comes before any sheet goes into the COMMON sheet,
      // made for it, which then stays the list of the top-level objects;
      // in a file whose sheets come first, an object at the top of
      // "Entities" stays where the file put it.
      if (parent == static_cast<IMObject*>(m_doc->Entities())) {
        if (sheet) {
          m_sheetRead = true;
        } else if (!m_sheetRead || m_topInCommon) {
          parent = m_doc->EnsureDefaultSheet();
          m_topInCommon = true;
        }
      }
      if (!old && rec.type == kTypeAttribute)
        if (IMObject* atr = MakeAttribute(rec, parent)) return atr;
      const uint32_t classCode = old ? OldClassCode(rec) : kClassBase + rec.type;
      if (sheet) {
        EntityMaker make = FindEntityMaker(kClassSheet);
        obj = make ? make(m_doc, parent) : MakeSheet(m_doc, parent, u"", kSheetVisible);
      } else if (EntityMaker make = FindEntityMaker(classCode)) {
        obj = make(m_doc, parent);
      } else if (CVelEntity* e = VelMakeEntity(classCode, m_doc->Doc(), AsEntity(parent))) {
        obj = static_cast<CDbObject*>(e);
      }
      if (!obj) {
        const bool xp = rec.type == (old ? kTypeOldXPEnt : kTypeXPEnt);
        obj = new CDocKeeper(m_doc, parent, xp ? CDocKeeper::Kind::kXPEnt : CDocKeeper::Kind::kEntity,
                             rec.type);
      }
      if (old && m_version <= 21)
        if (const uint32_t fixed = OldContainerSize(rec.type); fixed && fixed <= rec.length) {
          *length = fixed;
          *push = true;
        }
    }
    if (!obj) return nullptr;
    ++m_records;
    // The drawing's objects take the reading context after the record.
    // Files below version 40 name table entries by number, and so do the
    // fill chunks and fill defaults of versions 40 to 48.
    const VelRecCtx ctx{m_doc->RecordIds(), m_doc->IdsKept() ? 1u : 0u, 0};
    MSGS_VelReadBody r{rec.start, static_cast<int32_t>(m_version), rec.length, &ctx};
    const bool read = obj->Msg(MSG_DocFileReadBody, MpPtr(&r)) != nullptr;
    if (obj == static_cast<IMObject*>(m_doc->Header())) {
      HoldIdFloor();
    } else if (!read) {
      // The object could not read its record: it goes, and is logged.
      ++m_dropped;
      IDbObject* o = static_cast<IDbObject*>(obj);
      m_doc->ForgetId(o->DbId());
      o->DbRemove();
      obj->Release();
      return nullptr;
    }
    return rec.type == kTypeNoLast ? nullptr : obj;
  }

  uint32_t Records() const { return m_records; }
  uint32_t Dropped() const { return m_dropped; }

 private:
  void HoldIdFloor() {
    m_floorHeld = true;
    if (CDocHeader* h = m_doc->Header(); h && m_idFloor) h->Hdr().RaiseIdCounter(m_idFloor);
  }

  // An attribute record: the attribute registry makes the attribute of the
  // record's type on the entity whose sublist holds it, and the attribute
  // reads its record. Null when it could not be read there (a type the
  // registry does not know, no entity to carry it, a damaged record): the
  // record is then kept as it stands.
  IMObject* MakeAttribute(const RecordRef& rec, IMObject* owner) {
    // An attribute's frame has the same layout in every version: the
    // attribute type is the word at offset 6.
    CBDScan frame(rec.start, rec.length);
    frame.Skip(6);
    const uint16_t type = frame.Read16();
    IMObject* reg = pgp[hAtrMgr];
    if (frame.Failed() || !reg || !owner || !AsBool(owner->Msg(MSG_EntIsEntity, 0))) return nullptr;
    MSGS_AtrMake make{type, AsEntity(owner)};
    auto* atr = static_cast<IMObject*>(reg->Msg(MSG_AtrMake, MpPtr(&make)));
    if (!atr) return nullptr;
    const MSGS_DocFileReadBody r{rec.start, static_cast<int32_t>(m_version), rec.length};
    if (AsBool(atr->Msg(MSG_DocFileReadBody, MpPtr(&r)))) {
      ++m_records;
      return atr;
    }
    LogLine(u"Damaged attribute record kept as read, type ", FromUtf8(std::to_string(type)));
    IDbObject* o = static_cast<IDbObject*>(atr);
    o->DbRemove();
    atr->Release();
    return nullptr;
  }

  // Old record types map to current class codes through their class names;
  // the shared polyline type takes its class from the record's own bytes.
  static uint32_t OldClassCode(const RecordRef& rec) {
    if (const uint32_t code = VelOldClassCode(rec.type, rec.start, rec.length)) return code;
    const RecordTypeInfo* info = FindOldRecordType(rec.type);
    if (!info) return kClassBase + 0xFF;
    for (uint32_t t = 1; t < 256; ++t)
      if (const RecordTypeInfo* cur = FindRecordType(t);
          cur && std::strcmp(cur->className, info->className) == 0)
        return kClassBase + t;
    return kClassBase + 0xFF;
  }

  IMObject* MakeBlock(const RecordRef& rec) {
    if (rec.kind == 0) return m_doc->Header();
    // The oldest files number their tables their own way.
    uint32_t kind = rec.kind;
    if (m_version < kVersionOlder && !CurrentBlockKindOf(rec.kind, &kind))
      return new CDocKeeper(m_doc, m_doc->IBlocks(), CDocKeeper::Kind::kBlock, 0);
    if (BlockMaker make = FindBlockMaker(kind)) {
      IMObject* block = make(m_doc, m_doc->IBlocks(), true);
      if (block) return block;
    }
    if (IMObject* table = MakeDocTable(m_doc, m_doc->IBlocks(), true, kind)) return table;
    return new CDocKeeper(m_doc, m_doc->IBlocks(), CDocKeeper::Kind::kBlock, 0);
  }

  CVelFile* m_doc;
  uint32_t m_version;
  uint32_t m_idFloor;
  static constexpr size_t kLargeStream = size_t{16} << 20;

  RecordBytes* m_bytes;
  std::optional<vplat::HeapOnLargePages> m_heap;
  bool m_floorHeld = false;
  bool m_sheetRead = false;    // a sheet stood at the top of "Entities"
  bool m_topInCommon = false;  // top-level objects go into the COMMON sheet
  uint32_t m_records = 0;
  uint32_t m_dropped = 0;
};

// The refusal of an entity whose record cannot hold it, naming it.
std::string DescribeTooLarge(IDbObject* o) {
  std::string what = "an object";
  if (auto* e = dynamic_cast<CVelEntity*>(o))
    if (const VelClassInfo* info = e->ClassInfo(); info && info->labelText)
      what = "the " + ToUtf8(info->labelText);
  return what + " with the id " + std::to_string(o->DbId()) +
         " has more nodes than a drawing file can hold (a node count has 16 bits); divide it into shorter "
         "parts and save again";
}

// Objects of a file below version 40 that was read before its line-style
// table existed (or that has none) kept line-style id 0, which names no
// style: a save as a current version would write a style no reader finds.
// They take the style numbered 0, as the number 0 they stood for reads.
void GiveOldObjectsTheirLineStyle(IDbObject* list, uint32_t styleOfNumber0) {
  if (!list || !list->DbHasSL()) return;
  for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain()) {
    if (auto* props = static_cast<ENTPROPS*>(static_cast<IMObject*>(o)->Msg(MSG_EntGetProps, 0));
        props && props->lstyle == 0)
      props->lstyle = styleOfNumber0;
    GiveOldObjectsTheirLineStyle(o, styleOfNumber0);
  }
}

void SendAllPlugins(MSGID id, void* arg) {
  if (auto* xps = GPObj<IDbObject>(hXPList)) xps->DbSendAll(id, arg);
}

}  // namespace

bool ReadDrawingFile(CVelFile* doc) {
  pgp[hCurDoc] = doc;
  DrawingData data;
  doc->m_readFailure.clear();
  if (!ReadDrawingData(doc->PathUtf8(), &data, DecodedSizeCap())) {
    doc->m_readFailure = FromUtf8(data.message);
    LogLine(u"Drawing not read: ", doc->m_readFailure);
    return false;
  }
  // What a save killed before it finished left beside the drawing: the
  // user's latest work when it reads whole.
  const std::string leftSave = SettleLeftSaveTemp(doc->PathUtf8());
  doc->m_loading = true;
  doc->m_defSheetRead = false;
  // A new header block takes the place of the one the document had.
  if (CDocHeader* old = doc->Header()) {
    IDbObject* o = old;
    o->DbRemove();
    old->Release();
  }
  doc->SetBlock(0, new CDocHeader(doc, doc->IBlocks()));
  const FileHeader& h = data.header;
  if (h.current) {
    std::copy_n(h.bytes.begin(), 16, doc->m_fileHeader.begin());
  } else {
    doc->m_oldHeader = h.bytes;
    doc->m_reassignIds = !h.idsKept;
  }
  doc->m_version = h.version;
  // Files below version 40 are walked twice (their tables first): their
  // records stay until the end.
  CDrawingLoaderSink sink(doc, h.version, doc->IdsKept() ? HighestStoredId(data) : 0,
                          h.version >= kVersionWide ? &data.records : nullptr);
  const WalkResult walk = WalkDrawing(data, doc->Entities(), sink);
  // Every object keeps what it needs of its record: the buffer goes.
  data.records.Clear();
  if (walk.records == 0) {
    // Every drawing holds at least its header's record: a file of none is
    // something else, and a save would write an empty drawing over it.
    doc->m_loading = false;
    std::string why = walk.damaged ? walk.reason + " at byte " + std::to_string(walk.offset + h.size)
                                   : std::string("it holds no record");
    if (data.damaged) why = "its compressed data cannot be read";
    // A file that starts as a drawing does is one, damaged: most often cut
    // short by a copy or a transfer that did not finish.
    if (!data.startsAsDrawing)
      doc->m_readFailure = u"Cannot open " + doc->Path() + u": it is not a drawing (" + FromUtf8(why) + u").";
    else if (data.cutShort)
      doc->m_readFailure = u"Cannot open " + doc->Path() +
                           u": the drawing is damaged: it is cut short, before the end of its first record "
                           u"(its compressed data ends before its end code).";
    else
      doc->m_readFailure = u"Cannot open " + doc->Path() + u": the drawing is damaged (" +
                           FromUtf8(walk.damaged || data.damaged ? why : "it ends after its file header") +
                           u").";
    LogLine(u"Drawing not read: ", doc->m_readFailure);
    return false;
  }
  doc->m_reassignIds = false;
  if (CDocHeader* hdr = doc->Header()) hdr->Hdr().RaiseIdCounter(doc->m_highestId);
  // The COMMON sheet the reader made takes its id now, above every id the
  // file carries.
  if (IMObject* common = doc->DefaultSheet(); common && !static_cast<IDbObject*>(common)->DbId())
    doc->AssignId(common);

  std::u16string problem;
  if (data.damaged) problem = FromUtf8(data.message);
  if (walk.damaged) {
    if (!problem.empty()) problem += u"\n";
    problem += u"The record chain is broken (" + FromUtf8(walk.reason) + u" at byte " +
               FromUtf8(std::to_string(walk.offset + h.size)) + u").";
  }
  if (sink.Dropped()) {
    // A save would write the drawing without them: it is not read whole.
    LogLine(u"Damaged records dropped: ", FromUtf8(std::to_string(sink.Dropped())));
    if (!problem.empty()) problem += u"\n";
    problem += FromUtf8(std::to_string(sink.Dropped())) +
               (sink.Dropped() == 1 ? u" damaged record could not be read and was left out."
                                    : u" damaged records could not be read and were left out.");
  }

  IMObject* self = doc;
  if (!self->Msg(MSG_DocFileGetCurSheet, 0) && doc->DefaultSheet()) {
    IDbObject* sheet = static_cast<IDbObject*>(doc->DefaultSheet());
    if (!sheet->DbId()) doc->AssignId(sheet);
    self->Msg(MSG_DocFileSetCurSheet, MpPtr(sheet));
  }
  doc->m_loading = false;
  // The tables a file lacks are made before the entities hear of the load:
  // a text of the drawing's current font (font id 0) finds that font then.
  EnsureDefaultTables(doc);
  static_cast<IDbObject*>(self)->DbSendAll(MSG_DocFileLoaded, reinterpret_cast<void*>(uintptr_t{h.version}));
  if (h.version < kVersionWide)
    if (auto* styles = dynamic_cast<CDocTable*>(doc->Block(kKindLStyleTbl)); styles && styles->Table())
      GiveOldObjectsTheirLineStyle(doc->Entities(), styles->Table()->NumToId(0));
  self->Msg(MSG_DocFileLoaded, MpU32(h.version));  // the document passes it to its stores
  SendAllPlugins(MSG_DocFileLoaded, reinterpret_cast<void*>(uintptr_t{h.version}));
  doc->m_modified = false;
  // Images whose files gave no picture are told of once, with the drawing.
  std::vector<std::u16string> unreadFiles;
  UnreadImageFiles(doc->Entities(), &unreadFiles);
  UnreadImageFiles(doc->SymbolDefs(), &unreadFiles);
  const std::u16string unread = UnreadImagesText(unreadFiles);
  if (!problem.empty()) {
    // What was read stays to be seen; the file it came from is not replaced.
    doc->m_readOnly = true;
    doc->m_loadProblem = u"The drawing is damaged and opens read-only:\n" + doc->Path() + u"\n" + problem;
    doc->AlertInView(u"Damaged Drawing",
                     unread.empty() ? doc->m_loadProblem : doc->m_loadProblem + u"\n\n" + unread);
  } else {
    LogLine(u"Drawing read: ", doc->Path() + u" (" + FromUtf8(std::to_string(walk.records)) + u" records)");
    if (!unread.empty()) doc->AlertInView(u"Images Not Found", unread);
  }
  if (!leftSave.empty()) doc->OfferLeftSave(FromUtf8(leftSave));
  return true;
}

namespace {

// Whether an object is one of the drawing's entities, known by its dynamic
// type: a cast across shared objects compares type names, and a save asks
// for every object of the drawing, which holds few types.
class EntityCast {
 public:
  CVelEntity* operator()(IDbObject* o) {
    const std::type_info* type = &typeid(*o);
    for (size_t i = 0; i < m_count; ++i)
      if (m_seen[i].type == type) return m_seen[i].entity ? static_cast<CVelEntity*>(o) : nullptr;
    auto* entity = dynamic_cast<CVelEntity*>(o);
    if (m_count < kTypes) m_seen[m_count++] = {type, entity != nullptr};
    return entity;
  }

 private:
  static constexpr size_t kTypes = 32;
  struct Seen {
    const std::type_info* type;
    bool entity;
  };
  std::array<Seen, kTypes> m_seen{};
  size_t m_count = 0;
};

bool WriteList(DrawingWriter& w, IDbObject* list, const VelRecCtx* ctx, EntityCast& asEntity) {
  if (!list) return true;
  const auto version = static_cast<int32_t>(w.Version());
  const VelRecCtx& recCtx = ctx ? *ctx : DefaultRecCtx();
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end;) {
    // An entity of the identity table is written without a message: its
    // links, flags, type and fill are read from it directly.
    CVelEntity* entity = asEntity(o);
    const VelClassInfo* info = entity ? entity->ClassInfo() : nullptr;
    IDbObject* span = info ? entity->SubListEnd() : o->DbSLEnd();  // the sublist end marker, if any
    IDbObject* next = span ? span->DbNext() : info ? entity->LinkedNext() : o->DbNext();
    // An entity of a record type answers its class, above the range's base;
    // tables, which stand in the blocks' list, answer the base itself.
    const uint32_t type = info ? info->code : o->DbOType();
    const bool inRange = (type & 0xFFFF0000u) == kClassBase;
    if (auto* table = inRange && type != kClassBase ? nullptr : dynamic_cast<CDocTable*>(o)) {
      const size_t before = w.Out().Bytes().size();
      if (!table->Write(w) || w.Out().Bytes().size() == before) {
        w.Fail("the table of kind " + std::to_string(table->Kind()) + " could not be stored");
        return false;
      }
      o = next;
      continue;
    }
    const bool skipped =
        info ? (entity->ObjFlags() & (DBF_ERASED | DBF_TEMP)) != 0 : o->DbIsErased() || o->DbIsTemp();
    if (skipped || !inRange) {
      o = next;
      continue;
    }
    // The drawing's own entities append their records straight to the
    // stream; other objects write theirs into room their sizes made.
    const int64_t body = entity ? entity->BodySize(static_cast<uint32_t>(version))
                                : AsInt(o->Msg(MSG_DocFileBodySize, MpU32(static_cast<uint32_t>(version))));
    if (body == kBodyTooLarge || body > INT32_MAX) {
      // Leaving it out, or cutting it, would lose it at the next open.
      w.Fail(DescribeTooLarge(o));
      return false;
    }
    if (body < 0) {
      o = next;
      continue;
    }
    std::vector<uint8_t>& bytes = w.Out().Bytes();
    const size_t at = bytes.size();
    // An entity whose record came out another size than its sizes said
    // would break the chain of records.
    bool whole = true;
    if (entity) {
      size_t declared = 0;
      entity->WriteRecordOfSize(w.Out(), static_cast<uint32_t>(version), recCtx, body, &declared);
      whole = bytes.size() - at == declared;
    } else {
      const uint32_t frame = AsU32(o->Msg(MSG_EntFrameSize, MpU32(static_cast<uint32_t>(version))));
      const size_t size = static_cast<size_t>(body) + frame;
      if (size == 0) {
        w.Fail("the record of object " + std::to_string(o->DbId()) + " could not be stored");
        return false;
      }
      bytes.resize(at + size);
      MSGS_VelWriteBody r{bytes.data() + at, version, static_cast<uint32_t>(size), ctx};
      o->Msg(MSG_DocFileWriteBody, MpPtr(&r));
    }
    if (!whole) {
      w.Fail("the record of object " + std::to_string(o->DbId()) + " came out another size than declared");
      return false;
    }
    if (!w.Spill()) return false;
    if (span && !span->DbIsTempFlag() && !o->DbSLEmpty()) {
      if (!w.BeginSublist()) return false;
      if (!WriteList(w, o, ctx, asEntity)) return false;
      w.EndSublist();
    }
    o = next;
  }
  return true;
}

}  // namespace

bool WriteEntityList(DrawingWriter& w, IDbObject* list, const VelRecCtx* ctx) {
  EntityCast asEntity;
  return WriteList(w, list, ctx, asEntity);
}

bool WriteDrawingFile(CVelFile* doc, const std::u16string& path, uint32_t version, SaveKind kind,
                      std::string* failure) {
  const bool prior = kind != SaveKind::kUser;
  if (doc->m_readOnly && !prior) {
    doc->Alert(u"Error Saving File", u"Trying to save a read-only document:\n" + path);
    if (failure) *failure = "the drawing is read-only";
    return false;
  }
  const std::string target = ToUtf8(path);
  // Refused before anything changes: the undo history stays.
  if (const std::string refusal = CheckSaveTarget(target, version); !refusal.empty()) {
    // A caller that takes the reason tells it itself.
    if (failure)
      *failure = refusal;
    else
      doc->Alert(u"Error Saving File", FromUtf8(refusal));
    return false;
  }
  IMObject* wm = pgp[hWinMgr];
  if (wm) wm->Msg(MSG_WMgrSetBusy, MpBool(true));
  if (!prior)
    if (IMObject* ml = pgp[hDbMasterList]) ml->Msg(MSG_DbMLPurge, 0);
  std::array<uint8_t, kHeaderSizeCurrent> kept{};
  std::copy_n(doc->m_fileHeader.begin(), kHeaderSizeCurrent, kept.begin());
  DrawingWriter w(version, kept);
  w.StreamTo(target);
  // Files below version 40 name table entries by number.
  const VelRecCtx ctx{version < kVersionWide ? doc->RecordIds() : nullptr, 1, 0};
  WriteEntityList(w, doc->IBlocks(), &ctx) && doc->WriteStoreRecords(w) &&
      WriteEntityList(w, doc->SymbolDefs(), &ctx) && WriteEntityList(w, doc->Entities(), &ctx);
  std::string message;
  const bool recovery = kind == SaveKind::kRecovery;
  bool ok = w.Finish(target, doc->m_backup && !recovery, &message);
  if (wm) wm->Msg(MSG_WMgrSetBusy, MpBool(false));
  if (!ok && failure) {
    LogLine(u"Save failed: ", FromUtf8(message));
    *failure = message;
    return false;
  }
  if (!ok) {
    // Told after the save returned, through the main queue; the post holds
    // a reference to the document until it is delivered.
    IStr* text = MakeStr(FromUtf8(message).c_str());
    IMObject* q = pgp[hMsgQueue];
    doc->AddRef();
    ++doc->m_failuresPosted;
    MSGS_MQPost post{doc, MSG_DocFileWriteFailed, 0, text};
    if (!q || AsU32(q->Msg(MSG_MQPost, MpPtr(&post))) != MQPOST_OK)
      static_cast<IMObject*>(doc)->Msg(MSG_DocFileWriteFailed, MpPtr(text));
    LogLine(u"Save failed: ", FromUtf8(message));
    return false;
  }
  if (!recovery) doc->m_backup = false;
  return true;
}

void EnsureDefaultTables(CVelFile* doc) {
  if (!doc->Header()) doc->SetBlock(0, new CDocHeader(doc, doc->IBlocks()));
  for (uint32_t kind : {2u, 4u, 5u, 7u, 8u}) {
    if (doc->Block(kind)) continue;
    if (BlockMaker make = FindBlockMaker(kind))
      if (IMObject* table = make(doc, doc->IBlocks(), false)) doc->SetBlock(kind, table);
    if (!doc->Block(kind)) MakeDocTable(doc, doc->IBlocks(), false, kind);
  }
}

}  // namespace veldb
