// SHA-1 blocks over the processor's SHA instructions. Only this file is
// compiled for them; Sha1BlocksNi answers it when the processor has them.
#include "Sha1Impl.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

// Enables the instructions for the marked function only. HasShaNi stays unmarked, since it has to
// run on processors that lack them.
#define SHANI_FN __attribute__((target("sha,sse4.1,ssse3")))

namespace {

// Four rounds: the message words of this group join the rotated A of the
// group before (sha1nexte), then sha1rnds4 runs the rounds with the
// function and constant of round group i / 5.
#define SHANI_ROUNDS(i)                                                                            \
  do {                                                                                             \
    __m128i w_;                                                                                    \
    if ((i) < 4) {                                                                                 \
      w_ = msg[(i)&3];                                                                             \
    } else {                                                                                       \
      w_ = _mm_sha1msg2_epu32(                                                                     \
          _mm_xor_si128(_mm_sha1msg1_epu32(msg[((i)-4) & 3], msg[((i)-3) & 3]), msg[((i)-2) & 3]), \
          msg[((i)-1) & 3]);                                                                       \
      msg[(i)&3] = w_;                                                                             \
    }                                                                                              \
    __m128i e_ = (i) == 0 ? _mm_add_epi32(e0, w_) : _mm_sha1nexte_epu32(prev, w_);                 \
    prev = abcd;                                                                                   \
    abcd = _mm_sha1rnds4_epu32(abcd, e_, (i) / 5);                                                 \
  } while (0)

SHANI_FN void BlocksNi(uint32_t st[5], const uint8_t* p, size_t blocks) {
  // Reverses all 16 bytes of a load. This turns the big-endian words into native ones and also
  // puts the first word in the top lane, where the SHA instructions expect it.
  const __m128i kSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  // 0x1B reverses the four lanes, so that A stands in the top one.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(st)), 0x1B);
  // E sits alone in the top lane, so adding it to the first message words changes only the first
  // of them.
  __m128i e0 = _mm_set_epi32(static_cast<int>(st[4]), 0, 0, 0);
  for (; blocks; --blocks, p += 64) {
    const __m128i abcdSave = abcd, e0Save = e0;
    __m128i msg[4];
    for (int i = 0; i < 4; ++i)
      msg[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), kSwap);
    __m128i prev = abcd;
    // Groups 0 to 3 use the loaded words, and later ones derive four new words from the ring:
    // group 4 replaces msg[0] with words 16 to 19. The groups are written out because the round
    // selector must be a compile-time constant; i / 5 gives 0 for groups 0 to 4 and 3 for groups
    // 15 to 19.
    SHANI_ROUNDS(0);
    SHANI_ROUNDS(1);
    SHANI_ROUNDS(2);
    SHANI_ROUNDS(3);
    SHANI_ROUNDS(4);
    SHANI_ROUNDS(5);
    SHANI_ROUNDS(6);
    SHANI_ROUNDS(7);
    SHANI_ROUNDS(8);
    SHANI_ROUNDS(9);
    SHANI_ROUNDS(10);
    SHANI_ROUNDS(11);
    SHANI_ROUNDS(12);
    SHANI_ROUNDS(13);
    SHANI_ROUNDS(14);
    SHANI_ROUNDS(15);
    SHANI_ROUNDS(16);
    SHANI_ROUNDS(17);
    SHANI_ROUNDS(18);
    SHANI_ROUNDS(19);
    // prev holds the state before the last four rounds. Its A, rotated by 30, is the final E, and
    // this instruction adds the saved E to it in one step.
    e0 = _mm_sha1nexte_epu32(prev, e0Save);
    abcd = _mm_add_epi32(abcd, abcdSave);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(st), _mm_shuffle_epi32(abcd, 0x1B));
  st[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

bool HasShaNi() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  // Both flags are taken out now because the next query overwrites the registers.
  const bool ssse3 = c & bit_SSSE3, sse41 = c & bit_SSE4_1;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & bit_SHA);
}

}  // namespace

Sha1BlockFn Sha1BlocksNi() {
  // The processor is asked once; initialization of a local static is thread-safe.
  static const bool has = HasShaNi();
  return has ? BlocksNi : nullptr;
}

#else

// On other architectures the null answer makes the callers choose the portable code.
Sha1BlockFn Sha1BlocksNi() { return nullptr; }

#endif
