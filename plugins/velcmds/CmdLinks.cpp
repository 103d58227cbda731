// Folder, factory and external-link commands: "MAKEDIRXLINK" and
// "MAKEDIRFOLDER" create a folder and place a boxed link or a folder shape
// whose double click opens it; "XLINK" places a link box to a chosen file;
// "MAKEFACTORY" turns two picked entities into a factory's prototype and
// display object. The objects themselves are the page-layout classes,
// made by the document from their class codes.
#include <cmath>
#include <string>

#include "CmdEditImpl.h"
#include "PointCmdImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Attributes.h"

namespace velcmds {

namespace {

constexpr uint32_t kDoubleClick = 4;
constexpr uint32_t kOpenDocument = 3;

// The folder paths and sizes the folder commands keep between runs.
struct FolderMemory {
  std::u16string folder;
  GSIZE2 size;
};
// Keeps one record for links and one for folder shapes, so a size or folder given to one command
// never turns up in the other. The records are function statics handed out by reference: what a
// run writes lasts beyond the command object, and the first run starts from the values given here.
FolderMemory& Memory(bool link) {
  static FolderMemory xlink{u"", {3.0, 0.264}};
  static FolderMemory shape{u"", {1.0, 0.75}};
  return link ? xlink : shape;
}

// ---------------------------------------------------------------------------

class CCmdMakeDir final : public CPointCmd2 {
 public:
  // The states run 1 folder path, 2 folder name, 3 centre, 4 size. The count starts at 1 because
  // the start functions ask for text first. Only the link needs a size this early: OnCentre calls
  // SetBox at once, while the folder shape gets its size in state 4.
  explicit CCmdMakeDir(bool link) : CPointCmd2(PassOn::ObjectIds), m_link(link) {
    m_state = 1;
    if (link) m_size = Memory(true).size;
  }
  ~CCmdMakeDir() override { pgp[hDynEnt] = nullptr; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      // Only the two text steps show their prompt here. From state 3 on the message goes to the
      // base class.
      case MSG_CmdRestore:
        // The folder and its name are asked in the framework's words.
        if (m_state == 1) {
          ShowPromptText(RscTextOr(522, u"Directory Path [prior path]:"));
          return IM_RTN_NOTHING;
        }
        if (m_state == 2) {
          ShowPromptText(RscTextOr(523, u"New Directory Name:"));
          return IM_RTN_NOTHING;
        }
        break;
      case MSG_CmdText:
        return OnText(MPARMPTR(const char16_t*));
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_CmdAbort:
        CommonAbort(this);
        return IM_RTN_NOTHING;
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 3 ? 3 : 74; }
  // Takes the two text answers in turn, a null text counting as an empty one. The state moves on
  // before each request, so that a message the request sends back already meets the new step. Text
  // in any other state aborts the command.
  void* OnText(const char16_t* text) {
    const std::u16string t = text ? text : u"";
    if (m_state == 1) {
      m_folder = t;
      // Stored at once and not in Finish, so the folder is offered again even when this run is
      // aborted later.
      Memory(m_link).folder = t;
      m_state = 2;
      RunRequest(u"$REQTEXT");
    } else if (m_state == 2) {
      m_name = t;
      m_state = 3;
      RunRequest(u"$REQPT2");
    } else {
      Msg(MSG_CmdAbort, 0);
    }
    return IM_RTN_NOTHING;
  }
  // An empty answer means "as before" where there is something to fall back on: the folder in
  // state 1 and the size in state 4. A name or a centre has no earlier value, so a break there
  // aborts.
  void* OnBreak() {
    if (m_state == 1) {
      m_folder = Memory(m_link).folder;
      m_state = 2;
      RunRequest(u"$REQTEXT");
    } else if (m_state == 4) {
      // DrawCsr has been writing the cursor's size into m_size, so the remembered one must be put
      // back before Finish applies it.
      m_size = Memory(m_link).size;
      Finish();
    } else {
      Msg(MSG_CmdAbort, 0);
    }
    return IM_RTN_NOTHING;
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 3) return OnCentre(p);
    if (m_state != 4) {
      Msg(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    }
    SizeFrom(p);
    // Only a size given by a point is remembered; sizes passed through while dragging are not.
    Memory(m_link).size = m_size;
    Finish();
    return IM_RTN_NOTHING;
  }
  // Makes the entity and the folder, then leaves the entity in slot hDynEnt for DrawCsr and Finish
  // to size. When no entity is made, answer holds what the caller has to return.
  void* OnCentre(const GPOINT2D& c) {
    void* answer = nullptr;
    IMObject* e = BeginDynEnt(this, m_link ? veldb::kClassXLink : veldb::kClassGShape, &answer);
    if (!e) return answer;
    // Must come before SetBox, which works out the origin from the centre.
    m_centre = c;
    if (m_link) {
      SetBox(e);
      SetDouble(e, u"txheight", 0.12, ENTDATA_DIST);
      SetEnum(e, u"display_as", u"Boxed Link");
      SetText(e, u"text", m_name.c_str());
    } else {
      SetPt2(e, u"center", c);
      SetEnum(e, u"shape", u"Folder");
      SetText(e, u"label", m_name.c_str());
    }
    DataChanged(e);
    // The folder is created at this point, before the size is known, and not in Finish.
    MakeFolder(e);
    m_state = 4;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  // The folder is made one level deep (an existing one is simply linked);
  // a double click on the object opens it. No folder answer means the
  // user's documents folder, never the root of the file system.
  void MakeFolder(IMObject* e) {
    const std::u16string folder = m_folder.empty() ? u"%Documents" : m_folder;
    // With no folder answer and the name "Plans", Expand is given "%Documents/Plans".
    const std::u16string path = Expand(folder + u"/" + m_name);
    MsgSlot(hSystemM, MSG_SysMakeDir, MpPtr(path.c_str()));
    MakeAtrEvent(AsEntity(e), kDoubleClick, kOpenDocument, path.c_str(), path.c_str());
    MakeAtrTooltip(AsEntity(e), path.c_str());
    auto* doc = static_cast<IMObject*>(e->Msg(MSG_EntGetDoc, 0));
    const uint32_t fstyle = AsU32(MsgTo(doc, MSG_FSFindByName, MpPtr(u"Folder")));
    // The fill record is changed in place, and only when the entity has one and the document knows
    // a style named "Folder" (an id of 0 means none was found). Otherwise the entity keeps its
    // fill.
    if (auto* fill = static_cast<uint32_t*>(e->Msg(MSG_FSGetFillAttr, 0)); fill && fstyle) {
      fill[0] = fstyle;
      fill[1] = 0xFF9BDAFFu;
    }
  }
  // A link is placed by its upper left corner, so the origin is derived again whenever the size
  // changes, which keeps the box centred. Centre (5, 5) with size 3.0 by 0.264 gives the origin
  // (3.5, 5.132).
  void SetBox(IMObject* e) {
    SetPt2(e, u"origin", {m_centre.x - m_size.width / 2, m_centre.y + m_size.height / 2});
    SetSize(e, u"size", m_size);
  }
  // The point is taken as a corner and the centre stays fixed, so the distances are doubled.
  // Centre (2, 3) and point (5, 2) give 6 by 2; the absolute values make all four corners equal.
  void SizeFrom(const GPOINT2D& p) {
    m_size = GSIZE2{2 * std::fabs(p.x - m_centre.x), 2 * std::fabs(p.y - m_centre.y)};
  }
  void Apply(IMObject* e) {
    if (m_link)
      SetBox(e);
    else
      SetSize(e, u"size", m_size);
    DataChanged(e);
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    IMObject* e = pgp[hDynEnt];
    if (m_state == 4 && e) {
      SizeFrom(To2(*r->pt));
      Apply(e);
      RedrawEnt(r->view, e, true);
    }
  }
  // Applies the size once more, because the entity may still have the one from the last cursor
  // position. Release comes last, as it may end this object's life; the callers touch no member
  // afterwards.
  void Finish() {
    IMObject* e = pgp[hDynEnt];
    if (e) {
      Apply(e);
      NewEntityAdded(e, true);
    }
    Release();
  }

  bool m_link;
  std::u16string m_folder, m_name;
  GPOINT2D m_centre{};
  GSIZE2 m_size{};
};

// ---------------------------------------------------------------------------

class CCmdXLink final : public CPointCmd2 {
 public:
  // The command begins with the file dialog instead of a request and waits in its first state
  // until MSG_DlgFileNameOk or the cancel message arrives.
  CCmdXLink() : CPointCmd2(PassOn::ObjectIds) {
    const std::u16string start = u"%Documents/work.vmdwg";
    // The copy writes no terminating zero; the zero-filled m_path supplies it, which is why at
    // most SVC_MAX_PATH - 1 characters go in.
    start.copy(m_path, SVC_MAX_PATH - 1);
    MSGS_DMgrFileDlg r{this, nullptr, m_path, m_path, 0, &FilterIndex(), nullptr};
    MsgSlot(hDocMgr, MSG_DMgrFileNameDlg, MpPtr(&r));
  }
  ~CCmdXLink() override { pgp[hDynEnt] = nullptr; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgFileNameOk:
        return OnChosen(MPARMPTR(const MSGS_DlgFileChosen*));
      case MSG_CmdAbort:
      case MSG_DlgFileNameCancel:
        CommonAbort(this);
        return IM_RTN_NOTHING;
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 1 ? 17 : m_state == 2 ? 18 : 0; }
  // Static, so the dialog gets the same index variable in each run and its address outlives the
  // command.
  static int32_t& FilterIndex() {
    static int32_t index = 0;
    return index;
  }
  // An answer without a path is ignored and the command goes on waiting.
  void* OnChosen(const MSGS_DlgFileChosen* r) {
    if (!r || !r->path) return IM_RTN_NOTHING;
    std::u16string(r->path).substr(0, SVC_MAX_PATH - 1).copy(m_path, SVC_MAX_PATH - 1);
    m_state = 1;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  // The first point makes the link and fixes its origin, the second sizes and commits it. A point
  // that comes before a file is chosen aborts.
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 1) {
      void* answer = nullptr;
      IMObject* e = BeginDynEnt(this, veldb::kClassXLink, &answer);
      if (!e) return answer;
      m_origin = p;
      SetPt2(e, u"origin", m_origin);
      const auto* name = static_cast<const char16_t*>(MsgSlot(hServices, MSG_SvcFindFileName, MpPtr(m_path)));
      // When the service finds no file name in the path, the whole path becomes the label.
      SetText(e, u"text", name ? name : m_path);
      DataChanged(e);
      e->Msg(MSG_DbDragFrameOn, 0);
      MakeAtrEvent(AsEntity(e), kDoubleClick, kOpenDocument, m_path, m_path);
      MakeAtrTooltip(AsEntity(e), m_path);
      DataChanged(e);
      m_state = 2;
      RunRequest(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    if (m_state != 2) {
      Msg(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    }
    IMObject* e = pgp[hDynEnt];
    SizeTo(e, p);
    NewEntityAdded(e, true);
    PostTextEdit(e);
    Release();
    return IM_RTN_NOTHING;
  }
  // The box hangs from the first point.
  void SizeTo(IMObject* e, const GPOINT2D& p) {
    // The size is signed: the width grows to the right and the height downward. Origin (1, 4) and
    // point (3, 1) give 2 by 3 and an image height of 2.4; a point above the origin gives a
    // negative height.
    const GSIZE2 size{p.x - m_origin.x, m_origin.y - p.y};
    SetPt2(e, u"origin", m_origin);
    SetSize(e, u"size", size);
    SetDouble(e, u"image_height", 0.8 * size.height, ENTDATA_DIST);
    DataChanged(e);
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (m_state == 1 && r->gdraw) r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
    if (m_state == 2 && pgp[hDynEnt]) {
      SizeTo(pgp[hDynEnt], To2(*r->pt));
      RedrawEnt(r->view, pgp[hDynEnt], true);
    }
  }

  GPOINT2D m_origin{};
  char16_t m_path[SVC_MAX_PATH] = {};
};

// ---------------------------------------------------------------------------

class CCmdMakeFactory final : public CCmd {
 public:
  CCmdMakeFactory() : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    // Opens the undo step that takes in the copies made by the picks; GiveUp undoes it to bring
    // the picked entities back.
    MarkUndo();
  }
  ~CCmdMakeFactory() override {
    // Drops the references OnEnt took if the command ends before the factory is built. After a
    // full run both pointers are null.
    if (m_proto) m_proto->Release();
    if (m_display) m_display->Release();
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 54 : 55);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return IM_RTN_NOTHING;
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdEnt:
        return OnEnt(MPARMPTR(IMObject*));
      case MSG_CmdBreak:
        Release();
        return IM_RTN_NOTHING;
      case MSG_CmdAbort:
        GiveUp();
        return IM_RTN_NOTHING;
    }
    VELCMD_PASS_ON();
  }

