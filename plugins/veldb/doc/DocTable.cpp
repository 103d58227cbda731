/*
 * Joins the drawing's tables to the document's message system. A block first offers a message to
 * the shared block answers, then handles dialogs, popups and reading itself, and passes the rest
 * of its table's message group to the dispatcher of its kind. Messages for a single entry come in
 * by object id and go to the entry or, for some, to code here. A second part turns entry numbers
 * into ids and back for records, and a third answers the tables' own questions by sending messages
 * to the document. The document's slot for a kind is the link that lets these parts find a table.
 */
#include "doc/DocTable.h"

#include "doc/DocHeader.h"
#include "doc/DrawingIO.h"
#include "doc/VelFile.h"
#include "entities/VelEntity.h"
#include "tables/FStyle.h"
#include "tables/TableDispatch.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"
#include "tarne/StyleIB.h"

namespace veldb {

namespace {

// The message block each kind answers.
MSGID BlockOfKind(uint32_t kind) {
  // The answer 0 doubles as "no table of this kind", which IsDocTableKind relies on, so a new kind
  // has to be entered here as well as in MakeTable and ToTable.
  switch (kind) {
    case kKindGridTbl:
      return MSGC_GRID;
    case kKindLayerTbl:
      return MSGC_LAYER;
    case kKindFStyleTbl:
      return MSGC_FS;
    case kKindLStyleTbl:
      return MSGC_LS;
    case kKindFontTbl:
      return MSGC_FONTTBL;
    case kKindColorTbl:
      return MSGC_COLORTBL;
    default:
      return 0;
  }
}

std::unique_ptr<CVelTable> MakeTable(ITableDoc* host, uint32_t kind, bool fromFile) {
  switch (kind) {
    case kKindGridTbl:
      return std::make_unique<CVelGridTbl>(host, fromFile);
    case kKindLayerTbl:
      return std::make_unique<CVelLayerTbl>(host, fromFile);
    case kKindFStyleTbl:
      return std::make_unique<CVelFStyleTbl>(host, fromFile);
    case kKindLStyleTbl:
      return std::make_unique<CVelLStyleTbl>(host, fromFile);
    case kKindFontTbl:
      return std::make_unique<CVelFontTbl>(host, fromFile);
    // The colour table ends up here too: it is not made as a CVelTable and lives in m_colors
    // instead.
    default:
      return nullptr;
  }
}

// Every object of a list and of its objects' sub-lists.
template <class F>
void EachObject(IDbObject* list, F&& f) {
  // A missing list counts as empty, so callers may pass what the document answers without a test.
  if (!list) return;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    // An object is visited before its sub-list, and the step to the next one comes after both. The
    // visitor must therefore not unlink the object it is given.
    f(o);
    if (o->DbSLEnd()) EachObject(o, f);
  }
}

}  // namespace

bool IsDocTableKind(uint32_t kind) { return BlockOfKind(kind) != 0; }

CDocTable::CDocTable(CVelFile* doc, IMObject* blocks, uint32_t kind, bool fromFile)
    : CDbObject(blocks, 0), m_doc(doc), m_kind(kind) {
  if (kind == kKindColorTbl) {
    // A colour block that is not read from a file starts without a table, and m_colors stays null
    // until a colour message fills it.
    if (fromFile) m_colors = std::make_unique<CVelColorDefTbl>(doc->TableHost());
  } else {
    m_table = MakeTable(doc->TableHost(), kind, fromFile);
  }
  // Only the two style tables get a popup, so a null m_newStyle also tells the other kinds apart
  // in Msg.
  if (kind == kKindFStyleTbl) m_newStyle = std::make_unique<CNewStylePopup>(kFStyleMenu);
  if (kind == kKindLStyleTbl) m_newStyle = std::make_unique<CNewStylePopup>(kLStyleMenu);
}

