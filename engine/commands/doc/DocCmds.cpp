// "NEWDOC", "BROWSER", "SCREENCAP" and "SCREENCAPWH", and the registration
// of the document and network commands.
#include "tarne/DocCmds.h"

#include <new>
#include <string>

#include "commands/CmdSettingsImpl.h"
#include "commands/doc/DocImpl.h"
#include "commands/edit/EditHelpersImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/ClassCodes.h"
#include "tarne/DbEntity.h"

using namespace doccmd;

// Stays outside the unnamed namespace: declared inside it, the name would mean a different
// function with internal linkage.
IMObject* StartCmdEMailDoc();

namespace {

enum : MSGID {
  MSG_WebOpenBrowser = 34050,  // MSGS_WebOpenBrowser*; the browser window, or null
  MSG_WebSetCmdMgr = 34128,    // the command manager, to a browser window
};
struct MSGS_WebOpenBrowser {
  int32_t x, y, width, height;
  const char16_t* url;
  uint32_t show;
  uint32_t pad;
};
// The record crosses a message as raw memory, so its layout is fixed: four 4-byte integers fill
// bytes 0 to 15, the pointer 16 to 23, and show with pad the last 8.
static_assert(sizeof(MSGS_WebOpenBrowser) == 32 && offsetof(MSGS_WebOpenBrowser, url) == 16 &&
              offsetof(MSGS_WebOpenBrowser, show) == 24);

IDocFile* CanvasDoc() {
  auto* canvas = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas));
  return static_cast<IDocFile*>(MsgTo(canvas, MSG_CtlGetDoc));
}
// Gives a run code the type that starters return. The result is a number to compare, never an
// object to call.
IMObject* Code(uintptr_t c) { return reinterpret_cast<IMObject*>(c); }

// ---------------------------------------------------------------------------
// "NEWDOC": a folder (Enter: the one typed last), then a name.

std::u16string g_priorFolder;

// Asks twice through the text request, with m_state telling which answer has come: the folder
// first, then the name. The document is made only on the second answer.
class CCmdNewDoc final : public CCmd {
 public:
  CCmdNewDoc() : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    // The member initialisers have run by now, so a prompt asked for during this call already
    // finds state 1.
    CmdMgrRunCmd(u"$REQTEXT");
  }
  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(m_state == 1 ? RscTextOr(522, u"Directory Path [prior path]:")
                               : RscTextOr(524, u"New Document Name:"));
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnText(MPARMPTR(const char16_t*));
      case MSG_CmdBreak:
      case MSG_CmdAbort:
        // The text request answers Enter on an empty line as an abort.
        if (m_state == 1) return OnFolder(g_priorFolder);
        // At the name question an empty line or an abort ends the command with no document made.
        Release();
        return IM_RTN_NOTHING;
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  void* OnText(const char16_t* text) {
    if (m_state == 1) {
      // Kept outside the object so that the next NEWDOC can offer it; null text counts as an empty
      // folder.
      g_priorFolder = text ? text : u"";
      return OnFolder(g_priorFolder);
    }
    // Folder "/a/b" and name "c" give "/a/b/c", and a folder that already ends in a slash gets no
    // second one. With an empty folder no directory is made and the name stands alone.
    std::u16string path = m_folder;
    if (!path.empty()) {
      if (auto* svc = GPObj<IServices>(hServices)) svc->Msg(MSG_SysMakeDir, MpPtr(path.c_str()));
      if (path.back() != u'/') path.push_back(u'/');
    }
    path += text ? text : u"";
    // The record only points into path, which lives until the message has returned.
    MSGS_DMgrNewNamed n{path.c_str(), 1};
    MsgSlot(hDocMgr, MSG_DMgrNewNamed, MpPtr(&n));
    // This may drop the last reference, so no member may be touched after it.
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnFolder(const std::u16string& folder) {
    m_folder = folder;
    // The state changes before the request starts, so that a prompt asked for on the way is the
    // one for the name.
    m_state = 2;
    CmdMgrRunCmd(u"$REQTEXT");
    return IM_RTN_NOTHING;
  }

  // 1 while the folder is asked, 2 while the name is.
  int32_t m_state = 1;
  std::u16string m_folder;
};

