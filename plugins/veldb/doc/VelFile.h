// The drawing document: the object behind every open drawing. It owns the
// five lists of the drawing ("IBlocks", "Symbol Definitions", "Entities",
// "No Save List", "Views"), the table blocks by kind, the object index, the
// object cache and the named-object index, its path and its flags; reads and writes its file, opens views and
// answers the document-file protocol, handing every id it does not answer to its drawing header.
//
// Invariants:
// - The modified flag is cleared only by loading, initialising, discarding
//   at the close question, and a save whose new file replaced the old one.
// - A drawing that could not be read whole is read-only: no save replaces
//   the file it came from.
// - There is at most one COMMON sheet; it is made only when an object other
//   than a sheet has to land at the top of "Entities".
// - The object index holds every object that has an id, by that id: ids
//   below m_indexSlots in the dense table, the others (far apart from the
//   rest, as one large id a file carries) in the sparse map, so that the
//   memory follows the number of objects, not the largest id.
// - The object cache and the named-object index live exactly as long as the
//   document; their records are read from the file and written at every
//   save. A record of theirs that they refuse as damaged is kept as read and
//   written back before their own, so that nothing of the file is lost.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/DocFileMsgs.h"
#include "file/DrawingFile.h"

namespace veldb {

struct MSGS_DocFileDrawArrow;
class CDocHeader;
class CDocTableHost;
class DrawingWriter;
class IRecordIds;
class ITableDoc;

class CVelFile final : public CDbObject {
 public:
  CVelFile();
  ~CVelFile() override;
  void* Msg(MSGDISPATCH) override;

  // Lists and tables.
  IDbObject* IBlocks() const { return m_iblocks; }
  IDbObject* SymbolDefs() const { return m_symdefs; }
  IDbObject* Entities() const { return m_entities; }
  IDbObject* NoSave() const { return m_nosave; }
  IDbObject* Views() const { return m_views; }
  IMObject* Block(uint32_t kind) const { return kind < m_blocks.size() ? m_blocks[kind] : nullptr; }
  IMObject* SetBlock(uint32_t kind, IMObject* block);
  CDocHeader* Header() const;
  IDocFile* Doc() { return static_cast<IDocFile*>(static_cast<IDbObject*>(this)); }
  // The object of an id, from the object index (table entries excluded).
  void* ObjectAt(uint32_t id) const;

  // Ids: the next id from the header, entered in the index; Register enters
  // an id read from a file (raising the counter past it).
  uint32_t AssignId(IMObject* object);
  void RegisterId(IMObject* object, uint32_t id);
  void ForgetId(uint32_t id);
  // An id the drawing uses outside the index (a table entry's): later ids
  // stay above it.
  void KeepId(uint32_t id);

  // What the document's tables ask of it.
  ITableDoc* TableHost();
  // Table numbers and ids of the records of files below version 40, through
  // the document's tables.
  IRecordIds* RecordIds();

  // The path, as the document keeps it (UTF-16) and for the file system.
  const std::u16string& Path() const { return m_path; }
  std::string PathUtf8() const;
  void SetPath(const char16_t* path);

  bool Modified() const { return m_modified; }
  void SetModified(bool on) { m_modified = on; }
  bool ReadOnly() const { return m_readOnly; }
  bool Loading() const { return m_loading; }
  uint32_t Version() const { return m_version; }
  // False while a file whose objects all get fresh ids is read.
  bool IdsKept() const { return !m_reassignIds; }
  int32_t OpenViews() const { return m_openViews; }

  // The COMMON sheet, made (and given an id) when there is none; made while
  // a file is read, it takes its id after the file's last record.
  IMObject* DefaultSheet() const { return m_defSheet; }
  IMObject* EnsureDefaultSheet();
  void SetDefaultSheet(IMObject* sheet);

  // The object cache (record type 130) and the named-object index (131);
  // null only when they could not be made.
  IObjCache* ObjCache() const { return m_objCache; }
  INamedObjIdx* NamedIndex() const { return m_namedIdx; }
  // A record of type 130 or 131 read from the file, handed whole to its
  // store; one the store refuses is kept as read.
  void ReadStoreRecord(uint32_t type, const uint8_t* start, uint32_t length);
  // Appends the cache's records, then the index's (each store's kept
  // records before its own). False, with the writer failed, when a store
  // could not build its record.
  bool WriteStoreRecords(DrawingWriter& w);
  // Records refused by the stores, by store, in file order.
  const std::vector<std::vector<uint8_t>>& KeptStoreRecords(uint32_t type) const;
  std::array<uint8_t, 16>& FileHeader16() { return m_fileHeader; }

