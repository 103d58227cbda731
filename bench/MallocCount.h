// Every heap block of the process, the libraries' included, is counted at
// malloc, calloc and realloc (operator new, strings and arrays all come
// through them), so that a benchmark can report its allocations or show that
// its loop makes none. Under the address sanitizer, which owns malloc,
// nothing is counted. The definitions replace the C library's: include this
// from the one source file of a benchmark program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mallocs {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCounting = false;
#else
constexpr bool kCounting = true;
#endif

inline std::atomic<uint64_t> g_count{0};
inline std::atomic<uint64_t> g_bytes{0};

// The blocks taken so far.
inline uint64_t Count() { return g_count.load(std::memory_order_relaxed); }
// The bytes asked for so far.
inline uint64_t Bytes() { return g_bytes.load(std::memory_order_relaxed); }

}  // namespace mallocs

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* malloc(size_t n) {
  mallocs::g_count.fetch_add(1, std::memory_order_relaxed);
  mallocs::g_bytes.fetch_add(n, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t k) {
  mallocs::g_count.fetch_add(1, std::memory_order_relaxed);
  mallocs::g_bytes.fetch_add(n * k, std::memory_order_relaxed);
  return __libc_calloc(n, k);
}
void* realloc(void* p, size_t n) {
  mallocs::g_count.fetch_add(1, std::memory_order_relaxed);
  mallocs::g_bytes.fetch_add(n, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
#endif
