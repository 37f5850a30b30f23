// Member names a reader has just used, remembered by where they stood: objects of one document
// mostly repeat the keys of their siblings in the same order, so the key that followed the same
// key in an object of the same shape is the likely one, and comparing it costs less than hashing
// the name and probing the string table. Going by the previous key rather than by position, an
// optional member costs one miss, not one for every member after it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sdk/binding/binding_property.h"
#include "sdk/binding/property_pool.h"
#include "sdk/binding/text_hash.h"

namespace Vorn::detail {

class MemberNameCache {
 public:
  // Where the keys of one open object are remembered: its shape (told by the member or array
  // that holds it) and the key read last in it.
  struct Context {
    uint32_t shape = 0;      // the root object's
    uintptr_t previous = 0;  // 0 before the first key

    // The context of a container opened inside this one. Elements of an array share its shape;
    // an object below a member takes that member's name, wherever the member stands: objects
    // under equal names mostly look alike.
    Context Inner(bool this_is_array) const {
      return Context{this_is_array ? shape : static_cast<uint32_t>(previous >> 3), 0};
    }
  };

  MemberNameCache() = default;
  MemberNameCache(const MemberNameCache&) = delete;
  MemberNameCache& operator=(const MemberNameCache&) = delete;
  // Must run before the tree's root is cleared or destroyed: the cache holds records of its pool.
  ~MemberNameCache() { Drop(); }

  // structure.MemberAt(name), the name's record taken from where the key after
  // `context.previous` stood last in an object of that shape, when it holds that text.
  // `context` moves on to this key.
  BindingProperty& MemberAt(BindingProperty& structure, Context& context, std::string_view name) {
    // A small document does not pay for clearing the slots.
    if (name.empty() || (!active_ && !Activate())) {
      context.previous = 1;
      return structure.MemberAt(name);
    }
    BindingInternedString*& guess = records_[Place(context)];
    if (guess == nullptr || guess->length != name.size() ||
        !SameBytes(guess->text, name.data(), name.size())) {
      Remember(structure, guess, name);
    }
    context.previous = reinterpret_cast<uintptr_t>(guess);
    return structure.MemberNamed(guess);
  }

  // As MemberAt, for a key whose name ends at its first NUL. A remembered name holds no NUL, so
  // one that matches all of the key's bytes shows that the key has none: only a key that misses
  // is searched for one.
  BindingProperty& MemberAtKey(BindingProperty& structure, Context& context, std::string_view key) {
    if (active_ && !key.empty()) {
      BindingInternedString* guess = records_[Place(context)];
      if (guess != nullptr && guess->length == key.size() &&
          SameBytes(guess->text, key.data(), key.size())) {
        context.previous = reinterpret_cast<uintptr_t>(guess);
        return structure.MemberNamed(guess);
      }
    }
    const void* nul = std::memchr(key.data(), 0, key.size());
    if (nul != nullptr)
      key = key.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - key.data()));
    return MemberAt(structure, context, key);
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

  static uint32_t Place(const Context& context) {
    const auto bits = static_cast<uint32_t>(context.previous >> 3);
    return ((context.shape + 1) * 0x9E3779B1u ^ bits * 0x85EBCA77u) >> (32 - kPlaceBits);
  }

  bool Activate() {
    if (++keys_ < kFirstRemembered) return false;
    records_.fill(nullptr);
    active_ = true;
    return true;
  }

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
