// Member names a reader has just used, remembered by where they stood: objects of one document
// mostly repeat the keys of their siblings in the same order, so the key that followed the same
// key in an object of the same shape is the likely one, and comparing it costs less than hashing
// the name and probing the string table. Going by the previous key rather than by position, an
// optional member costs one miss, not one for every member after it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sdk/binding/binding_property.h"
#include "sdk/binding/property_pool.h"
#include "sdk/binding/text_hash.h"

namespace Vorn::detail {

class MemberNameCache {
 public:
  // The shape of the root object. Others are told by the member or array that holds them.
  static constexpr uint32_t kRootShape = 0;

  MemberNameCache() = default;
  MemberNameCache(const MemberNameCache&) = delete;
  MemberNameCache& operator=(const MemberNameCache&) = delete;
  // Must run before the tree's root is cleared or destroyed: the cache holds records of its pool.
  ~MemberNameCache() { Drop(); }

  // The place of the key that follows the key `previous` (0 for the first) in an object of
  // shape `shape`.
  static uint32_t Place(uint32_t shape, uintptr_t previous) {
    const auto bits = static_cast<uint32_t>(previous >> 3);
    return ((shape + 1) * 0x9E3779B1u ^ bits * 0x85EBCA77u) >> (32 - kPlaceBits);
  }
  // The shape of an object that is the value of a member whose key was `key` (what MemberAt
  // left in `previous`), wherever that member stands: objects under equal names mostly look
  // alike. Elements of an array share their array's shape.
  static uint32_t ShapeBelow(uintptr_t key) { return static_cast<uint32_t>(key >> 3); }

  // structure.MemberAt(name), the name's record taken from `place` when it holds that text.
  // `previous` becomes what Place takes for the next key.
  BindingProperty& MemberAt(BindingProperty& structure, uint32_t place, std::string_view name,
                            uintptr_t& previous) {
    if (name.empty() || !active_) {
      // A small document does not pay for clearing the slots.
      if (name.empty() || ++keys_ < kFirstRemembered) {
        previous = 1;
        return structure.MemberAt(name);
      }
      records_.fill(nullptr);
      active_ = true;
    }
    BindingInternedString*& guess = records_[place];
    if (guess == nullptr || guess->length != name.size() ||
        !SameBytes(guess->text, name.data(), name.size())) {
      Remember(structure, guess, name);
    }
    previous = reinterpret_cast<uintptr_t>(guess);
    return structure.MemberNamed(guess);
  }

  // Releases every record held.
  void Drop() noexcept {
    if (!active_) return;
    for (BindingInternedString* record : records_) {
      if (record != nullptr) pool_->Release(record);
    }
    active_ = false;
  }

 private:
  static constexpr uint32_t kPlaceBits = 9;
  // Keys read the usual way before the slots are set up.
  static constexpr uint32_t kFirstRemembered = 8;

  void Remember(BindingProperty& structure, BindingInternedString*& slot, std::string_view name) {
    if (pool_ == nullptr) pool_ = structure.TreePool();
    BindingInternedString* record = pool_->Intern(name);
    if (slot != nullptr) pool_->Release(slot);
    slot = record;
  }

  BindingPropertyPool* pool_ = nullptr;
  bool active_ = false;
  uint32_t keys_ = 0;
  std::array<BindingInternedString*, 1u << kPlaceBits> records_;  // filled when active_
};

}  // namespace Vorn::detail