CDocTable::~CDocTable() {
  // The name strings made in OnLayerData belong to this block and are released here, so a layer
  // record handed out earlier must not be used after the block is gone.
  for (auto& [id, view] : m_layers)
    if (view.name) view.name->Release();
  // The slot is cleared only if it still names this block. A block that was replaced may be
  // destroyed after its successor took the slot, and must not wipe that entry.
  if (m_doc->Block(m_kind) == static_cast<IMObject*>(this)) m_doc->SetBlock(m_kind, nullptr);
}

IMObject* MakeDocTable(IMObject* document, IMObject* blocks, bool fromFile, uint32_t kind) {
  CVelFile* doc = AsVelFile(document);
  if (!doc || !IsDocTableKind(kind)) return nullptr;
  // A table read from a file takes the place of the one the document had.
  if (IMObject* old = doc->Block(kind); old && fromFile) {
    // The slot is emptied first, so that nothing finds the old block through the document while it
    // is taken out of its list and released.
    doc->SetBlock(kind, nullptr);
    static_cast<IDbObject*>(old)->DbRemove();
    old->Release();
  }
  auto* table = new CDocTable(doc, blocks, kind, fromFile);
  doc->SetBlock(kind, table);
  return table;
}

// The picker of each table's entries, by its request id.
struct PickerOfKind {
  MSGID request;
  IDialog* (*make)(IDocFile*, IMObject*, uint32_t, void*);
};
constexpr PickerOfKind kPickers[] = {
    {MSG_LayerSelectDlg, MakeDlgLayerSelect},
    {MSG_LSSelectDlg, MakeDlgLStyleSelect2},
    {MSG_FSSelectDlg, MakeDlgFStyleSelect2},
    {MSG_FontTblSelectDlg, MakeDlgFontSelect},
};

void* CDocTable::OnSelectDlg(MSGID idMsg, const MSGS_TblSelectDlg* r) {
  if (!r) return nullptr;
  // The request id picks the dialog maker; an id without a row answers null. The grid and colour
  // tables have no row here.
  for (const PickerOfKind& p : kPickers)
    if (p.request == idMsg) return p.make(m_doc->Doc(), r->caller, r->preselected, r->cookie);
  return nullptr;
}

void* CDocTable::Msg(MSGDISPATCH) {
  bool known = false;
  // The shared answers come first, and known, not the pointer, decides: a null answer can be a
  // valid one and still ends the search.
  if (void* answer = BlockAnswer(m_kind, idMsg, &known); known) return answer;
  switch (idMsg) {
    case MSG_LayerSelectDlg:
    case MSG_LSSelectDlg:
    case MSG_FSSelectDlg:
    case MSG_FontTblSelectDlg:
      // A dialog request is taken only by the table whose message group it belongs to. A layer
      // request sent to the font block breaks out, fails the group test below as well and ends at
      // CDbObject.
      if ((idMsg & MSGC_MASK) == BlockOfKind(m_kind))
        return OnSelectDlg(idMsg, MPARMPTR(const MSGS_TblSelectDlg*));
      break;
    case MSG_FSNewStyle:
    case MSG_LSNewStyle:
      if ((idMsg & MSGC_MASK) == BlockOfKind(m_kind)) return OnNewStyle(MPARMPTR(const MSGS_NewStyle*));
      break;
    case MSG_CtlItemSelected:
      if (m_newStyle) return OnItemSelected(MPARMPTR(const MSGS_CtlPopupSelDone*));
      break;
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileLoaded:
      // The colour block has no m_table, so it has nothing to do once the file is loaded.
      if (m_table) m_table->Loaded(static_cast<uint32_t>(mp));
      return IM_RTN_NOTHING;
  }
  // This test has to stay behind the switch, since the requests handled above lie in the same
  // message groups and would otherwise go straight to the table.
  if ((idMsg & MSGC_MASK) == BlockOfKind(m_kind)) return ToTable(idMsg, mp);
  MSGFWDBASE(CDbObject);
}

