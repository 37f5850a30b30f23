// The size classes, the page source and the string table of a value tree's pool.
#include "sdk/binding/property_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sdk/binding/binding_property.h"
#include "sdk/binding/fnv1a.h"
#include "sdk/binding/page_source.h"
#include "sdk/binding/text_hash.h"
#include "sdk/runtime/allocation.h"

namespace Vorn {
namespace {

// Tests a value tree's memory pool: fixed-size blocks carved from an inline page per size class
// and from pages taken from a shared page source, that source's habit of keeping a few free
// regions mapped, the interned string table with its reference counts, and arrays that move
// between size classes or out to the heap. PagesHandedOut reports the pages currently out of the
// page source, computed as regions times pages per region minus free pages. Several tests compare
// page counts or allocation statistics before and after a scope, so they rely on every earlier
// tree in the process having been destroyed.
size_t PagesHandedOut() {
  const BindingPageSource::Stats stats = BindingPageSource::Instance().GetStats();
  return stats.regions * BindingPageSource::kPagesPerRegion - stats.free_pages;
}

// True when the block lies in the half-open range [page, page + size).
bool Inside(const void* block, const void* page, size_t size) {
  const auto* b = static_cast<const unsigned char*>(block);
  const auto* p = static_cast<const unsigned char*>(page);
  return b >= p && b < p + size;
}

TEST(BindingPropertyPoolTest, RequestsAreRoundedUpToTheirSizeClass) {
  struct Row {
    size_t request;
    size_t block_size;
  };
  // Each row pairs a request with its expected class; classes step by four bytes, so 5 rounds to
  // 8, 9 to 12 and 70 to 72.
  constexpr Row kRows[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {70, 72}, {72, 72}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.request);
    // A fresh pool per row means the first block of each class must come from that class's inline
    // page.
    BindingPropertyPool pool;
    void* block = pool.Allocate(row.request);
    ASSERT_NE(block, nullptr);
    // The inline page is looked up by the rounded block size, not the raw request.
    EXPECT_TRUE(
        Inside(block, pool.InlinePage(row.block_size), BindingPropertyPool::kInlinePageSize));
    // Free gets the original request, which the pool must round to the same class as Allocate did.
    pool.Free(block, row.request);
  }
}

TEST(BindingPropertyPoolTest, PagesGoBackWithTheirLastBlockButTheInlinePageStays) {
  constexpr size_t kSize = 8;
  // The inline page and a regular page can hold different numbers of slots of one class, so each
  // count is asked for separately.
  const size_t inline_slots =
      BindingPropertyPool::UsableSlots(BindingPropertyPool::kInlinePageSize, kSize);
  const size_t page_slots = BindingPropertyPool::UsableSlots(BindingPropertyPool::kPageSize, kSize);
  const size_t pages_before = PagesHandedOut();

  BindingPropertyPool pool;
  std::vector<void*> inline_blocks;
  std::vector<void*> page_blocks;
  // After this loop the inline page is full; the next loop fills exactly one page from the page
  // source.
  for (size_t i = 0; i < inline_slots; ++i)
    inline_blocks.push_back(pool.Allocate(kSize));
  for (size_t i = 0; i < page_slots; ++i)
    page_blocks.push_back(pool.Allocate(kSize));
  for (void* block : inline_blocks) {
    EXPECT_TRUE(Inside(block, pool.InlinePage(kSize), BindingPropertyPool::kInlinePageSize));
  }
  // Clearing the low twelve bits gives the start of the 4096-byte-aligned page holding the first
  // page block, which the test takes to be the pool's page.
  const void* page =
      reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(page_blocks[0]) & ~uintptr_t{4095});
  for (void* block : page_blocks)
    EXPECT_TRUE(Inside(block, page, 4096));
  // With both pages full, no page of this class is left in the list that serves allocations.
  EXPECT_EQ(pool.HeadPage(kSize), nullptr) << "both pages are full and out of the list";
  EXPECT_EQ(PagesHandedOut(), pages_before + 1);

  // The full page comes back at the head of the list with its first released block, and the
  // freed slot is the next one handed out.
  void* last = page_blocks.back();
  pool.Free(last, kSize);
  EXPECT_EQ(pool.HeadPage(kSize), page);
  EXPECT_EQ(pool.Allocate(kSize), last);
  EXPECT_EQ(pool.HeadPage(kSize), nullptr);

