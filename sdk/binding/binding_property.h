// BindingProperty, the SDK's one dynamic value: scalars, texts, blobs, enumerators, collections
// and structures, stored in one pool per tree that the tree's root owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "sdk/binding/property_pool.h"
#include "sdk/binding/property_visitor.h"
#include "sdk/binding/static_type.h"

namespace Vorn {

namespace detail {
struct BindingCollection;
struct BindingStructure;
struct BindingMember;
struct BindingChildTag {};
}  // namespace detail

template <bool kConst>
class BindingMemberRange;

// A value is either a root (made by a caller; owns its pool, created on first storage need) or
// a child (an element or member; stores into its root's pool and never destroys it). A tree is
// used by one thread at a time.
//
// Accessors come in pairs told apart by constness: on a const value ElementAt and MemberAt read
// (a miss gives the shared Empty value), on a non-const value they create what is missing. Use
// std::as_const to read a mutable value.
class alignas(8) BindingProperty {
 public:
  enum class Type : uint8_t {
    Empty = 0,
    Bool = 1,
    Signed = 2,
    Unsigned = 3,
    Float = 4,
    String = 5,
    Blob = 6,
    Enum = 7,
    Collection = 8,
    Structure = 9,
  };

  // Largest element count of a collection; Reserve above it is a length error.
  static constexpr size_t kMaxCollectionSize = 0x0FFFFFFF;

  // "empty", "bool", ... "structure"; the empty text for a number outside 0 to 9.
  static const char* TypeName(uint32_t type);
  static const char* TypeName(Type type) { return TypeName(static_cast<uint32_t>(type)); }

  // The shared value that read-only misses return; never modified.
  static const BindingProperty& Empty();

  // A root Empty value without a pool.
  constexpr BindingProperty() noexcept : payload_{}, tag_(kOwnerBit) {}
  // A child of a tree stored in `pool`; used by the containers of a tree.
  BindingProperty(detail::BindingChildTag, BindingPropertyPool* pool) noexcept
      : payload_{}, tag_(reinterpret_cast<uintptr_t>(pool)) {}

  // A new root holding a deep copy.
  BindingProperty(const BindingProperty& other);
  // A new root: takes over a root's content and pool (a swap); copies from a child. The source
  // ends Empty in both cases.
  BindingProperty(BindingProperty&& other);
  BindingProperty& operator=(const BindingProperty& other) {
    CopyFrom(other);
    return *this;
  }
  BindingProperty& operator=(BindingProperty&& other) {
    MoveFrom(other);
    return *this;
  }
  ~BindingProperty() {
    if (owner() && pool() != nullptr) {
      // A tree without blobs goes with its pool, unwalked.
      if (pool()->FreesItsTree()) {
        DeletePool();
        return;
      }
      pool()->BeginTeardown();
    }
    if (HasStorage()) ReleaseAt(0);
    if (owner()) DeletePool();
  }

  // Deep copy into this value's own pool; this value keeps its pool and owner flag. Copying a
  // value of the same tree (even an ancestor or descendant) is safe.
  void CopyFrom(const BindingProperty& source);
  // Deep copy of a value that neither contains nor lies inside this one. Within one tree it
  // skips CopyFrom's separate snapshot, and texts and member names take a reference on the
  // tree's interned records, so a copy costs what it creates.
  void CopyFromDisjoint(const BindingProperty& source);
  // Two roots swap everything, then the source is cleared; otherwise a deep copy and the source
  // is cleared. The source must not be an ancestor of this value.
  void MoveFrom(BindingProperty& source);
  // Releases the content; the value becomes Empty and keeps its pool.
  void Clear() noexcept {
    if (HasStorage()) {
      ReleaseAt(0);
    } else {
      ResetToEmpty();
    }
  }

  Type GetType() const { return kind(); }
  bool IsOwner() const { return owner(); }
  // The tree's pool; null until the tree first needed storage.
  const BindingPropertyPool* Pool() const { return pool(); }
  // The tree's pool, created when missing: for children a caller keeps beside the tree
  // (BindingProperty(detail::BindingChildTag{}, pool)), which must be destroyed before its root.
  BindingPropertyPool* TreePool() { return EnsurePool(); }

  // Empty 0; String its length in bytes; Blob its byte count; Collection its element count;
  // Structure its member count; other kinds 1.
  uint32_t Size() const;
  // Holds its kind's default: Empty, false, 0, 0.0 (not NaN), empty text/blob/container, an
  // enumerator of value 0.
  bool IsEmpty() const;

