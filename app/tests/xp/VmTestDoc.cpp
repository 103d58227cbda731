// A plug-in for the installed program's tests: it registers the document
// type ".vmtest" with the document manager while it is being loaded, as the
// drawing database does for drawings. A document of the type is a text file
// whose first line is a colour, "RRGGBB"; its window shows the file's name as
// its title and the colour as its background.
#include <cstdio>
#include <new>
#include <string>

#include "tarnc.h"
#include "tarnw.h"

namespace {

constexpr uint32_t kModuleId = 4300;

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
  return out;
}

// The document's view: fills its window with the document's colour.
class CTestView : public CControl {
 public:
  CTestView(IControl* window, uint32_t colour) : CControl(window, 100), m_colour(colour) {
    CTRLLOC all{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    Ctl()->CtlSetLoc(&all);
    // The newest view takes the keys, as a drawing's canvas would.
    pgp[hFocusObj] = this;
  }
  ~CTestView() override {
    if (pgp[hFocusObj] == this) pgp[hFocusObj] = nullptr;
  }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlDraw) {
      auto* draw = static_cast<IDraw*>(Ctl()->CtlGetDraw());
      const RECT* r = Ctl()->CtlGetRect();
      if (draw && r) {
        draw->SetFillColor(m_colour);
        draw->FillRect(r->left, r->top, r->right, r->bottom);
      }
    }
    return CControl::Msg(idMsg, mp);
  }

 private:
  uint32_t m_colour;
};

class CTestDoc : public CDbObject {
 public:
  explicit CTestDoc(const char16_t* path) : CDbObject(GPObj(hDocumentList), 4096), m_path(path) {
    // The colour the file names; grey when it names none.
    unsigned rgb = 0x808080;
    if (std::FILE* f = std::fopen(Narrow(path).c_str(), "rb")) {
      if (std::fscanf(f, "%6x", &rgb) != 1) rgb = 0x808080;
      std::fclose(f);
    }
    // Colour values keep red in the lowest byte.
    m_colour = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }

  // Its window, made through the document manager at the placement asked.
  bool OpenWindow(WINPLACE* placement) {
    IMObject* dm = pgp[hDocMgr];
    MSGS_DMgrMakeDocWindow r{placement, reinterpret_cast<IDocFile*>(static_cast<IMObject*>(this))};
    auto* win = dm ? static_cast<IWindow*>(dm->Msg(MSG_DMgrMakeDocWindow, MpPtr(&r))) : nullptr;
    if (!win) return false;
    const size_t slash = m_path.find_last_of(u'/');
    const std::u16string name = slash == std::u16string::npos ? m_path : m_path.substr(slash + 1);
    win->Msg(MSG_WinSetTitle, MpPtr(name.c_str()));
    new (std::nothrow) CTestView(reinterpret_cast<IControl*>(static_cast<IMObject*>(win)), m_colour);
    win->Msg(MSG_CtlSetDelNotify, MpPtr(static_cast<IMObject*>(this)));
    win->Msg(MSG_WinOpen, 0);
    m_viewed = true;
    return true;
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(DBOT_LISTED | 0x67);
      case MSG_DocFileGetPath:
        return const_cast<char16_t*>(m_path.c_str());
      case MSG_DocFileLoadViews:
        return RtnBool(true);
      case MSG_DocFileViewCount:
        // Its one view is its window: while that is open the document is
        // one the user works in, and the program opens no empty main window.
        return RtnInt(m_viewed ? 1 : 0);
      case MSG_DocFileSaveViews:
      case MSG_DocFileSavePrior:
      case MSG_DocFileAskSave:  // never modified: nothing to ask
        return IM_RTN_NOTHING;
      case MSG_CtlDeleted:
        // Its one window went: the document is closed.
        m_viewed = false;
        if (IMObject* dm = pgp[hDocMgr]) dm->Msg(MSG_DMgrDocClosed, MpPtr(static_cast<IMObject*>(this)));
        return IM_RTN_NOTHING;
      case MSG_DocFileRelease:
        Release();
        return IM_RTN_NOTHING;
    }
    MSGFWDBASE(CDbObject);
  }

 private:
  std::u16string m_path;
  uint32_t m_colour = 0;
  bool m_viewed = false;
};

class CTestDocType : public CDbObject {
 public:
  CTestDocType() : CDbObject(GPObj(hXPList), kModuleId) {
    if (IMObject* xp = pgp[hXPMgr]) xp->Msg(MSG_XPRegisterBase, MpU32(kModuleId));
    if (IMObject* dm = pgp[hDocMgr]) {
      MSGS_DMgrAddDocType r{
          this, u".vmtest", u"drawings", u"Velmora", u"Velmora test documents (.vmtest)", DOCTYPE_NATIVE};
      dm->Msg(MSG_DMgrAddDocType, MpPtr(&r));
    }
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(DBOT_LISTED | 0x10);
      case MSG_DMgrOwnerOpen: {
        const auto* r = MPARMPTR(const MSGS_DMgrOwnerOpen*);
        return r ? Open(r->path, r->placement) : nullptr;
      }
    }
    MSGFWDBASE(CDbObject);
  }

 private:
  static void* Open(const char16_t* path, WINPLACE* placement) {
    if (!path) return nullptr;
    auto* doc = new (std::nothrow) CTestDoc(path);
    if (!doc) return nullptr;
    if (!doc->OpenWindow(placement)) {
      doc->Release();
      return nullptr;
    }
    return static_cast<IMObject*>(doc);
  }
};

__attribute__((constructor)) void OnLoad() {
  GetGPAdr();
  if (GPObj(hXPList)) new (std::nothrow) CTestDocType;  // the list holds it
}

}  // namespace
