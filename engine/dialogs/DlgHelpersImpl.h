// What the engine's dialogs share: the framework's templates and texts, a
// host's children, grid cells, subscriptions and the alerts of the command
// manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnc.h"
#include "tarnc/MsgSend.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"
#include "tarne/StyleIB.h"
#include "tarne/Tables.h"
#include "tarnw.h"

namespace dlgpeer {

// The colour index of the grids' lines and background, and the control id
// of the popup a grid's cell opens.
constexpr uint32_t kGridColour = 61;
constexpr uint32_t kPopupId = 999;

// Takes back the cookie that a picker or the colour dialog answers with,
// out of those handed out; null when it is none of them.
template <class Cookie>
std::unique_ptr<Cookie> ClaimCookie(std::vector<std::unique_ptr<Cookie>>* cookies, void* cookie) {
  for (auto it = cookies->begin(); it != cookies->end(); ++it)
    if (it->get() == cookie) {
      std::unique_ptr<Cookie> c = std::move(*it);
      cookies->erase(it);
      return c;
    }
  return nullptr;
}

// A text or template of the framework's table; empty when it is missing.
std::u16string RscText(uint32_t item);
// The text with "%1" replaced by arg.
std::u16string Format1(const std::u16string& format, const char16_t* arg);
// Builds the framework template into a host owned by owner and runs it;
// null when the template is missing or cannot be built.
IDlgCtl* BuildDlg(IMObject* owner, uint32_t tpl);
IDlgCtl* BuildDlgText(IMObject* owner, const char16_t* text);
IControl* Child(IMObject* parent, uint32_t id);
// The text of resource string item, through the command manager's alert.
void Alert(uint32_t item);
// Subscribes to each event of the list on hSubscribe.
void SubscribeSys(IMObject* who, std::initializer_list<uint32_t> events);
void SubscribeDoc(IMObject* doc, IMObject* who, std::initializer_list<uint32_t> events);
void Unsubscribe(IMObject* list, IMObject* who);
// The row menu of a grid's cell button: menu number `menu` of the
// document's menu set, at the button, its choice answered to `answer`.
void PopupRowMenu(IControl* grid, IMObject* answer, const MSGS_GrdCellButton* at, IMObject* doc,
                  uint32_t menu);
// The document's path name, or an empty text.
const char16_t* DocPath(IMObject* doc);
// The name an object of the document's index answers, or null.
const char16_t* NameOfId(IMObject* doc, uint32_t id);
const char16_t* NameOf(IMObject* obj);

// A number in decimal, or in hexadecimal after "0x"; a text without digits
// reads as 0, and a larger number as 0xFFFFFFFF.
uint32_t ParseUInt(const std::u16string& text);

// Opens a selection popup (MakePopupSelR); tests put a recorder in its place.
using POPUPFN = IControl* (*)(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                              const char16_t* texts, void* data1, void* data2);
POPUPFN& PopupMaker();
// A popup at the mouse position.
IControl* OpenPopupAtMouse(uint32_t id, IMObject* answer, IControl* ref, const char16_t* texts, void* data1,
                           void* data2);

// Opens the colour selection (MakeDlgColorSelect); tests put a recorder in
// its place.
using COLORSELFN = IDialog* (*)(IMObject* doc, IMObject* target, uint32_t colour, void* user);
COLORSELFN& ColorSelectMaker();

// Grid helpers over the message protocol.
class Grid {
 public:
  explicit Grid(IControl* g = nullptr) : m_g(g) {}
  IControl* Ctl() const { return m_g; }
  explicit operator bool() const { return m_g != nullptr; }
  void Span(MSGID id, int32_t a, int32_t b) {
    MSGS_GrdSpan r{a, b};
    MsgTo(m_g, id, MpPtr(&r));
  }
  void Set(MSGID id, int32_t row, int32_t col, uint32_t v = 1) {
    MSGS_GrdInt r{row, col, v};
    MsgTo(m_g, id, MpPtr(&r));
  }
  void Text(int32_t row, int32_t col, const char16_t* t) {
    MSGS_GrdText r{row, col, t ? t : u""};
    MsgTo(m_g, MSG_GrdSetCellText, MpPtr(&r));
  }
  const char16_t* Get(int32_t row, int32_t col) {
    MSGS_GrdCell r{row, col};
    const auto* t = static_cast<const char16_t*>(MsgTo(m_g, MSG_GrdGetCellText, MpPtr(&r)));
    return t ? t : u"";
  }
  // Columns of these widths and a title row of read-only header cells.
  void Titles(std::initializer_list<std::pair<const char16_t*, int32_t>> cols);
  int32_t Append() {
    MSGS_GrdSpan r{-1, 1};
    return AsInt(MsgTo(m_g, MSG_GrdInsRows, MpPtr(&r)));
  }
  void Header(int32_t row, int32_t col) {
    Set(MSG_GrdSetCellReadOnly, row, col);
    Set(MSG_GrdSetCellHeader, row, col);
  }
  void Redraw() {
    if (m_g) m_g->CtlChanged(true);
  }
  void EndEdit() { MsgTo(m_g, MSG_GrdEndEdit); }

 private:
  IControl* m_g;
};

}  // namespace dlgpeer