void* CDocTable::ToTable(MSGID idMsg, MPPTR mp) {
  // The casts hold because MakeTable chose the table class by the same m_kind, which is not
  // changed after construction.
  switch (m_kind) {
    case kKindGridTbl:
      return GridTblMsg(static_cast<CVelGridTbl&>(*m_table), idMsg, mp);
    case kKindLayerTbl:
      return LayerTblMsg(static_cast<CVelLayerTbl&>(*m_table), idMsg, mp);
    case kKindFStyleTbl:
      return FStyleTblMsg(static_cast<CVelFStyleTbl&>(*m_table), idMsg, mp);
    case kKindLStyleTbl:
      return LStyleTblMsg(static_cast<CVelLStyleTbl&>(*m_table), idMsg, mp);
    case kKindFontTbl:
      return FontTblMsg(static_cast<CVelFontTbl&>(*m_table), idMsg, mp);
    case kKindColorTbl:
      // The colour dispatcher gets the address of the pointer, not the table, so that it can work
      // on a block that has no colour table yet.
      return ColorTblMsg(&m_colors, m_doc->TableHost(), idMsg, mp);
    default:
      return nullptr;
  }
}

void* CDocTable::OnNewStyle(const MSGS_NewStyle* r) {
  if (m_newStyle) m_newStyle->Open(this, r);
  return IM_RTN_NOTHING;
}

// The new style has the kind of the item, the popup's name and flags 0.
void* CDocTable::OnItemSelected(const MSGS_CtlPopupSelDone* r) {
  // The popup calls back with the chosen kind and name. The new entry is then added through
  // ToTable, the same way as an add message from outside. Msg has already made sure that
  // m_newStyle exists.
  m_newStyle->Answer(r, [this](int32_t kind, const char16_t* name) -> IMObject* {
    if (m_kind == kKindFStyleTbl) {
      MSGS_FSAdd add{kind, 0, name, 0, {}};
      return static_cast<IMObject*>(ToTable(MSG_FSAdd, MpPtr(&add)));
    }
    // Only the style tables own a popup, so a table that is not the fill-style one must be the
    // line-style one here.
    MSGS_LSAdd add{kind, 0, name, 0, 0};
    return static_cast<IMObject*>(ToTable(MSG_LSAdd, MpPtr(&add)));
  });
  return IM_RTN_NOTHING;
}

// The reader hands over the whole record, frame included.
void* CDocTable::OnReadBody(const MSGS_DocFileReadBody* r) {
  if (!r || !r->cursor || r->size == 0) return RtnBool(false);
  CBDScan rec(r->cursor, r->size);
  const auto version = static_cast<uint32_t>(r->version);
  // At most one of the two members is set. A colour block made without a file has neither, and
  // answers false to a record.
  if (m_colors) return RtnBool(m_colors->ReadRecord(rec, version));
  return RtnBool(m_table && m_table->ReadRecord(rec, version));
}

bool CDocTable::ReadEntry(const uint8_t* record, uint32_t length, uint32_t version) {
  // The colour block has no m_table and takes no entry records, so it answers false.
  if (!m_table || !record) return false;
  CBDScan rec(record, length);
  return m_table->ReadEntryRecord(rec, version);
}

bool CDocTable::Write(DrawingWriter& w) const {
  if (m_colors) return m_colors->Write(w);
  // Names typed into the layer dialogs' records are saved too (the style
  // tables take their editors' records as they write).
  if (m_kind == kKindLayerTbl) static_cast<CVelLayerTbl&>(*m_table).TakeRecords();
  // Only a colour block without colours gets here without a table. It has nothing to save, which
  // counts as success.
  if (!m_table) return true;
  // Records of the table's sub-list that no entry could take stay the
  // table's children, kept by their keepers, and are written with it.
  auto* self = const_cast<CDocTable*>(this);
  if (self->DbSLEmpty()) return m_table->Write(w);
  return m_table->Write(w, [self](DrawingWriter& out) {
    // Below kVersionWide the records name styles, layers and fonts by number and need the
    // document's translation; from that version on the pointer is null.
    const VelRecCtx ctx{out.Version() < kVersionWide ? self->m_doc->RecordIds() : nullptr, 1, 0};
    return WriteEntityList(out, self, &ctx);
  });
}

