// Storage, copying, teardown and the walk of BindingProperty trees. Containers recurse up to
// kMaxNestingDepth levels and continue with an explicit stack below that, so no tree built
// through the interface can exhaust the call stack.
#include "sdk/binding/binding_property.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "sdk/binding/nesting_limit.h"

namespace Vorn {
namespace {

// The shared Empty value returned by const lookups that find nothing. constinit makes it
// constant-initialized, so it exists before any dynamic initializer runs.
constinit const BindingProperty g_empty_value;

// Builds a copy from the events of a walk; used below the recursion limit.
class CopyBuilder final : public BindingPropertyVisitor {
 public:
  // current_ is the value the next event fills and stack_ holds its ancestors, so the builder
  // itself never recurses however deep the walk goes.
  explicit CopyBuilder(BindingProperty& target) : current_(&target) {}

  bool VisitEmpty() override {
    current_->Clear();
    return true;
  }
  bool VisitBool(bool value) override {
    current_->SetBool(value);
    return true;
  }
  bool VisitSigned(int64_t value) override {
    current_->SetSigned(value);
    return true;
  }
  bool VisitUnsigned(uint64_t value) override {
    current_->SetUnsigned(value);
    return true;
  }
  bool VisitFloat(double value) override {
    current_->SetFloat(value);
    return true;
  }
  bool VisitString(std::string_view text) override {
    current_->SetString(text);
    return true;
  }
  bool VisitBlob(const BindingBlob& bytes) override {
    current_->SetBlob(bytes);
    return true;
  }
  bool VisitEnum(const BindingEnumCell& value) override {
    current_->SetEnum(value.value, value.identity);
    return true;
  }
  bool BeginCollection(uint32_t count) override {
    // The target may hold anything, so it is cleared before it becomes a collection with room for
    // all `count` elements.
    current_->Clear();
    current_->MakeCollection();
    current_->Reserve(count);
    return true;
  }
  bool BeginElement(uint32_t) override {
    // Each Begin pushes the parent and descends into a new child, and the matching End pops back
    // to the parent.
    stack_.push_back(current_);
    current_ = &current_->Append();
    return true;
  }
  bool EndElement(uint32_t) override { return Pop(); }
  bool EndCollection() override { return true; }
  bool BeginStructure(uint32_t) override {
    current_->Clear();
    current_->MakeStructure();
    return true;
  }
  bool BeginMember(std::string_view name) override {
    stack_.push_back(current_);
    // MemberAt finds the member by name in the target's own pool, or adds it there.
    current_ = &current_->MemberAt(name);
    return true;
  }
  bool EndMember(std::string_view) override { return Pop(); }
  bool EndStructure() override { return true; }

 private:
  bool Pop() {
    current_ = stack_.back();
    stack_.pop_back();
    return true;
  }

