// The element, member and index arrays of one value tree. Small arrays are carved from chunks of
// SDK heap and recycled through free lists by size, so a reader that builds a hundred thousand
// small containers makes a few dozen counted heap calls instead of one per container; larger
// arrays are SDK heap blocks of their own, linked together. Destroying the heap frees every
// array, so a tree can be dropped without being walked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorn::detail {

class BindingArrayHeap {
 public:
  // Arrays up to this many bytes are carved from chunks.
  static constexpr size_t kLargestCarved = 2048;

  BindingArrayHeap() noexcept = default;
  ~BindingArrayHeap();
  BindingArrayHeap(const BindingArrayHeap&) = delete;
  BindingArrayHeap& operator=(const BindingArrayHeap&) = delete;

  // A block of at least `bytes` (aligned to 16 when carved, to the heap's alignment otherwise);
  // null for 0 bytes or when the SDK heap has no room.
  void* Allocate(size_t bytes) noexcept;
  // Gives back a block from Allocate or Reallocate with the `bytes` it was asked for.
  void Free(void* block, size_t bytes) noexcept;
  // A block of `bytes` holding the first min(old_bytes, bytes) bytes of `block` (which may be
  // null with old_bytes 0); null when there is no room, and `block` is then unchanged.
  void* Reallocate(void* block, size_t old_bytes, size_t bytes) noexcept;
  // The tree is being destroyed whole: carved blocks are no longer recycled one by one, since
  // their chunks go together with the pool.
  void BeginTeardown() noexcept { tearing_down_ = true; }

 private:
  struct Chunk {
    Chunk* next;
    size_t bytes;
  };
  struct FreeBlock {
    FreeBlock* next;
  };
  // In front of every array that is a heap block of its own.
  struct LargeBlock {
    LargeBlock* previous;
    LargeBlock* next;
  };
  static constexpr size_t kChunkHeader = 16;
  static constexpr size_t kLargeHeader = 16;
  static_assert(sizeof(LargeBlock) <= kLargeHeader);
  static_assert(sizeof(Chunk) <= kChunkHeader);
  // 16, 32, 48, 64, then two classes per power of two (96, 128, 192, 256, ... 2048).
  static constexpr size_t kClassCount = 14;
  static constexpr size_t kFirstChunkSize = 1024;
  static constexpr size_t kLargestChunkSize = 65536;

  static size_t ClassOf(size_t bytes) noexcept;
  static size_t ClassSize(size_t index) noexcept;
  void* Carve(size_t index) noexcept;
  bool NewChunk(size_t at_least) noexcept;
  // Files what is left of the current chunk under the largest classes it fits.
  void ShelveRemainder() noexcept;
  void ReleaseChunks() noexcept;
  void* AllocateLarge(size_t bytes) noexcept;
  void FreeLarge(void* block) noexcept;
  void* ReallocateLarge(void* block, size_t bytes) noexcept;
  static LargeBlock* HeaderOf(void* block) noexcept {
    return reinterpret_cast<LargeBlock*>(static_cast<unsigned char*>(block) - kLargeHeader);
  }

  FreeBlock* free_[kClassCount] = {};
  Chunk* chunks_ = nullptr;
  LargeBlock* large_ = nullptr;
  unsigned char* cursor_ = nullptr;  // next unused byte of the newest chunk
  unsigned char* limit_ = nullptr;   // end of the newest chunk
  size_t live_ = 0;                  // carved blocks handed out and not given back
  size_t next_chunk_size_ = kFirstChunkSize;
  bool tearing_down_ = false;
};

}  // namespace Vorn::detail