// ---------------------------------------------------------------------------
// "BROWSER": a web page, in the browser service's window when there is one,
// else with the desktop's opener, which gets web addresses only.

constexpr size_t kUrlMax = 1024;
constexpr const char16_t* kDefaultUrl = u"https://velmora.example/";
std::u16string g_url;

// Asks one question and then always goes through Open, which ends the command. The last accepted
// address outlives the command in g_url and is offered in the next prompt.
class CCmdBrowser final : public CCmd {
 public:
  CCmdBrowser() : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    if (g_url.empty()) g_url = kDefaultUrl;
    CmdMgrRunCmd(u"$REQTEXT");
  }
  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore: {
        const std::u16string prompt = u"URL: [" + g_url + u"]:";
        ReqPrompt(prompt.c_str());
        return IM_RTN_NOTHING;
      }
      case MSG_CmdText:
        if (const auto* url = MPARMPTR(const char16_t*); url && url[0]) {
          const std::u16string u(url);
          // Takes up to 1022 units. An empty or longer text leaves g_url alone, and Open then uses
          // the address shown in the prompt.
          if (u.size() < kUrlMax - 1) g_url = u;
        }
        return Open();
      case MSG_CmdBreak:
      case MSG_CmdAbort:
        // Enter on the empty line arrives here and accepts the address in brackets; an abort does
        // the same.
        return Open();
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  void* Open() {
    if (IMObject* svc = pgp[hBrowserSvc]) {
      // The record borrows the text of g_url, which must not change until the service has
      // answered.
      MSGS_WebOpenBrowser r{100, 100, 794, 560, g_url.c_str(), 1, 0};
      if (auto* win = static_cast<IMObject*>(svc->Msg(MSG_WebOpenBrowser, MpPtr(&r))))
        win->Msg(MSG_WebSetCmdMgr, MpPtr(pgp[hCmdMgr]));
    } else if (IsWebUrl(g_url)) {
      MsgSlot(hWinMgr, MSG_WMgrShellOpen, MpPtr(g_url.c_str()));
    } else {
      const std::u16string text = u"Only http and https addresses are opened:\r\n    " + g_url;
      MakeDlgAlert(u"Unable to open the web page", text.c_str(), nullptr);
    }
    Release();
    return IM_RTN_NOTHING;
  }
};

// ---------------------------------------------------------------------------
// "SCREENCAP" and "SCREENCAPWH": a part of the screen, picked in the
// capture popup; "SCREENCAPWH" first asks its fixed size, each side from 1
// to kMaxImageSide pixels.

IControl* g_popup = nullptr;