  BindingProperty* current_;
  std::vector<BindingProperty*> stack_;
};

// The record of a text of a value stored in `from`, for a value stored in `to`: within one tree
// it takes a reference, between trees it is interned (its hash is known).
BindingInternedString* CopiedText(BindingPropertyPool* to, const BindingPropertyPool* from,
                                  BindingInternedString* text) {
  // Within one pool the record is shared and only its count goes up. For another pool, an equal
  // record is found or made in that pool.
  if (to == from) {
    to->Retain(text);
    return text;
  }
  return to->InternCopy(*text);
}

// A new Empty member under `key`, a name that no member has and on which the caller holds a
// reference that the member takes over (released again when the insertion fails).
BindingProperty& AddMember(detail::BindingStructure& structure, BindingInternedString* key,
                           BindingPropertyPool* pool) {
  // Add can throw when storage runs out. The key's reference is dropped before the exception
  // continues, since nothing else would release it.
  try {
    return structure.Add(key, pool)->value;
  } catch (...) {
    pool->Release(key);
    throw;
  }
}

// Indexed by the numeric type. TypeName gives an empty text for any value from 10 up.
constexpr const char* kTypeNames[] = {"empty",  "bool", "signed", "unsigned",   "float",
                                      "string", "blob", "enum",   "collection", "structure"};

}  // namespace

const char* BindingProperty::TypeName(uint32_t type) {
  return type < 10 ? kTypeNames[type] : "";
}

const BindingProperty& BindingProperty::Empty() {
  return g_empty_value;
}

const BindingBlob& BindingProperty::GetBlob() const {
  // Non-blob values get this static empty blob, so the returned reference always refers to a live
  // object.
  static const BindingBlob empty;
  return kind() == Type::Blob ? *payload_.blob : empty;
}

// Delegating to the default constructor first leaves this value Empty, so the release inside
// CopyAt has nothing to free.
BindingProperty::BindingProperty(const BindingProperty& other) : BindingProperty() {
  CopyAt(other, 0);
}

BindingProperty::BindingProperty(BindingProperty&& other) : BindingProperty() {
  MoveFrom(other);
}

void BindingProperty::DeletePool() noexcept {
  // Deleting a null pool does nothing.
  delete pool();
}

BindingPropertyPool* BindingProperty::EnsurePool() {
  // The pool is made on first need, so a value holding only scalars or empty text never gets one.
  if (pool() == nullptr) SetPool(new BindingPropertyPool());
  return pool();
}

// ---- teardown ----

void BindingProperty::ReleaseAt(int depth) noexcept {
  switch (kind()) {
    case Type::String:
      // An empty text may live in a root that never made a pool.
      if (payload_.string != BindingInternedString::Empty()) pool()->Release(payload_.string);
      break;
    case Type::Blob:
      // The blob is destroyed in place before its cell is returned. UncountBlob matches the
      // CountBlob in NewBlobCell.
      std::destroy_at(payload_.blob);
      pool()->Free(payload_.blob, sizeof(BindingBlob));
      pool()->UncountBlob();
      break;
    case Type::Enum:
      pool()->Free(payload_.enum_cell, sizeof(BindingEnumCell));
      break;
    case Type::Collection: {
      // Past the recursion limit, the rest of the subtree is taken apart iteratively. ReleaseDeep
      // leaves this value Empty itself, so the ResetToEmpty below is skipped.
      if (depth >= kMaxNestingDepth) return ReleaseDeep(*this);
      detail::BindingCollection* collection = payload_.collection;
      for (uint32_t i = 0; i < collection->size; ++i) {
        // Children are not reset one by one, since their array is freed whole right after.
        if (collection->data[i].HasStorage()) collection->data[i].ReleaseAt(depth + 1);
      }
      // The byte count comes from capacity, the same count that GrowCollection last passed to
      // ReallocateArray.
      pool()->FreeArray(collection->data, collection->capacity * sizeof(BindingProperty));
      pool()->Free(collection, sizeof(detail::BindingCollection));
      break;
    }
    case Type::Structure: {
      if (depth >= kMaxNestingDepth) return ReleaseDeep(*this);
      detail::BindingStructure* structure = payload_.structure;
      for (auto& [name, value] : *structure) {
        // Every member name holds a reference on its record, and that reference is dropped here.
        pool()->Release(name);
        if (value.HasStorage()) value.ReleaseAt(depth + 1);
      }
      structure->FreeStorage(pool());
      pool()->Free(structure, sizeof(detail::BindingStructure));
      break;
    }
    default:
      break;
  }
  // The payload now points at freed cells. Making the value Empty keeps it from being released
  // twice.
  ResetToEmpty();
}

void BindingProperty::ReleaseDeep(BindingProperty& value) noexcept {
  // Containers are detached onto a work list and taken apart one at a time.
  struct Detached {
    Payload payload;
    Type type;
  };
  // Every node of a tree carries the same pool, so the pool is read once, before the root is
  // detached.
  BindingPropertyPool* pool = value.pool();
  // Containers are pushed here instead of recursed into, so the depth of the tree costs vector
  // memory rather than call stack.
  std::vector<Detached> work;
  auto detach = [&work](BindingProperty& child) {
    if (child.kind() == Type::Collection || child.kind() == Type::Structure) {
      work.push_back(Detached{child.payload_, child.kind()});
      child.ResetToEmpty();
    } else {
      // Non-container children are released directly, and ReleaseAt never recurses for them.
      child.ReleaseAt(0);
    }
  };
  detach(value);
  while (!work.empty()) {
    // The item is copied out by value before the pop, since detach pushes onto `work` and may move
    // its elements.
    const Detached item = work.back();
    work.pop_back();
    if (item.type == Type::Collection) {
      detail::BindingCollection* collection = item.payload.collection;
      for (uint32_t i = 0; i < collection->size; ++i)
        detach(collection->data[i]);
      pool->FreeArray(collection->data, collection->capacity * sizeof(BindingProperty));
      pool->Free(collection, sizeof(detail::BindingCollection));
    } else {
      detail::BindingStructure* structure = item.payload.structure;
      for (auto& [name, member] : *structure) {
        pool->Release(name);
        detach(member);
      }
      structure->FreeStorage(pool);
      pool->Free(structure, sizeof(detail::BindingStructure));
    }
  }
}

// ---- copy and move ----

void BindingProperty::CopyFrom(const BindingProperty& source) {
  // Copying a value onto itself does nothing.
  if (&source == this) return;
  if (source.pool() != nullptr && source.pool() == pool() &&
      (source.kind() == Type::Collection || source.kind() == Type::Structure)) {
    // The same tree: the source may lie inside this value (or contain it), so rebuilding in
    // place would read what it is freeing. Copy through a separate tree.
    const BindingProperty snapshot(source);
    // The snapshot has its own pool, so CopyAt interns every text into this value's pool instead
    // of sharing records.
    CopyAt(snapshot, 0);
    return;
  }
  // CopyAt reads scalars, texts, blobs and enums before releasing anything, so only same-tree
  // containers need the snapshot.
  CopyAt(source, 0);
}

void BindingProperty::CopyFromDisjoint(const BindingProperty& source) {
  // The caller guarantees that the source neither lies inside this value nor contains it, so no
  // snapshot is taken.
  if (&source != this) CopyAt(source, 0);
}

void BindingProperty::CopyAt(const BindingProperty& source, int depth) {
  switch (source.kind()) {
    case Type::Bool:
    case Type::Signed:
    case Type::Unsigned:
    case Type::Float: {
      // Payload and type are read before ReleaseAt, since the source may be a child of this value
      // and be freed by the release.
      const Payload payload = source.payload_;
      const Type type = source.kind();
      ReleaseAt(0);
      payload_ = payload;
      SetKind(type);
      break;
    }
    case Type::String: {
      BindingInternedString* text = source.payload_.string;
      // Empty text always uses the shared record and needs no pool. Other text gets its reference
      // before the old payload is released, so a text this value already holds survives the
      // release.
      BindingInternedString* record = text->length == 0
                                          ? BindingInternedString::Empty()
                                          : CopiedText(EnsurePool(), source.pool(), text);
      ReleaseAt(0);
      payload_.string = record;
      SetKind(Type::String);
      break;
    }
    case Type::Blob:
      // SetBlob builds the new cell before it releases the old payload.
      SetBlob(*source.payload_.blob);
      break;
    case Type::Enum:
      SetEnum(source.payload_.enum_cell->value, source.payload_.enum_cell->identity);
      break;
    case Type::Collection: {
      if (depth >= kMaxNestingDepth) {
        // At the limit the copy continues through the visitor walk, which CopyBuilder turns into
        // flat calls on this value.
        CopyBuilder builder(*this);
        source.Accept(builder);
        break;
      }
      const detail::BindingCollection& from = *source.payload_.collection;
      ReleaseAt(0);
      MakeCollection();
      Reserve(from.size);
      detail::BindingCollection* to = payload_.collection;
      for (uint32_t i = 0; i < from.size; ++i) {
        // Each element is built as an Empty child of this pool. size is raised before its copy, so
        // if the copy throws, the element is still counted and is released with the collection.
        BindingProperty* element =
            new (&to->data[i]) BindingProperty(detail::BindingChildTag{}, pool());
        to->size = i + 1;
        element->CopyAt(from.data[i], depth + 1);
      }
      break;
    }
    case Type::Structure: {
      if (depth >= kMaxNestingDepth) {
        CopyBuilder builder(*this);
        source.Accept(builder);
        break;
      }
      ReleaseAt(0);
      MakeStructure();
      detail::BindingStructure& to = *payload_.structure;
      // Room for every source member is reserved before any member is added.
      to.Reserve(source.payload_.structure->size(), pool());
      for (const auto& [name, value] : *source.payload_.structure) {
        // Source names are distinct, so each goes in at the end without a search.
        AddMember(to, CopiedText(pool(), source.pool(), name), pool()).CopyAt(value, depth + 1);
      }
      break;
    }
    default:
      // Empty, and any kind without a case here, leaves this value Empty.
      ReleaseAt(0);
      break;
  }
}

void BindingProperty::MoveFrom(BindingProperty& source) {
  if (&source == this) return;
  // Two roots hand their storage over by swapping. Clear then releases what this value held
  // before, which is now in the source.
  if (owner() && source.owner()) {
    std::swap(payload_, source.payload_);
    std::swap(tag_, source.tag_);  // both roots: the owner bits are the same
    source.Clear();
    return;
  }
  if (source.pool() != nullptr && source.pool() == pool()) {
    // The same tree: clearing the source first keeps this value's rebuild from reading freed
    // storage when the source lies inside it.
    BindingProperty snapshot(source);
    source.Clear();
    CopyAt(snapshot, 0);
    return;
  }
  // Between trees, storage cannot move from one pool to the other, so it is copied and the source
  // is cleared afterwards.
  CopyAt(source, 0);
  source.Clear();
}

// ---- inspection ----

bool BindingProperty::IsEmpty() const {
  switch (kind()) {
    case Type::Empty:
      return true;
    case Type::Bool:
      // Zero and false count as empty, just as texts and containers of size zero do.
      return payload_.boolean == 0;
    case Type::Signed:
    case Type::Unsigned:
      // Signed and unsigned share the same 64 bits, so one test covers both.
      return payload_.unsigned_value == 0;
    case Type::Float:
      // -0.0 == 0.0 holds, so negative zero is empty too.
      return payload_.float_value == 0.0;
    case Type::Enum:
      return payload_.enum_cell->value == 0;
    default:
      return Size() == 0;
  }
}

// ---- setters ----

void BindingProperty::SetString(const char* text) {
  // A null pointer is taken as empty text.
  SetString(text == nullptr ? std::string_view() : std::string_view(text));
}

void BindingProperty::SetString(std::string_view text) {
  // The new record is made before the old payload is released. This keeps text that views this
  // value's own string readable, and a throw from Intern leaves the value as it was.
  BindingInternedString* record =
      text.empty() ? BindingInternedString::Empty() : EnsurePool()->Intern(text);
  if (HasStorage()) ReleaseAt(0);
  payload_.string = record;
  SetKind(Type::String);
}

namespace {

// The raw cell is taken first. CountBlob runs only after construction succeeds, and a throwing
// constructor hands the cell back.
template <typename... Args>
BindingBlob* NewBlobCell(BindingPropertyPool* pool, Args&&... args) {
  void* cell = pool->Allocate(sizeof(BindingBlob));
  if (cell == nullptr) throw std::bad_alloc();
  try {
    BindingBlob* blob = new (cell) BindingBlob(std::forward<Args>(args)...);
    pool->CountBlob();
    return blob;
  } catch (...) {
    pool->Free(cell, sizeof(BindingBlob));
    throw;
  }
}

}  // namespace

void BindingProperty::SetBlob(BindingBlob&& bytes) {
  // The new cell comes first, so a throw leaves the old value in place.
  BindingBlob* cell = NewBlobCell(EnsurePool(), std::move(bytes));
  if (HasStorage()) ReleaseAt(0);
  payload_.blob = cell;
  SetKind(Type::Blob);
}

void BindingProperty::SetBlob(const BindingBlob& bytes) {
  BindingBlob* cell = NewBlobCell(EnsurePool(), bytes);
  if (HasStorage()) ReleaseAt(0);
  payload_.blob = cell;
  SetKind(Type::Blob);
}

void BindingProperty::SetBlob(const void* bytes, size_t count) {
  const uint8_t* begin = static_cast<const uint8_t*>(bytes);
  BindingBlob* cell =
      count == 0 ? NewBlobCell(EnsurePool()) : NewBlobCell(EnsurePool(), begin, begin + count);
  if (HasStorage()) ReleaseAt(0);
  payload_.blob = cell;
  SetKind(Type::Blob);
}

void BindingProperty::SetEnum(int32_t value, const StaticTypeIdentity* identity) {
  void* cell = EnsurePool()->Allocate(sizeof(BindingEnumCell));
  // If allocation fails, nothing has been released yet, so the old value survives.
  if (cell == nullptr) throw std::bad_alloc();
  if (HasStorage()) ReleaseAt(0);
  payload_.enum_cell = new (cell) BindingEnumCell{value, identity};
  SetKind(Type::Enum);
}

// ---- collections ----

void BindingProperty::NewCollection() {
  void* cell = EnsurePool()->Allocate(sizeof(detail::BindingCollection));
  if (cell == nullptr) throw std::bad_alloc();
  if (HasStorage()) ReleaseAt(0);
  // The collection starts with no array and no elements, and its first growth allocates the array.
  payload_.collection = new (cell) detail::BindingCollection{nullptr, 0, 0};
  SetKind(Type::Collection);
}

void BindingProperty::GrowCollection(size_t count) {
  detail::BindingCollection* collection = payload_.collection;
  // Elements relocate bitwise: nothing points back into the array.
  void* data =
      pool()->ReallocateArray(collection->data, collection->capacity * sizeof(BindingProperty),
                              count * sizeof(BindingProperty));
  // A failed reallocation throws while the collection still uses its old array.
  if (data == nullptr) throw std::bad_alloc();
  collection->data = static_cast<BindingProperty*>(data);
  // Every caller keeps count at or below kMaxCollectionSize before this narrowing.
  collection->capacity = static_cast<uint32_t>(count);
}

void BindingProperty::Reserve(size_t count) {
  if (kind() != Type::Collection) return;
  // Non-collections ignore the request, and capacity never shrinks.
  if (count > kMaxCollectionSize) throw std::length_error("BindingProperty::Reserve");
  if (count > payload_.collection->capacity) GrowCollection(count);
}

const BindingProperty& BindingProperty::ElementAt(size_t index) const {
  // Missing elements read as the shared Empty. The const overload never grows the collection.
  if (kind() != Type::Collection || index >= payload_.collection->size) return Empty();
  return payload_.collection->data[index];
}

BindingProperty& BindingProperty::ElementAt(size_t index) {
  MakeCollection();
  detail::BindingCollection* collection = payload_.collection;
  if (index < collection->size) return collection->data[index];
  if (index >= kMaxCollectionSize) throw std::length_error("BindingProperty::ElementAt");
  if (index >= collection->capacity) {
    const size_t doubled = static_cast<size_t>(collection->capacity) * 2;
    // Example: with capacity 4, index 5 doubles the capacity to 8. Index 20 needs 21, which is
    // more than 8, so exactly 21 is allocated. Capacity 0 always takes index + 1.
    GrowCollection(doubled > index + 1 && doubled <= kMaxCollectionSize ? doubled : index + 1);
  }
  // The gap up to index is filled with Empty children bound to this pool, so size counts only
  // constructed elements.
  for (size_t i = collection->size; i <= index; ++i) {
    new (&collection->data[i]) BindingProperty(detail::BindingChildTag{}, pool());
  }
  collection->size = static_cast<uint32_t>(index + 1);
  return collection->data[index];
}

BindingProperty& BindingProperty::AppendGrowing() {
  MakeCollection();
  detail::BindingCollection* collection = payload_.collection;
  if (collection->size == collection->capacity) {
    if (collection->size >= kMaxCollectionSize) throw std::length_error("BindingProperty::Append");
    // Room for two first: many small arrays of documents are pairs (coordinates, ranges), which
    // then take half the memory that room for four would, and larger ones double from there.
    const size_t doubled =
        collection->capacity < 2 ? 2 : static_cast<size_t>(collection->capacity) * 2;
    // Capacity runs 0, 2, 4, 8 and onward, and the last step is clamped at kMaxCollectionSize.
    GrowCollection(doubled <= kMaxCollectionSize ? doubled : kMaxCollectionSize);
  }
  BindingProperty* element =
      new (&collection->data[collection->size]) BindingProperty(detail::BindingChildTag{}, pool());
  ++collection->size;
  return *element;
}

// ---- structures ----

void BindingProperty::NewStructure() {
  BindingPropertyPool* pool = EnsurePool();
  void* cell = pool->Allocate(sizeof(detail::BindingStructure));
  if (cell == nullptr) throw std::bad_alloc();
  // As in the other setters, storage is taken before the old payload is released.
  if (HasStorage()) ReleaseAt(0);
  payload_.structure = new (cell) detail::BindingStructure{nullptr, 0, 0, nullptr, 0, true};
  SetKind(Type::Structure);
}

void BindingProperty::ReserveMembers(size_t count) {
  // Ignored unless this value is already a structure.
  if (kind() == Type::Structure) payload_.structure->Reserve(count, pool());
}

const BindingProperty& BindingProperty::MemberAt(std::string_view name) const {
  if (kind() != Type::Structure) return Empty();
  const detail::BindingMember* member = payload_.structure->Find(name);
  return member == nullptr ? Empty() : member->value;
}

BindingProperty& BindingProperty::MemberAt(std::string_view name) {
  MakeStructure();
  // Names of one tree are records of its pool, so the member is found by the record alone,
  // without comparing texts again.
  BindingInternedString* record = pool()->Intern(name);
  detail::BindingStructure& structure = *payload_.structure;
  // Intern hands back a reference that the caller owns. When the member exists, that extra
  // reference is dropped; otherwise the new member keeps it.
  if (detail::BindingMember* member = structure.Find(record)) {
    pool()->Release(record);
    return member->value;
  }
  return AddMember(structure, record, pool());
}

BindingProperty& BindingProperty::MemberNamedBy(const BindingProperty& name) {
  const std::string_view text = name.GetStringView();
  // Only non-empty text from this same pool has a record that can be matched by identity. Empty
  // text uses the shared record, and any other name goes by its text view.
  if (name.kind() != Type::String || name.pool() != pool() || text.empty()) return MemberAt(text);
  return MemberNamed(name.payload_.string);
}

BindingProperty& BindingProperty::MemberNamed(BindingInternedString* name) {
  MakeStructure();
  detail::BindingStructure& structure = *payload_.structure;
  if (detail::BindingMember* member = structure.Find(name)) return member->value;
  // A found member needs no new reference. A new member takes its own reference on the record
  // before AddMember stores it.
  pool()->Retain(name);
  return AddMember(structure, name, pool());
}

// ---- walk ----

void BindingProperty::Accept(BindingPropertyVisitor& visitor) const {
  AcceptAt(visitor, 0);
}

void BindingProperty::AcceptAt(BindingPropertyVisitor& visitor, int depth) const {
  // The visitor's return values are not consulted, so a walk always runs to its end.
  switch (kind()) {
    case Type::Empty:
      visitor.VisitEmpty();
      break;
    case Type::Bool:
      visitor.VisitBool(payload_.boolean != 0);
      break;
    case Type::Signed:
      visitor.VisitSigned(payload_.signed_value);
      break;
    case Type::Unsigned:
      visitor.VisitUnsigned(payload_.unsigned_value);
      break;
    case Type::Float:
      visitor.VisitFloat(payload_.float_value);
      break;
    case Type::String:
      visitor.VisitString(payload_.string->View());
      break;
    case Type::Blob:
      visitor.VisitBlob(*payload_.blob);
      break;
    case Type::Enum:
      visitor.VisitEnum(*payload_.enum_cell);
      break;
    case Type::Collection: {
      // Deep trees finish the walk with an explicit stack.
      if (depth >= kMaxNestingDepth) return AcceptDeep(visitor);
      const detail::BindingCollection& collection = *payload_.collection;
      visitor.BeginCollection(collection.size);
      for (uint32_t i = 0; i < collection.size; ++i) {
        visitor.BeginElement(i);
        collection.data[i].AcceptAt(visitor, depth + 1);
        visitor.EndElement(i);
      }
      visitor.EndCollection();
      break;
    }
    case Type::Structure: {
      if (depth >= kMaxNestingDepth) return AcceptDeep(visitor);
      const detail::BindingStructure& structure = *payload_.structure;
      // Members are sent in the order given by SortedMembers.
      visitor.BeginStructure(structure.size());
      const detail::BindingMember* members = structure.SortedMembers();
      for (uint32_t i = 0; i < structure.count; ++i) {
        const std::string_view name = members[i].name->View();
        visitor.BeginMember(name);
        members[i].value.AcceptAt(visitor, depth + 1);
        visitor.EndMember(name);
      }
      visitor.EndStructure();
      break;
    }
    default:
      break;
  }
}

void BindingProperty::AcceptDeep(BindingPropertyVisitor& visitor) const {
  // index counts the elements of a collection frame, and member steps through a structure's sorted
  // members.
  struct Frame {
    const BindingProperty* node;
    uint32_t index;
    bool open;  // a child's Begin was sent and its End is due
    const detail::BindingMember* member;
  };
  std::vector<Frame> stack;
  // Scalars are visited at once; containers open a frame.
  auto enter = [&](const BindingProperty& node) {
    if (node.kind() == Type::Collection) {
      visitor.BeginCollection(node.payload_.collection->size);
      stack.push_back(Frame{&node, 0, false, nullptr});
    } else if (node.kind() == Type::Structure) {
      visitor.BeginStructure(node.payload_.structure->size());
      stack.push_back(Frame{&node, 0, false, node.payload_.structure->SortedMembers()});
    } else {
      // A scalar yields a single event from AcceptAt, so this call never recurses.
      node.AcceptAt(visitor, 0);
    }
  };
  enter(*this);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const BindingProperty* child;
    if (frame.node->kind() == Type::Collection) {
      const detail::BindingCollection& collection = *frame.node->payload_.collection;
      // Before the frame moves on, the End for the child sent on the previous pass is due.
      if (frame.open) {
        visitor.EndElement(frame.index++);
        frame.open = false;
      }
      // Example for a one-element collection: BeginCollection(1), BeginElement(0), the element's
      // event, then on the next pass EndElement(0) and EndCollection.
      if (frame.index == collection.size) {
        visitor.EndCollection();
        stack.pop_back();
        continue;
      }
      visitor.BeginElement(frame.index);
      child = &collection.data[frame.index];
    } else {
      const detail::BindingStructure& structure = *frame.node->payload_.structure;
      if (frame.open) {
        visitor.EndMember(frame.member->name->View());
        ++frame.member;
        frame.open = false;
      }
      // The structure ends once member passes the last of its count members.
      if (frame.member == structure.members + structure.count) {
        visitor.EndStructure();
        stack.pop_back();
        continue;
      }
      visitor.BeginMember(frame.member->name->View());
      child = &frame.member->value;
    }
    frame.open = true;
    enter(*child);  // may grow the stack: `frame` is not used after this
  }
}

}  // namespace Vorn