  // Freeing the rest empties the page, which the pool returns to the page source at once.
  for (void* block : page_blocks)
    pool.Free(block, kSize);
  EXPECT_EQ(PagesHandedOut(), pages_before) << "an empty page goes back to the page source";
  EXPECT_EQ(pool.HeadPage(kSize), nullptr);

  // Emptying the inline page only puts it back at the head; it is never returned to the page
  // source.
  for (void* block : inline_blocks)
    pool.Free(block, kSize);
  EXPECT_EQ(pool.HeadPage(kSize), pool.InlinePage(kSize)) << "the inline page stays";
  EXPECT_EQ(PagesHandedOut(), pages_before);
}

TEST(BindingPropertyPoolTest, BlocksAreUsableAndDistinctAcrossManyPages) {
  constexpr size_t kSize = 72;
  // 3000 blocks of 72 bytes need many pages, so blocks from different pages and slots are checked
  // together.
  constexpr size_t kCount = 3000;
  BindingPropertyPool pool;
  std::vector<unsigned char*> blocks;
  for (size_t i = 0; i < kCount; ++i) {
    auto* block = static_cast<unsigned char*>(pool.Allocate(kSize));
    ASSERT_NE(block, nullptr);
    // Each block is filled with the low byte of its index; overlapping blocks would overwrite each
    // other's first or last byte and fail the checks below.
    std::memset(block, static_cast<int>(i & 0xFF), kSize);
    blocks.push_back(block);
  }
  for (size_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(blocks[i][0], i & 0xFF);
    ASSERT_EQ(blocks[i][kSize - 1], i & 0xFF);
  }
  // Release every other block, then all: the free lists inside the slots must stay intact.
  for (size_t i = 0; i < kCount; i += 2)
    pool.Free(blocks[i], kSize);
  // The freed half is allocated again from slots whose free-list links were written inside the
  // blocks themselves.
  for (size_t i = 0; i < kCount; i += 2)
    blocks[i] = static_cast<unsigned char*>(pool.Allocate(kSize));
  for (unsigned char* block : blocks)
    pool.Free(block, kSize);
  // Once every block is freed, only the inline page remains at the head of the list.
  EXPECT_EQ(pool.HeadPage(kSize), pool.InlinePage(kSize));
}

TEST(BindingPageSourceTest, AFewFreeRegionsStayMappedAndTheRestAreReleased) {
  constexpr size_t kKept = BindingPageSource::kKeptFreeRegions;
  const BindingPageSource::Stats before = BindingPageSource::Instance().GetStats();
  {
    BindingProperty tree;
    // Enum cells are pool blocks; 100,000 of them fill a dozen regions or more.
    for (int i = 0; i < 100000; ++i)
      tree.Append().SetEnum(i, nullptr);
    const BindingPageSource::Stats during = BindingPageSource::Instance().GetStats();
    // The tree must need more than kKept extra regions, so destroying it has to release some of
    // them.
    EXPECT_GE(during.regions, before.regions + kKept + 1) << "the tree needs many regions";
  }
  const BindingPageSource::Stats after = BindingPageSource::Instance().GetStats();
  // After the tree is gone exactly kKept regions stay mapped and free; the others are released.
  EXPECT_EQ(after.free_regions, kKept);
  EXPECT_EQ(after.regions - after.free_regions, before.regions - before.free_regions)
      << "regions in use before are in use still, and no other region stays but the kept";
  // Free pages grow by the pages of regions newly kept: with kKept of 2 and one free region
  // before, one region's worth of pages joins the free count.
  EXPECT_EQ(after.free_pages,
            before.free_pages + (kKept - before.free_regions) * BindingPageSource::kPagesPerRegion);
}

