// The direct line-style renderer: a dash source made from a raw line-style
// record rather than a style table.
#include <cmath>
#include <cstring>
#include <new>

#include "tarne/GeoProc.h"
#include "tarne/StyleIB.h"

namespace {

// Record layout: scale at 10 (float), length count at 14 (16 bits), a kept
// 16-bit value at 48, the lengths (floats) from 50.
constexpr size_t kLStyleHeaderBytes = 48;
constexpr size_t kScaleAt = 10;
constexpr size_t kCountAt = 14;
constexpr size_t kValueAt = 48;
constexpr size_t kLengthsAt = 50;
// The renderer's storage holds this many lengths; a record that names more
// gives the first 65.
constexpr uint32_t kMaxLengths = 65;

class CGDirectLStyle final : public ILStyleIB {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPSetStyleDoc:
        m_pStyleDoc = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_LSSetData:
        return OnSetData(MPARMPTR(const uint8_t*));
      case MSG_LSNextDash:
        return OnNextDash(MPARMPTR(const MSGS_LSNextDash*));
      case MSG_LSIsDashed:
        return RtnBool(m_nLengths != 0);
      default:
        return IM_RTN_NOTHING;
    }
  }

 private:
  void* OnSetData(const uint8_t* rec) {
    if (!rec) return IM_RTN_NOTHING;
    std::memcpy(m_header, rec, kLStyleHeaderBytes);
    std::memcpy(&m_value, rec + kValueAt, sizeof m_value);
    uint16_t n;
    std::memcpy(&n, rec + kCountAt, sizeof n);
    m_nLengths = n < kMaxLengths ? n : kMaxLengths;
    std::memcpy(m_lengths, rec + kLengthsAt, m_nLengths * sizeof(float));
    float scale;
    std::memcpy(&scale, rec + kScaleAt, sizeof scale);
    // A scale that is not a number would stall the renderer's dash walk.
    m_scale = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    m_nPen = 1;
    m_nNext = 0;
    m_nRemaining = m_nLengths;
    return IM_RTN_NOTHING;
  }

  // Moves t to the end of the next dash or gap; the answer is the pen state
  // of the piece just passed.
  void* OnNextDash(const MSGS_LSNextDash* r) {
    if (!r || !r->t || !r->length) return IM_RTN_NOTHING;
    double& t = *r->t;
    if (t == 0) {
      m_nPen = 1;
      m_nRemaining = 0;
    }
    if (m_nRemaining == 0) {
      m_nPen = 1;
      m_nNext = 0;
      m_nRemaining = m_nLengths;
      if (m_nLengths == 0) {
        t = 1;
        return RtnInt(m_nPen);
      }
    }
    const float d = static_cast<float>(m_lengths[m_nNext] * m_scale / *r->length);
    ++m_nNext;
    --m_nRemaining;
    // A piece that is not a positive number ends the line as one piece.
    if (static_cast<float>(1 - t) <= d || !(d > 0)) {
      t = 1;
      return RtnInt(m_nPen);
    }
    t += d;
    const int32_t pen = m_nPen;
    m_nPen = m_nPen == 1 ? 0 : 1;
    return RtnInt(pen);
  }

  IMObject* m_pStyleDoc = nullptr;  // kept, not used
  uint8_t m_header[kLStyleHeaderBytes] = {};
  uint16_t m_value = 0;
  float m_lengths[kMaxLengths] = {};
  uint32_t m_nLengths = 0;
  double m_scale = 1.0;
  int32_t m_nPen = 1;
  uint32_t m_nRemaining = 0;
  uint32_t m_nNext = 0;
};

}  // namespace

ILStyleIB* MakeCGDirectLStyle() { return new (std::nothrow) CGDirectLStyle; }