// Runs through up to four questions with the popup between size and centre. The screen copy, the
// image and the new object are each held by one pointer, set to null when handed on, so the
// destructor releases just what is left.
class CCmdScreenCap final : public CCmd {
 public:
  // Takes over the screen copy, which may be null. Without settings the size stays 0 by 0, which
  // SizeOk refuses, so Enter at the width question then ends the command.
  CCmdScreenCap(IBkImage* screen, bool askSize) : CCmd(CMDTYPE_VIEW), m_pScreen(screen) {
    if (const SESSSETTINGS* s = cmdpeer::Settings()) {
      m_w = s->clipWidth;
      m_h = s->clipHeight;
    }
    // Without the size question the popup is not opened here: OpenPopup can release the command,
    // which must not happen during construction. The starter calls it afterwards.
    if (askSize) {
      m_state = 1;
      CmdMgrRunCmd(u"$REQINT");
    }
  }
  ~CCmdScreenCap() override {
    // The notice is switched off first; otherwise the popup would later report its end to a
    // command that no longer exists.
    if (m_pPopup) {
      m_pPopup->Msg(MSG_CtlSetDelNotify, 0);
      if (g_popup == m_pPopup) g_popup = nullptr;
    }
    if (m_pImage) m_pImage->Release();
    if (m_pScreen) m_pScreen->Release();
    if (m_pObj) {  // never placed
      // The slot is emptied before the release so that it never points to a dead object.
      if (pgp[hDynEnt] == m_pObj) pgp[hDynEnt] = nullptr;
      m_pObj->Release();
    }
  }

  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdInt:
        // The number travels in the parameter itself, not behind a pointer.
        return OnSize(static_cast<int32_t>(static_cast<intptr_t>(mp)));
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_CtlScrnCapDone:
        return OnDone(MPARMPTR(const MSGS_CtlScrnCapDone*));
      case MSG_CtlDeleted:
        // Once its popup is gone the command forgets it, so the destructor sends it nothing.
        if (MPARMPTR(IMObject*) == m_pPopup) {
          m_pPopup = nullptr;
          g_popup = nullptr;
        }
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint3:
        // In state 4 the point given is not passed on: the edge is where the last cursor message
        // left it.
        return m_state == 4 ? OnEdge() : OnCentre(MPARMPTR(const GPOINT3D*));
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

  // The size asked: each side within 1 to kMaxImageSide pixels.
  static bool SizeOk(int32_t v) { return v >= 1 && v <= kMaxImageSide; }

 private:
  void* OnRestore() {
    if (m_pPopup) {
      // While the popup is open there is no question to show, so the tip is hidden instead.
      MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
    } else if (m_state == 1) {
      const std::u16string p = u"Width in pixels [" + Num(m_w) + u"w " + Num(m_h) + u"h]:";
      ReqPrompt(p.c_str());
    } else if (m_state == 2) {
      ReqPrompt(RscTextOr(512, u"Height in pixels:"));
    } else if (m_state == 3) {
      ReqPrompt(RscTextOr(509, u"Image center [Send to Clipboard]:"));
    } else if (m_state == 4) {
      ReqPrompt(RscTextOr(510, u"Image edge [SHIFT = move]:"));
    }
    return IM_RTN_NOTHING;
  }

  // A size outside the range is asked again; it is never kept.
  void* OnSize(int32_t v) {
    if (!SizeOk(v)) {
      const std::u16string text = u"Each side is from 1 to " + Num(kMaxImageSide) + u" pixels.";
      MsgSlot(hCmdMgr, MSG_CmdMgrEcho, MpPtr(text.c_str()));
      // The state is unchanged, so the same side is asked for again.
      CmdMgrRunCmd(u"$REQINT");
      return IM_RTN_NOTHING;
    }
    if (m_state == 1) {
      // Held apart until the height is accepted, so m_w and m_h always change as a pair: 800, then
      // 600, sets both only at the second answer.
      m_newW = v;
      m_state = 2;
      CmdMgrRunCmd(u"$REQINT");
      return IM_RTN_NOTHING;
    }
    m_w = m_newW;
    m_h = v;
    OpenPopup(true);
    return IM_RTN_NOTHING;
  }

  // Enter means something different at each question: at the width it takes the session's size, at
  // the centre it copies the image to the clipboard and ends. In the other states the command just
  // ends, and an object not yet placed goes with it.
  void* OnBreak() {
    if (m_state == 1 && SizeOk(m_w) && SizeOk(m_h)) {
      OpenPopup(true);  // the session's size as it is
      return IM_RTN_NOTHING;
    }
    if (m_state == 3 && m_pImage) MsgSlot(hWinMgr, MSG_WMgrCopyImage, MpPtr(m_pImage));
    Release();
    return IM_RTN_NOTHING;
  }

