/*
 * Keeps a drawing's layers: stores them in several file layouts, adds, deletes and finds them, and
 * tells the document when one is added or made current. A layer's level and switches live in the
 * LAYERREC that dialogs edit directly, while its name and id are copied between layer and record.
 * Loading takes two steps: ReadRecord remembers which layer was current, and Loaded resolves it
 * once the layers exist and fills in a missing merge or standard layer.
 */
#include "tables/LayerTbl.h"

namespace veldb {

namespace {
constexpr uint32_t kHidden = 0x1, kLocked = 0x2, kProtected = 0x8, kNoPrint = 0x10;
}

// The 8 bytes are the number (2), the level twice (1 + 1) and the flags (4). The sum must match
// what WriteBody puts out, field for field.
uint32_t CVelLayer::BodySize(uint32_t version) const {
  size_t size = 8 + RecStrSize(version, m_name);
  if (version >= kVersionWide) size += RecStrSize(version, text2) + RecStrSize(version, text3);
  return static_cast<uint32_t>(size);
}

void CVelLayer::WriteBody(RecWriter& w, uint32_t version) const {
  w.Put16(static_cast<uint32_t>(Number()));
  // The level fills both bytes; ReadBody takes the first and skips the second.
  w.Put8(static_cast<uint32_t>(level));
  w.Put8(static_cast<uint32_t>(level));
  w.Put32((hidden ? kHidden : 0) | (locked ? kLocked : 0) | (IsProtected() ? kProtected : 0) |
          (noPrint ? kNoPrint : 0));
  WriteRecStr(w, version, m_name);
  if (version < kVersionWide) return;
  WriteRecStr(w, version, text2);
  WriteRecStr(w, version, text3);
}

bool CVelLayer::ReadBody(CBDScan& b, uint32_t version) {
  const uint16_t number = b.Read16();
  uint32_t flags = 0;
  int32_t lvl = 0;
  // Before kVersionOlder no level is read and the flags have 16 bits, so such layers get level 0.
  if (version >= kVersionOlder) {
    lvl = b.Read8();
    b.Skip(1);
    flags = b.Read32();
  } else {
    flags = b.Read16();
    b.Skip(2);
  }
  // Everything is read into locals first, so a record that breaks off here leaves the layer as it
  // was.
  std::u16string name, t2, t3;
  if (b.Failed() || !ReadRecStr(b, version, &name)) return false;
  if (version >= kVersionWide && (!ReadRecStr(b, version, &t2) || !ReadRecStr(b, version, &t3))) return false;
  SetNumber(number);
  level = lvl;
  hidden = (flags & kHidden) != 0;
  locked = (flags & kLocked) != 0;
  noPrint = (flags & kNoPrint) != 0;
  SetProtected(flags & kProtected);
  // The used mark is not stored; ScanUsed works it out from the drawing's objects.
  SetUsed(false);
  SetName(name);
  text2 = std::move(t2);
  text3 = std::move(t3);
  return true;
}

CVelLayer::~CVelLayer() {
  if (m_rec.name) m_rec.name->Release();
}

LAYERREC* CVelLayer::Record() {
  // Made once and then kept, as dialogs hold on to the record; SetName later updates this same
  // string.
  if (!m_rec.name) m_rec.name = MakeStr(m_name.c_str());
  m_rec.id = Id();
  m_rec.permanent = IsProtected();
  m_rec.used = IsUsed();
  return &m_rec;
}

void CVelLayer::TakeRecord() {
  // Set directly, not through SetName, which would copy the text back into the record it has just
  // come from.
  if (m_rec.name) m_name = m_rec.name->StrPtr();
}

void CVelLayer::SetName(std::u16string_view name) {
  CVelEntry::SetName(name);
  if (m_rec.name) m_rec.name->StrSet(m_name.c_str());
}

void* CVelLayer::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_LayerGetData:
      return Record();
    case MSG_LayerIsLocked:
      return RtnBool(locked);
    case MSG_LayerGetNumber:
      return RtnInt(Number());
    case MSG_LayerGetName:
    case MSG_DbIdText:
      return const_cast<char16_t*>(m_name.c_str());
    case MSG_EntGetNameStr:
      return Record()->name;
    case MSG_DbId:
      return RtnU32(Id());
    default: {
      bool known = false;
      return BlockAnswer(Kind(), idMsg, &known);
    }
  }
}

CVelLayerTbl::CVelLayerTbl(ITableDoc* doc, bool fromFile) : CVelTable(doc, kKindLayerTbl, true) {
  if (fromFile) return;
  SetId(doc->AssignId());
  m_merge = Add(u"MERGE", -1);
  m_std = Add(u"STANDARD", -1);
  // Set after the two built-in layers, so that they take the low numbers and the user's layers
  // start at 256.
  SetNextNumber(kFirstUserNumber);
  SetCurId(m_std->Id());
}

std::unique_ptr<CVelEntry> CVelLayerTbl::MakeEntry(uint32_t kind) {
  if (kind != kKindLayer) return nullptr;
  return std::make_unique<CVelLayer>();
}

