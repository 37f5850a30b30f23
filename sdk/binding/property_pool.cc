// Size-class pages and the string table of a value tree's pool.
#include "sdk/binding/property_pool.h"

#include <cstring>

#include "sdk/binding/fnv1a.h"
#include "sdk/binding/page_source.h"
#include "sdk/binding/text_hash.h"

namespace Vorn {
namespace {

// The shared record for empty text, kept in no chunk and no table slot; FNV-1a of no bytes is its
// offset basis, so the hash is stored ready and marked hashed.
constinit BindingInternedString g_empty_string{"", 0, kFnv1aOffsetBasis, 0, 0, 0, 0, true};

}  // namespace

// Computed once with FNV-1a and cached; this is separate from table_hash, which comes from
// TextHash and places records in the table and in structure indexes.
uint32_t BindingInternedString::Hash() const {
  if (!hashed) {
    hash = Fnv1a32(View());
    hashed = true;
  }
  return hash;
}

BindingInternedString* BindingInternedString::Empty() {
  return &g_empty_string;
}

// The string table starts in the inline initial_slots_ array, so a pool that interns few texts
// needs no heap table; each size class starts without pages.
BindingPropertyPool::BindingPropertyPool() noexcept
    : slots_(initial_slots_), slot_mask_(kInitialSlots - 1), initial_slots_{} {
  for (SizeClass& size_class : classes_) {
    size_class.head = nullptr;
    size_class.full = nullptr;
    size_class.inline_ready = false;
  }
}

BindingPropertyPool::~BindingPropertyPool() {
  // Records still interned (a tree torn down whole keeps them) go with their chunks.
  for (TextChunk* chunk = chunk_; chunk != nullptr;) {
    TextChunk* next = chunk->next;
    Vorn::Free(chunk);
    chunk = next;
  }
  // Only a table that GrowTable replaced was made with new[].
  if (slots_ != initial_slots_) delete[] slots_;
  // Pages still in use belong to a tree that was dropped whole.
  for (SizeClass& size_class : classes_) {
    for (PageHeader* list : {size_class.head, size_class.full}) {
      for (PageHeader* page = list; page != nullptr;) {
        PageHeader* next = page->next;
        // Only pages of kPageSize go back to the page source; a class's inline page is part of the
        // pool itself.
        if (page->page_size == kPageSize) BindingPageSource::Instance().ReturnPage(page);
        page = next;
      }
    }
  }
}

void BindingPropertyPool::InitPage(PageHeader* page, size_t page_bytes, size_t block_size) {
  // Each free block's first two bytes hold the slot number of the next free block, and 0 ends the
  // list, since slot 0 always overlaps the header; e.g. a 4096-byte page of 64-byte blocks with a
  // header of at most 64 bytes chains 1, 2, ... 63, then 0.
  const size_t slots = page_bytes / block_size;
  const size_t first = (sizeof(PageHeader) + block_size - 1) / block_size;
  unsigned char* base = reinterpret_cast<unsigned char*>(page);
  for (size_t slot = first; slot < slots; ++slot) {
    const uint16_t next = static_cast<uint16_t>(slot + 1 < slots ? slot + 1 : 0);
    std::memcpy(base + slot * block_size, &next, sizeof(next));
  }
  page->next = nullptr;
  page->prev = nullptr;
  page->page_size = static_cast<uint16_t>(page_bytes);
  page->used = 0;
  // When the header fills the whole page, no block is free and first_free is 0.
  page->first_free = static_cast<uint16_t>(first < slots ? first : 0);
}

BindingPropertyPool::PageHeader* BindingPropertyPool::RefillClass(size_t index) noexcept {
  const size_t block_size = BlockSize(index);
  SizeClass& size_class = classes_[index];
  PageHeader* page;
  if (!size_class.inline_ready) {
    // The inline page is chained on first use, so an unused class costs nothing.
    size_class.inline_ready = true;
    page = reinterpret_cast<PageHeader*>(size_class.inline_page);
    InitPage(page, kInlinePageSize, block_size);
  } else {
    void* memory = BindingPageSource::Instance().TakePage();
    // When the page source has no page, the refill returns null instead of throwing.
    if (memory == nullptr) return nullptr;
    page = static_cast<PageHeader*>(memory);
    InitPage(page, kPageSize, block_size);
  }
  size_class.head = page;
  return page;
}

void BindingPropertyPool::ReleaseEmptyPage(SizeClass& size_class, PageHeader* page) noexcept {
  Unlink(size_class.head, page);
  BindingPageSource::Instance().ReturnPage(page);
}

// Returns the slot that holds the same text, or else the first free slot of its probe run, where
// the text would go.
uint32_t BindingPropertyPool::Probe(std::string_view text, uint32_t hash) const {
  uint32_t i = hash & slot_mask_;
  for (;; i = (i + 1) & slot_mask_) {
    const Slot& slot = slots_[i];
    if (slot.record == nullptr) return i;
    if (slot.hash == hash && slot.record->length == text.size() &&
        detail::SameBytes(slot.record->text, text.data(), text.size())) {
      return i;
    }
  }
}

const BindingInternedString* BindingPropertyPool::Find(std::string_view text) const {
  if (text.empty()) return BindingInternedString::Empty();
  // A text that was never interned lands on a free slot, whose record is null.
  return slots_[Probe(text, detail::TextHash(text))].record;
}

BindingInternedString* BindingPropertyPool::Intern(std::string_view text) {
  if (text.empty()) return BindingInternedString::Empty();
  return Lookup(text, detail::TextHash(text));
}

BindingInternedString* BindingPropertyPool::InternCopy(const BindingInternedString& other) {
  if (other.length == 0) return BindingInternedString::Empty();
  // Reuses the other record's table_hash instead of hashing the text again, since every pool
  // computes it with TextHash, so a record from another pool can be interned here.
  return Lookup(other.View(), other.table_hash);
}

BindingInternedString* BindingPropertyPool::Lookup(std::string_view text, uint32_t hash) {
  uint32_t i = Probe(text, hash);
  if (BindingInternedString* found = slots_[i].record) {
    // A hit counts one more reference for the caller; a new record starts with one.
    ++found->references;
    return found;
  }
  // The table is kept at most three quarters full, e.g. with 16 slots the 13th record (52 > 48)
  // first doubles it to 32; slots move when the table grows, so the text is probed again.
  if ((string_count_ + 1) * 4 > (slot_mask_ + 1) * 3) {
    GrowTable();
    i = Probe(text, hash);
  }
  BindingInternedString* record = NewRecord(text, hash);
  slots_[i] = Slot{record, hash};
  ++string_count_;
  return record;
}

BindingInternedString* BindingPropertyPool::NewRecord(std::string_view text, uint32_t table_hash) {
  if (text.size() > UINT32_MAX - 64) throw std::bad_alloc();
  constexpr size_t kAlign = alignof(BindingInternedString);
  constexpr size_t kHeader = (sizeof(TextChunk) + kAlign - 1) / kAlign * kAlign;
  // A record is its header, the text and a NUL, rounded up to the record alignment; e.g. with a
  // 40-byte header and 8-byte alignment, "id" needs 43 bytes and takes 48.
  const size_t bytes =
      (sizeof(BindingInternedString) + text.size() + 1 + kAlign - 1) / kAlign * kAlign;
  if (chunk_ == nullptr || chunk_->capacity - chunk_->used < bytes) {
    // A text too long for a chunk of the usual size gets a chunk of its own.
    const size_t size = bytes + kHeader > next_chunk_size_ ? bytes + kHeader : next_chunk_size_;
    if (size > UINT32_MAX) throw std::bad_alloc();
    auto* chunk = static_cast<TextChunk*>(Vorn::Allocate(size));
    if (chunk == nullptr) throw std::bad_alloc();
    *chunk =
        TextChunk{nullptr, chunk_, 0, static_cast<uint32_t>(kHeader), static_cast<uint32_t>(size)};
    // Remove resets the current chunk instead of freeing it, so that chunk can be empty here; if
    // it is, it is freed and the new chunk takes its place in the list.
    if (chunk_ != nullptr && chunk_->live == 0) {
      chunk->next = chunk_->next;
      FreeChunk(chunk_);
    }
    if (chunk->next != nullptr) chunk->next->previous = chunk;
    chunk_ = chunk;
    if (next_chunk_size_ < kLargestChunkSize) next_chunk_size_ *= 2;
  }
  unsigned char* block = reinterpret_cast<unsigned char*>(chunk_) + chunk_->used;
  char* copy = reinterpret_cast<char*>(block + sizeof(BindingInternedString));
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  auto* record = new (block) BindingInternedString{
      // chunk_offset lets Remove find the record's chunk by subtraction.
      copy, static_cast<uint32_t>(text.size()), 0, 1, chunk_->used, NamePrefix(text), table_hash,
      false};
  chunk_->used += static_cast<uint32_t>(bytes);
  ++chunk_->live;
  return record;
}

void BindingPropertyPool::Remove(BindingInternedString* record) noexcept {
  uint32_t hole = record->table_hash & slot_mask_;
  while (slots_[hole].record != record)
    hole = (hole + 1) & slot_mask_;
  // Backward shift: later records of the probe run move into the hole where their home allows.
  for (uint32_t next = (hole + 1) & slot_mask_; slots_[next].record != nullptr;
       next = (next + 1) & slot_mask_) {
    const uint32_t home = slots_[next].hash & slot_mask_;
    // An entry moves into the hole when the hole lies on its probe path; e.g. with mask 7 and the
    // hole at 2, an entry at 3 whose home is 1 moves (2 >= 1), while one at 4 whose home is 4
    // stays (0 < 2); records stay reachable with no tombstones.
    if (((next - home) & slot_mask_) >= ((next - hole) & slot_mask_)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot{nullptr, 0};
  --string_count_;
  auto* chunk =
      reinterpret_cast<TextChunk*>(reinterpret_cast<unsigned char*>(record) - record->chunk_offset);
  if (--chunk->live == 0) {
    if (chunk == chunk_) {
      // The current chunk starts over instead of going back to the heap.
      constexpr size_t kAlign = alignof(BindingInternedString);
      chunk->used = static_cast<uint32_t>((sizeof(TextChunk) + kAlign - 1) / kAlign * kAlign);
    } else {
      FreeChunk(chunk);
    }
  }
}

void BindingPropertyPool::FreeChunk(TextChunk* chunk) noexcept {
  // The chunks form a doubly linked list with the current chunk at the front; clearing chunk_
  // stops NewRecord from writing into a freed chunk.
  if (chunk->previous != nullptr) chunk->previous->next = chunk->next;
  if (chunk->next != nullptr) chunk->next->previous = chunk->previous;
  if (chunk_ == chunk) chunk_ = nullptr;
  Vorn::Free(chunk);
}

void BindingPropertyPool::GrowTable() {
  const uint32_t count = (slot_mask_ + 1) * 2;
  auto* slots = new (std::nothrow) Slot[count]();
  if (slots == nullptr) {
    // If memory runs out, the insertion still proceeds while at least two slots stay free after
    // it, so probes still end; otherwise it throws std::bad_alloc.
    if (string_count_ + 1 < slot_mask_) return;  // a fuller table still works
    throw std::bad_alloc();
  }
  for (uint32_t i = 0; i <= slot_mask_; ++i) {
    if (slots_[i].record == nullptr) continue;
    // Records are placed by their stored hash, so no text is read or hashed again.
    uint32_t j = slots_[i].hash & (count - 1);
    while (slots[j].record != nullptr)
      j = (j + 1) & (count - 1);
    slots[j] = slots_[i];
  }
  if (slots_ != initial_slots_) delete[] slots_;
  slots_ = slots;
  slot_mask_ = count - 1;
}

}  // namespace Vorn