  // Getters return the default unchanged when the kind differs; they never convert.
  bool GetBool(bool default_value = false) const {
    return kind() == Type::Bool ? payload_.boolean != 0 : default_value;
  }
  int64_t GetSigned(int64_t default_value = 0) const {
    return kind() == Type::Signed ? payload_.signed_value : default_value;
  }
  uint64_t GetUnsigned(uint64_t default_value = 0) const {
    return kind() == Type::Unsigned ? payload_.unsigned_value : default_value;
  }
  double GetFloat(double default_value = 0.0) const {
    return kind() == Type::Float ? payload_.float_value : default_value;
  }
  // The interned text (NUL-terminated, valid while this value is unchanged).
  const char* GetString(const char* default_value = "") const {
    return kind() == Type::String ? payload_.string->text : default_value;
  }
  std::string_view GetStringView(std::string_view default_value = {}) const {
    return kind() == Type::String ? payload_.string->View() : default_value;
  }
  const BindingBlob& GetBlob(const BindingBlob& default_value) const {
    return kind() == Type::Blob ? *payload_.blob : default_value;
  }
  // An empty blob for another kind.
  const BindingBlob& GetBlob() const;
  const BindingEnumCell& GetEnum(const BindingEnumCell& default_value) const {
    return kind() == Type::Enum ? *payload_.enum_cell : default_value;
  }