TEST(BindingPageSourceTest, PagesAreAlignedAndReusedAfterRelease) {
  constexpr size_t kKept = BindingPageSource::kKeptFreeRegions;
  constexpr size_t kPages = BindingPageSource::kPagesPerRegion;
  BindingPageSource& source = BindingPageSource::Instance();
  const BindingPageSource::Stats before = source.GetStats();
  // The counts below assume no page is out, so every earlier pool in the process must have been
  // destroyed.
  ASSERT_EQ(before.regions, before.free_regions) << "every earlier tree has gone";
  std::vector<void*> pages;
  // Takes every page of the existing regions and enough more to force kKept + 3 new regions.
  for (size_t i = 0; i < (before.regions + kKept + 3) * kPages; ++i) {
    void* page = source.TakePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % BindingPageSource::kPageSize, 0u);
    pages.push_back(page);
  }
  const BindingPageSource::Stats full = source.GetStats();
  // With no free page and no free region, every region is fully in use before any is returned.
  ASSERT_EQ(full.free_pages, 0u);
  ASSERT_EQ(full.free_regions, 0u);
  // A region's pages are adjacent, so in address order every run of 16 is one region.
  std::sort(pages.begin(), pages.end());
  // Returns one whole region per step and checks the source's response after each.
  for (size_t region = 0; region < full.regions; ++region) {
    for (size_t i = 0; i < kPages; ++i)
      source.ReturnPage(pages[region * kPages + i]);
    const BindingPageSource::Stats now = source.GetStats();
    SCOPED_TRACE(region);
    // Free regions rise by one per step until they reach kKept.
    EXPECT_EQ(now.free_regions, std::min(region + 1, kKept));
    // Each region emptied beyond kKept is released: after returning the fourth region with kKept
    // of 2, two regions are gone.
    EXPECT_EQ(now.regions, full.regions - (region + 1 > kKept ? region + 1 - kKept : 0));
  }
  // A kept region serves the next page without a new reservation.
  void* page = source.TakePage();
  // Only the kept regions remain, and the page is taken from one of them.
  EXPECT_EQ(source.GetStats().regions, kKept);
  EXPECT_EQ(source.GetStats().free_regions, kKept - 1);
  source.ReturnPage(page);
  EXPECT_EQ(source.GetStats().free_regions, kKept);
}

TEST(BindingPropertyPoolTest, InternSharesOneRecordPerTextUntilTheLastRelease) {
  BindingPropertyPool pool;
  // The C-string and string_view overloads find the same record, and each call adds one reference.
  BindingInternedString* first = pool.Intern("name");
  BindingInternedString* second = pool.Intern(std::string_view("name"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->references, 2u);
  // The record's hash is the 32-bit FNV-1a of its text.
  EXPECT_EQ(first->Hash(), Fnv1a32("name"));
  EXPECT_EQ(pool.InternedCount(), 1u);
  // Releasing one of two references keeps the record in the table.
  pool.Release(first);
  EXPECT_EQ(pool.Find("name"), second);
  pool.Release(second);
  // The last release removes the record, so Find no longer sees the text.
  EXPECT_EQ(pool.Find("name"), nullptr);
  EXPECT_EQ(pool.InternedCount(), 0u);
}

TEST(BindingPropertyPoolTest, EmptyTextsUseTheStaticRecordAndCountNothing) {
  BindingPropertyPool pool;
  BindingInternedString* empty = BindingInternedString::Empty();
  // Both an empty text and a null pointer map to the one static empty record.
  EXPECT_EQ(pool.Intern(""), empty);
  EXPECT_EQ(pool.Intern(static_cast<const char*>(nullptr)), empty);
  EXPECT_EQ(empty->references, 0u);
  // Releasing the static record leaves its count at zero and removes nothing from the table.
  pool.Release(empty);
  EXPECT_EQ(empty->references, 0u);
  EXPECT_STREQ(empty->text, "");
  EXPECT_EQ(pool.InternedCount(), 0u);
}

TEST(BindingPropertyPoolTest, TheStringTableGrowsAndKeepsEveryRecord) {
  BindingPropertyPool pool;
  std::vector<BindingInternedString*> records;
  for (int i = 0; i < 1000; ++i)
    records.push_back(pool.Intern("text" + std::to_string(i)));
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(pool.Find("text" + std::to_string(i)), records[i]);
  }
  for (BindingInternedString* record : records)
    pool.Release(record);
  EXPECT_EQ(pool.InternedCount(), 0u);
}

