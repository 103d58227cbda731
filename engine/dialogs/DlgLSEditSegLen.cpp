// The editor of a segment-length line style: its pattern length, and its
// dash and gap lengths as lines of text that "Update" (and the end of the
// editor) reads back; "Undo" brings back the list and length it opened with.
#include <new>

#include "dialogs/StyleEditImpl.h"
#include "tarnc/Array.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Str.h"
#include "tarne/StyleIB.h"
#include "tarnw/MLText.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kSegLenTpl = 135;
constexpr uint32_t kTextId = 1603, kSegLengthId = 1604, kUndoId = 1605, kUpdateId = 1606;

class CDlgLSEditSegLen final : public CStyleEdit {
 public:
  CDlgLSEditSegLen(IMObject* style, IMObject* caller, LSSEGDATA* data)
      : CStyleEdit(style, caller, data->name),
        m_pData(data),
        m_pUndo(data->segments ? data->segments->ArDup() : nullptr),
        m_undoLength(data->length),
        m_pText(MakeStr()) {
    m_pStyle->Msg(MSG_LSSetEditFlag, MpBool(false));
  }
  ~CDlgLSEditSegLen() override {
    if (m_pUndo) m_pUndo->Release();
    if (m_pText) m_pText->Release();
  }

 private:
  void Setup() override {
    Notify({kSegLengthId, kUndoId, kUpdateId});
    MsgTo(Child(kTextId), MSG_MLSetText, MpPtr(m_pText));
  }

  void RefreshKind() override {
    Show(kSegLengthId, NumText(m_pData->length));
    if (!m_pText) return;
    m_pText->StrSet(u"");
    IArray* segs = m_pData->segments;
    const uint32_t n = segs ? segs->ArCount() : 0;
    for (uint32_t i = 0; i < n; ++i) {
      const double v = *static_cast<const float*>(segs->ArAt(i));
      m_pText->StrAppendNum(&v);
      m_pText->StrAppend(u"\n");
    }
  }

  void RedrawKind() override { Redraw({kSegLengthId, kTextId}); }
  void OnThumbRefresh() override { Changed(); }

  bool OnCommitKind(IControl* edit, const std::u16string& text) override {
    if (edit != Child(kSegLengthId)) return false;
    IStr* work = MakeStr();
    if (!work) return false;
    work->StrSet(text.c_str());
    work->StrRewind();
    double v = 0;
    if (work->StrParseReal(&v) && v > 0) m_pData->length = static_cast<float>(v);
    work->Release();
    return true;
  }

  // The numbers of the text, in order, become the segment list.
  void ReadText() {
    IArray* segs = m_pData->segments;
    if (!segs || !m_pText) return;
    segs->ArClear();
    m_pText->StrRewind();
    for (double v = 0; m_pText->StrParseReal(&v);) {
      const float f = static_cast<float>(v);
      segs->ArAppend(&f, 1);
    }
  }

  void OnButton(int32_t id) override {
    if (id == static_cast<int32_t>(kUpdateId)) {
      ReadText();
    } else if (id == static_cast<int32_t>(kUndoId)) {
      m_pData->length = static_cast<float>(m_undoLength);
      if (IArray* copy = m_pUndo ? m_pUndo->ArDup() : nullptr) {
        if (m_pData->segments) m_pData->segments->Release();
        m_pData->segments = copy;
      }
    } else {
      return;
    }
    Changed();
  }

  void BeforeEnd() override {
    ReadText();
    // The text edit outlives the editor by a message or two: it keeps no
    // pointer to the text this editor frees.
    MsgTo(Child(kTextId), MSG_MLSetText, 0);
  }
  void AfterEnd() override { m_pStyle->Msg(MSG_LSSetEditFlag, MpBool(true)); }

  LSSEGDATA* m_pData;
  IArray* m_pUndo;
  double m_undoLength;
  IStr* m_pText;
};

}  // namespace

IDialog* MakeDlgLSEditSegLen(ILStyleIB* style, IMObject* caller) {
  auto* data = style ? static_cast<LSSEGDATA*>(style->Msg(MSG_LSGetData, 0)) : nullptr;
  return data ? MakeEngDlg<CDlgLSEditSegLen>(kSegLenTpl, static_cast<IMObject*>(style), caller, data)
              : nullptr;
}
