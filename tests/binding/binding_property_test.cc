// BindingProperty: kinds, trees and their pools, copying and moving, the walk, deep trees.
#include "sdk/binding/binding_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sdk/binding/page_source.h"

namespace Vorn {
namespace {

using Type = BindingProperty::Type;

// Enum identity used by the sample tree and the size rows. Enum cells keep a pointer to it
// (`cell.identity`), so it lives at namespace scope and outlives every value that refers to it.
const StaticTypeIdentity kColour(0x1234ABCDu);

// The walk as text, e.g. "{a:[1,2]}".
class Recorder final : public BindingPropertyVisitor {
 public:
  // Accumulates the walk in a compact grammar. A scalar is one token. A collection is `[count:`
  // followed by its comma-separated elements and `]`. A structure is `{count:` followed by one
  // `name=value;` per member and `}`. For example, Sample's list walks as `[2:1,'two']`.
  std::string text;
  // An Empty value prints as `_`, so a member that `MemberAt` created but never set shows up as
  // `name=_;`.
  bool VisitEmpty() override { return Add("_"); }
  bool VisitBool(bool value) override { return Add(value ? "T" : "F"); }
  bool VisitSigned(int64_t value) override { return Add(std::to_string(value)); }
  // The `u` suffix keeps an unsigned 3 (`3u`) apart from a signed 3, so a walk shows which setter
  // was used.
  bool VisitUnsigned(uint64_t value) override { return Add(std::to_string(value) + "u"); }
  bool VisitFloat(double value) override { return Add(std::to_string(value)); }
  bool VisitString(std::string_view value) override { return Add("'" + std::string(value) + "'"); }
  // A blob prints only its byte count, so `{1, 2, 3}` becomes `b3`.
  bool VisitBlob(const BindingBlob& bytes) override {
    return Add("b" + std::to_string(bytes.size()));
  }
  // Dereferences the identity, so this visitor can only walk enum cells that carry a non-null
  // identity, such as those made by SetEnum with `&kColour`.
  bool VisitEnum(const BindingEnumCell& cell) override {
    return Add("e" + std::to_string(cell.value) + std::string(cell.identity->name));
  }
  // The printed count lets every walk comparison also check Size, e.g. `{6:` for the six members
  // in AcceptWalksDepthFirstInOrder.
  bool BeginCollection(uint32_t count) override { return Add("[" + std::to_string(count) + ":"); }
  // Only the elements after the first get a leading comma, so two elements give `1,'two'` with no
  // trailing separator.
  bool BeginElement(uint32_t index) override { return Add(index == 0 ? "" : ","); }
  bool EndElement(uint32_t) override { return true; }
  bool EndCollection() override { return Add("]"); }
  bool BeginStructure(uint32_t count) override { return Add("{" + std::to_string(count) + ":"); }
  bool BeginMember(std::string_view name) override { return Add(std::string(name) + "="); }
  // Every member, the last included, ends with `;`, so a one-member structure walks as `{1:a=2;}`.
  bool EndMember(std::string_view) override { return Add(";"); }
  bool EndStructure() override { return Add("}"); }