  // The capture popup with the screen copy, which it takes over; false
  // when it could not open (the command has ended then).
 public:
  // When this returns false the command has released itself, so the caller must not use it again.
  bool OpenPopup(bool fixedSize) {
    m_state = 0;
    IBkImage* screen = m_pScreen;
    // Cleared before the call, because the popup owns the copy from then on and the destructor
    // must not release it too.
    m_pScreen = nullptr;
    // A popup that cannot open answers "cancelled" before it returns: that
    // answer is not the user's.
    m_bOpening = true;
    m_pPopup = MakePopupScrnCap(SCRNCAP_IMAGE, this, false, screen);
    m_bOpening = false;
    if (!m_pPopup) {
      Release();
      return false;
    }
    // Lets a second SCREENCAP find the open popup and retake the picture in it.
    g_popup = m_pPopup;
    m_pPopup->Msg(MSG_CtlSetDelNotify, MpPtr(this));
    if (fixedSize) {
      MSGS_CtlScrnCapSize s{m_w, m_h};
      m_pPopup->Msg(MSG_CtlScrnCapSize, MpPtr(&s));
    }
    return true;
  }

 private:
  void* OnDone(const MSGS_CtlScrnCapDone* r) {
    // Returning here keeps the command alive while OpenPopup is still running; OpenPopup itself
    // releases it when no popup came back.
    if (m_bOpening) return IM_RTN_NOTHING;
    // The popup answers before it goes (a popup closed from elsewhere says
    // first that it goes): it must not tell this command of its end, which
    // may come after the command has ended.
    if (m_pPopup) m_pPopup->Msg(MSG_CtlSetDelNotify, 0);
    m_pPopup = nullptr;
    g_popup = nullptr;
    // A cancelled capture, another kind of result or a missing image ends the command.
    if (!r || r->result != SCRNCAP_IMAGE || !r->value) {
      Release();
      return IM_RTN_NOTHING;
    }
    m_pImage = static_cast<IImage*>(r->value);
    auto* s = const_cast<SESSSETTINGS*>(cmdpeer::Settings());
    // The captured size goes into the session's own record, so the next SCREENCAPWH offers it. The
    // inner r is the image's raster, not the popup's answer.
    if (const IMGRASTER* r = m_pImage->ImgGetRaster(); s && r) {
      s->clipWidth = r->width;
      s->clipHeight = r->height;
    }
    m_state = 3;
    CmdMgrRunCmd(u"$REQPT3");
    return IM_RTN_NOTHING;
  }