TEST(BindingPropertyPoolTest, MemberNamesOfOneTreeShareARecord) {
  BindingProperty tree;
  tree.Append().MemberAt("shared").SetString("value");
  tree.Append().MemberAt("shared").SetString("value");
  const BindingPropertyPool* pool = tree.Pool();
  ASSERT_NE(pool, nullptr);
  // Two records exist, "shared" and "value", so string values are interned in the tree's pool as
  // well as member names.
  EXPECT_EQ(pool->InternedCount(), 2u);
  const BindingInternedString* name = pool->Find("shared");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->references, 2u);
  // Both member names point at the same bytes, those of the one shared record.
  EXPECT_EQ((*tree.ElementAt(0).Members().begin()).name.data(),
            (*tree.ElementAt(1).Members().begin()).name.data());

  // Clearing one element drops one reference from the name record while the other element still
  // holds it.
  tree.ElementAt(0).Clear();
  EXPECT_EQ(name->references, 1u);
  // std::as_const selects the const MemberAt, unlike the calls that built the tree.
  EXPECT_STREQ(std::as_const(tree).ElementAt(1).MemberAt("shared").GetString(), "value");
  tree.ElementAt(1).Clear();
  // With both elements cleared, the name and the value records are released and gone.
  EXPECT_EQ(pool->Find("shared"), nullptr);
  EXPECT_EQ(pool->Find("value"), nullptr);
}

// Arrays keep their bytes through every move between size classes, carved or heap blocks alike,
// and the pool's chunks go back to the heap once no array is left in them.
TEST(BindingPropertyPoolTest, ArraysKeepTheirBytesAcrossClassesAndLeaveNoChunkBehind) {
  // Statistics are read before the pool exists so its own chunks are counted too.
  const AllocationStats before = ReadAllocationStats();
  {
    BindingPropertyPool pool;
    // (first size, second size): same class, up a class, down a class, carved to heap and back,
    // heap to heap.
    const std::pair<size_t, size_t> rows[] = {
        {1, 16},      {16, 17},   {40, 64},     {65, 96},    {97, 200},    {2048, 2049},
        {2049, 2048}, {300, 100}, {5000, 9000}, {9000, 512}, {1536, 1537},
    };
    std::vector<std::pair<void*, size_t>> blocks;
    for (const auto& [first, second] : rows) {
      SCOPED_TRACE(std::to_string(first) + " to " + std::to_string(second));
      auto* block = static_cast<unsigned char*>(pool.AllocateArray(first));
      ASSERT_NE(block, nullptr);
      for (size_t i = 0; i < first; ++i)
        block[i] = static_cast<unsigned char>(i * 7 + first);
      auto* moved = static_cast<unsigned char*>(pool.ReallocateArray(block, first, second));
      ASSERT_NE(moved, nullptr);
      for (size_t i = 0; i < std::min(first, second); ++i)
        ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + first)) << "byte " << i;
      // Writing the full new length touches every byte the moved array is meant to hold.
      std::memset(moved, 0xA5, second);
      blocks.emplace_back(moved, second);
    }
    for (const auto& [block, bytes] : blocks)
      pool.FreeArray(block, bytes);
    const AllocationStats emptied = ReadAllocationStats();
    // The counts are compared while the pool is still alive, so chunks must go back as soon as
    // they hold no array, not at pool destruction.
    EXPECT_EQ(emptied.allocations - before.allocations, emptied.frees - before.frees)
        << "the pool still lives, but no array does";
  }
}

// A structure cleared in a live tree gives its member and index arrays back for the next one.
TEST(BindingPropertyPoolTest, ArraysFreedByOneValueServeTheNext) {
  BindingProperty tree;
  tree.MakeCollection();
  for (int round = 0; round < 3; ++round) {
    BindingProperty& value = tree.ElementAt(0);
    for (int i = 0; i < 40; ++i)
      value.MemberAt("m" + std::to_string(i)).Append().SetSigned(int64_t{i});
    // Allocation counts are taken with the structure built, so the rebuild below can be compared
    // to them.
    const AllocationStats built = ReadAllocationStats();
    value.Clear();
    for (int i = 0; i < 40; ++i)
      value.MemberAt("m" + std::to_string(i)).Append().SetSigned(int64_t{i});
    const AllocationStats rebuilt = ReadAllocationStats();
    // Rebuilding after Clear must make no new heap allocation; the member and index arrays freed
    // by Clear serve it.
    EXPECT_EQ(rebuilt.allocations, built.allocations) << "round " << round;
    EXPECT_EQ(std::as_const(tree).ElementAt(0).MemberAt("m39").ElementAt(0).GetSigned(), 39);
    // Clearing again makes the next round start from an empty value.
    value.Clear();
  }
}