  // Setters replace the previous content. Those that need storage create the root's pool when
  // missing and throw std::bad_alloc when storage cannot be had (the value is then Empty).
  void SetBool(bool value) noexcept {
    if (HasStorage()) ReleaseAt(0);
    payload_.unsigned_value = value ? 1 : 0;
    SetKind(Type::Bool);
  }
  void SetSigned(int64_t value) noexcept {
    if (HasStorage()) ReleaseAt(0);
    payload_.signed_value = value;
    SetKind(Type::Signed);
  }
  void SetSigned(int32_t value) noexcept { SetSigned(static_cast<int64_t>(value)); }
  template <typename T>
  requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, int32_t> &&
           !std::is_same_v<T, int64_t>) void SetSigned(T value) noexcept {
    SetSigned(static_cast<int64_t>(value));
  }
  void SetUnsigned(uint64_t value) noexcept {
    if (HasStorage()) ReleaseAt(0);
    payload_.unsigned_value = value;
    SetKind(Type::Unsigned);
  }
  void SetUnsigned(uint32_t value) noexcept { SetUnsigned(static_cast<uint64_t>(value)); }
  template <typename T>
  requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
           !std::is_same_v<T, uint32_t> &&
           !std::is_same_v<T, uint64_t>) void SetUnsigned(T value) noexcept {
    SetUnsigned(static_cast<uint64_t>(value));
  }
  void SetFloat(double value) noexcept {
    if (HasStorage()) ReleaseAt(0);
    payload_.float_value = value;
    SetKind(Type::Float);
  }
  // A null or empty text refers to the static empty record and creates no pool. The view and
  // (pointer, length) forms keep every byte, NULs included.
  void SetString(const char* text);
  void SetString(const std::string& text) { SetString(std::string_view(text)); }
  void SetString(std::string_view text);
  void SetString(const char* text, size_t length) { SetString(std::string_view(text, length)); }
  // Moves the bytes (the source is left empty) or copies them.
  void SetBlob(BindingBlob&& bytes);
  void SetBlob(const BindingBlob& bytes);
  void SetBlob(const void* bytes, size_t count);
  void SetEnum(int32_t value, const StaticTypeIdentity* identity);

  // Becomes an empty container of that kind unless it already is one (content is kept).
  void MakeCollection() {
    if (kind() != Type::Collection) NewCollection();
  }
  void MakeStructure() {
    if (kind() != Type::Structure) NewStructure();
  }

  // Collections only: capacity of at least `count`; std::length_error above kMaxCollectionSize.
  void Reserve(size_t count);
  // Read-only: the element, or Empty() when this is no collection or index >= Size().
  const BindingProperty& ElementAt(size_t index) const;
  // Growing: MakeCollection(), then Empty elements are appended until index is valid.
  BindingProperty& ElementAt(size_t index);
  // MakeCollection(), then one Empty element at the end.
  BindingProperty& Append();
  // The elements of a collection in order; empty for other kinds. Invalidated by growth.
  std::span<const BindingProperty> Elements() const;
  std::span<BindingProperty> Elements();

  // Read-only: the member, or Empty() when this is no structure or has no such member.
  const BindingProperty& MemberAt(const char* name) const {
    return MemberAt(std::string_view(name == nullptr ? "" : name));
  }
  const BindingProperty& MemberAt(const std::string& name) const {
    return MemberAt(std::string_view(name));
  }
  const BindingProperty& MemberAt(std::string_view name) const;
  const BindingProperty& MemberAt(const char* name, size_t length) const {
    return MemberAt(std::string_view(name, length));
  }
  // Inserting: MakeStructure(), then the member, created Empty when missing.
  BindingProperty& MemberAt(const char* name) {
    return MemberAt(std::string_view(name == nullptr ? "" : name));
  }
  BindingProperty& MemberAt(const std::string& name) { return MemberAt(std::string_view(name)); }
  BindingProperty& MemberAt(std::string_view name);
  BindingProperty& MemberAt(const char* name, size_t length) {
    return MemberAt(std::string_view(name, length));
  }
  // Inserting, named by all the bytes of a String value (Empty names ""): a String of this tree
  // lends its interned record to a new member instead of interning the text again.
  BindingProperty& MemberNamedBy(const BindingProperty& name);
  // Inserting, named by a record of this tree's pool (TreePool()->Intern), for readers that keep
  // the records of names they expect again. The caller keeps its own reference.
  BindingProperty& MemberNamed(BindingInternedString* name);
  // Structures only: room for `count` members, so that a reader that knows an object's size
  // grows it once. A hint; never needed.
  void ReserveMembers(size_t count);
  // (name, value) pairs in ascending unsigned byte order of the names; empty for other kinds.
  // Members are put in order when they are walked, so references to members taken before a
  // walk (or before an insertion, as with elements) are invalid after it.
  BindingMemberRange<true> Members() const;
  BindingMemberRange<false> Members();

  // Depth-first walk (see BindingPropertyVisitor); any depth is safe.
  void Accept(BindingPropertyVisitor& visitor) const;

 private:
  union Payload {
    uint64_t unsigned_value;  // first, so that zero-initialising the union clears all 8 bytes
    uint8_t boolean;
    int64_t signed_value;
    double float_value;
    BindingInternedString* string;
    BindingBlob* blob;
    BindingEnumCell* enum_cell;
    detail::BindingCollection* collection;
    detail::BindingStructure* structure;
  };

  BindingPropertyPool* EnsurePool();
  void DeletePool() noexcept;
  // Texts, blobs, enumerators and containers hold storage that a change must release first.
  bool HasStorage() const noexcept { return kind() >= Type::String; }
  // Releases the content, recursing to a bounded depth and walking iteratively below it.
  void ReleaseAt(int depth) noexcept;
  void NewCollection();
  void NewStructure();
  BindingProperty& AppendGrowing();
  static void ReleaseDeep(BindingProperty& value) noexcept;
  void CopyAt(const BindingProperty& source, int depth);
  void AcceptAt(BindingPropertyVisitor& visitor, int depth) const;
  void AcceptDeep(BindingPropertyVisitor& visitor) const;
  void GrowCollection(size_t count);
  void ResetToEmpty() noexcept {
    payload_.unsigned_value = 0;
    SetKind(Type::Empty);
  }

  // The pool, the kind and the owner flag share one word: pools are aligned to 32 bytes, which
  // leaves the low five bits of their address for the kind (four) and the owner flag, and keeps
  // a value at 16 bytes on every build, so elements and members take a third less room on 64-bit.
  static constexpr uintptr_t kKindMask = 15;
  static constexpr uintptr_t kOwnerBit = 16;
  static constexpr uintptr_t kTagMask = 31;
  static_assert(alignof(BindingPropertyPool) > kTagMask);

  BindingPropertyPool* pool() const noexcept {
    return reinterpret_cast<BindingPropertyPool*>(tag_ & ~kTagMask);
  }
  Type kind() const noexcept { return static_cast<Type>(tag_ & kKindMask); }
  bool owner() const noexcept { return (tag_ & kOwnerBit) != 0; }
  void SetKind(Type type) noexcept { tag_ = (tag_ & ~kKindMask) | static_cast<uintptr_t>(type); }
  void SetPool(BindingPropertyPool* pool) noexcept {
    tag_ = reinterpret_cast<uintptr_t>(pool) | (tag_ & kTagMask);
  }

  Payload payload_;
  uintptr_t tag_;
};

static_assert(sizeof(BindingProperty) == 16, "BindingProperty is 16 bytes on every build");
static_assert(alignof(BindingProperty) == 8);

