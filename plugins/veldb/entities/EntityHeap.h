// The heap of the drawing entities: a large drawing makes a million small
// objects at once, and on pages of 4 KiB the first touch of that memory
// costs more than reading the objects. Entities of one rounded size share
// slabs of 2 MiB that the kernel is asked to back with large pages.
//
// Invariants: a block comes from the slab its address rounds down to, and
// goes back to it; a slab holds blocks of one size class only; a slab with
// no live block is given back at once, so that nothing stays once every
// entity is gone (the module can unload). Sizes above kLargest go to the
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

  // A block of at least n bytes, aligned to 16; null when no memory was left.
  static void* Alloc(size_t n) noexcept;
  // Gives back a block of Alloc(n) with the same n.
  static void Free(void* p, size_t n) noexcept;
  // The slabs held now (for tests).
  static size_t Slabs() noexcept;
};

// Where entity classes take their memory: the slabs, or the ordinary heap
// when the address sanitizer watches every block.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kEntityHeapOn = false;
#else
inline constexpr bool kEntityHeapOn = true;
#endif

}  // namespace veldb
