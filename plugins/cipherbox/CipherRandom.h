// The service's seeded generator of 32-bit words: the same seed gives the
// same sequence. It makes no keys; those come from the kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

class CCipherRandom {
 public:
  static constexpr uint32_t kWords = 96;

  void Seed(const uint8_t* seed, size_t length);
  uint32_t Next();

 private:
  uint32_t Step();  // with the lock held

  std::mutex m_lock;
  uint32_t m_state[kWords] = {};
  uint32_t m_pos = 0;
};

// The one generator of the process.
CCipherRandom& CipherRandom();
