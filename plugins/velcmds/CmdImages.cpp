// Paste and image output: "PASTEOBJ" places what the clipboard holds (an
// image, a URL or a text) as a new object at the cursor; "WRIMGFILE" and
// "WRIMGCLIP" render picked entities, fitted to their extents, into an image
// of a chosen pixel size and write it to a file or put it on the clipboard.
#include <new>

#include "CmdEditImpl.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

namespace {

// The image size the commands accept per side.
constexpr int32_t kMinSide = 1;
// Both limits are inclusive and are tested in OnInt and again in Render. The alert text in OnInt
// spells out the same numbers and must change with them.
constexpr int32_t kMaxSide = 16384;

// Fetched anew on each call, and callers must check for null.
SESSSETTINGS* Settings() { return static_cast<SESSSETTINGS*>(MsgSlot(hSessionMgr, MSG_SessGetSettings)); }

// Waits for one point, hands the clipboard content to the document and ends. It owns the content
// until that hand-over.
class CCmdPasteObj final : public CCmd {
 public:
  CCmdPasteObj(IMObject* content, int32_t kind)
      : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()), m_content(content), m_kind(kind) {
    fRepeatable = true;
  }
  ~CCmdPasteObj() override {
    // Still set only when the command ends before the content was handed over, for example on an
    // abort.
    if (m_content) m_content->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(73);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && r->gdraw && r->pt)
          r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint2:
        return OnPoint();
    }
    VELCMD_PASS_ON();
  }

 private:
  // The object lands at the cursor, even when the point was typed.
  void* OnPoint() {
    MarkUndo();
    GPOINT3D pos{};
    // Without a cursor position the object goes to the origin, as pos starts at zero.
    if (const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[ppt3Csr])) pos = *csr;
    if (m_doc) {
      MSGS_DocFileMakeFromText r{&pos, m_content, m_kind, 0};
      // The document takes over the content with this message, so the member is cleared to keep
      // the destructor from releasing it a second time.
      m_content = nullptr;
      if (auto* obj = static_cast<IMObject*>(m_doc->Msg(MSG_DocFileMakeFromText, MpPtr(&r)))) {
        // The message may replace this with another object that does the drawing. It starts as the
        // new object itself, so an untouched value still redraws the right one, while null leads
        // to a repaint of the whole document.
        IMObject* drawn = obj;
        obj->Msg(MSG_EntChgDrawsObj, MpPtr(&drawn));
        if (drawn)
          RedrawEnt(m_doc, drawn, true);
        else
          Invalidate(m_doc);
        m_doc->Msg(MSG_DocFileSetChanged, 0);
      }
    }
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_doc;
  IMObject* m_content;
  int32_t m_kind;
};

