// Member storage of structures: an array in arrival order, sorted by name when walked, with a
// hash index once a structure is large enough for a scan to cost more than a probe.
#include <algorithm>
#include <cstddef>
#include <new>

#include "sdk/binding/binding_property.h"
#include "sdk/binding/text_hash.h"

namespace Vorn::detail {
namespace {

// Member capacity on the first growth; after that, capacity doubles: 4, 8, 16 and so on.
constexpr uint32_t kFirstCapacity = 4;

// The cached table hash is compared first, so most names that differ are rejected without reading
// their bytes; the length check keeps SameBytes within both texts.
bool SameName(const BindingInternedString& name, std::string_view text, uint32_t hash) {
  return name.table_hash == hash && name.length == text.size() &&
         SameBytes(name.text, text.data(), text.size());
}

// Name order: the cached 8-byte prefixes decide most pairs without reading the texts.
bool NameBefore(const BindingInternedString* a, const BindingInternedString* b) {
  if (a->prefix != b->prefix) return a->prefix < b->prefix;
  // When the prefixes are equal, the code takes up to the first 8 bytes as settled and compares
  // only the rest; CompareNames then puts a shorter name first on a tie, so "ab" comes before
  // "abc".
  const size_t skip = std::min<size_t>(8, std::min(a->length, b->length));
  return CompareNames(a->View().substr(skip), b->View().substr(skip)) < 0;
}

}  // namespace

BindingMember* BindingStructure::Find(std::string_view name) const {
  // Below kIndexFrom members there is no index, so the search is a linear scan by length and
  // bytes; once the index exists, it is always used.
  if (index == nullptr) {
    for (uint32_t i = 0; i < count; ++i) {
      const BindingInternedString& member = *members[i].name;
      if (member.length == name.size() && SameBytes(member.text, name.data(), name.size())) {
        return &members[i];
      }
    }
    return nullptr;
  }
  // Probing is linear from the hash's home slot; Add and Reserve keep the index at most half full,
  // so a free slot (entry 0) ends a miss.
  const uint32_t hash = TextHash(name);
  for (uint32_t slot = hash & index_mask;; slot = (slot + 1) & index_mask) {
    const uint32_t entry = index[slot];
    if (entry == 0) return nullptr;
    if (SameName(*members[entry - 1].name, name, hash)) return &members[entry - 1];
  }
}

// A tree interns each name once, so pointer equality stands for equal text; the probe starts from
// the record's table_hash, the same hash the index was filled with.
BindingMember* BindingStructure::Find(const BindingInternedString* name) const {
  if (index == nullptr) {
    for (uint32_t i = 0; i < count; ++i) {
      if (members[i].name == name) return &members[i];
    }
    return nullptr;
  }
  for (uint32_t slot = name->table_hash & index_mask;; slot = (slot + 1) & index_mask) {
    const uint32_t entry = index[slot];
    if (entry == 0) return nullptr;
    if (members[entry - 1].name == name) return &members[entry - 1];
  }
}

BindingMember* BindingStructure::Add(BindingInternedString* key, BindingPropertyPool* pool) {
  // Grow and BuildIndex both run before anything is written, so a std::bad_alloc from either
  // leaves count, sorted and the index as they were.
  if (count == capacity) Grow(capacity < kFirstCapacity ? kFirstCapacity : capacity * 2ull, pool);
  // With no index, adding the twelfth member builds the first one at 32 slots; with an index, it
  // is rebuilt before it would pass half full, e.g. the 17th member of a 32-slot index (34 > 32)
  // moves it to 128 slots.
  if (index != nullptr ? (count + 1) * 2 > index_mask + 1 : count + 1 >= kIndexFrom) {
    // Grown fourfold: a wide structure rebuilds its index a few times, not once per doubling.
    BuildIndex(index == nullptr ? 32 : (index_mask + 1) * 4, pool);
  }
  // The structure stays sorted only while each new name sorts after the last one, so names
  // arriving in ascending order never cause a Sort.
  if (sorted && count != 0 && !NameBefore(members[count - 1].name, key)) sorted = false;
  BindingMember* member = &members[count];
  member->name = key;
  new (&member->value) BindingProperty(BindingChildTag{}, pool);
  // IndexInsert reads members[count].name, so the name must be stored first.
  if (index != nullptr) IndexInsert(count);
  ++count;
  return member;
}

void BindingStructure::Grow(size_t wanted, BindingPropertyPool* pool) {
  // Going past the collection limit is reported as std::bad_alloc; members and capacity change
  // only after ReallocateArray returns non-null.
  if (wanted > BindingProperty::kMaxCollectionSize) throw std::bad_alloc();
  void* grown = pool->ReallocateArray(members, capacity * sizeof(BindingMember),
                                      wanted * sizeof(BindingMember));
  if (grown == nullptr) throw std::bad_alloc();
  members = static_cast<BindingMember*>(grown);
  capacity = static_cast<uint32_t>(wanted);
}

void BindingStructure::BuildIndex(uint32_t slots, BindingPropertyPool* pool) {
  // The new index is allocated before the old one is freed, so a failed allocation throws with the
  // old index still in place; the mask needs a power of two, which 32, the fourfold growth and
  // Reserve's doubling all give.
  auto* built = static_cast<uint32_t*>(pool->AllocateArray(slots * sizeof(uint32_t)));
  if (built == nullptr) throw std::bad_alloc();
  std::memset(built, 0, slots * sizeof(uint32_t));
  if (index != nullptr) pool->FreeArray(index, (index_mask + 1) * sizeof(uint32_t));
  index = built;
  index_mask = slots - 1;
  for (uint32_t i = 0; i < count; ++i)
    IndexInsert(i);
}

void BindingStructure::IndexInsert(uint32_t position) {
  uint32_t slot = members[position].name->table_hash & index_mask;
  while (index[slot] != 0)
    slot = (slot + 1) & index_mask;
  // Positions are stored plus one because 0 marks a free slot.
  index[slot] = position + 1;
}

void BindingStructure::Sort() noexcept {
  // Members move bitwise (never through BindingProperty's own copy or move), as raw bytes.
  struct Raw {
    unsigned char bytes[sizeof(BindingMember)];
    const BindingInternedString* Name() const {
      const BindingInternedString* name;
      std::memcpy(&name, bytes + offsetof(BindingMember, name), sizeof name);
      return name;
    }
  };
  static_assert(sizeof(Raw) == sizeof(BindingMember));
  Raw* raw = reinterpret_cast<Raw*>(members);
  std::sort(raw, raw + count,
            [](const Raw& a, const Raw& b) { return NameBefore(a.Name(), b.Name()); });
  sorted = true;
  // Sorting moves members to new positions, so an existing index is cleared and refilled in place;
  // no allocation is needed, which keeps Sort noexcept.
  if (index != nullptr) {
    std::memset(index, 0, (index_mask + 1) * sizeof(uint32_t));
    for (uint32_t i = 0; i < count; ++i)
      IndexInsert(i);
  }
}

void BindingStructure::Reserve(size_t wanted, BindingPropertyPool* pool) {
  if (wanted <= capacity) return;
  Grow(wanted, pool);
  if (wanted < kIndexFrom) return;
  // The index too, at the size it will have with `wanted` members.
  uint32_t slots = 32;
  // Slots double from 32 until they reach at least twice `wanted`, e.g. 20 members give 64 slots;
  // an index that is already that large is kept.
  while (slots < wanted * 2)
    slots *= 2;
  if (index == nullptr || slots > index_mask + 1) BuildIndex(slots, pool);
}

void BindingStructure::FreeStorage(BindingPropertyPool* pool) noexcept {
  pool->FreeArray(members, capacity * sizeof(BindingMember));
  if (index != nullptr) pool->FreeArray(index, (index_mask + 1) * sizeof(uint32_t));
  members = nullptr;
  index = nullptr;
  count = 0;
  capacity = 0;
  index_mask = 0;
  // An empty structure counts as sorted, and capacity 0 makes the next Add grow to kFirstCapacity.
  sorted = true;
}

}  // namespace Vorn::detail
