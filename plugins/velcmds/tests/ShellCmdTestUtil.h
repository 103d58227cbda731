// The drawing commands with the window framework on the headless back end:
// the dialogs they open are built from the plug-in's own templates, and the
// test answers them as their controls would.
#pragma once

#include <cstdlib>
#include <string>

#include "tarne/Dialogs.h"
#include "tarnw/Button.h"
#include "tarnw/Edit.h"
#include "tarnw/WinApp.h"
#include "tests/EditCmdTestUtil.h"

namespace vctest {

class ShellCmdTest : public EditCmdTest {
 protected:
  // The framework with its window manager on the headless back end, in
  // place of the console system of the other command tests.
  static void SetUpTestSuite() {
    GetGPAdr();
    InitGPPtrs();
    ::unsetenv("DISPLAY");
    static int instance;
    ASSERT_EQ(InitWinLib(&instance, nullptr, nullptr, 0, u"velcmds_tests"), WINAPP_STARTED);
    ASSERT_TRUE(LoadDefaultResources());
    RegisterMakers();
  }
  static void TearDownTestSuite() { EndWinLib(); }
  void SetUp() override {
    EditCmdTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string path = std::string(VELMORA_SOURCE_DIR) + "/resources/rsc/velcmds.rsc";
    auto* rsc = GPObj<IRscMgr>(hRscMgr);
    ASSERT_TRUE(rsc && rsc->RscLoadFile(veldb::FromUtf8(path).c_str())) << path;
  }
  void TearDown() override {
    CloseAlert();
    EditCmdTest::TearDown();
    Pump();
  }
  // An alert is a dialog of the window manager here: it is ended, not
  // released. True when one was open.
  bool CloseAlert() {
    IMObject* a = pgp[hCurAlert];
    if (!a) return false;
    if (auto* host = static_cast<IDlgCtl*>(a->Msg(MSG_DlgGetCtl, 0))) host->CtlReqDlgEnd();
    Pump();
    pgp[hCurAlert] = nullptr;
    return true;
  }

  void Pump() {
    for (int i = 0; i < 4; ++i) pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
  }
  // The control with the key focus: the dialog's name field or list.
  IControl* Focus() { return AsControl(static_cast<IMObject*>(pgp[hWinMgr]->Msg(MSG_WMgrGetFocusCtl, 0))); }
  // The open dialog: what its focused control notifies.
  IDialog* Dialog() {
    IControl* c = Focus();
    return c ? static_cast<IDialog*>(c->CtlGetNotify()) : nullptr;
  }
  void Press(IDialog* d, int32_t id) {
    MSGS_BtnNotify down{id, nullptr, 1}, up{id, nullptr, 0};
    d->Msg(MSG_BtnNotify, MpPtr(&down));
    d->Msg(MSG_BtnNotify, MpPtr(&up));
    Pump();
  }
  // The name typed into the field, then Enter (0) or a button.
  void Answer(const char16_t* name, int32_t button) {
    IDialog* d = Dialog();
    ASSERT_NE(d, nullptr) << "the dialog's field has the focus";
    IControl* edit = Focus();
    edit->Msg(MSG_EditSetText, MpPtr(name));
    if (button) {
      Press(d, button);
      return;
    }
    MSGS_EditText enter{name, edit};
    d->Msg(MSG_EditCommit, MpPtr(&enter));
    Pump();
  }
};

}  // namespace vctest
