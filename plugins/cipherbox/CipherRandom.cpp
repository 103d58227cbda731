#include "CipherRandom.h"

namespace {

constexpr uint32_t kMixSteps = 4 * CCipherRandom::kWords;

uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

}  // namespace

CCipherRandom& CipherRandom() {
  static CCipherRandom gen;
  return gen;
}

void CCipherRandom::Seed(const uint8_t* seed, size_t length) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (uint32_t& w : m_state) w = 0;
  m_pos = 0;
  for (size_t i = 0; i < length; ++i) {
    uint32_t& w = m_state[i % kWords];
    w = (w ^ seed[i]) * 0x01000193u + uint32_t(i);
  }
  m_state[kWords - 1] ^= static_cast<uint32_t>(length);
  for (uint32_t i = 0; i < kMixSteps; ++i) Step();
}

uint32_t CCipherRandom::Next() {
  std::lock_guard<std::mutex> lock(m_lock);
  return Step();
}

uint32_t CCipherRandom::Step() {
  // A lagged additive recurrence over the 96 words; the constant keeps a
  // cleared state from staying zero, the final mix hides the linear state.
  uint32_t a = m_state[m_pos];
  uint32_t b = m_state[(m_pos + 61) % kWords];
  uint32_t c = m_state[(m_pos + kWords - 1) % kWords];
  uint32_t x = a + Rotl(b, 9) + (c ^ (c >> 11)) + 0x9E3779B9u;
  m_state[m_pos] = x;
  m_pos = (m_pos + 1) % kWords;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}