namespace detail {

// Elements live in one array of the tree's array heap; values relocate bitwise (nothing refers
// back to them).
struct BindingCollection {
  BindingProperty* data;
  uint32_t size;
  uint32_t capacity;
};

// Unsigned byte order of the names (the C library's string comparison), shorter first on a tie.
inline int CompareNames(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

struct BindingMember {
  BindingInternedString* name;  // one reference
  BindingProperty value;
};

// The members of a structure in one array of the tree's array heap (they relocate bitwise). Members
// are kept in the order they arrive and sorted by name only when someone walks them, so a structure
// built out of order costs no search per insertion; names arriving in order keep it sorted for
// free. From kIndexFrom members on, an open-addressing index by name hash finds a member in
// constant time. A tree is used by one thread at a time, which makes the sort on a walk of a const
// value safe.
struct BindingStructure {
  static constexpr uint32_t kIndexFrom = 12;

  BindingMember* members;
  uint32_t count;
  uint32_t capacity;
  uint32_t* index;  // position + 1 per slot, 0 free; null below kIndexFrom members
  uint32_t index_mask;
  bool sorted;  // members are in ascending name order

  uint32_t size() const { return count; }
  // Raw storage order; SortedMembers for name order.
  BindingMember* begin() { return members; }
  BindingMember* end() { return members + count; }
  const BindingMember* begin() const { return members; }
  const BindingMember* end() const { return members + count; }
  // The members in name order, sorting them first when needed. Moves members: references to
  // them taken before are invalid after.
  BindingMember* SortedMembers() const {
    if (!sorted) const_cast<BindingStructure*>(this)->Sort();
    return members;
  }

  // The member of that name, or null.
  BindingMember* Find(std::string_view name) const;
  // The member named by `name`, a record of the tree's pool (names of one tree are interned
  // once, so the record identifies the name), or null.
  BindingMember* Find(const BindingInternedString* name) const;
  // Appends a member under `key`, a name that no member has, on which the caller holds a
  // reference that the member takes over (released by the caller when this throws
  // std::bad_alloc, which leaves the structure unchanged).
  BindingMember* Add(BindingInternedString* key, BindingPropertyPool* pool);
  void Reserve(size_t members, BindingPropertyPool* pool);
  // Frees the storage; the members must have been released.
  void FreeStorage(BindingPropertyPool* pool) noexcept;

 private:
  void Sort() noexcept;
  void Grow(size_t capacity, BindingPropertyPool* pool);
  void BuildIndex(uint32_t slots, BindingPropertyPool* pool);
  void IndexInsert(uint32_t position);
};

}  // namespace detail

template <bool kConst>
class BindingMemberIterator {
 public:
  using Member = std::conditional_t<kConst, const detail::BindingMember, detail::BindingMember>;
  using ValueReference = std::conditional_t<kConst, const BindingProperty&, BindingProperty&>;
  struct Entry {
    std::string_view name;  // NUL-terminated
    ValueReference value;
  };

  BindingMemberIterator() = default;
  explicit BindingMemberIterator(Member* it) : it_(it) {}
  Entry operator*() const { return Entry{it_->name->View(), it_->value}; }
  BindingMemberIterator& operator++() {
    ++it_;
    return *this;
  }
  bool operator==(const BindingMemberIterator& other) const { return it_ == other.it_; }

 private:
  Member* it_ = nullptr;
};

template <bool kConst>
class BindingMemberRange {
 public:
  using Iterator = BindingMemberIterator<kConst>;
  BindingMemberRange() = default;
  BindingMemberRange(Iterator begin, Iterator end) : begin_(begin), end_(end) {}
  Iterator begin() const { return begin_; }
  Iterator end() const { return end_; }
  bool empty() const { return begin_ == end_; }

 private:
  Iterator begin_;
  Iterator end_;
};

inline BindingMemberRange<true> BindingProperty::Members() const {
  if (kind() != Type::Structure) return {};
  const detail::BindingMember* members = payload_.structure->SortedMembers();
  return {BindingMemberIterator<true>(members),
          BindingMemberIterator<true>(members + payload_.structure->count)};
}

inline BindingMemberRange<false> BindingProperty::Members() {
  if (kind() != Type::Structure) return {};
  detail::BindingMember* members = payload_.structure->SortedMembers();
  return {BindingMemberIterator<false>(members),
          BindingMemberIterator<false>(members + payload_.structure->count)};
}

inline BindingProperty& BindingProperty::Append() {
  if (kind() == Type::Collection) {
    detail::BindingCollection* collection = payload_.collection;
    if (collection->size != collection->capacity) {
      return *new (&collection->data[collection->size++])
          BindingProperty(detail::BindingChildTag{}, pool());
    }
  }
  return AppendGrowing();
}

inline uint32_t BindingProperty::Size() const {
  switch (kind()) {
    case Type::Empty:
      return 0;
    case Type::String:
      return payload_.string->length;
    case Type::Blob:
      return static_cast<uint32_t>(payload_.blob->size());
    case Type::Collection:
      return payload_.collection->size;
    case Type::Structure:
      return payload_.structure->size();
    default:
      return 1;
  }
}

inline std::span<const BindingProperty> BindingProperty::Elements() const {
  if (kind() != Type::Collection) return {};
  return {payload_.collection->data, payload_.collection->size};
}

inline std::span<BindingProperty> BindingProperty::Elements() {
  if (kind() != Type::Collection) return {};
  return {payload_.collection->data, payload_.collection->size};
}

}  // namespace Vorn
