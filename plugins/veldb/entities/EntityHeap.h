// The heap of the drawing entities: a large drawing makes a million small
// objects at once, and on pages of 4 KiB the first touch of that memory
// costs more than reading the objects. Entities of one rounded size share
// slabs of 2 MiB that the kernel is asked to back with large pages.
//
// Invariants: a block comes from the slab its address rounds down to, and
// goes back to it; a slab holds blocks of one size class only; a slab with
// no live block becomes a spare, up to kSpareSlabs of them, which the next
// slab of any class takes before new memory is mapped: a drawing closed
// and another opened do not pay for fresh pages twice. Spares are given to
// the kernel to reclaim when memory runs short, and unmapped past the
// bound and when the module unloads (ReleaseSpares). Sizes above kLargest go to the
// ordinary heap. Guarded by one mutex: entities may be made on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldb {

class EntityHeap {
 public:
  static constexpr size_t kSlab = size_t{2} << 20;
  static constexpr size_t kGrain = 16;
  static constexpr size_t kLargest = 1024;
  static constexpr size_t kSpareSlabs = 128;

  // A block of at least n bytes, aligned to 16; null when no memory was left.
  static void* Alloc(size_t n) noexcept;
  // Gives back a block of Alloc(n) with the same n.
  static void Free(void* p, size_t n) noexcept;
  // Unmaps the spares; the slabs in use stay.
  static void ReleaseSpares() noexcept;
  // A run of whole slabs, at least n bytes, on the slabs' alignment and
  // asked to be backed by large pages; null when no memory was left. A
  // large file is read onto one, so that the heap can take its pages over
  // once they are read (Adopt).
  static void* MapRun(size_t n) noexcept;
  // Unmaps the whole slabs [p, p + n) of a run.
  static void UnmapRun(void* p, size_t n) noexcept;
  // Takes the whole slabs [p, p + n) of a run, whose bytes are needed no
  // more, as spares (past the bound they are unmapped): the blocks made
  // next land on pages already touched instead of fresh ones.
  static void Adopt(void* p, size_t n) noexcept;
  // The slabs with live blocks, and the spares, now (for tests).
  static size_t Slabs() noexcept;
  static size_t Spares() noexcept;
};

// Where entity classes take their memory: the slabs, or the ordinary heap
// when the address sanitizer watches every block.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kEntityHeapOn = false;
#else
inline constexpr bool kEntityHeapOn = true;
#endif

}  // namespace veldb
