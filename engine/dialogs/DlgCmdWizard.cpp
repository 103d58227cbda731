// The command wizard: a developer's tool that writes the source skeleton of
// an interactive command to "%Documents/cmdwizardtemp.txt" and opens it.
#include <filesystem>
#include <new>

#include "dialogs/CmdWizardImpl.h"
#include "dialogs/DlgBaseImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Str.h"

using namespace dlgpeer;

namespace {

// Collects the description of a command and turns it into a text file. OnRun fills a grid with one
// row per state, and OnCell and OnPopup store the picked request, cursor and right-click setting
// in m_c as they change. Names, prompts, class name and comment are read only when Generate runs,
// which then writes the text and has the document manager open it. Grid rows count from 1 and
// m_c.states from 0, so each access subtracts one.
constexpr uint32_t kWizardTpl = 129;
constexpr uint32_t kWizardGridId = 600, kClassId = 601, kCommentId = 602, kGenerateId = 604;
constexpr const char16_t* kOutput = u"%Documents/cmdwizardtemp.txt";

// Converts UTF-16 to UTF-8, joining a surrogate pair into one code point first: D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
std::string WizardUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example, U+00E9 becomes C3 A9: the top bits go into the lead byte and the low six into
      // the next.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class CDlgCmdWizard final : public CEngDlg {
 private:
  void* OnRun(IDlgCtl* host) override {
    m_grid = Grid(Child(kWizardGridId));
    if (IControl* b = Child(kGenerateId)) b->CtlSetNotify(this);
    if (!m_grid) return IM_RTN_NOTHING;
    m_grid.Ctl()->CtlSetNotify(this);
    m_grid.Ctl()->CtlSetBkColor(host->CtlGetBkColor());
    m_grid.Titles({{u"state", 50},
                   {u"Name", 100},
                   {u"Request", 120},
                   {u"Cursor", 120},
                   {u"Prompt", 200},
                   {u"Allow right click", 50}});
    for (int32_t r = 1; r <= kWizStates; ++r) {
      m_grid.Append();
      const int32_t n = r - 1;
      // Builds the label digit by digit, so state 12 is "1" followed by "2"; this works up to
      // state 19.
      const std::u16string number = n < 10 ? std::u16string(1, static_cast<char16_t>(u'0' + n))
                                           : u"1" + std::u16string(1, static_cast<char16_t>(u'0' + n - 10));
      m_grid.Text(r, 0, number.c_str());
      m_grid.Header(r, 0);
      m_grid.Set(MSG_GrdSetCellFlag16, r, 0);
      // The dash is only the cell's text; the state in m_c keeps its initial request until one is
      // picked.
      m_grid.Text(r, 2, u"-");
      m_grid.Set(MSG_GrdSetCellAction, r, 2);
      m_grid.Text(r, 3, u"-");
      m_grid.Set(MSG_GrdSetCellAction, r, 3);
      m_grid.Text(r, 5, u"no");
      m_grid.Set(MSG_GrdSetCellAction, r, 5);
    }
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      case MSG_BtnNotify:
        if (const auto* b = MPARMPTR(const MSGS_BtnNotify*);
            b && b->state && b->id == static_cast<int32_t>(kGenerateId))
          Generate();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    // The row is checked here because it indexes m_c.states directly below.
    if (!r || !m_grid || r->grid != m_grid.Ctl() || r->row < 1 || r->row > kWizStates) return IM_RTN_NOTHING;
    WizState& s = m_c.states[r->row - 1];
    // Column and row travel through the popup as pointer-sized values and come back in OnPopup as
    // data1 and data2.
    void* col = reinterpret_cast<void*>(static_cast<intptr_t>(r->column));
    void* row = reinterpret_cast<void*>(static_cast<intptr_t>(r->row));
    if (r->column == 2 || r->column == 3) {
      // Held in a member so that the text passed to the popup is still there after this method
      // returns.
      m_list = r->column == 2 ? WizRequestList() : WizCursorList();
      if (IControl* p = OpenPopupAtMouse(kPopupId, this, m_grid.Ctl(), m_list.c_str(), col, row))
        p->Msg(MSG_CtlSetPopupTitle,
               MpPtr(r->column == 2 ? WizRequestKeyword(s.request) : WizCursorName(s.cursor)));
    } else if (r->column == 5) {
      s.rightClick = !s.rightClick;
      m_grid.Text(r->row, 5, s.rightClick ? u"yes" : u"no");
      m_grid.Redraw();
    }
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    // Choices count from 1, so anything lower picks nothing; choice 3 becomes list index 2.
    if (!r || r->choice < 1) return IM_RTN_NOTHING;
    const auto col = static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data1));
    const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data2));
    if (row < 1 || row > kWizStates) return IM_RTN_NOTHING;
    WizState& s = m_c.states[row - 1];
    const int32_t n = r->choice - 1;
    // The index is checked against the list of its own column before it is stored, since m_c later
    // feeds the generator.
    if (col == 2 && n < WizRequestCount()) {
      s.request = n;
      m_grid.Text(row, 2, WizRequestKeyword(n));
    } else if (col == 3 && n < WizCursorCount()) {
      s.cursor = n;
      m_grid.Text(row, 3, WizCursorName(n));
    }
    m_grid.Redraw();
    return IM_RTN_NOTHING;
  }

  // A missing control or a null text gives an empty string.
  static std::u16string EditText(IControl* e) {
    const auto* t = e ? static_cast<const char16_t*>(e->Msg(MSG_EditGetText, 0)) : nullptr;
    return t ? t : u"";
  }

  void Generate() {
    m_c.className = EditText(Child(kClassId));
    m_c.comment = EditText(Child(kCommentId));
    // Columns 1 and 4 are typed by the user and never stored by OnCell, so the grid is their only
    // source.
    for (int32_t r = 1; r <= kWizStates; ++r) {
      m_c.states[r - 1].name = m_grid.Get(r, 1);
      m_c.states[r - 1].prompt = m_grid.Get(r, 4);
    }
    IStr* out = MakeStr();
    if (!out) return;
    out->StrSet(WizGenerate(m_c).c_str());
    auto* svc = GPObj<IServices>(hServices);
    char16_t path[SVC_MAX_PATH] = {};
    if (svc && svc->SvcExpandPath(path, kOutput)) {
      std::error_code ec;
      // The error code overload does not throw; whether the folder is usable shows in the result
      // of the write below.
      std::filesystem::create_directories(std::filesystem::path(WizardUtf8(path)).parent_path(), ec);
      // The document is opened only once the file has been written.
      if (svc->SvcWriteTextFile(path, out)) {
        MSGS_DMgrOpenDoc open{path, nullptr, 1};
        MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&open));
      }
    }
    out->Release();
  }

  void* OnEnd(MPPTR) override {
    m_grid.EndEdit();
    Release();
    return IM_RTN_NOTHING;
  }

  Grid m_grid;
  WizChoices m_c;
  std::u16string m_list;  // the open popup's items
};

}  // namespace

IDialog* MakeDlgCmdWizard() {
  auto* d = new (std::nothrow) CDlgCmdWizard();
  if (!d) return nullptr;
  if (!BuildDlg(d, kWizardTpl)) {
    d->Release();
    return nullptr;
  }
  return d;
}

void* StartCmdWizard() {
  // The pointer is not kept: the dialog releases itself in OnEnd. The answer is 1 whether or not
  // it could be made.
  MakeDlgCmdWizard();
  return RtnInt(1);
}