IMObject* CDocTable::EntryObject(uint32_t id) const {
  if (!m_table || id == 0) return nullptr;
  CVelEntry* e = m_table->FindId(id);
  if (!e) return nullptr;
  // Each cast goes to the entry's own class first, so that the compiler can make the right step
  // from there to IMObject. Grid and font entries fall through to null.
  if (m_kind == kKindLStyleTbl) return static_cast<CVelLStyle*>(e);
  if (m_kind == kKindFStyleTbl) return static_cast<CVelFStyle*>(e);
  if (m_kind == kKindLayerTbl) return static_cast<CVelLayer*>(e);
  return nullptr;
}

void* CDocTable::EntryMsg(uint32_t id, MSGID msg, void* arg, bool* handled) {
  *handled = false;
  // From here on the id belongs to this table, so *handled becomes true even when the entry does
  // not know the message. A null answer alone does not mean that the search should go on
  // elsewhere.
  if (!m_table || id == 0 || !m_table->FindId(id)) return nullptr;
  *handled = true;
  if (m_kind == kKindLayerTbl) {
    // Sent by id, the data message answers the record the entities read;
    // the layer object itself answers the dialogs' record.
    if (msg == MSG_LayerGetData) return OnLayerData(id);
    auto* layer = static_cast<CVelLayer*>(m_table->FindId(id));
    // Deleting goes to the table and not to the layer, as the table holds the entry.
    if (msg == MSG_LayerDelete) return RtnInt(static_cast<CVelLayerTbl&>(*m_table).Delete(layer));
    return layer->Msg(msg, MpPtr(arg));
  }
  if (IMObject* o = EntryObject(id)) return o->Msg(msg, MpPtr(arg));
  // Fonts have no object from EntryObject, so their few messages are answered by OnFontMsg.
  if (m_kind == kKindFontTbl) return OnFontMsg(static_cast<CVelFont*>(m_table->FindId(id)), msg);
  return nullptr;
}

// A font entry hands out the drawing font it keeps for its name.
void* CDocTable::OnFontMsg(CVelFont* font, MSGID msg) {
  switch (msg) {
    case MSG_FontEntGetGFont:
      return font->GetGFont();
    case MSG_FontTblGetNumber:
      return RtnInt(font->Number());
    case MSG_FontTblGetName:
      // The pointer leads into the font's own string and holds only as long as that name is left
      // unchanged.
      return const_cast<char16_t*>(font->Name().c_str());
    case MSG_EntGetNameStr:
    case MSG_DbIdText:
      return font->Msg(msg, MpPtr(nullptr));
    case MSG_EntDataChanged:
      font->DataChanged();
      return IM_RTN_NOTHING;
    default:
      return nullptr;
  }
}

// The record stays with the block, so that the address handed out holds
// until the layer's next answer.
void* CDocTable::OnLayerData(uint32_t id) {
  const auto* layer = static_cast<const CVelLayer*>(m_table->FindId(id));
  // A std::map does not move its nodes, so the record handed out for layer 5 stays at its address
  // when one for layer 9 is added.
  LayerView& v = m_layers[id];
  // The string is made once per layer and refilled on later calls, so a name pointer taken from an
  // earlier answer then shows the new text.
  if (!v.name) v.name = MakeStr(u"");
  if (v.name) v.name->StrSet(layer->Name().c_str());
  v.data.name = v.name;
  v.data.number = layer->Number();
  v.data.level = layer->level;
  v.data.hidden = layer->hidden;
  v.data.locked = layer->locked;
  v.data.noPrint = layer->noPrint;
  v.data.isProtected = layer->IsProtected();
  v.data.used = layer->IsUsed();
  v.data.objectId = id;
  return &v.data;
}

