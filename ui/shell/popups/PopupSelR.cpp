// The selection list of texts given at once, centred on a point, with the
// current value marked.
#include <new>

#include "shell/popups/PopupImpl.h"
#include "shell/popups/PopupRowsImpl.h"

namespace {

// Lets the user pick one text from a list and sends the choice to the answer object as a number
// counted from 1, or 0 when a key dismisses the list. The constructor splits and measures the
// texts, Open places the window around the point, and mouse messages move m_hot until a release on
// a text answers. The current value arrives separately through MSG_CtlSetPopupTitle, and rows are
// compared with it here, ignoring case, to set the check mark. m_fClosing shuts out further input
// once the close has begun.
bool PopupSelRSameText(const char16_t* a, const char16_t* b) {
  auto* svc = GPObj<IServices>(hServices);
  return svc && a && b && svc->SvcStrICmp(a, b) == 0;
}

}  // namespace

CPopupSelR::CPopupSelR(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                       const char16_t* texts, void* data1, void* data2)
    : CControl(nullptr, id), m_answer(answer), m_data1(data1), m_data2(data2) {
  popup::EndTooltip();
  m_measure = popup::MeasureDraw(ref);
  popup::ScreenPoint(ref, x, y, &m_x, &m_y);
  // The texts lie one behind another, each with its own terminator, and an empty one ends the
  // list: A, B and then an empty text make two rows.
  for (const char16_t* t = texts; t && *t; t += std::char_traits<char16_t>::length(t) + 1) {
    m_texts.push_back(t);
    const SIZE sz = popup::Extent(m_measure, t);
    if (sz.cx > m_widest) {
      m_widest = sz.cx;
      m_rowH = static_cast<int32_t>(sz.cy * 1.3);
    }
  }
  m_count = static_cast<int32_t>(m_texts.size());
}

CPopupSelR::~CPopupSelR() {
  popup::EndTooltip();
  popup::EndCaptureOf(this);
}

void CPopupSelR::Open() {
  if (m_count == 0) return;
  m_rowH += 10;
  m_w = m_widest + 38;
  m_h = m_count * m_rowH + 2;
  m_x -= m_w / 2;
  m_y -= m_h / 2;
  // The point lies on text count / 2 + 1: the middle one, or the lower of the
  // two middle ones.
  if (m_count % 2 == 0) m_y -= m_rowH / 2;
  popup::FitToMonitor(&m_x, &m_y, &m_w, &m_h);
  m_window = popup::OpenWindow(Ctl(), m_x, m_y, m_w, m_h, 9, 2);
  if (!m_window) return;
  // Highlights the row at the window's middle, taken from the height after fitting: 61 / 30 is row
  // 2 for those four texts.
  m_hot = (m_h / 2) / m_rowH;
  popup::Capture(Ctl());
}

const char16_t* CPopupSelR::Text(int32_t row) const {
  return row >= 0 && row < m_count ? m_texts[static_cast<size_t>(row)] : nullptr;
}

void* CPopupSelR::Msg(MSGDISPATCH) {
  // The answer object may let go of the list while it handles the answer, so the list holds itself
  // until the message is done.
  const auto hold = MRef<IMObject>::Share(this);
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_POPUP);
    case MSG_WinCloseDone:
      return OnCloseDone();
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey();
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlEndPopup:
      return OnEndPopup();
    case MSG_CtlSetPopupTitle:
      return OnSetTitle(MPARMPTR(const char16_t*));
  }
  MSGFWDBASE(CControl);
}

void CPopupSelR::Answer(int32_t choice) {
  MSGS_CtlPopupSelDone r{choice, m_data1, m_data2, static_cast<int32_t>(m_nId)};
  if (m_answer) m_answer->Msg(MSG_CtlPopupSelDone, MpPtr(&r));
}

// Whatever the key, the list is dismissed with 0, which no row can give.
void* CPopupSelR::OnKey() {
  if (m_fClosing) return IM_RTN_NOTHING;
  Answer(0);
  return OnEndPopup();
}

void* CPopupSelR::OnEndPopup() {
  // Makes a second end request harmless, such as one sent by the answer object while it is being
  // told the choice.
  if (m_fClosing) return IM_RTN_NOTHING;
  m_fClosing = true;
  popup::Capture(nullptr);
  if (m_window) m_window->Msg(MSG_WinCloseAnimated, MpPtr(this));
  return IM_RTN_NOTHING;
}

void* CPopupSelR::OnCloseDone() {
  popup::CloseListWindow(m_window);
  return IM_RTN_NOTHING;
}

// The value is cut to what its buffer holds.
void* CPopupSelR::OnSetTitle(const char16_t* text) {
  // A null text clears the value, so no row is marked.
  size_t n = 0;
  for (; text && text[n] && n + 1 < std::size(m_value); ++n) m_value[n] = text[n];
  m_value[n] = 0;
  OnDraw();
  if (m_window) m_window->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}

void* CPopupSelR::OnMouse(const MOUSEPKT* p) {
  if (!p || m_fClosing) return IM_RTN_NOTHING;
  popup::SetCursor(WMCSR_ARROW);
  const int32_t kind = p->kind;
  if (kind != MOUSE_LUP && (kind < MOUSE_RUP || kind > MOUSE_RDRAG)) return IM_RTN_NOTHING;
  if (p->y < m_rcOuter.top || p->y > m_rcOuter.bottom) return OnEndPopup();
  const int32_t row = m_rowH > 0 ? (p->y - m_rcOuter.top) / m_rowH : -1;
  if (row != m_hot) {
    m_hot = row;
    OnDraw();
    if (m_window) m_window->Msg(MSG_WinRefresh, 0);
  }
  // The height has 2 pixels beyond the rows, so the row can be one past the last: with three rows
  // of 30, an offset of 91 gives row 3, for which Text returns null and nothing is chosen.
  if ((kind == MOUSE_LUP || kind == MOUSE_RUP) && Text(row)) {
    Answer(row + 1);
    OnEndPopup();
  }
  return IM_RTN_NOTHING;
}

void* CPopupSelR::OnDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  // Rows start right at the outer top, as OnMouse counts them: with rows of 30 the first covers
  // offsets 0 to 29.
  popup::RowPainter rows(Ctl(), m_rcOuter, m_rowH, 0, -1);
  for (int32_t r = 0; r < m_count; ++r) {
    const char16_t* text = Text(r);
    rows.Row(r == m_hot ? 1 : 0, nullptr, text, nullptr, PopupSelRSameText(text, m_value));
  }
  rows.Finish();
  return IM_RTN_NOTHING;
}

IControl* MakePopupSelR(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                        const char16_t* texts, void* data1, void* data2) {
  if (!answer || !texts) return nullptr;
  auto* p = new (std::nothrow) CPopupSelR(id, answer, ref, x, y, texts, data1, data2);
  if (!p) return nullptr;
  p->Open();
  // Without a window (no texts, or none could be made) nothing would ever
  // release the list.
  if (!p->Window()) {
    p->Release();
    return nullptr;
  }
  return p->Ctl();
}