 private:
  // The entity's replacing copy when it has a start point.
  static IMObject* TakeOver(IMObject* e) {
    IMObject* copy = CopyEntity(e, true);
    if (!copy) return nullptr;
    GPOINT3D start{};
    MSGS_EntGetInfo q{12, nullptr, &start};
    // A null answer here does not mean nothing happened: the copy has already replaced the entity,
    // so the caller has to undo, as OnEnt does through GiveUp.
    return copy->Msg(MSG_EntGetInfo, MpPtr(&q)) ? copy : nullptr;
  }
  void GiveUp() {
    UndoLastStep();
    MsgSlot(hDocMgr, MSG_DMgrRedrawAll);
    Release();
  }
  void* OnEnt(IMObject* e) {
    IMObject* copy = e ? TakeOver(e) : nullptr;
    if (!copy) {
      GiveUp();
      return IM_RTN_NOTHING;
    }
    // Holds the copy from one pick to the next, until the factory has it.
    copy->AddRef();
    if (m_state == 0) {
      m_proto = copy;
      m_state = 1;
      RunRequest(u"$REQPICK1");
      return IM_RTN_NOTHING;
    }
    m_display = copy;
    m_state = 2;
    if (DocRefuses(this, veldb::kClassFactory)) return IM_RTN_NOTHING;
    MarkUndo();
    IMObject* f = MakeTempEntity(veldb::kClassFactory);
    if (!f) return RefuseNoEntity(this);
    pgp[hDynEnt] = f;
    auto* fo = static_cast<IDbObject*>(f);
    fo->DbAppend(m_proto);
    // The id is read after DbAppend, so the factory records the one the object has as its child.
    uint32_t id = static_cast<IDbObject*>(m_proto)->DbId();
    MDMObjSetData(f, u"protoid", &id, ENTDATA_ENTID);
    fo->DbAppend(m_display);
    id = static_cast<IDbObject*>(m_display)->DbId();
    MDMObjSetData(f, u"displayid", &id, ENTDATA_ENTID);
    m_display->Msg(MSG_DbDragFrameOn, 0);
    DataChanged(f);
    m_display->Msg(MSG_DbDragFrameOff, 0);
    DataChanged(m_display);
    DataChanged(m_proto);
    NewEntityAdded(f, true);
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
    Invalidate(pgp[hCmdDoc]);
    // The factory owns both objects now.
    m_proto->Release();
    m_display->Release();
    // Cleared so that the destructor does not release them a second time.
    m_proto = m_display = nullptr;
    pgp[hDynEnt] = nullptr;
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_proto = nullptr;
  IMObject* m_display = nullptr;
  int32_t m_state = 0;
};

}  // namespace

IMObject* StartMakeDirXLink() { return StartCmd<CCmdMakeDir>(u"$REQTEXT", true); }
IMObject* StartMakeDirFolder() { return StartCmd<CCmdMakeDir>(u"$REQTEXT", false); }
// No first request is passed: the constructor opens the dialog, and OnChosen asks for the first
// point.
IMObject* StartXLink() { return StartCmd<CCmdXLink>(nullptr); }
IMObject* StartMakeFactory() { return StartCmd<CCmdMakeFactory>(u"$REQPICK1"); }

}  // namespace velcmds
