#include "entities/EntityHeap.h"

#include <sys/mman.h>

#include <mutex>
#include <new>

namespace veldb {
namespace {

constexpr size_t kClasses = EntityHeap::kLargest / EntityHeap::kGrain;

struct FreeBlock {
  FreeBlock* next;
};

// The head of each slab; its blocks follow.
struct Slab {
  Slab* prev = nullptr;  // in its class's list of slabs with room
  Slab* next = nullptr;
  FreeBlock* free = nullptr;  // blocks given back
  size_t bump = 0;            // offset of the first block never given out
  size_t live = 0;
  size_t blockSize = 0;
  bool listed = false;
};

constexpr size_t kFirstBlock =
    (sizeof(Slab) + EntityHeap::kGrain - 1) / EntityHeap::kGrain * EntityHeap::kGrain;

size_t WholeSlabs(size_t n) { return (n + EntityHeap::kSlab - 1) & ~(EntityHeap::kSlab - 1); }

// Slabs are mapped whole, on their own alignment: a slab is a run of
// large pages and nothing else.
void* MapSlabs(size_t n) {
  if (n == 0 || n > (SIZE_MAX >> 1)) return nullptr;
  const size_t length = WholeSlabs(n);
  const size_t span = length + EntityHeap::kSlab;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = (at + EntityHeap::kSlab - 1) & ~(uintptr_t{EntityHeap::kSlab} - 1);
  if (start > at) ::munmap(p, start - at);
  if (const uintptr_t end = start + length; end < at + span)
    ::munmap(reinterpret_cast<void*>(end), at + span - end);
  // Only advice: without large pages the slab works the same.
  ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void* MapSlab() { return MapSlabs(EntityHeap::kSlab); }

struct State {
  std::mutex lock;
  Slab* room[kClasses] = {};  // slabs with a free block, per class
  size_t slabs = 0;
  // Empty slabs kept for the next blocks; their bytes may be gone (below),
  // so they are listed here rather than in themselves.
  void* spare[EntityHeap::kSpareSlabs] = {};
  size_t spares = 0;
};

State& Heap() {
  static State s;
  return s;
}

void List(Slab** head, Slab* s) {
  s->prev = nullptr;
  s->next = *head;
  if (*head) (*head)->prev = s;
  *head = s;
  s->listed = true;
}

void Unlist(Slab** head, Slab* s) {
  if (s->prev) s->prev->next = s->next;
  if (s->next) s->next->prev = s->prev;
  if (*head == s) *head = s->next;
  s->prev = s->next = nullptr;
  s->listed = false;
}

bool Full(const Slab* s) { return !s->free && s->bump + s->blockSize > EntityHeap::kSlab; }

Slab* NewSlab(State& h, size_t blockSize) {
  void* p = h.spares ? h.spare[--h.spares] : MapSlab();
  if (!p) return nullptr;
  auto* s = new (p) Slab;
  s->bump = kFirstBlock;
  s->blockSize = blockSize;
  return s;
}

size_t ClassOf(size_t n) { return n == 0 ? 0 : (n - 1) / EntityHeap::kGrain; }

}  // namespace

void* EntityHeap::Alloc(size_t n) noexcept {
  if (n > kLargest) return ::operator new(n, std::nothrow);
  const size_t c = ClassOf(n);
  State& h = Heap();
  std::lock_guard<std::mutex> guard(h.lock);
  Slab* s = h.room[c];
  if (!s) {
    s = NewSlab(h, (c + 1) * kGrain);
    if (!s) return nullptr;
    ++h.slabs;
    List(&h.room[c], s);
  }
  void* p;
  if (s->free) {
    p = s->free;
    s->free = s->free->next;
  } else {
    p = reinterpret_cast<uint8_t*>(s) + s->bump;
    s->bump += s->blockSize;
  }
  ++s->live;
  if (Full(s)) Unlist(&h.room[c], s);
  return p;
}

void EntityHeap::Free(void* p, size_t n) noexcept {
  if (!p) return;
  if (n > kLargest) {
    ::operator delete(p);
    return;
  }
  const size_t c = ClassOf(n);
  State& h = Heap();
  std::lock_guard<std::mutex> guard(h.lock);
  auto* s = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kSlab} - 1));
  auto* b = static_cast<FreeBlock*>(p);
  b->next = s->free;
  s->free = b;
  if (--s->live == 0) {
    if (s->listed) Unlist(&h.room[c], s);
    s->~Slab();
    --h.slabs;
    if (h.spares < kSpareSlabs) {
      // Kept mapped for the next drawing: its pages are not touched fresh
      // again. The kernel may take them back meanwhile when memory runs
      // short (they then come back as zeros).
      ::madvise(s, kSlab, MADV_FREE);
      h.spare[h.spares++] = s;
    } else {
      ::munmap(s, kSlab);
    }
    return;
  }
  if (!s->listed) List(&h.room[c], s);
}

void* EntityHeap::MapRun(size_t n) noexcept { return MapSlabs(n); }

void EntityHeap::UnmapRun(void* p, size_t n) noexcept {
  if (p && n) ::munmap(p, WholeSlabs(n));
}

void EntityHeap::Adopt(void* p, size_t n) noexcept {
  auto* at = static_cast<uint8_t*>(p);
  const size_t slabs = n / kSlab;
  State& h = Heap();
  std::lock_guard<std::mutex> guard(h.lock);
  for (size_t i = 0; i < slabs; ++i, at += kSlab) {
    // Where the entities take the ordinary heap no block would take it.
    if (kEntityHeapOn && h.spares < kSpareSlabs)
      h.spare[h.spares++] = at;
    else
      ::munmap(at, kSlab);
  }
}

size_t EntityHeap::Slabs() noexcept {
  State& h = Heap();
  std::lock_guard<std::mutex> guard(h.lock);
  return h.slabs;
}

void EntityHeap::ReleaseSpares() noexcept {
  State& h = Heap();
  std::lock_guard<std::mutex> guard(h.lock);
  while (h.spares) ::munmap(h.spare[--h.spares], kSlab);
}

size_t EntityHeap::Spares() noexcept {
  State& h = Heap();
  std::lock_guard<std::mutex> guard(h.lock);
  return h.spares;
}

}  // namespace veldb
