// Storage of one value tree: size-class blocks for the fixed-size parts of its values and the
// table of its interned texts. Created by a tree's root on first need, destroyed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "sdk/binding/array_heap.h"
#include "sdk/runtime/allocation.h"

namespace Vorn {

// One interned text of a pool. Equal texts of one tree share one record; each String value and
// each structure member name holds one reference. A record and its text are one block of the
// pool's text storage (SDK heap).
struct BindingInternedString {
  const char* text;  // NUL-terminated, right after the record (a literal in the empty record)
  uint32_t length;
  // FNV-1a 32 of the text bytes once `hashed` is set: it is computed when first asked for
  // (Hash()), since its byte-by-byte chain would be the slowest part of interning a new text,
  // and lookups go by table_hash.
  mutable uint32_t hash;
  uint32_t references;
  uint32_t chunk_offset;  // bytes from the start of the text chunk holding the record
  // The first 8 bytes as a big-endian number, zero-padded (NamePrefix): most names are ordered
  // by comparing these without reading the texts.
  uint64_t prefix;
  uint32_t table_hash;  // the string table's and the member index's key (detail::TextHash)
  mutable bool hashed;

  std::string_view View() const { return std::string_view(text, length); }
  // FNV-1a 32 of the text.
  uint32_t Hash() const;

  // The process-wide empty text: never stored in a pool, never counted, never freed.
  static BindingInternedString* Empty();
};

// The first 8 bytes of `text` as a big-endian number, shorter texts padded with zeros. Two
// texts whose prefixes differ are ordered as their prefixes are.
inline uint64_t NamePrefix(std::string_view text) {
  const size_t length = text.size() < 8 ? text.size() : 8;
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i)
    value |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (56 - 8 * i);
  return value;
}

class BindingPropertyPool;

// A standard allocator over a pool's size classes, for containers whose fixed-size parts
// (nodes, cells) should come from the tree's pool. Requests above the largest class go to the
// SDK heap. Throws std::bad_alloc when no block can be had.
template <typename T>
class BindingPoolAllocator {
 public:
  using value_type = T;
  static_assert(alignof(T) <= 8, "pool blocks are aligned to at most 8 bytes");

  explicit BindingPoolAllocator(BindingPropertyPool* pool) noexcept : pool_(pool) {}
  template <typename U>
  BindingPoolAllocator(const BindingPoolAllocator<U>& other) noexcept : pool_(other.pool()) {}

  T* allocate(size_t count);
  void deallocate(T* block, size_t count) noexcept;

  BindingPropertyPool* pool() const noexcept { return pool_; }

  template <typename U>
  bool operator==(const BindingPoolAllocator<U>& other) const noexcept {
    return pool_ == other.pool();
  }

 private:
  BindingPropertyPool* pool_;
};

// Aligned to 32 bytes: values keep their kind and owner flag in the low bits of its address.
class alignas(32) BindingPropertyPool {
 public:
  static constexpr size_t kClassCount = 18;
  static constexpr size_t kGranularity = 4;
  static constexpr size_t kMaxBlockSize = kClassCount * kGranularity;  // 72
  static constexpr size_t kInlinePageSize = 144;
  static constexpr size_t kPageSize = 4096;

  // Header in the leading slots of every page.
  struct PageHeader {
    PageHeader* next;
    PageHeader* prev;
    uint16_t page_size;
    uint16_t used;
    uint16_t first_free;  // slot index; 0 = none (slot 0 always holds the header)
  };

  // Slots of a page of `page_bytes` that blocks of `block_size` can use (after the header).
  static constexpr size_t UsableSlots(size_t page_bytes, size_t block_size) {
    const size_t size = RoundedSize(block_size);
    return page_bytes / size - (sizeof(PageHeader) + size - 1) / size;
  }
  static constexpr size_t RoundedSize(size_t size) {
    return size == 0 ? kGranularity : (size + kGranularity - 1) / kGranularity * kGranularity;
  }

  BindingPropertyPool() noexcept;
  ~BindingPropertyPool();
  BindingPropertyPool(const BindingPropertyPool&) = delete;
  BindingPropertyPool& operator=(const BindingPropertyPool&) = delete;

  // A block of the size class of `size` (1 to 72 bytes); null when no page can be had.
  void* Allocate(size_t size) noexcept;
  // Gives back a block from Allocate with the same size.
  void Free(void* block, size_t size) noexcept;