  // The centre: an image object of the captured image, temporary until
  // its edge is given; a document that takes no images is said so and
  // another point is asked.
  void* OnCentre(const GPOINT3D* pt) {
    if (!pt || !m_pImage) {
      Release();
      return IM_RTN_NOTHING;
    }
    auto* doc = static_cast<IDocFile*>(pgp[hCsrDoc]);
    MSGS_CmdDocInvalid q{doc, static_cast<int32_t>(classcodes::kClassImageObj), 0, nullptr};
    // Zero means that the document takes image objects. Otherwise the state stays 3 and the image
    // is kept, so a point in another document can still succeed.
    if (!doc || AsInt(Msg(MSG_CmdDocInvalidEx, MpPtr(&q))) != 0) {
      MakeDlgAlert(RscTextOr(2000, u"Unable to complete command:"),
                   RscTextOr(2001, u"Unable to create entity in this type of document"), nullptr);
      CmdMgrRunCmd(u"$REQPT3");
      return IM_RTN_NOTHING;
    }
    // Comes after the check, so a refused point leaves no undo mark behind.
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    MSGS_DocFileMakeEntity mk{classcodes::kClassImageObj, nullptr};
    auto* obj = static_cast<IMObject*>(doc->Msg(MSG_DocFileMakeEntity, MpPtr(&mk)));
    if (!obj) {
      Msg(MSG_CmdError, MpPtr(RscTextOr(2001, u"Unable to create entity in this type of document")));
      return IM_RTN_NOTHING;
    }
    m_pObj = obj;
    m_pObjDoc = doc;
    pgp[hDynEnt] = obj;
    obj->Msg(MSG_DbSetTemp, MpBool(true));
    IMObject* image = m_pImage;
    m_pImage = nullptr;  // the object's now
    SetData(u"image", &image, ENTDATA_IMAGE);
    uint8_t local = 1;
    SetData(u"localcopy", &local, ENTDATA_BOOL);
    IStr* name = MakeStr(u"$screen.png");
    SetData(u"filename", &name, ENTDATA_FNAME);
    // The local reference is given back once the data is set; the name may be null.
    if (name) name->Release();
    // All three start at the centre point, so the image begins with no width and grows as the
    // mouse moves.
    m_origin = *pt;
    m_right = *pt;
    m_last = *pt;
    SetEnds();
    m_state = 4;
    CmdMgrRunCmd(u"$REQPT3");
    return IM_RTN_NOTHING;
  }

  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    if (m_state == 3 && r->gdraw) r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
    if (m_state != 4 || !m_pObj) return IM_RTN_NOTHING;
    const bool move = AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown));
    // m_mode starts at -1, so the first message always counts as a change and adds no step,
    // whichever way Shift is.
    const bool changed = m_mode != (move ? 1 : 0);
    m_mode = move ? 1 : 0;
    CaptureEdgeStep(move, changed, m_last, *r->pt, &m_origin, &m_right);
    // Updated even when no step was applied, so the next step is measured from the present point.
    m_last = *r->pt;
    SetEnds();
    MSGS_DocFileRedrawEnt d{m_pObj, 1};
    MsgTo(reinterpret_cast<IMObject*>(m_pObjDoc), MSG_DocFileRedrawEnt, MpPtr(&d));
    if (IGeoProc* gp = r->gdraw) {
      gp->Msg(MSG_GPSetLColor, MpU32(0xFFEE0000u));
      gp->Msg(MSG_GPSetFColor, MpU32(0xAFEE673Bu));
      GPOINT2D h{m_right.x, m_right.y};
      gp->Msg(MSG_GPDrawHandle, MpPtr(&h));
    }
    return IM_RTN_NOTHING;
  }

  void* OnEdge() {
    IMObject* obj = m_pObj;
    // Given up before the entity is added, so the destructor neither releases it nor clears the
    // slot that names it.
    m_pObj = nullptr;
    NewEntityAdded(obj, true);
    Release();
    return IM_RTN_NOTHING;
  }

  // The value is the address of the datum, for an image or a string the address of the pointer to
  // it, and it is needed only during the call.
  void SetData(const char16_t* name, void* value, int32_t type) {
    MSGS_MDMObjData d{m_pObj, name, value, type};
    MsgSlot(hMetadata, MSG_MDMObjSetData, MpPtr(&d));
  }
  // Both ends are written before the object is told once, so it never recomputes from a new origin
  // and an old edge.
  void SetEnds() {
    SetData(u"origin", &m_origin, ENTDATA_GPOINT3D);
    SetData(u"rightside", &m_right, ENTDATA_GPOINT3D);
    m_pObj->Msg(MSG_EntDataChanged, 0);
  }

  static std::u16string Num(int32_t v) {
    const std::string s = std::to_string(v);
    // Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit.
    return std::u16string(s.begin(), s.end());
  }

  IBkImage* m_pScreen;
  IImage* m_pImage = nullptr;
  IMObject* m_pObj = nullptr;  // the image object being placed
  IDocFile* m_pObjDoc = nullptr;
  GPOINT3D m_origin{}, m_right{}, m_last{};
  int32_t m_mode = -1;  // of the last cursor message: 1 move, 0 size
  IControl* m_pPopup = nullptr;
  // It is 0 when nothing is being asked, that is before and during the popup.
  int32_t m_state = 0;  // 1 width, 2 height, 3 centre, 4 edge
  int32_t m_w = 0, m_h = 0, m_newW = 0;
  bool m_bOpening = false;
};

}  // namespace