// The table's hash reads every byte: a text changed in any one byte, at any length, hashes
// differently (a skipped byte would pile such texts into one probe run).
TEST(BindingPropertyPoolTest, TheTableHashReadsEveryByte) {
  for (size_t length = 1; length <= 40; ++length) {
    const std::string base(length, 'a');
    // The set starts with the unchanged text's hash; insert returns false on any repeat, so every
    // one-byte change must hash apart from the base and from each other.
    std::set<uint32_t> hashes{detail::TextHash(base)};
    for (size_t at = 0; at < length; ++at) {
      std::string changed = base;
      changed[at] = 'b';
      EXPECT_TRUE(hashes.insert(detail::TextHash(changed)).second)
          << "length " << length << ", byte " << at;
    }
  }
}

// Texts that differ in one byte, at any position and length, get records of their own, and each
// is found again.
TEST(BindingPropertyPoolTest, TextsDifferingInOneByteAreToldApart) {
  BindingPropertyPool pool;
  std::vector<std::pair<std::string, BindingInternedString*>> interned;
  for (size_t length = 1; length <= 40; ++length) {
    const std::string base(length, 'a');
    interned.emplace_back(base, pool.Intern(base));
    for (size_t at = 0; at < length; ++at) {
      std::string changed = base;
      changed[at] = 'b';
      interned.emplace_back(changed, pool.Intern(changed));
    }
  }
  // Every text got its own record: 40 bases plus 1 + 2 + ... + 40 = 820 variants, 860 in all.
  EXPECT_EQ(pool.InternedCount(), interned.size());
  for (const auto& [text, record] : interned) {
    // Interning an existing text returns its record and adds a reference; none is released, the
    // pool is destroyed with them.
    EXPECT_EQ(pool.Intern(text), record) << text;
    EXPECT_EQ(record->View(), text);
  }
}

// A root destroyed whole gives back every page, text chunk and array, large ones included,
// whether its tree is dropped with its pool (no blobs) or walked (blobs, whose bytes only the
// walk can free).
TEST(BindingPropertyPoolTest, ADestroyedRootLeavesNothingBehind) {
  // Runs once without a blob and once with one, covering both ways a root is torn down.
  for (const bool with_blob : {false, true}) {
    SCOPED_TRACE(with_blob ? "with a blob" : "without blobs");
    const size_t pages_before = PagesHandedOut();
    const AllocationStats before = ReadAllocationStats();
    {
      BindingProperty root;
      for (int i = 0; i < 3000; ++i) {
        BindingProperty& item = root.MemberAt("item" + std::to_string(i));
        // Only 100 distinct string values occur, so many nodes share interned records.
        item.MemberAt("name").SetString("text " + std::to_string(i % 100));
        item.MemberAt("pair").Append().SetFloat(i * 0.5);
        item.MemberAt("pair").Append().SetSigned(int64_t{i});
        item.MemberAt("enum").SetEnum(i, nullptr);
      }
      BindingProperty& large = root.MemberAt("large");
      for (int i = 0; i < 5000; ++i)
        large.Append().Append().SetString(std::string(40, static_cast<char>('a' + i % 26)));
      if (with_blob) root.MemberAt("item7").MemberAt("bytes").SetBlob(BindingBlob(3000, 7));
      // The tree has taken pages from the page source while it lives.
      EXPECT_GT(PagesHandedOut(), pages_before);
    }
    const AllocationStats after = ReadAllocationStats();
    // After the root is destroyed every allocation has a matching free and every page is back.
    EXPECT_EQ(after.allocations - before.allocations, after.frees - before.frees);
    EXPECT_EQ(PagesHandedOut(), pages_before);
  }
}

}  // namespace
}  // namespace Vorn