// Collects a path (file output only), a width, a height and a selection set, then renders once and
// ends. Each accepted answer moves m_state on and runs the request for the next one, so state and
// request must change together.
class CCmdWriteImg final : public CCmd {
 public:
  explicit CCmdWriteImg(int32_t mode) : CCmd(CMDTYPE_NORMAL), m_mode(mode) {
    fRepeatable = true;
    ReadSize();
    // Clipboard output needs no path and starts at the width.
    m_state = mode == 1 ? 1 : 0;
  }
  ~CCmdWriteImg() override {
    if (m_set) m_set->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdDrawCsr:
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnText(MPARMPTR(const char16_t*));
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_DlgFileNameOk:
        // A path chosen in the dialog takes the same way as a typed one, including the expansion.
        if (const auto* r = MPARMPTR(const MSGS_DlgFileChosen*); r && r->path) return OnText(r->path);
        return IM_RTN_NOTHING;
      case MSG_CmdInt:
        return OnInt(MPARMINT);
      case MSG_CmdSelSet:
        return OnSelSet(MPARMPTR(ISelSet*));
    }
    VELCMD_PASS_ON();
  }

 private:
  // Without session settings the members keep their values, at first 500 by 400.
  void ReadSize() {
    if (const SESSSETTINGS* s = Settings()) {
      m_width = s->clipWidth;
      m_height = s->clipHeight;
    }
  }
  void* OnRestore() {
    switch (m_state) {
      case 0:
        ShowPromptText(RscTextOr(513, u"Save image to file[dialog]:"));
        break;
      case 1:
        // The prompt shows the present size because a break at this point accepts it.
        SvcStFormat(m_prompt, u"ii", RscTextOr(511, u"Width in pixels [%1w %2h]:"), m_width, m_height);
        ShowPromptText(m_prompt);
        break;
      case 2:
        ShowPromptText(RscTextOr(512, u"Height in pixels:"));
        break;
      default:
        ShowPrompt(67);
        break;
    }
    return IM_RTN_NOTHING;
  }
  void* OnText(const char16_t* text) {
    if (m_state != 0) return IM_RTN_NOTHING;
    // Empty text opens the dialog and leaves the state at 0, so that OnText still accepts the path
    // the dialog sends back.
    if (!text || !text[0]) {
      OpenDialog(static_cast<IDocFile*>(pgp[hCsrDoc]));
      return IM_RTN_NOTHING;
    }
    ExpandInto(text);
    m_state = 1;
    RunRequest(u"$REQINT");
    return IM_RTN_NOTHING;
  }
  void ExpandInto(const char16_t* text) {
    char16_t in[SVC_MAX_PATH] = {};
    for (uint32_t i = 0; i + 1 < SVC_MAX_PATH && text[i]; ++i) in[i] = text[i];
    MSGS_SvcExpandPath r{m_path, in};
    // If the expansion fails, the text is used as given. The whole buffer is copied, zeros
    // included, so nothing of an earlier path remains.
    if (!MsgSlot(hServices, MSG_SvcExpandPath, MpPtr(&r)))
      for (uint32_t i = 0; i < SVC_MAX_PATH; ++i) m_path[i] = in[i];
  }
  void OpenDialog(IDocFile* object) {
    MSGS_DMgrFileDlg r{this, nullptr, m_path, m_path, 2, &FilterIndex(), object};
    MsgSlot(hDocMgr, MSG_DMgrFileNameDlg, MpPtr(&r));
  }
  // A break means something different in each state: at the path it opens the dialog with a
  // default name, at the width it takes the stored size and skips the height, and later it ends
  // the command.
  void* OnBreak() {
    switch (m_state) {
      case 0:
        ExpandInto(u"$screen.png");
        OpenDialog(nullptr);
        return IM_RTN_NOTHING;
      case 1:
        ReadSize();
        m_state = 3;
        RunRequest(u"$REQPICKSS");
        return IM_RTN_NOTHING;
      default:
        Release();
        return IM_RTN_NOTHING;
    }
  }
  // A side outside 1 to 16,384 pixels is refused and asked again.
  void* OnInt(int32_t v) {
    if (m_state != 1 && m_state != 2) return IM_RTN_NOTHING;
    if (v < kMinSide || v > kMaxSide) {
      Alert(u"Image size", u"Each side of the image must be 1 to 16384 pixels.");
      RunRequest(u"$REQINT");
      return IM_RTN_NOTHING;
    }
    if (m_state == 1) {
      m_width = v;
      m_state = 2;
      RunRequest(u"$REQINT");
      return IM_RTN_NOTHING;
    }
    m_height = v;
    // The session size is stored only once both sides are accepted. Typing 800 for the width and
    // breaking off at the height leaves the old settings in place.
    if (SESSSETTINGS* s = Settings()) {
      s->clipWidth = m_width;
      s->clipHeight = m_height;
    }
    m_state = 3;
    RunRequest(u"$REQPICKSS");
    return IM_RTN_NOTHING;
  }
  void* OnSelSet(ISelSet* set) {
    if (m_set) m_set->Release();
    // The command takes over the set's reference and releases it in the destructor.
    m_set = set;
    // Fetched while the set is at hand, since the repaint follows whether or not the rendering
    // worked. A null set makes Render return false.
    IMObject* doc = m_set ? m_set->SSDoc() : nullptr;
    const bool ok = Render();
    if (!ok) {
      std::u16string text =
          m_mode == 1 ? u"The image could not be made." : u"The image could not be written to ";
      if (m_mode != 1) text += m_path;
      Alert(RscTextOr(2000, u"Unable to complete command:"), text.c_str());
    }
    Invalidate(doc);
    Release();
    return IM_RTN_NOTHING;
  }
  bool Render();

  // One index shared by all runs of the command. The dialog gets its address, so a value written
  // there is still present next time.
  static int32_t& FilterIndex() {
    static int32_t index = 0;
    return index;
  }

  // 0 asks for the path, 1 for the width, 2 for the height and 3 for the entities.
  int32_t m_state = 0;
  // 1 puts the image on the clipboard; 0 writes it to m_path.
  int32_t m_mode;
  int32_t m_width = 500;
  int32_t m_height = 400;
  char16_t m_path[SVC_MAX_PATH] = {};
  char16_t m_prompt[200] = {};
  ISelSet* m_set = nullptr;
};