  // The record for `text` with one more reference; the static empty record (uncounted) for an
  // empty or null text. Throws std::bad_alloc when the record cannot be allocated.
  BindingInternedString* Intern(std::string_view text);
  // As Intern, for the text of a record of another pool, whose table hash is known.
  BindingInternedString* InternCopy(const BindingInternedString& other);
  BindingInternedString* Intern(const char* text) {
    return text == nullptr ? BindingInternedString::Empty() : Intern(std::string_view(text));
  }
  // One more reference on a record of this pool, without hashing its text again. The empty
  // record is ignored.
  void Retain(BindingInternedString* record) noexcept {
    if (record != BindingInternedString::Empty()) ++record->references;
  }
  // Drops one reference; the record is freed with its last. The empty record is ignored.
  void Release(BindingInternedString* record) noexcept {
    if (tearing_down_) return;
    if (record->references > 1) {
      --record->references;
    } else if (record != BindingInternedString::Empty()) {
      Remove(record);
    }
  }
  // The root is destroying the whole tree with its pool: records stay until the pool frees
  // them all at once, so releasing a text costs nothing.
  void BeginTeardown() noexcept {
    tearing_down_ = true;
    arrays_.BeginTeardown();
  }
  // Blob cells made and released: a blob's bytes are the one storage of a tree that its pool
  // cannot free by itself.
  void CountBlob() noexcept { ++blobs_; }
  void UncountBlob() noexcept { --blobs_; }
  // Whether destroying the pool frees everything its tree holds (every page, text and array),
  // so that a root being destroyed need not walk its tree.
  bool FreesItsTree() const noexcept { return blobs_ == 0; }
  // The element, member and index arrays of the tree: null for 0 bytes or when the heap has no
  // room (Reallocate then leaves `block` as it was).
  void* AllocateArray(size_t bytes) noexcept { return arrays_.Allocate(bytes); }
  void FreeArray(void* block, size_t bytes) noexcept { arrays_.Free(block, bytes); }
  void* ReallocateArray(void* block, size_t old_bytes, size_t bytes) noexcept {
    return arrays_.Reallocate(block, old_bytes, bytes);
  }

  // The record already interned for `text`, or null; takes no reference.
  const BindingInternedString* Find(std::string_view text) const;

  // The four block allocators of the value kinds that keep cells in the pool.
  template <typename T>
  BindingPoolAllocator<T> Allocator() noexcept {
    return BindingPoolAllocator<T>(this);
  }

  // Inspection, for tests: the first page of a class that still has a free slot (null when
  // every page of the class is full), the class's inline page, records interned.
  const void* HeadPage(size_t block_size) const { return classes_[ClassIndex(block_size)].head; }
  const void* InlinePage(size_t block_size) const {
    return classes_[ClassIndex(block_size)].inline_page;
  }
  size_t InternedCount() const { return string_count_; }

 private:
  // Full pages are kept on a list of their own (through the same links), so that a pool can
  // give back every page it holds without its tree being walked.
  struct SizeClass {
    PageHeader* head;
    PageHeader* full;
    bool inline_ready;
    alignas(8) unsigned char inline_page[kInlinePageSize];
  };

  static size_t ClassIndex(size_t size) { return size == 0 ? 0 : (size - 1) / kGranularity; }
  static size_t BlockSize(size_t index) { return (index + 1) * kGranularity; }
  static void InitPage(PageHeader* page, size_t page_bytes, size_t block_size);
  PageHeader* RefillClass(size_t index) noexcept;
  void ReleaseEmptyPage(SizeClass& size_class, PageHeader* page) noexcept;
  // A size class's page lists (free slots, full), doubly linked through the page headers.
  static void Unlink(PageHeader*& list, PageHeader* page) noexcept {
    if (page->prev != nullptr) {
      page->prev->next = page->next;
    } else {
      list = page->next;
    }
    if (page->next != nullptr) page->next->prev = page->prev;
  }
  static void Push(PageHeader*& list, PageHeader* page) noexcept {
    page->prev = nullptr;
    page->next = list;
    if (list != nullptr) list->prev = page;
    list = page;
  }
  // The string table: open addressing with linear probing, keyed by TextHash (records compute
  // their FNV-1a hash only when asked, as it is slower), kept beside each record so that a probe
  // touches no record whose hash differs. At most three quarters full.
  struct Slot {
    BindingInternedString* record;  // null: free
    uint32_t hash;                  // TextHash of the record's text
  };
  // Records and their texts are carved from chunks of SDK heap; a chunk is freed when its last
  // record is, so texts cost one counted allocation per chunk rather than one per text.
  struct TextChunk {
    TextChunk* previous;  // every chunk of the pool, for freeing them at once
    TextChunk* next;
    uint32_t live;      // records in the chunk
    uint32_t used;      // bytes handed out, header included
    uint32_t capacity;  // bytes of the chunk
  };
  static constexpr size_t kInitialSlots = 16;
  static constexpr uint32_t kFirstChunkSize = 512;
  static constexpr uint32_t kLargestChunkSize = 32768;

