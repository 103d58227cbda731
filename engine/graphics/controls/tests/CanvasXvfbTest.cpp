// The canvas on X11: an Xvfb server, a document window holding a canvas
// whose stand-in view draws one entity, real pointer moves and a click from
// xdotool. The click runs the entity's left-click action (a script, allowed
// once through the trust gate) and hovering shows its tooltip.
#include <functional>
#include <string>

#include "Xvfb.h"
#include "controls/TooltipImpl.h"
#include "tarne.h"
#include "tarnw_testkit/MenuWindowX11Impl.h"

namespace canvas_xvfb_test {

namespace {

// The entity's box in the canvas, in device pixels.
constexpr int32_t kX0 = 120, kY0 = 90, kX1 = 200, kY1 = 140;

bool Inside(double x, double y) { return x >= kX0 && x <= kX1 && y >= kY0 && y <= kY1; }

class Answering : public IMObject {
 public:
  std::function<void*(MSGID, MPPTR)> answer;
  void* Msg(MSGDISPATCH) override { return answer ? answer(idMsg, mp) : nullptr; }
  void Release() override {}
};

class Entity final : public CDbEntity {
 public:
  Entity() : CDbEntity(nullptr, nullptr) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(0x60002);
    return CDbEntity::Msg(idMsg, mp);
  }
};

class CanvasOnX11 : public shelltest::MenuWindowOnX11 {
 protected:
  void SetUp() override {
    Start(u"9 canvas\n1,-2,0,File,,\n2,0,0,Open,,OPEN;\n");
    if (HasFatalFailure()) return;
    TrustGateReset();
    TrustGateSetAsker(&asker);
    asker.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_TrustAsk) return nullptr;
      question = reinterpret_cast<const TRUSTASK*>(mp)->text;
      return RtnInt(16 + TRUSTCHOICE_ONCE);
    };
    entity = new Entity();
    MakeAtrEvent(entity->Ent(), EVENT_LCLICK, ACTION_RUNSCRIPT, u"REDRAW;", nullptr);
    MakeAtrTooltip(entity->Ent(), u"Cooling valve");

    // The view draws the entity as a filled box and maps device pixels to
    // world units one to one.
    gdraw.answer = [](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_GPDevToWorld3) {
        const auto* r = reinterpret_cast<const MSGS_GPDevToWorld3*>(mp);
        *r->out = GPOINT3D{static_cast<double>(r->in->x), static_cast<double>(r->in->y), 0};
        return RtnBool(true);
      }
      return nullptr;
    };
    view.answer = [this](MSGID id, MPPTR) -> void* {
      if (id == 26626) return &gdraw;  // the view's processor
      if (id == 26625) {               // regenerate: draw the drawing
        if (auto* d = static_cast<IDraw*>(canvas->CtlGetDraw())) {
          d->SetFillColor(0xFF2060C0u);
          d->FillRect(kX0, kY0, kX1, kY1);
          ++drawn;
        }
      }
      return nullptr;
    };
    // The running command: tooltips on, and the entity under the cursor.
    cmd.answer = [this](MSGID id, MPPTR) -> void* {
      if (id == 3358) return RtnBool(true);
      if (id == 3408) {
        const auto* p = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
        return Inside(p->x, p->y) ? static_cast<IMObject*>(entity) : nullptr;
      }
      return nullptr;
    };
    // The command manager hands a left press over the entity to it.
    cmdMgr.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_CtlMouse) return nullptr;
      auto* pkt = reinterpret_cast<MOUSEPKT*>(mp);
      if (pkt->kind == MOUSE_LDOWN && Inside(pkt->x, pkt->y))
        clicked = AsBool(entity->Msg(MSG_EntLeftClick, mp));
      return nullptr;
    };
    scripts.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_ScriptRunText && mp) ran.emplace_back(reinterpret_cast<const char16_t*>(mp));
      return nullptr;
    };
    savedCmd = pgp[hCurCmd];
    savedMgr = pgp[hCmdMgr];
    pgp[hCurCmd] = &cmd;
    pgp[hCmdMgr] = &cmdMgr;

    canvas = MakeCanvas(host->Ctl(), 60);
    ASSERT_NE(canvas, nullptr);
    CTRLLOC all{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    canvas->CtlSetLoc(&all);
    canvas->Msg(MSG_CnvSetView, MpPtr(&view));
    host->Msg(MSG_WinLayout, 0);
    host->Msg(MSG_WinDraw, 0);
    pgp[hActiveWin] = host;
    PumpUntil([&] { return drawn > 0; }, 300);
  }

  void TearDown() override {
    if (canvas) canvas->Msg(MSG_DocFileViewClosed, 0);  // the view goes before the window
    pgp[hCurCmd] = savedCmd;
    pgp[hCmdMgr] = savedMgr;
    TrustGateSetAsker(nullptr);
    TrustGateReset();
    MenuWindowOnX11::TearDown();
    if (entity) entity->Release();
  }

  bool MoveTo(int32_t x, int32_t y) {
    const RECT r = *canvas->CtlGetRect();
    int32_t pt[2] = {r.left + x, r.top + y};
    MSGS_WMgrPoint conv{host->Ctl(), pt};
    pgp[hWinMgr]->Msg(MSG_WMgrToScreen, MpPtr(&conv));
    return xvfb.Xdotool({"mousemove", std::to_string(pt[0]), std::to_string(pt[1])});
  }

  Answering asker, gdraw, view, cmd, cmdMgr;
  IMObject* savedCmd = nullptr;
  IMObject* savedMgr = nullptr;
  Entity* entity = nullptr;
  IControl* canvas = nullptr;
  int drawn = 0;
  bool clicked = false;
  std::u16string question;
  std::vector<std::u16string> ran;  // the script texts, copied while they live
};

TEST_F(CanvasOnX11, ClickRunsTheActionAndHoverShowsTheTooltip) {
  ASSERT_GT(drawn, 0) << "the canvas drew its view";
  // A click beside the entity runs nothing.
  ASSERT_TRUE(MoveTo(20, 20));
  PumpUntil([] { return true; }, 50);
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([] { return true; }, 100);
  EXPECT_EQ(scripts.Count(MSG_ScriptRunText), 0);

  // On the entity: the cursor context follows the pointer, the click runs
  // the script after the one question that showed its text.
  ASSERT_TRUE(MoveTo(150, 110));
  PumpUntil([] {
    const auto* p = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
    return p && Inside(p->x, p->y);
  });
  EXPECT_EQ(pgp[hCsrView], static_cast<IMObject*>(&view));
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([&] { return scripts.Count(MSG_ScriptRunText) > 0; });
  ASSERT_EQ(scripts.Count(MSG_ScriptRunText), 1);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], u"REDRAW;");
  EXPECT_TRUE(clicked);
  EXPECT_NE(question.find(u"REDRAW;"), std::u16string::npos);

  // Resting on the entity shows its tooltip in a window of its own.
  ASSERT_TRUE(MoveTo(151, 111));
  PumpUntil([] { return dynamic_cast<CTooltip*>(pgp[hTooltip]) != nullptr; }, 0);
  auto* tip = dynamic_cast<CTooltip*>(pgp[hTooltip]);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::u16string(tip->Text()->StrPtr()), u"Cooling valve");
  ASSERT_NE(tip->Window(), nullptr);
  EXPECT_TRUE(shell::Host()->IsVisible(static_cast<wplat::WinId>(tip->Window()->WinGetHwnd())));
}

}  // namespace

}  // namespace canvas_xvfb_test
