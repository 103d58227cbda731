// The editor of a bit-pattern line style: the 32 bits of its dash pattern
// in a bit editor (the bits beyond the valid ones masked), its number of
// valid bits, repeats and pattern length, and a "Restore" of the record as
// it was when the editor opened. The style changes as the user edits.
#include <cstdlib>
#include <new>
#include <string>

#include "dialogs/StyleEditImpl.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"

using namespace dlgpeer;

namespace {

// Edits an LSBITDATA record in place, so each accepted entry reaches the style's own data at once.
// The constructor copies the record first and clears the style's edit flag; AfterEnd sets the flag
// again. RefreshKind carries the record out to the controls, and OnCommitKind carries typed text
// back into it. Restore and the bit editor's refresh both report through Changed().
constexpr uint32_t kLSBitsTpl = 131;
constexpr uint32_t kLSBitsId = 1603, kLSRestoreId = 1604;
constexpr uint32_t kPatternId = 1605, kValidId = 1606, kRepeatsId = 1607, kLengthId = 1608;

class CDlgLSEditBits final : public CStyleEdit {
 public:
  CDlgLSEditBits(IMObject* style, IMObject* caller, LSBITDATA* data)
      : CStyleEdit(style, caller, data->name), m_pData(data), m_restore(*data) {
    m_pStyle->Msg(MSG_LSSetEditFlag, MpBool(false));
  }

 private:
  void Setup() override { Notify({kPatternId, kValidId, kRepeatsId, kLengthId, kLSRestoreId}); }

  void RefreshKind() override {
    if (IControl* bits = Child(kLSBitsId)) {
      MSGS_ThumbSetBits set{reinterpret_cast<uint8_t*>(&m_pData->pattern), 32, 1,
                            AsU32(m_pStyle->Msg(MSG_ThumbGetColor, 4)),
                            AsU32(m_pStyle->Msg(MSG_ThumbGetColor, 0))};
      bits->Msg(MSG_ThumbSetBits, MpPtr(&set));
      bits->CtlSetNotify(this);
      bits->Msg(MSG_ThumbBitsReversed, 0);
      const int32_t valid = m_pData->validBits;
      // Masked bits are the low ones: 12 valid bits give 0xFFFFFFFF >> 12 = 0x000FFFFF. The two
      // ends are chosen apart because shifting a 32-bit value by 32 or more, or by a negative
      // count, is undefined.
      m_mask = valid >= 32 ? 0 : valid <= 0 ? 0xFFFFFFFFu : 0xFFFFFFFFu >> valid;
      bits->Msg(MSG_ThumbSetBitMask, MpPtr(&m_mask));
    }
    Show(kPatternId, HexText(m_pData->pattern));
    Show(kValidId, NumText(m_pData->validBits));
    Show(kRepeatsId, NumText(m_pData->repeats));
    Show(kLengthId, NumText(m_pData->length));
  }

  void RedrawKind() override { Redraw({kLSBitsId, kPatternId, kValidId, kRepeatsId, kLengthId}); }
  void OnThumbRefresh() override { Changed(); }

  void OnButton(int32_t id) override {
    if (id != static_cast<int32_t>(kLSRestoreId)) return;
    *m_pData = m_restore;
    Changed();
  }

  bool OnCommitKind(IControl* edit, const std::u16string& text) override {
    if (edit == Child(kPatternId)) {
      m_pData->pattern = ParseUInt(text);
    } else if (edit == Child(kValidId)) {
      const uint32_t v = ParseUInt(text);
      // Only 1 to 32 is taken. Anything else, text without digits included, goes back to the count
      // at opening, not to the last one: opened with 16 and changed to 24, an entry of 40 gives
      // 16.
      m_pData->validBits = v == 0 || v > 32 ? m_restore.validBits : static_cast<int32_t>(v);
    } else if (edit == Child(kRepeatsId)) {
      const uint32_t v = ParseUInt(text);
      m_pData->repeats = v == 0 || v > 8 ? m_restore.repeats : static_cast<int32_t>(v);
    } else if (edit == Child(kLengthId)) {
      std::string narrow(text.begin(), text.end());
      char* end = nullptr;
      const double v = std::strtod(narrow.c_str(), &end);
      // An entry with no leading number, a zero or a negative one leaves the length alone; "3mm"
      // is read as 3.
      if (end != narrow.c_str() && v > 0) m_pData->length = static_cast<float>(v);
    } else {
      return false;
    }
    // A refused entry also ends here: true says the edit is one of these four, not that its text
    // was used.
    return true;
  }

  void AfterEnd() override { m_pStyle->Msg(MSG_LSSetEditFlag, MpBool(true)); }

  LSBITDATA* m_pData;
  // Held by value, so edits through m_pData cannot reach it.
  LSBITDATA m_restore;
  uint32_t m_mask = 0;
};

}  // namespace

IDialog* MakeDlgLSEditBitPattern(ILStyleIB* style, IMObject* caller) {
  auto* data = style ? static_cast<LSBITDATA*>(style->Msg(MSG_LSGetData, 0)) : nullptr;
  return data ? MakeEngDlg<CDlgLSEditBits>(kLSBitsTpl, static_cast<IMObject*>(style), caller, data) : nullptr;
}
