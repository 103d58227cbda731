// The about dialog: the program's picture, title, version and build date.
#include <new>
#include <string>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnc/Image.h"
#include "tarnc/Svc.h"
#include "tarnc/SystemM.h"
#include "tarnc/XPMgr.h"
#include "tarnw/Button.h"
#include "tarnw/Label.h"

namespace {

constexpr uint32_t kTemplate = 111;
constexpr uint32_t kPicture = 500, kVersion = 512, kDate = 513, kOk = 598;
constexpr uint32_t kDefaultImage = 19;
constexpr uint32_t kVersionLabel = 403;

// The title by the application's product flags: the last row whose bits
// are set wins.
struct TITLEROW {
  uint32_t flags;  // 0: always
  uint32_t text;
};
constexpr TITLEROW kTitles[] = {{0, 428}, {1, 425}, {4, 426}};

// CDlgStd is given its address, and MakeDlgAbout returns this dialog, while it is set, instead of
// making another.
IDialog* g_open = nullptr;

// Null when the object asked is absent, so callers can test the text alone.
const char16_t* Text(IMObject* from, MSGID id) {
  return from ? static_cast<const char16_t*>(from->Msg(id, 0)) : nullptr;
}

class CDlgAbout final : public CDlgStd {
 public:
  CDlgAbout() : CDlgStd(&g_open) {}

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgSetTitle:
        // The title goes straight to the host, so the message does nothing while there is none.
        if (m_pHost) {
          m_pHost->DlgSetTitle(MPARMPTR(const char16_t*));
          m_pHost->CtlChanged(true);
        }
        return IM_RTN_NOTHING;
      case MSG_CtlKey:
        return OnCloseKey(static_cast<uint32_t>(mp));
    }
    return IM_RTN_IGNORED;
  }

  void* OnRun(IDlgCtl* host) override {
    ShowPicture();
    // Starts with the first row, whose zero flags make the loop skip it. If the tests for 1 and 4
    // both succeed, the later row wins and the title is text 426.
    uint32_t title = kTitles[0].text;
    if (IMObject* sys = pgp[hSystemM])
      for (const TITLEROW& row : kTitles)
        if (row.flags && AsBool(sys->Msg(MSG_SysTestProductFlags, MpU32(row.flags)))) title = row.text;
    if (const char16_t* t = DlgRscText(title)) host->DlgSetTitle(t);

    // Joined from the label and the application's version text. Either may be absent: the other is
    // then shown alone, and the label is set even if both are.
    std::u16string version;
    if (const char16_t* v = DlgRscText(kVersionLabel)) version = v;
    if (const char16_t* v = Text(pgp[hApplication], MSG_SysGetVersionText)) version += v;
    SetLabel(kVersion, version.c_str());
    // Without a build date the label keeps what the template gave it.
    if (const char16_t* d = Text(pgp[hXPMgr], MSG_XPGetBuildDate)) SetLabel(kDate, d);
    if (IControl* ok = DlgChild(host, kOk)) ok->CtlSetNotify(this);
    TakeKeys();
    return IM_RTN_NOTHING;
  }

  // "%RscPath/program.png", else the framework's picture.
  void ShowPicture() {
    IControl* pic = DlgChild(m_pHost, kPicture);
    if (!pic) return;
    IImage* image = nullptr;
    if (auto* svc = GPObj<IServices>(hServices)) {
      char16_t path[SVC_MAX_PATH] = {};
      // If the path can't be expanded or no image is made from it, image stays null and the
      // resource picture below is used.
      if (svc->SvcExpandPath(path, u"%RscPath/program.png")) image = MakeImage(path);
    }
    if (image) {
      pic->Msg(MSG_BtnSetImage, MpPtr(image));  // the control keeps a copy
      // Gives up this method's own reference, which the control does not need.
      image->Release();
      return;
    }
    // The picture from the resource manager is borrowed, so unlike the one made above it is not
    // released.
    if (IMObject* rsc = pgp[hRscMgr])
      if (auto* img = static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(kDefaultImage))))
        pic->Msg(MSG_BtnSetImage, MpPtr(img));
  }

  void SetLabel(uint32_t id, const char16_t* text) {
    // A template without this label is accepted, and the text is dropped.
    if (IControl* l = DlgChild(m_pHost, id)) l->Msg(MSG_LblSetText, MpPtr(text));
  }
};

}  // namespace

// A second request while the dialog is open returns the same object, so two callers may hold one
// dialog.
IDialog* MakeDlgAbout() {
  if (g_open) return g_open;
  return DlgMakeStd<CDlgAbout>(kTemplate);
}