  // Reading and saving (the reader and writer of DrawingIO).
  bool Load();  // reads the file at the path
  // Saves under the path in the version of its extension: true when the
  // new file replaced the old one. Refusals and failures are told to the
  // user; the modified flag stays set then. A save to the document's own
  // path whose file another program replaced since this document read or
  // wrote it asks first (save over it, save under another name, cancel)
  // and answers false.
  bool SaveAs(const char16_t* path);
  // The automatic save, also of an ending program: the unsaved work goes to
  // the document's own file; to its recovery copy instead when the document
  // is read-only, when another program replaced its file, or when its file
  // cannot be written. True when something was written; out, when given,
  // says where.
  bool SavePrior(MSGS_DocFileSavePrior* out = nullptr);
  // The recovery copy of the drawing: in the folder of recovery copies of
  // the user's configuration folder, named after the drawing's file and its
  // folder, with the extension of the version it is written in.
  std::u16string RecoveryPath(uint32_t version) const;
  // A complete drawing that a save killed before it finished left beside
  // the file read, kept at path: offered once the drawing's window shows.
  void OfferLeftSave(const std::u16string& path);

  // Tells the user, under the caption "Error Saving File" or another.
  void Alert(const char16_t* caption, const std::u16string& text);
  // The same, shown when the drawing's first window is made if it has none
  // yet.
  void AlertInView(const char16_t* caption, const std::u16string& text);
  void ShowViewAlert(IMObject* window);
  // The text of the last alert shown (for the log and tests).
  const std::u16string& LastAlert() const { return m_lastAlert; }
  // What the reader found wrong; the document is then read-only.
  const std::u16string& LoadProblem() const { return m_loadProblem; }
  // Why the last read of the file failed: the file named and the reason.
  const std::u16string& ReadFailure() const { return m_readFailure; }

  // The document's views, in list order.
  std::vector<IDbObject*> ViewList() const;

 private:
  friend bool ReadDrawingFile(CVelFile* doc);
  friend bool WriteDrawingFile(CVelFile* doc, const std::u16string& path, uint32_t version, SaveKind kind,
                               std::string* failure);