// ---------------------------------------------------------------------------
// Numbers and ids

namespace {

class CDocRecordIds final : public IRecordIds {
 public:
  explicit CDocRecordIds(CVelFile* doc) : m_doc(doc) {}
  uint32_t FillStyleNumToId(uint32_t number) override { return NumToId(kKindFStyleTbl, number); }
  uint32_t LineStyleNumToId(uint32_t number) override { return NumToId(kKindLStyleTbl, number); }
  uint32_t LayerCheckId(uint32_t layer) override { return NumToId(kKindLayerTbl, layer); }
  uint32_t FillStyleNumber(uint32_t id) override { return NumberOf(kKindFStyleTbl, id); }
  uint32_t LineStyleNumber(uint32_t id) override { return NumberOf(kKindLStyleTbl, id); }
  uint32_t LayerNumber(uint32_t id) override { return NumberOf(kKindLayerTbl, id); }
  uint32_t FontNumToId(uint32_t number) override { return NumToId(kKindFontTbl, number); }
  uint32_t FontNumber(uint32_t id) override { return NumberOf(kKindFontTbl, id); }
  // Colours of older files pass through the header's legacy conversion,
  // which its own record switched on or off.
  uint32_t ConvertColor(uint32_t colour) override {
    // Without a header there is no conversion to apply, and the colour comes back as it was.
    if (CDocHeader* h = m_doc->Header()) h->Hdr().ConvertColor(&colour);
    return colour;
  }

 private:
  CVelTable* TableOf(uint32_t kind) const {
    // The slot may be empty or hold a block of another class; both give null, and the callers then
    // pass numbers through.
    auto* block = dynamic_cast<CDocTable*>(m_doc->Block(kind));
    return block ? block->Table() : nullptr;
  }
  // Without the table the number stands as it is.
  uint32_t NumToId(uint32_t kind, uint32_t number) const {
    CVelTable* t = TableOf(kind);
    return t ? t->NumToId(static_cast<int32_t>(number)) : number;
  }
  // The number the table writes the entry with, so that the file names it
  // as the table does; an id that names no numbered entry is written as the
  // table's first number.
  uint32_t NumberOf(uint32_t kind, uint32_t id) const {
    CVelTable* t = TableOf(kind);
    if (!t) return id;
    const CVelEntry* e = t->FindId(id);
    // An entry with old number 3 is written as 3. An unknown id gives -1 and is written as 0,
    // while without any table the id itself was returned above.
    const int32_t number = e ? t->OldNumber(e) : -1;
    return number >= 0 ? static_cast<uint32_t>(number) : 0;
  }

  CVelFile* m_doc;
};

}  // namespace

std::unique_ptr<IRecordIds> MakeDocRecordIds(CVelFile* doc) { return std::make_unique<CDocRecordIds>(doc); }

// ---------------------------------------------------------------------------
// What the tables ask of the document

uint32_t CDocTableHost::AssignId() {
  // The id counter is part of the header record, so a document without a header gets its default
  // tables first. The next line counts on the header being there afterwards.
  if (!m_doc->Header()) EnsureDefaultTables(m_doc);
  return m_doc->Header()->Hdr().AssignId();
}

void CDocTableHost::KeepId(uint32_t id) { m_doc->KeepId(id); }