// Walks the set twice: the first pass only gathers the extents, the second draws through a view
// set up from them.
bool CCmdWriteImg::Render() {
  if (!m_set) return false;
  // The size was checked when it was typed; the session file may hold any.
  if (m_width < kMinSide || m_width > kMaxSide || m_height < kMinSide || m_height > kMaxSide) return false;
  // Each object is made only if the one before it exists, so the single test of gp below also
  // covers the image and the draw object.
  MRef<IImage> image(MakeImage(static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height)));
  MRef<IDraw> draw(image ? MakeDraw(image.get()) : nullptr);
  MRef<IGeoProc> gp(draw ? MakeGDraw(nullptr) : nullptr);
  MRef<IGeoProc> ext(MakeGExtents());
  if (!gp || !ext) return false;
  // The corners are inclusive: 500 by 400 pixels gives 0, 0, 499, 399.
  const RECT rc{0, 0, m_width - 1, m_height - 1};
  MSGS_GPSetDevice dev{draw.get(), &rc, 125, 125};
  gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
  m_set->SSRestart();
  while (IMObject* e = m_set->SSNext()) e->Msg(MSG_EntDraw, MpPtr(ext.get()));
  GEXT3 box{};
  if (const auto* b = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0))) box = *b;
  MSGS_GPStdView sv{9, 0, &box, 0, {}};
  gp->Msg(MSG_GPStdView, MpPtr(&sv));
  image->Msg(MSG_ImgClear, 0);
  // This further clear applies to the clipboard image alone and has to come before the entities
  // are drawn.
  if (m_mode == 1) gp->Msg(MSG_GPClear, MpU32(0xFFFFFFFFu));
  const int32_t mode = draw->GetMode();
  draw->SetMode(1);
  // The extents pass left the set at its end; without the restart nothing would be drawn.
  m_set->SSRestart();
  while (IMObject* e = m_set->SSNext()) e->Msg(MSG_EntDraw, MpPtr(gp.get()));
  draw->SetMode(mode);
  if (m_mode == 1) {
    MsgSlot(hWinMgr, MSG_WMgrCopyImage, MpPtr(image.get()));
    return true;
  }
  return AsBool(image->Msg(MSG_ImgSaveFile, MpPtr(m_path)));
}

// Compares the first four characters, ignoring ASCII case: "HTTPS" matches, and so does any other
// word beginning with those letters. A null string does not match.
bool StartsWithHttp(IStr* s) {
  const char16_t* t = s ? s->StrPtr() : nullptr;
  if (!t) return false;
  const char16_t* want = u"http";
  for (int i = 0; i < 4; ++i) {
    char16_t c = t[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    // Also ends the loop for short text: in "ht" the terminator at index 2 differs from 't', so
    // nothing beyond it is read.
    if (c != want[i]) return false;
  }
  return true;
}

}  // namespace

// Tries image, URL and text in that order and takes the first one present, with kinds 1, 2 and 0.
// Text that begins with "http" is treated as a URL, kind 2.
IMObject* StartPasteObj() {
  IMObject* wm = pgp[hWinMgr];
  IMObject* content = nullptr;
  int32_t kind = 0;
  if ((content = static_cast<IMObject*>(MsgTo(wm, MSG_WMgrPasteImage)))) {
    kind = 1;
  } else if ((content = static_cast<IMObject*>(MsgTo(wm, MSG_WMgrPasteUrl)))) {
    kind = 2;
  } else if ((content = static_cast<IMObject*>(MsgTo(wm, MSG_WMgrPasteText)))) {
    kind = StartsWithHttp(static_cast<IStr*>(content)) ? 2 : 0;
  } else {
    // With nothing to paste, a status code goes back in place of a command pointer, so the caller
    // must not use it as an object.
    return reinterpret_cast<IMObject*>(CMDRUN_DONE);
  }
  auto* c = new (std::nothrow) CCmdPasteObj(content, kind);
  if (!c) {
    // No command exists to own the content, so its reference is dropped here.
    content->Release();
    return nullptr;
  }
  RunRequest(u"$REQPT2");
  return c;
}

IMObject* StartWriteImgFile() {
  auto* c = new (std::nothrow) CCmdWriteImg(0);
  if (!c) return nullptr;
  // Asks for text because mode 0 starts in the path state.
  RunRequest(u"$REQTEXT");
  return c;
}

IMObject* StartWriteImgClip() {
  auto* c = new (std::nothrow) CCmdWriteImg(1);
  if (!c) return nullptr;
  // Asks for a number because mode 1 starts in the width state.
  RunRequest(u"$REQINT");
  return c;
}

}  // namespace velcmds
