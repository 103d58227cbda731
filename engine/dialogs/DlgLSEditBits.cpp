// The editor of a bit-pattern line style: the 32 bits of its dash pattern
// in a bit editor (the bits beyond the valid ones masked), its number of
// valid bits, repeats and pattern length, and a "Restore" of the record as
// it was when the editor opened. The style changes as the user edits.
#include <cstdlib>
#include <new>
#include <string>

#include "dialogs/DlgBaseImpl.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kTpl = 131;
constexpr uint32_t kNameId = 1601, kSampleId = 1602, kBitsId = 1603, kRestoreId = 1604;
constexpr uint32_t kPatternId = 1605, kValidId = 1606, kRepeatsId = 1607, kLengthId = 1608;

std::u16string Wide(const std::string& s) { return {s.begin(), s.end()}; }

class CDlgLSEditBits final : public CEngDlg {
 public:
  CDlgLSEditBits(IMObject* style, IMObject* caller, LSBITDATA* data)
      : m_pStyle(style), m_pCaller(caller), m_pData(data), m_restore(*data) {
    m_pStyle->Msg(MSG_LSSetEditFlag, MpBool(false));
  }

 private:
  void* OnRun(IDlgCtl* host) override {
    MSGS_WMgrPair pair{m_pCaller, host};
    ToSlot(hWinMgr, MSG_WMgrCloseListAdd, MpPtr(&pair));
    for (uint32_t id : {kNameId, kPatternId, kValidId, kRepeatsId, kLengthId, kRestoreId})
      if (IControl* c = Child(id)) c->CtlSetNotify(this);
    Refresh();
    return IM_RTN_NOTHING;
  }

  std::u16string EditText(uint32_t id) {
    const auto* t = static_cast<const char16_t*>(ToObj(Child(id), MSG_EditGetText));
    return t ? t : u"";
  }
  void TakeName() {
    if (m_pData->name) m_pData->name->StrSet(EditText(kNameId).c_str());
  }
  void Show(uint32_t id, const std::u16string& text) {
    ToObj(Child(id), MSG_EditSetText, MpPtr(text.c_str()));
  }

  void Refresh() {
    if (m_fFirst)
      m_fFirst = false;
    else
      TakeName();
    Show(kNameId, m_pData->name && m_pData->name->StrPtr() ? m_pData->name->StrPtr() : u"");
    ToObj(Child(kSampleId), MSG_ThumbSetSample, MpPtr(m_pStyle));
    if (IControl* bits = Child(kBitsId)) {
      MSGS_ThumbSetBits set{reinterpret_cast<uint8_t*>(&m_pData->pattern), 32, 1,
                            AsU32(m_pStyle->Msg(MSG_ThumbGetColor, 4)),
                            AsU32(m_pStyle->Msg(MSG_ThumbGetColor, 0))};
      bits->Msg(MSG_ThumbSetBits, MpPtr(&set));
      bits->CtlSetNotify(this);
      bits->Msg(MSG_ThumbBitsReversed, 0);
      const int32_t valid = m_pData->validBits;
      m_mask = valid >= 32 ? 0 : valid <= 0 ? 0xFFFFFFFFu : 0xFFFFFFFFu >> valid;
      bits->Msg(MSG_ThumbSetBitMask, MpPtr(&m_mask));
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", m_pData->pattern);
    Show(kPatternId, Wide(hex));
    Show(kValidId, Wide(std::to_string(m_pData->validBits)));
    Show(kRepeatsId, Wide(std::to_string(m_pData->repeats)));
    char len[32];
    std::snprintf(len, sizeof len, "%g", static_cast<double>(m_pData->length));
    Show(kLengthId, Wide(len));
  }

  void Redraw() {
    for (uint32_t id : {kSampleId, kBitsId, kNameId, kPatternId, kValidId, kRepeatsId, kLengthId})
      if (IControl* c = Child(id)) c->CtlChanged(true);
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EditCommit:
        return OnCommit(MPARMPTR(const MSGS_EditText*));
      case MSG_ThumbRefresh:
        Refresh();
        Redraw();
        return IM_RTN_NOTHING;
      case MSG_BtnNotify:
        if (const auto* b = MPARMPTR(const MSGS_BtnNotify*);
            b && b->state && b->id == static_cast<int32_t>(kRestoreId)) {
          *m_pData = m_restore;
          Refresh();
          Redraw();
        }
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnCommit(const MSGS_EditText* r) {
    if (!r || !r->edit) return IM_RTN_NOTHING;
    const std::u16string text = r->text ? r->text : u"";
    if (r->edit == Child(kNameId)) {
      if (m_pData->name) m_pData->name->StrSet(text.c_str());
      ToSlot(hWinMgr, MSG_WMgrSetFocusCtl, 0);
    } else if (r->edit == Child(kPatternId)) {
      m_pData->pattern = ParseUInt(text);
    } else if (r->edit == Child(kValidId)) {
      const uint32_t v = ParseUInt(text);
      m_pData->validBits = v == 0 || v > 32 ? m_restore.validBits : static_cast<int32_t>(v);
    } else if (r->edit == Child(kRepeatsId)) {
      const uint32_t v = ParseUInt(text);
      m_pData->repeats = v == 0 || v > 8 ? m_restore.repeats : static_cast<int32_t>(v);
    } else if (r->edit == Child(kLengthId)) {
      std::string narrow(text.begin(), text.end());
      char* end = nullptr;
      const double v = std::strtod(narrow.c_str(), &end);
      if (end != narrow.c_str() && v > 0) m_pData->length = static_cast<float>(v);
    } else {
      return IM_RTN_NOTHING;
    }
    Refresh();
    Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    MSGS_WMgrPair pair{m_pCaller, m_pHost};
    ToSlot(hWinMgr, MSG_WMgrCloseListRemove, MpPtr(&pair));
    TakeName();
    ToObj(m_pCaller, MSG_ThumbRefresh, MpPtr(m_pStyle));
    m_pStyle->Msg(MSG_LSSetEditFlag, MpBool(true));
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pStyle;
  IMObject* m_pCaller;
  LSBITDATA* m_pData;
  LSBITDATA m_restore;
  uint32_t m_mask = 0;
  bool m_fFirst = true;
};

}  // namespace

IDialog* MakeDlgLSEditBitPattern(ILStyleIB* style, IMObject* caller) {
  auto* data = style ? static_cast<LSBITDATA*>(style->Msg(MSG_LSGetData, 0)) : nullptr;
  if (!data) return nullptr;
  auto* d = new (std::nothrow) CDlgLSEditBits(style, caller, data);
  if (!d) return nullptr;
  if (!BuildDlg(d, kTpl)) {
    d->Release();
    return nullptr;
  }
  return d;
}