CVelLayer* CVelLayerTbl::Add(std::u16string_view name, int32_t position) {
  auto e = std::make_unique<CVelLayer>();
  e->SetName(name);
  auto* layer = static_cast<CVelLayer*>(Adopt(std::move(e), position, true));
  // Numbers 0 and 1 are the built-in layers; FindOrAdd and Loaded override this afterwards.
  layer->SetProtected(layer->Number() < 2);
  m_doc->LayerChanged(CurId());
  return layer;
}

int32_t CVelLayerTbl::Delete(CVelLayer* layer) {
  if (layer->IsProtected()) return 0;
  // Cleared before the layer goes, as MergeId and StdId read through these pointers; afterwards
  // they answer 0.
  if (layer == m_merge) m_merge = nullptr;
  if (layer == m_std) m_std = nullptr;
  Erase(layer);
  return 1;
}

void CVelLayerTbl::SetCurId(uint32_t id) {
  auto* layer = static_cast<CVelLayer*>(FindId(id));
  if (!layer) return;
  CVelTable::SetCurId(id);
  layer->hidden = false;
  layer->locked = false;
  m_doc->LayerChanged(id);
}

uint32_t CVelLayerTbl::NumToId(int32_t number) const {
  if (const uint32_t id = CVelTable::NumToId(number)) return id;
  return StdId();
}

uint32_t CVelLayerTbl::FindOrAdd(const CVelLayer& foreign) {
  // A layer of the same name wins as it is: none of the foreign layer's settings are carried over.
  if (const uint32_t id = FindByName(foreign.Name())) return id;
  CVelLayer* copy = Add(foreign.Name(), -1);
  copy->text2 = foreign.text2;
  copy->text3 = foreign.text3;
  copy->level = foreign.level;
  copy->hidden = foreign.hidden;
  copy->locked = foreign.locked;
  copy->noPrint = foreign.noPrint;
  copy->SetProtected(foreign.IsProtected());
  copy->SetUsed(true);
  return copy->Id();
}

void CVelLayerTbl::ScanUsed() {
  for (size_t i = 0; i < Count(); ++i) At(i)->SetUsed(false);
  m_doc->EnumObjectUse([this](const ITableDoc::ObjectUse& use) {
    if (CVelEntry* e = FindId(use.layer)) e->SetUsed(true);
  });
  // The dialogs read the marks from the records they hold.
  for (size_t i = 0; i < Count(); ++i) Layer(i)->Record();
}

void CVelLayerTbl::TakeRecords() {
  for (size_t i = 0; i < Count(); ++i) Layer(i)->TakeRecord();
}

void CVelLayerTbl::WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const {
  w.Put8(m_format);
  w.Put16(NextNumber());
  if (version >= kVersionWide) {
    w.Put16(CurId());  // the layout holds the id's low 16 bits
    return;
  }
  w.Put16(Cur() ? static_cast<uint32_t>(Cur()->Number()) : 1);
  w.Put32(curOffset);
}

bool CVelLayerTbl::ReadRecord(CBDScan& rec, uint32_t version) {
  BlockFrame f;
  if (!ReadBlockFrame(rec, version, false, 0, &f) || rec.Failed()) return false;
  SetId(f.objectId ? f.objectId : m_doc->AssignId());
  if (f.objectId) m_doc->KeepId(f.objectId);
  if (version >= kVersionOlder) {
    m_format = rec.Read8();
    SetNextNumber(rec.Read16());
    m_storedCur = rec.Read16();
    if (version >= kVersionWide) return !rec.Failed();
    rec.Skip(4);  // the current layer's offset: the number decides
  } else {
    m_format = static_cast<uint8_t>(rec.Read16());
    SetNextNumber(rec.Read16());
    m_storedCur = 0;  // no current layer stored: the layer numbered 0
  }
  if (rec.Failed()) return false;
  return ReadNested(rec, version, 0, nullptr);
}

void CVelLayerTbl::Loaded(uint32_t version) {
  // Older files store the current layer's number, newer ones the low 16 bits of its id (0x12345 is
  // kept as 0x2345). The number is looked up through the base class, so that an unknown one is not
  // yet replaced by the standard layer, and before the missing layers are added below.
  const uint32_t stored =
      version < kVersionWide ? CVelTable::NumToId(static_cast<int32_t>(m_storedCur)) : m_storedCur;
  m_merge = static_cast<CVelLayer*>(ByNumber(0));
  m_std = static_cast<CVelLayer*>(ByNumber(1));
  if (!m_merge) {
    m_merge = Add(u"MERGE", 0);
    // Unlike its counterpart in a new drawing, a layer added here can be deleted.
    m_merge->SetProtected(false);
  }
  if (!m_std) {
    m_std = Add(u"STANDARD", 1);
    m_std->SetProtected(false);
  }
  if (version >= kVersionWide) {
    SetCurFromStored16(stored, m_std, u"layer");
    return;
  }
  SetCurId(FindId(stored) ? stored : m_std->Id());
}

}  // namespace veldb