  // The slot holding `text` (table hash `hash`), or the empty slot where it would go.
  uint32_t Probe(std::string_view text, uint32_t hash) const;
  // The record of `text` whose table hash is `hash`, found or added with one more reference.
  BindingInternedString* Lookup(std::string_view text, uint32_t hash);
  BindingInternedString* NewRecord(std::string_view text, uint32_t table_hash);
  void Remove(BindingInternedString* record) noexcept;
  void FreeChunk(TextChunk* chunk) noexcept;
  void GrowTable();

  SizeClass classes_[kClassCount];
  detail::BindingArrayHeap arrays_;
  Slot* slots_;
  uint32_t slot_mask_;
  uint32_t string_count_ = 0;
  TextChunk* chunk_ = nullptr;  // the chunk new records are carved from, first of the list
  bool tearing_down_ = false;
  uint32_t next_chunk_size_ = kFirstChunkSize;
  size_t blobs_ = 0;
  Slot initial_slots_[kInitialSlots];
};

inline void* BindingPropertyPool::Allocate(size_t size) noexcept {
  const size_t index = ClassIndex(size);
  const size_t block_size = BlockSize(index);
  SizeClass& size_class = classes_[index];
  PageHeader* page = size_class.head;
  if (page == nullptr) {
    page = RefillClass(index);
    if (page == nullptr) return nullptr;
  }
  unsigned char* block = reinterpret_cast<unsigned char*>(page) + page->first_free * block_size;
  uint16_t next_free;
  std::memcpy(&next_free, block, sizeof(next_free));
  page->first_free = next_free;
  ++page->used;
  if (next_free == 0) {  // full: moves to the full list
    Unlink(size_class.head, page);
    Push(size_class.full, page);
  }
  return block;
}

inline void BindingPropertyPool::Free(void* block, size_t size) noexcept {
  if (block == nullptr) return;
  const size_t index = ClassIndex(size);
  const size_t block_size = BlockSize(index);
  SizeClass& size_class = classes_[index];
  unsigned char* address = static_cast<unsigned char*>(block);
  PageHeader* page;
  if (address >= size_class.inline_page && address < size_class.inline_page + kInlinePageSize) {
    page = reinterpret_cast<PageHeader*>(size_class.inline_page);
  } else {
    page = reinterpret_cast<PageHeader*>(reinterpret_cast<uintptr_t>(block) &
                                         ~static_cast<uintptr_t>(kPageSize - 1));
  }
  if (page->first_free == 0) {  // was full: back at the head of the list
    Unlink(size_class.full, page);
    Push(size_class.head, page);
  }
  const uint16_t next_free = page->first_free;
  std::memcpy(address, &next_free, sizeof(next_free));
  page->first_free =
      static_cast<uint16_t>((address - reinterpret_cast<unsigned char*>(page)) / block_size);
  if (--page->used == 0 && page->page_size == kPageSize) ReleaseEmptyPage(size_class, page);
}

template <typename T>
T* BindingPoolAllocator<T>::allocate(size_t count) {
  if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
  const size_t bytes = count * sizeof(T);
  void* block =
      bytes <= BindingPropertyPool::kMaxBlockSize ? pool_->Allocate(bytes) : Vorn::Allocate(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<T*>(block);
}

template <typename T>
void BindingPoolAllocator<T>::deallocate(T* block, size_t count) noexcept {
  const size_t bytes = count * sizeof(T);
  if (bytes <= BindingPropertyPool::kMaxBlockSize) {
    pool_->Free(block, bytes);
  } else {
    Vorn::Free(block);
  }
}

}  // namespace Vorn