// Snap and ortho are asked at offsets 1 and 3 from the grid message, so these message ids must
// keep their order and spacing.
bool CDocTableHost::IsSnapOn() { return AsBool(m_doc->Msg(MSG_DocFileIsGridShown + 1, 0)); }
bool CDocTableHost::IsOrthoOn() { return AsBool(m_doc->Msg(MSG_DocFileIsGridShown + 3, 0)); }
bool CDocTableHost::IsGridShown() { return AsBool(m_doc->Msg(MSG_DocFileIsGridShown, 0)); }
bool CDocTableHost::IsPrinting() { return AsBool(m_doc->Msg(MSG_DocFileIsPrinting, 0)); }
uint32_t CDocTableHost::BkColor() { return AsU32(m_doc->Msg(MSG_DocFileGetBkColor, 0)); }
uint32_t CDocTableHost::FillColor() { return AsU32(m_doc->Msg(MSG_DocFileGetFillColor, 0)); }
void CDocTableHost::SetBkFStyle(uint32_t id) { m_doc->Msg(MSG_EntSetBkFStyle, MpU32(id)); }
uint32_t CDocTableHost::RoleColor(int32_t role) {
  return AsU32(m_doc->Msg(MSG_EntGetColor, MpU32(static_cast<uint32_t>(role))));
}
IMObject* CDocTableHost::DocObject() { return m_doc; }
void CDocTableHost::SetChanged() { m_doc->Msg(MSG_DocFileSetChanged, 0); }

void CDocTableHost::EnumObjectUse(const std::function<void(const ObjectUse&)>& fn) {
  auto visit = [&fn](IDbObject* o) {
    const auto* props = static_cast<const ENTPROPS*>(o->Msg(MSG_EntGetProps, 0));
    // Objects without properties use no layer or style and are not reported; their sub-lists are
    // still walked.
    if (!props) return;
    // Fill style 0 stands for "none" and remains when the object answers no fill record.
    ObjectUse use{props->layer, props->lstyle, 0};
    if (const auto* fill = static_cast<const GFILLREC*>(o->Msg(MSG_FSGetFillAttr, 0)))
      use.fillStyle = fill->styleId;
    fn(use);
  };
  // Symbol definitions are counted along with the drawing's entities, so a style used only inside
  // a symbol is also seen as in use.
  EachObject(m_doc->SymbolDefs(), visit);
  EachObject(m_doc->Entities(), visit);
}

IMObject* CDocTableHost::FindSymDef(std::u16string_view name) {
  // The view need not end in a zero character, so it is copied into a string that does. The text
  // object is needed only for the message and is released before the result is returned.
  IStr* text = MakeStr(std::u16string(name).c_str());
  if (!text) return nullptr;
  auto* found = static_cast<IMObject*>(m_doc->Msg(MSG_DocFileFindSymDef, MpPtr(text)));
  text->Release();
  return found;
}

IMObject* CDocTableHost::ObjectOfId(uint32_t id) {
  return static_cast<IMObject*>(m_doc->Msg(MSG_IdxGet, MpU32(id)));
}

void CDocTableHost::LayerChanged(uint32_t id) { m_doc->Msg(MSG_LayerChanged, MpU32(id)); }

// A running command may refuse the ortho constraint.
bool CDocTableHost::OrthoAllowed() {
  IMObject* cmd = pgp[hCurCmd];
  // With no command running there is nobody to object, and ortho is allowed.
  return !cmd || AsBool(cmd->Msg(MSG_CmdOrthoOk, 0));
}

GPOINT3D CDocTableHost::LastPoint() {
  // Without a command manager the answer is the origin.
  GPOINT3D p{0, 0, 0};
  if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CmdMgrGetLastPt, MpPtr(&p));
  return p;
}

// The views that keep the grid take the current one in its place.
void CDocTableHost::GridGone(IMObject* grid) {
  // The grid pointer is only compared here, not followed, so this also works while the grid is
  // being taken down.
  if (pgp[hCsrGrid] == grid) pgp[hCsrGrid] = nullptr;
  for (IDbObject* v : m_doc->ViewList())
    if (v->Msg(MSG_ViewGetGrid, 0) == grid) v->Msg(MSG_ViewSetGrid, 0);
}

}  // namespace veldb