  // Routing.
  void* MsgFile(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgObjects(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgViews(MSGID idMsg, MPPTR mp, bool* handled);
  void* MsgPrint(MSGID idMsg, MPPTR mp, bool* handled);
  void* ToBlock(uint32_t kind, MSGID idMsg, MPPTR mp);
  // The index, and past it the tables' entries (which the index does not
  // hold): the object of an id, and a message to it.
  void* OnIdxGet(uint32_t id);
  // MSG_IdxSet, MSG_IdxAdd or MSG_IdxReplace on the object index, with the
  // answers of the integer index.
  bool IndexPut(MSGID op, uint32_t slot, void* object);
  // Grows the dense table to hold id when the ids in use are dense enough.
  void IndexRoom(uint32_t id);
  void* OnIdxSendMsg(const MSGS_IdxSendMsg* r);

  // New, open, save, close.
  void* OnInitNew(const char16_t* path, WINPLACE* place, bool withView);
  void* OnLoad(const char16_t* path);
  void* OnOpenPath(const MSGS_DocFileOpenPath* r);
  void* OnCreateFrom(const MSGS_DocFileCreateFrom* r);
  void* OnAskSave();
  void* OnDlgResult(const MSGS_DlgResult* r);
  void* OnWriteFile(const MSGS_DocFileWriteFile* r);
  // Saving with care (VelFileSave.cpp).
  bool SaveTo(const std::u16string& target);
  // Records the file now at the path as the one this document knows.
  void NoteDisk();
  // Another file stands at the document's path than the one it read or
  // wrote last (a file since removed does not count).
  bool DiskChanged() const;
  void AskAboutChangedFile();
  void* OnChangedFileAnswer(int32_t button);
  void AskAboutLeftSave(const std::u16string& path);
  void* OnLeftSaveAnswer(int32_t button);
  // Writes the recovery copy; false, with why, when it could not be.
  bool WriteRecoveryCopy(uint32_t version, std::u16string* where, std::u16string* why);
  void* OnWriteFailed(IStr* text);
  void* OnGetWorkPath();
  void* OnStoresLoaded(MPPTR version);

  // Objects and sheets.
  void* OnMakeEntity(const MSGS_DocFileMakeEntity* r);
  void* OnNewSheet(const MSGS_DocFileNewSheet* r);
  void* OnFindSheet(const char16_t* name);
  void* OnEnumSheets(IMObject* receiver);
  void* OnGetInsertList();
  void* OnSetDefSheet(IMObject* sheet);
  void* OnExpandCurSheet(IStr* text);
  void* OnFindSymDef(IStr* name);
  void* OnDelSymDef(IStr* name);
  void* OnMarkUsed();
  void* OnFindTagged(const MSGS_DocFileFindTagged* r, bool toolbar);
  void* OnDeselectAll();
  void* OnGetEnum(void* which);
  void* OnImportEntity(const MSGS_DocFileImportEntity* r);
  void* OnScriptRunText(const char16_t* text);
  void* OnTrustAllowed(const TRUSTREQ* r);
  void* OnDrop(const MSGS_WinDrop* r);
  void* OnEnumData(const MSGS_MDMEnumData* r);
  void* OnPropsDlg(const char16_t* start);
  void* OnDesktopShortcut();

  // Views.
  void* OnOpenView(const MSGS_DocFileOpenView* r);
  void* OnViewClosed();
  void* OnToViews(MSGID idMsg, MPPTR mp);
  void* OnInvalidate(MPPTR mp);
  void RunHeldRedraw();
  void CancelHeldRedraw();
  void* OnEnumViews(IMObject* receiver);
  void* OnRedrawEnt(const void* r);
  void* OnLoadViews(IStr* text);
  void* OnSetPathTitles();
  void* OnNewViewWnd(const MSGS_DocFileNewViewWnd* r);
  void* OnDrawArrow(const MSGS_DocFileDrawArrow* r);

  // Printing: the print dialog for a source, the job it asks for, and one
  // page of it.
  void* OnPrint(IMObject* source, IMObject* owner);
  void* OnPrintJob();
  void* PrintPage(IMObject* source, IGeoProc* gp);

  std::u16string m_path;
  IStr* m_pathStr = nullptr;  // the path as the metadata service lists it
  ISubscribe* m_observer = nullptr;
  bool m_subscribed = false;  // the observer has had a subscriber
  IDbObject* m_iblocks = nullptr;
  IDbObject* m_symdefs = nullptr;
  IDbObject* m_entities = nullptr;
  IDbObject* m_nosave = nullptr;
  IDbObject* m_views = nullptr;
  IMObject* m_defSheet = nullptr;
  bool m_defSheetRead = false;  // the default sheet is one the file being read holds
  IMObject* m_printSource = nullptr;
  std::array<IMObject*, 256> m_blocks{};
  IIndex* m_index = nullptr;
  std::unique_ptr<CDocTableHost> m_tableHost;
  std::unique_ptr<IRecordIds> m_recordIds;
  uint32_t m_indexSlots = 256;                   // the ids the dense table holds
  std::unordered_map<uint32_t, void*> m_farIds;  // the index past them
  uint32_t m_indexed = 0;                        // objects in the index
  IObjCache* m_objCache = nullptr;
  INamedObjIdx* m_namedIdx = nullptr;
  std::vector<std::vector<uint8_t>> m_keptCache;  // refused records of type 130
  std::vector<std::vector<uint8_t>> m_keptNamed;  // and of type 131
  std::array<uint8_t, 16> m_fileHeader{'Z', 'O', 'L', 'V', 49, 0};
  std::array<uint8_t, 128> m_oldHeader{};
  std::u16string m_loadProblem;
  std::u16string m_readFailure;
  std::string m_diskPath;  // the path whose file the document knows, and that file
  DiskStamp m_disk;
  std::u16string m_leftSave;     // a save's leftover kept, to offer once the window shows
  std::u16string m_leftOffered;  // the leftover the open question offers
  bool m_recoveryTold = false;   // the window said where the recovery copy goes
  std::pair<std::u16string, std::u16string> m_viewAlert;  // caption and text, until a window shows them
  std::u16string m_lastAlert;
  uint32_t m_version = 49;
  uint32_t m_highestId = 0;
  int32_t m_rcMenu = 1;
  int32_t m_openViews = 0;
  int32_t m_lwFactor = 1;
  bool m_loading = false;
  bool m_closing = false;
  bool m_printing = false;
  bool m_reassignIds = false;
  bool m_backup = true;
  bool m_modified = false;
  bool m_priorSave = false;
  bool m_readOnly = false;
  bool m_asking = false;
  bool m_askingChanged = false;  // the question about a file another program saved is open
  // The user words that tell the document's other questions from the close
  // question.
  static constexpr char kChangedFileQuestion = 1, kLeftSaveQuestion = 2;
  // The questions open on this document (the close question, then the two
  // above), each until it answers: a document that goes first ends them
  // unanswered, so that no answer reaches it after its release.
  std::array<IDialog*, 3> m_asks{};
  static size_t AskSlot(const void* user) {
    return user == &kChangedFileQuestion ? 1 : user == &kLeftSaveQuestion ? 2 : 0;
  }
  uint32_t m_failuresPosted = 0;  // each holds a reference to the document
  bool m_redrawPosted = false;    // a redraw waits in the main queue
  bool m_redrawHeld = false;      // the views wait for that redraw
};

// A sheet of the document under parent (which it joins), with its name and
// flags and an empty sub-list for its objects.
IMObject* MakeSheet(CVelFile* doc, IMObject* parent, const char16_t* name, uint32_t flags);

// The document as the class, when the object is one; else null.
CVelFile* AsVelFile(IMObject* p);
// The plug-in object (null until the plug-in bound).
IMObject* VelDbObject();

}  // namespace veldb