 private:
  // Returns true for every piece, so each callback reports success to Accept.
  bool Add(const std::string& piece) {
    text += piece;
    return true;
  }
};

// Renders a whole tree through Accept. Most tests compare trees and copies as these strings, not
// node by node.
std::string Walk(const BindingProperty& value) {
  Recorder recorder;
  value.Accept(recorder);
  return recorder.text;
}

// Builds a root structure with the members list, flag, blob and colour. Members walk in byte
// order, so the walk lists blob, colour, flag, list. Both list lines reach the same member,
// because MemberAt finds an existing name.
BindingProperty Sample() {
  BindingProperty value;
  // On the Empty root, MemberAt makes it a structure and inserts "list". Append then turns that
  // member into a collection and adds its first element.
  value.MemberAt("list").Append().SetSigned(1);
  value.MemberAt("list").Append().SetString("two");
  value.MemberAt("flag").SetBool(true);
  value.MemberAt("blob").SetBlob(BindingBlob{1, 2, 3});
  value.MemberAt("colour").SetEnum(2, &kColour);
  return value;
}

// TypeName maps kind numbers 0 to 9 to names in the order of Type. Any number from 10 up,
// including 255, gives the empty text instead of failing. The Type overload gives the same names.
TEST(BindingPropertyTest, TypeNames) {
  constexpr const char* kNames[] = {"empty",  "bool", "signed", "unsigned",   "float",
                                    "string", "blob", "enum",   "collection", "structure"};
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_STREQ(BindingProperty::TypeName(i), kNames[i]);
  EXPECT_STREQ(BindingProperty::TypeName(10), "");
  EXPECT_STREQ(BindingProperty::TypeName(255), "");
  EXPECT_STREQ(BindingProperty::TypeName(Type::Structure), "structure");
}

// Alignment is checked at compile time. The size is checked at run time so a mismatch is reported
// instead of stopping the build.
TEST(BindingPropertyTest, LayoutMatchesTheHostAbi) {
  static_assert(alignof(BindingProperty) == 8);
  // 16 bytes on every build: the host's in the 32-bit ABIs, and a third less room for
  // elements and members on 64-bit.
  EXPECT_EQ(sizeof(BindingProperty), 16u);
}

// A default-constructed value is its own root and owns no pool yet. The pool appears only once
// something needs storage.
TEST(BindingPropertyTest, ANewValueIsAnEmptyRootWithoutPool) {
  BindingProperty value;
  EXPECT_EQ(value.GetType(), Type::Empty);
  EXPECT_TRUE(value.IsOwner());
  EXPECT_EQ(value.Pool(), nullptr);
  EXPECT_EQ(value.Size(), 0u);
  EXPECT_TRUE(value.IsEmpty());
}

// Every way of writing an empty text gives a String of size 0 without creating a pool, since
// nothing needs interning. `SetString("abc", 0)` uses the length, not the NUL, so it is empty too.
// GetString returns `""`, not the default, because the kind is String.
TEST(BindingPropertyTest, EmptyAndNullStringsCreateNoPool) {
  const std::vector<std::function<void(BindingProperty&)>> setters = {
      [](BindingProperty& v) { v.SetString(""); },
      [](BindingProperty& v) { v.SetString(static_cast<const char*>(nullptr)); },
      [](BindingProperty& v) { v.SetString(std::string()); },
      [](BindingProperty& v) { v.SetString("abc", 0); },
  };
  for (size_t i = 0; i < setters.size(); ++i) {
    SCOPED_TRACE(i);
    BindingProperty value;
    setters[i](value);
    EXPECT_EQ(value.GetType(), Type::String);
    EXPECT_EQ(value.Size(), 0u);
    EXPECT_STREQ(value.GetString("default"), "");
    EXPECT_EQ(value.Pool(), nullptr);
  }
}

// A getter returns its argument only when the stored kind differs. With -7 stored,
// `GetUnsigned(5)` gives 5, not a converted -7.
TEST(BindingPropertyTest, GettersReturnTheDefaultForAnotherKind) {
  BindingProperty value;
  value.SetSigned(-7);
  EXPECT_EQ(value.GetSigned(1), -7);
  EXPECT_EQ(value.GetUnsigned(5), 5u) << "no conversion between kinds";
  EXPECT_EQ(value.GetFloat(2.5), 2.5);
  EXPECT_TRUE(value.GetBool(true));
  EXPECT_STREQ(value.GetString("d"), "d");
  EXPECT_TRUE(value.GetBlob().empty());
  const BindingEnumCell fallback{9, nullptr};
  EXPECT_EQ(value.GetEnum(fallback).value, 9);

  // The 32-bit overloads widen into the 64-bit cells: `int32_t` -1 stays -1, and `uint32_t`
  // 0xFFFFFFFF stays positive.
  value.SetSigned(int32_t{-1});
  EXPECT_EQ(value.GetSigned(), -1) << "32-bit values are sign-extended";
  value.SetUnsigned(uint32_t{0xFFFFFFFFu});
  EXPECT_EQ(value.GetUnsigned(), 0xFFFFFFFFu) << "and zero-extended";
  value.SetSigned(-3LL);
  EXPECT_EQ(value.GetSigned(), -3);
  value.SetUnsigned(std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(value.GetUnsigned(), std::numeric_limits<uint64_t>::max());
  // With an explicit length the embedded NUL is kept, and Size counts all 3 bytes.
  value.SetString(std::string("a\0b", 3));
  EXPECT_EQ(value.GetStringView(), std::string_view("a\0b", 3));
  EXPECT_EQ(value.Size(), 3u);
}

// Size is 1 for every scalar, the byte length for texts and blobs, and the count for containers.
// IsEmpty holds for false, zero, enum value 0 and empty containers. Among floats, -0.0 counts as
// empty and NaN does not.
TEST(BindingPropertyTest, SizeAndIsEmptyByKind) {
  struct Row {
    const char* label;
    std::function<void(BindingProperty&)> set;
    uint32_t size;
    bool empty;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The "collection" row calls `ElementAt(2)`, which grows an Empty value to three elements, hence
  // size 3. The "structure" row inserts one member, hence size 1.
  const std::vector<Row> rows = {
      {"empty", [](BindingProperty&) {}, 0, true},
      {"false", [](BindingProperty& v) { v.SetBool(false); }, 1, true},
      {"true", [](BindingProperty& v) { v.SetBool(true); }, 1, false},
      {"signed 0", [](BindingProperty& v) { v.SetSigned(0); }, 1, true},
      {"signed -1", [](BindingProperty& v) { v.SetSigned(-1); }, 1, false},
      {"unsigned 0", [](BindingProperty& v) { v.SetUnsigned(0u); }, 1, true},
      {"float 0", [](BindingProperty& v) { v.SetFloat(0.0); }, 1, true},
      {"float -0", [](BindingProperty& v) { v.SetFloat(-0.0); }, 1, true},
      {"float NaN", [nan](BindingProperty& v) { v.SetFloat(nan); }, 1, false},
      {"float 0.5", [](BindingProperty& v) { v.SetFloat(0.5); }, 1, false},
      {"string", [](BindingProperty& v) { v.SetString("four"); }, 4, false},
      {"blob empty", [](BindingProperty& v) { v.SetBlob(BindingBlob{}); }, 0, true},
      {"blob",
       [](BindingProperty& v) {
         v.SetBlob(BindingBlob{1, 2});
       },
       2, false},
      {"enum 0", [](BindingProperty& v) { v.SetEnum(0, &kColour); }, 1, true},
      {"enum 3", [](BindingProperty& v) { v.SetEnum(3, &kColour); }, 1, false},
      {"collection empty", [](BindingProperty& v) { v.MakeCollection(); }, 0, true},
      {"collection", [](BindingProperty& v) { v.ElementAt(2); }, 3, false},
      {"structure empty", [](BindingProperty& v) { v.MakeStructure(); }, 0, true},
      {"structure", [](BindingProperty& v) { v.MemberAt("a"); }, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    BindingProperty value;
    row.set(value);
    EXPECT_EQ(value.Size(), row.size);
    EXPECT_EQ(value.IsEmpty(), row.empty);
  }
}

// Member names compare as unsigned bytes. Upper case sorts before lower case, a prefix and the
// empty name sort before longer names, and a name whose first byte is 0xC3 sorts after ASCII `z`.
TEST(BindingPropertyTest, MembersIterateInUnsignedByteOrder) {
  struct Row {
    std::vector<std::string> inserted;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {{"b", "a", "B"}, {"B", "a", "b"}},
      {{"ab", "a", "abc", ""}, {"", "a", "ab", "abc"}},
      {{"\xC3\xA9", "z", "Z"}, {"Z", "z", "\xC3\xA9"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.inserted.front());
    BindingProperty value;
    for (const std::string& name : row.inserted)
      value.MemberAt(name).SetString(name);
    std::vector<std::string> names;
    // `std::as_const` selects the const Members, so iterating cannot insert anything. Each member
    // still holds its own name as a String, checked against the key.
    for (const auto& [name, member] : std::as_const(value).Members()) {
      names.emplace_back(name);
      EXPECT_EQ(member.GetStringView(), name);
    }
    EXPECT_EQ(names, row.expected);
  }
}

TEST(BindingPropertyTest, MemberAtReadsOrInserts) {
  BindingProperty value;
  // The const MemberAt never inserts. A missing name gives the shared `BindingProperty::Empty()`
  // sentinel and leaves the value Empty.
  EXPECT_EQ(&std::as_const(value).MemberAt("x"), &BindingProperty::Empty());
  EXPECT_EQ(value.GetType(), Type::Empty) << "reading creates nothing";
  // The non-const MemberAt inserts. The member is not an owner and uses its root's pool.
  BindingProperty& x = value.MemberAt("x");
  EXPECT_FALSE(x.IsOwner());
  EXPECT_EQ(x.Pool(), value.Pool());
  x.SetSigned(1);
  EXPECT_EQ(&value.MemberAt(std::string("x")), &x) << "the same member again";
  // The length form reads only the first byte of "xy", so it finds the existing member "x" instead
  // of inserting a new one.
  EXPECT_EQ(&value.MemberAt("xy", 1), &x);
  EXPECT_EQ(std::as_const(value).MemberAt("x").GetSigned(), 1);
  EXPECT_EQ(&std::as_const(value).MemberAt("y"), &BindingProperty::Empty());
  EXPECT_EQ(value.Size(), 1u);
  // Members of a value that is not a structure is an empty range.
  EXPECT_TRUE(BindingProperty().Members().empty());
}

TEST(BindingPropertyTest, ElementAtReadsOrGrows) {
  BindingProperty value;
  // A const read past the end gives the Empty sentinel, creates no collection and allocates no
  // pool.
  EXPECT_EQ(&std::as_const(value).ElementAt(5), &BindingProperty::Empty());
  EXPECT_EQ(value.GetType(), Type::Empty);
  EXPECT_EQ(value.Pool(), nullptr);

  // The non-const ElementAt grows the collection to index+1 (here 6), filling indices 0 to 4 with
  // Empty values.
  value.ElementAt(5).SetSigned(5);
  EXPECT_EQ(value.GetType(), Type::Collection);
  ASSERT_EQ(value.Size(), 6u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(value.ElementAt(i).GetType(), Type::Empty);
  EXPECT_EQ(std::as_const(value).ElementAt(5).GetSigned(), 5);
  EXPECT_EQ(&std::as_const(value).ElementAt(6), &BindingProperty::Empty());
  EXPECT_EQ(value.Elements().size(), 6u);
}

// Append on any non-collection discards the old content, whether a scalar, a text or a whole
// structure, and leaves a one-element collection. Each case therefore walks as `[1:7]`.
TEST(BindingPropertyTest, AppendTurnsAnyKindIntoAOneElementCollection) {
  const std::vector<std::function<void(BindingProperty&)>> setters = {
      [](BindingProperty&) {},
      [](BindingProperty& v) { v.SetBool(true); },
      [](BindingProperty& v) { v.SetFloat(1.5); },
      [](BindingProperty& v) { v.SetString("text"); },
      [](BindingProperty& v) { v.MemberAt("a").SetSigned(1); },
  };
  for (size_t i = 0; i < setters.size(); ++i) {
    SCOPED_TRACE(i);
    BindingProperty value;
    setters[i](value);
    value.Append().SetSigned(7);
    EXPECT_EQ(Walk(value), "[1:7]");
  }
}

// MakeCollection and MakeStructure keep the content when the value already has that kind.
// Otherwise they replace it with an empty container: the one-element collection becomes `{0:}`.
TEST(BindingPropertyTest, MakeContainerKeepsContentOfTheSameKind) {
  BindingProperty value;
  value.Append().SetSigned(1);
  value.MakeCollection();
  EXPECT_EQ(value.Size(), 1u);
  value.MakeStructure();
  EXPECT_EQ(Walk(value), "{0:}");
  value.MemberAt("a");
  value.MakeStructure();
  EXPECT_EQ(value.Size(), 1u);
}

// Reserve does nothing to a value that is not a collection. Reserving 1000 changes capacity, not
// Size. A request for 0x10000000 elements throws `length_error` through Reserve or ElementAt and
// leaves the size at 0.
TEST(BindingPropertyTest, ReserveRefusesMoreThanTheCollectionLimit) {
  BindingProperty value;
  value.Reserve(100);
  EXPECT_EQ(value.GetType(), Type::Empty) << "only collections reserve";
  value.MakeCollection();
  value.Reserve(1000);
  EXPECT_EQ(value.Size(), 0u);
  EXPECT_THROW(value.Reserve(0x10000000), std::length_error);
  EXPECT_THROW(value.ElementAt(0x10000000), std::length_error);
  EXPECT_EQ(value.Size(), 0u);
}

// Members are visited in byte order and each container depth-first. "none" was only created, so it
// walks as `_`. The unsigned 3 walks as `3u`.
TEST(BindingPropertyTest, AcceptWalksDepthFirstInOrder) {
  BindingProperty value = Sample();
  value.MemberAt("none");
  value.MemberAt("u").SetUnsigned(3u);
  EXPECT_EQ(Walk(value), "{6:blob=b3;colour=e2#1234ABCD;flag=T;list=[2:1,'two'];none=_;u=3u;}");
}

// A copy-constructed value gets its own pool. Texts are interned per pool, so equal texts have
// different addresses. Later changes to the copy leave the original's four members as they were.
TEST(BindingPropertyTest, CopiesAreDeepAndIndependent) {
  const BindingProperty original = Sample();
  BindingProperty copy(original);
  EXPECT_EQ(Walk(copy), Walk(original));
  EXPECT_NE(copy.Pool(), original.Pool());
  EXPECT_NE(copy.MemberAt("list").ElementAt(1).GetString(),
            original.MemberAt("list").ElementAt(1).GetString())
      << "texts are interned per pool";

  copy.MemberAt("list").ElementAt(0).SetString("changed");
  copy.MemberAt("extra").SetBool(false);
  EXPECT_EQ(Walk(original), "{4:blob=b3;colour=e2#1234ABCD;flag=T;list=[2:1,'two'];}");

  // CopyFrom into an existing root keeps the target's pool. Copying a value onto itself leaves it
  // unchanged. Assigning the Empty sentinel empties the target.
  BindingProperty target;
  target.SetString("old");
  const BindingPropertyPool* pool = target.Pool();
  target.CopyFrom(original);
  EXPECT_EQ(target.Pool(), pool) << "the target keeps its pool";
  EXPECT_EQ(Walk(target), Walk(original));
  target.CopyFrom(target);
  EXPECT_EQ(Walk(target), Walk(original));
  target = BindingProperty::Empty();
  EXPECT_EQ(target.GetType(), Type::Empty);
}

// The source is copied as it stood when the third element had just been appended, still Empty. The
// nested copy therefore ends in `_` instead of recursing forever.
TEST(BindingPropertyTest, CopyWithinOneTreeIsSafeInBothDirections) {
  BindingProperty root;
  root.Append().SetSigned(1);
  root.Append().MemberAt("a").SetSigned(2);
  root.Append().CopyFrom(root);  // an ancestor into its own new (third) element
  EXPECT_EQ(Walk(root), "[3:1,{1:a=2;},[3:1,{1:a=2;},_]]");

  // A descendant copied over its ancestor replaces the whole root with element 1's content.
  root.CopyFrom(root.ElementAt(1));  // a descendant over its ancestor
  EXPECT_EQ(Walk(root), "{1:a=2;}");
}

// The sum of texts interned before the copy is recorded so it can be compared after the disjoint
// copy.
TEST(BindingPropertyTest, DisjointCopiesWithinOneTreeShareTheInternedTexts) {
  BindingProperty root;
  BindingProperty& source = root.Append();
  source.MemberAt("name").SetString("text");
  source.MemberAt("list").Append().SetString("other");
  const size_t interned = root.Pool()->InternedCount();
  BindingProperty& copy = root.Append();
  // Copying between disjoint parts of one tree reuses the pool's interned texts. The interned
  // count stays the same, and the copied name has the same address as the source's.
  copy.CopyFromDisjoint(root.ElementAt(0));
  EXPECT_EQ(Walk(root), "[2:{2:list=[1:'other'];name='text';},{2:list=[1:'other'];name='text';}]");
  EXPECT_EQ(root.Pool()->InternedCount(), interned);
  EXPECT_EQ(copy.MemberAt("name").GetString(), source.MemberAt("name").GetString());

  // A String of the tree names a member with its own record; the copy stays independent.
  BindingProperty& named = copy.MemberNamedBy(copy.MemberAt("name"));
  // Making a member named by a String adds nothing to the interned count, and repeating the lookup
  // returns the same member.
  named.SetSigned(1);
  EXPECT_EQ(root.Pool()->InternedCount(), interned);
  EXPECT_EQ(copy.MemberAt("text").GetSigned(), 1);
  EXPECT_EQ(&copy.MemberNamedBy(copy.MemberAt("name")), &named);
  // Changing the source after the copy leaves the copy's text at "text", so the two share the
  // interned text but not the member.
  source.MemberAt("name").SetString("changed");
  EXPECT_EQ(copy.MemberAt("name").GetStringView(), "text");

  // Between trees the texts are interned into the target's pool.
  BindingProperty other;
  // `other` is a fresh root, so the copy interns the texts into other's own pool. The copied name
  // therefore has a different address from the one in `copy`.
  other.MemberNamedBy(copy.MemberAt("name")).CopyFromDisjoint(copy);
  EXPECT_EQ(Walk(other), "{1:text={3:list=[1:'other'];name='text';text=1;};}");
  EXPECT_NE(other.MemberAt("text").MemberAt("name").GetString(), copy.MemberAt("name").GetString());
}

// Between two roots MoveFrom swaps them: each ends with the other's pool. The source is left
// Empty, and the old text "old" goes with its content.
TEST(BindingPropertyTest, MoveFromSwapsRootsAndCopiesIntoOrOutOfTrees) {
  BindingProperty source = Sample();
  BindingProperty target;
  target.SetString("old");
  const BindingPropertyPool* source_pool = source.Pool();
  const BindingPropertyPool* target_pool = target.Pool();
  target.MoveFrom(source);
  EXPECT_EQ(target.Pool(), source_pool) << "roots swap, nothing is copied";
  EXPECT_EQ(source.Pool(), target_pool);
  EXPECT_EQ(source.GetType(), Type::Empty);
  EXPECT_EQ(Walk(target), "{4:blob=b3;colour=e2#1234ABCD;flag=T;list=[2:1,'two'];}");

  // A root into a member: the member copies into its tree's pool.
  BindingProperty tree;
  // Moving a root into a member copies into the member's tree pool and leaves the source root
  // Empty.
  tree.MemberAt("m").MoveFrom(target);
  EXPECT_EQ(target.GetType(), Type::Empty);
  EXPECT_EQ(tree.MemberAt("m").Pool(), tree.Pool());
  EXPECT_EQ(Walk(tree.MemberAt("m")), Walk(Sample()));

  // A member out into a root.
  BindingProperty out;
  // Moving a member out leaves that member Empty but still present, so the tree walks as
  // `{1:m=_;}`.
  out.MoveFrom(tree.MemberAt("m"));
  EXPECT_EQ(Walk(out), Walk(Sample()));
  EXPECT_EQ(tree.MemberAt("m").GetType(), Type::Empty);
  EXPECT_EQ(Walk(tree), "{1:m=_;}");

  // A member over its own root.
  tree.MemberAt("m").MemberAt("n").SetSigned(4);
  // A member moved over its own root replaces the root with the member's content, here the single
  // member n.
  tree.MoveFrom(tree.MemberAt("m"));
  EXPECT_EQ(Walk(tree), "{1:n=4;}");

  // Move construction takes a root's content; from a child it copies.
  BindingProperty moved(std::move(out));
  // The move constructor from a root takes its content and leaves the source Empty.
  EXPECT_EQ(out.GetType(), Type::Empty);
  // Move-constructing from a child copies into a new owner with its own pool, then empties the
  // child in its tree.
  BindingProperty from_child(std::move(moved.MemberAt("list")));
  EXPECT_TRUE(from_child.IsOwner());
  EXPECT_NE(from_child.Pool(), moved.Pool());
  EXPECT_EQ(Walk(from_child), "[2:1,'two']");
  EXPECT_EQ(moved.MemberAt("list").GetType(), Type::Empty);
}

// SetBlob copies from an lvalue, so `bytes` keeps its 2 bytes. It moves from an rvalue, so the
// storage keeps the same data pointer and the source ends empty. It copies from a pointer and
// length.
TEST(BindingPropertyTest, SetBlobMovesOrCopies) {
  BindingProperty value;
  BindingBlob bytes{0, 255};
  value.SetBlob(bytes);
  EXPECT_EQ(bytes.size(), 2u);
  BindingBlob moved{1, 2, 3};
  const uint8_t* data = moved.data();
  value.SetBlob(std::move(moved));
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(value.GetBlob().data(), data);
  const uint8_t raw[] = {9, 8};
  value.SetBlob(raw, sizeof raw);
  EXPECT_EQ(value.GetBlob(), (BindingBlob{9, 8}));
}

// Records page-source statistics and allocation-hook counts before the tree exists, so both can be
// compared after it is destroyed.
TEST(BindingPropertyTest, ReplacingAndClearingReleaseStorage) {
  const BindingPageSource::Stats before = BindingPageSource::Instance().GetStats();
  const AllocationStats heap_before = ReadAllocationStats();
  {
    BindingProperty value;
    // Each round inserts 2000 members with a collection holding a text (one of 7 from `i % 7`) and
    // a blob. SetFloat then replaces the structure, and the interned count must drop to 0.
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 2000; ++i) {
        BindingProperty& member = value.MemberAt("k" + std::to_string(i));
        member.Append().SetString("s" + std::to_string(i % 7));
        member.Append().SetBlob(BindingBlob(10, 1));
      }
      value.SetFloat(1.0);
      EXPECT_EQ(value.Pool()->InternedCount(), 0u);
    }
    value.Clear();
    EXPECT_NE(value.Pool(), nullptr) << "clearing keeps the pool";
  }
  const AllocationStats heap_after = ReadAllocationStats();
  EXPECT_EQ(heap_after.allocations - heap_before.allocations, heap_after.frees - heap_before.frees)
      << "every text, blob and element array from the hooks went back";
  const BindingPageSource::Stats after = BindingPageSource::Instance().GetStats();
  // Pages in use are the regions' pages minus the free pages. These must match the count from
  // before the scope.
  EXPECT_EQ(after.regions * BindingPageSource::kPagesPerRegion - after.free_pages,
            before.regions * BindingPageSource::kPagesPerRegion - before.free_pages)
      << "every page went back to the page source";
  // At most kKeptFreeRegions empty regions may stay cached after the tree's pages return.
  EXPECT_LE(after.free_regions, BindingPageSource::kKeptFreeRegions);
}

// Trees built through the interface may be deeper than any reader allows; every walk over them
// must still stay off the call stack's limit.
TEST(BindingPropertyTest, VeryDeepTreesCopyWalkAndDestroy) {
  // Even levels Append and odd levels MemberAt("m"). The leaf therefore sits 200000 levels down:
  // 100000 collections and 100000 structures.
  constexpr int kDepth = 200000;
  BindingProperty root;
  BindingProperty* node = &root;
  for (int i = 0; i < kDepth; ++i)
    node = (i % 2 == 0) ? &node->Append() : &node->MemberAt("m");
  node->SetSigned(42);

  // The copy constructor has to reproduce all 200000 levels before the reads below.
  BindingProperty copy(root);
  const BindingProperty* walk = &copy;
  for (int i = 0; i < kDepth; ++i) {
    // The const reads follow the same alternation and must reach the copied 42.
    walk = (i % 2 == 0) ? &walk->ElementAt(0) : &walk->MemberAt("m");
  }
  EXPECT_EQ(walk->GetSigned(), 42);

  // Counts opened and closed containers and the deepest nesting reached. Accept must open and
  // close each of the 200000 levels once, properly nested, and still visit the leaf.
  struct Counter final : BindingPropertyVisitor {
    size_t opened = 0, closed = 0, depth = 0, max_depth = 0;
    int64_t leaf = 0;
    bool VisitEmpty() override { return true; }
    bool VisitBool(bool) override { return true; }
    bool VisitSigned(int64_t v) override {
      leaf = v;
      return true;
    }
    bool VisitUnsigned(uint64_t) override { return true; }
    bool VisitFloat(double) override { return true; }
    bool VisitString(std::string_view) override { return true; }
    bool VisitBlob(const BindingBlob&) override { return true; }
    bool VisitEnum(const BindingEnumCell&) override { return true; }
    bool BeginCollection(uint32_t) override { return Open(); }
    bool BeginElement(uint32_t) override { return true; }
    bool EndElement(uint32_t) override { return true; }
    bool EndCollection() override { return Close(); }
    bool BeginStructure(uint32_t) override { return Open(); }
    bool BeginMember(std::string_view) override { return true; }
    bool EndMember(std::string_view) override { return true; }
    bool EndStructure() override { return Close(); }
    bool Open() {
      ++opened;
      max_depth = std::max(max_depth, ++depth);
      return true;
    }
    bool Close() {
      ++closed;
      --depth;
      return true;
    }
  } counter;
  copy.Accept(counter);
  EXPECT_EQ(counter.opened, static_cast<size_t>(kDepth));
  EXPECT_EQ(counter.closed, static_cast<size_t>(kDepth));
  EXPECT_EQ(counter.max_depth, static_cast<size_t>(kDepth));
  EXPECT_EQ(counter.leaf, 42);

  // Clearing the first element releases the whole chain below it and leaves root as `[1:_]`.
  root.ElementAt(0).Clear();
  EXPECT_EQ(Walk(root), "[1:_]");
}

}  // namespace
}  // namespace Vorn