// Moves both ends, or only the edge along x. From last (10, 10) to (15, 12), moving adds 5 to x
// and 2 to y of both points, while sizing adds 5 to right->x alone.
void doccmd::CaptureEdgeStep(bool move, bool modeChanged, const GPOINT3D& last, const GPOINT3D& pt,
                             GPOINT3D* origin, GPOINT3D* right) {
  // When Shift has just been pressed or let go the step is dropped, so the change of mode does not
  // make the image jump.
  if (!modeChanged) {
    const GPOINT3D step{pt.x - last.x, pt.y - last.y, pt.z - last.z};
    if (move) {
      *origin = GPOINT3D{origin->x + step.x, origin->y + step.y, origin->z + step.z};
      *right = GPOINT3D{right->x + step.x, right->y + step.y, right->z + step.z};
    } else {
      right->x += step.x;
    }
  }
  // Done in both modes: the edge always stays level with the origin, so the image cannot tilt.
  right->y = origin->y;
  right->z = origin->z;
}

namespace {

// Gives back a run code when no command remains to run, the command when one does, and null when
// memory fails.
IMObject* StartScreenCap(bool askSize) {
  if (!askSize && g_popup) {
    g_popup->Msg(MSG_CtlScrnCapRetake, 0);
    return Code(CMDRUN_DONE);
  }
  // The screen is copied before the command exists, so neither its prompts nor its popup can be in
  // the picture.
  IBkImage* screen = MakeScreenCapture();
  if (!screen) return Code(CMDRUN_NOSVC);
  auto* cmd = new (std::nothrow) CCmdScreenCap(screen, askSize);
  if (!cmd) {
    // No command took the copy over, so it is still owned here.
    screen->Release();
    return nullptr;
  }
  // The command is already gone in this case, so a code is returned instead of its pointer.
  if (!askSize && !cmd->OpenPopup(false)) return Code(CMDRUN_DONE);
  return cmd;
}

constexpr MSGS_CmdMgrAddCmd kCommands[] = {
    {u"NEWDOC", []() -> IMObject* { return new (std::nothrow) CCmdNewDoc(); }},
    {u"EMAILDOC", StartCmdEMailDoc},
    {u"URLOPEN", StartCmdURLOpen},
    {u"URLCATALOG", StartCmdURLOpen},
    {u"URLPART", StartCmdURLPart},
    {u"BROWSER", StartCmdBrowser},
};
// These go into a separate tree, the one for transparent commands. The lambdas capture nothing,
// which lets them convert to plain function pointers in a constant table.
constexpr MSGS_CmdMgrAddCmd kTransparent[] = {
    {u"SCREENCAP", [] { return StartScreenCap(false); }},
    {u"SCREENCAPWH", [] { return StartScreenCap(true); }},
};

}  // namespace

IMObject* StartCmdBrowser() {
  // BROWSER needs a document in the current canvas; without one the refusal code is returned and
  // no command is made.
  if (!CanvasDoc()) return Code(CMDRUN_REFUSED);
  return new (std::nothrow) CCmdBrowser();
}

// Makes the command without a screen copy, a size question or a popup, so it stays in state 0
// until a capture answer reaches it.
IMObject* doccmd::MakeCaptureCmd() { return new (std::nothrow) CCmdScreenCap(nullptr, false); }

void RegisterDocCommands(INameTree* commands, INameTree* transparent) {
  // The starters are stored as untyped pointers, so whoever reads the tree must cast them back to
  // the same function type before calling.
  for (const MSGS_CmdMgrAddCmd& k : kCommands)
    commands->NameAdd(k.keyword, reinterpret_cast<void*>(k.starter));
  for (const MSGS_CmdMgrAddCmd& k : kTransparent)
    transparent->NameAdd(k.keyword, reinterpret_cast<void*>(k.starter));
}
