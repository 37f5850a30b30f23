// Chunks and free lists of a tree's arrays.
#include "sdk/binding/array_heap.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "sdk/runtime/allocation.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC reports AddressSanitizer through __SANITIZE_ADDRESS__ and Clang through __has_feature;
// either one turns on the poisoning below.
#define QEV_ARRAYS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEV_ARRAYS_POISONED 1
#endif
#endif

#ifdef QEV_ARRAYS_POISONED
#include <sanitizer/asan_interface.h>
#endif

namespace Vorn::detail {
namespace {

// Carved blocks share their chunk, so AddressSanitizer learns of their bounds from us: a block
// on a free list, and the unused part of a chunk, are poisoned.
void Poison(const void* block, size_t bytes) noexcept {
#ifdef QEV_ARRAYS_POISONED
  // Marks the bytes unaddressable, so an access through a stale pointer into a filed block, or
  // past the carved part of a chunk, is reported.
  ASAN_POISON_MEMORY_REGION(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

// Undoes Poison before a block is handed out, written as a free-list link, or returned with its
// chunk.
void Unpoison(const void* block, size_t bytes) noexcept {
#ifdef QEV_ARRAYS_POISONED
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace

size_t BindingArrayHeap::ClassOf(size_t bytes) noexcept {
  // Up to 64 bytes the classes step by 16: 1..16 is class 0, 17..32 class 1, 49..64 class 3. Zero
  // bytes also map to class 0.
  if (bytes <= 64) return bytes == 0 ? 0 : (bytes - 1) / 16;
  // 2^(p-1) < bytes <= 2^p: the lower class of the pair is 3 * 2^(p-2).
  const size_t p = static_cast<size_t>(std::bit_width(bytes - 1));
  // Worked numbers: 100 bytes gives p = 7 and 100 > 96, so class 5 (128 bytes). 65 gives class 4
  // (96). 2048 gives p = 11 and 2048 > 1536, so class 13, the last of the 14.
  return 4 + 2 * (p - 7) + (bytes > (size_t{3} << (p - 2)) ? 1 : 0);
}

size_t BindingArrayHeap::ClassSize(size_t index) noexcept {
  if (index < 4) return 16 * (index + 1);
  // The inverse of ClassOf: even indices from 4 are 3 * 2^(p-2) and odd ones 2^p, so index 6 is
  // 192 and index 7 is 256.
  const size_t p = 7 + (index - 4) / 2;
  return (index - 4) % 2 == 0 ? size_t{3} << (p - 2) : size_t{1} << p;
}

void* BindingArrayHeap::Allocate(size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  if (bytes > kLargestCarved) return AllocateLarge(bytes);
  const size_t index = ClassOf(bytes);
  // A recycled block of the class is used before carving. It was poisoned whole when filed, so its
  // full class size is unpoisoned.
  FreeBlock* block = free_[index];
  if (block != nullptr) {
    Unpoison(block, ClassSize(index));
    free_[index] = block->next;
    ++live_;
    return block;
  }
  return Carve(index);
}

void* BindingArrayHeap::Carve(size_t index) noexcept {
  const size_t size = ClassSize(index);
  // cursor_ and limit_ start null, so the first request always opens a chunk.
  if (static_cast<size_t>(limit_ - cursor_) < size) {
    // The tail of the old chunk is filed on the free lists before the cursor moves, so those bytes
    // stay usable.
    ShelveRemainder();
    if (!NewChunk(size)) return nullptr;
  }
  void* block = cursor_;
  cursor_ += size;
  Unpoison(block, size);
  ++live_;
  return block;
}

bool BindingArrayHeap::NewChunk(size_t at_least) noexcept {
  // The chunk has the scheduled size, or more when one block plus the header would not fit. The
  // first chunk is 1024 bytes, but a 2048-byte class opens one of 2064.
  const size_t bytes =
      at_least + kChunkHeader > next_chunk_size_ ? at_least + kChunkHeader : next_chunk_size_;
  auto* chunk = static_cast<Chunk*>(Vorn::Allocate(bytes));
  if (chunk == nullptr) return false;
  chunk->next = chunks_;
  chunk->bytes = bytes;
  chunks_ = chunk;
  // Every class size is a multiple of 16 and blocks start kChunkHeader (16) bytes in, so each
  // block sits a multiple of 16 from the chunk's start.
  cursor_ = reinterpret_cast<unsigned char*>(chunk) + kChunkHeader;
  limit_ = reinterpret_cast<unsigned char*>(chunk) + bytes;
  Poison(cursor_, static_cast<size_t>(limit_ - cursor_));
  // Sizes double from 1024 up to 65536 and stay there until ReleaseChunks resets them.
  if (next_chunk_size_ < kLargestChunkSize) next_chunk_size_ *= 2;
  return true;
}

void BindingArrayHeap::ShelveRemainder() noexcept {
  const size_t left = static_cast<size_t>(limit_ - cursor_);
  // Fewer than 16 bytes fit no class and stay unused until the chunk is released.
  if (left < ClassSize(0)) return;
  // ClassOf rounds up, so the first class tried may exceed what is left, and the while test then
  // skips it. With 200 bytes left, class 7 (256) is skipped, one 192-byte block is filed and 8
  // bytes remain.
  const size_t above = left > kLargestCarved ? kClassCount : ClassOf(left) + 1;
  for (size_t index = above; index-- > 0;) {
    const size_t size = ClassSize(index);
    while (static_cast<size_t>(limit_ - cursor_) >= size) {
      auto* block = reinterpret_cast<FreeBlock*>(cursor_);
      // Only the link is unpoisoned so it can be written. The whole block is poisoned again right
      // after.
      Unpoison(block, sizeof(FreeBlock));
      // Shelved blocks never raise live_, since nobody holds them.
      block->next = free_[index];
      free_[index] = block;
      Poison(block, size);
      cursor_ += size;
    }
  }
}

void BindingArrayHeap::Free(void* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  // Large blocks are released at once, even during teardown, because each one is its own heap
  // block.
  if (bytes > kLargestCarved) {
    FreeLarge(block);
    return;
  }
  // During teardown carved blocks stay where they are. The destructor's ReleaseChunks frees them
  // with their chunks.
  if (tearing_down_) return;
  // live_ counts only carved blocks. Reaching zero also empties every free list and sets the next
  // chunk size back to 1024.
  if (--live_ == 0) {
    // Nothing carved is left: the chunks go back to the heap, so a cleared tree holds none.
    ReleaseChunks();
    return;
  }
  // `bytes` must be the size that was asked for, so that ClassOf files the block under the class
  // it came from.
  const size_t index = ClassOf(bytes);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free_[index];
  free_[index] = freed;
  Poison(block, ClassSize(index));
}

void* BindingArrayHeap::Reallocate(void* block, size_t old_bytes, size_t bytes) noexcept {
  if (block == nullptr) return Allocate(bytes);
  if (old_bytes > kLargestCarved && bytes > kLargestCarved) return ReallocateLarge(block, bytes);
  // Two sizes in one carved class share a block size, so the block is kept. For example, 20 and 30
  // bytes both fall in class 1 (32 bytes).
  if (old_bytes <= kLargestCarved && bytes <= kLargestCarved && bytes != 0 &&
      ClassOf(old_bytes) == ClassOf(bytes)) {
    return block;
  }
  // A non-null block asked to become 0 bytes reaches this line. Allocate then returns null and the
  // block is kept.
  void* moved = Allocate(bytes);
  if (moved == nullptr) return nullptr;
  // Only the bytes that both sizes share are copied, and this happens before the old block is
  // given back.
  std::memcpy(moved, block, old_bytes < bytes ? old_bytes : bytes);
  Free(block, old_bytes);
  return moved;
}

BindingArrayHeap::~BindingArrayHeap() {
  // Carved blocks go with their chunks, and large blocks are then freed one by one from their
  // list.
  ReleaseChunks();
  for (LargeBlock* block = large_; block != nullptr;) {
    LargeBlock* next = block->next;
    Vorn::Free(block);
    block = next;
  }
}

void* BindingArrayHeap::AllocateLarge(size_t bytes) noexcept {
  // Keeps the addition of the header from wrapping past SIZE_MAX.
  if (bytes > SIZE_MAX - kLargeHeader) return nullptr;
  auto* block = static_cast<LargeBlock*>(Vorn::Allocate(bytes + kLargeHeader));
  if (block == nullptr) return nullptr;
  block->previous = nullptr;
  block->next = large_;
  if (large_ != nullptr) large_->previous = block;
  large_ = block;
  // Callers see the bytes after the header. HeaderOf steps back by kLargeHeader to find it.
  return reinterpret_cast<unsigned char*>(block) + kLargeHeader;
}

void BindingArrayHeap::FreeLarge(void* block) noexcept {
  LargeBlock* large = HeaderOf(block);
  // A block without a previous one is the head of the list.
  if (large->previous != nullptr) {
    large->previous->next = large->next;
  } else {
    large_ = large->next;
  }
  if (large->next != nullptr) large->next->previous = large->previous;
  Vorn::Free(large);
}

void* BindingArrayHeap::ReallocateLarge(void* block, size_t bytes) noexcept {
  if (bytes > SIZE_MAX - kLargeHeader) return nullptr;
  // The links are read from the relocated header, and its neighbours are then pointed at the new
  // address.
  auto* moved = static_cast<LargeBlock*>(Vorn::Reallocate(HeaderOf(block), bytes + kLargeHeader));
  if (moved == nullptr) return nullptr;
  // The neighbours still point at where the block was.
  if (moved->previous != nullptr) {
    moved->previous->next = moved;
  } else {
    large_ = moved;
  }
  if (moved->next != nullptr) moved->next->previous = moved;
  return reinterpret_cast<unsigned char*>(moved) + kLargeHeader;
}

void BindingArrayHeap::ReleaseChunks() noexcept {
  for (Chunk* chunk = chunks_; chunk != nullptr;) {
    Chunk* next = chunk->next;
    // The chunk is unpoisoned as a whole before it goes back to the SDK heap.
    Unpoison(chunk, chunk->bytes);
    Vorn::Free(chunk);
    chunk = next;
  }
  chunks_ = nullptr;
  cursor_ = nullptr;
  limit_ = nullptr;
  live_ = 0;
  // Every field except tearing_down_ returns to its starting value, so the heap can serve a
  // cleared tree again.
  next_chunk_size_ = kFirstChunkSize;
  for (FreeBlock*& head : free_)
    head = nullptr;
}

}  // namespace Vorn::detail
