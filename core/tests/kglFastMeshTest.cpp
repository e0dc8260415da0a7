// Growable arrays: the capacity policy callers rely on, element construction and destruction
// in kglSafeMesh, appends from the array itself, searching, and text output.
#include "core/kglFastMesh.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <type_traits>

#include "core/kglString.h"
#include "core/tests/DebugLogCapture.h"

namespace {

using UMesh = kglFastMesh<uint32_t>;

// Each case runs its steps on a fresh array and then checks capacity and shrink threshold. In
// every case below, nShrink is half of nCapacity.
struct CapacityCase {
    const char* name;
    std::function<void(UMesh&)> steps;
    uint32_t capacity;
    uint32_t shrink;
};

// Appends the values 0 to n-1 in order.
void AppendN(UMesh& a, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) a.Append(i);
}

TEST(FastMeshCapacity, FollowsThePolicy) {
    std::vector<uint32_t> hundred(100, 5);
    // Appends grow the block in steps of nGrow (1 gives 16, 17 gives 32). A bulk insert or
    // SetCount into a block that is too small sizes it exactly (100, 40). An append onto a full
    // block of 100 doubles it to 200.
    const CapacityCase cases[] = {
        {"one append", [](UMesh& a) { a.Append(1); }, 16, 8},
        {"17 appends", [](UMesh& a) { AppendN(a, 17); }, 32, 16},
        {"InsertN 100", [&](UMesh& a) { a.InsertN(0, hundred.data(), 100); }, 100, 50},
        {"InsertN 100, append",
         [&](UMesh& a) {
             a.InsertN(0, hundred.data(), 100);
             a.Append(1);
         },
         200, 100},
        {"SetCount 10", [](UMesh& a) { a.SetCount(10, 0); }, 16, 8},
        {"SetCount 10 then 5",
         [](UMesh& a) {
             a.SetCount(10, 0);
             a.SetCount(5, 0);
         },
         16, 8},
        {"SetCount 40 on 16",
         [](UMesh& a) {
             a.SetCount(16, 0);
             a.SetCount(40, 0);
         },
         40, 20},
        {"100 cut to 49",
         [&](UMesh& a) {
             a.InsertN(0, hundred.data(), 100);
             // Cutting to 49 falls below the threshold of 50, so the block shrinks to 50.
             a.Remove(49, 51);
         },
         50, 25},
        {"100 cut to 50",
         [&](UMesh& a) {
             a.InsertN(0, hundred.data(), 100);
             // Cutting to exactly 50 does not fall below the threshold, so the block stays at 100.
             a.Remove(50, 50);
         },
         100, 50},
        {"32 cut to 15",
         [](UMesh& a) {
             AppendN(a, 17);
             a.Remove(15, 2);
         },
         16, 8},
        {"16 cut to 7",
         [](UMesh& a) {
             AppendN(a, 16);
             // Seven items is below the threshold of 8, yet the capacity stays 16, the grow step,
             // as it also does in the SetCount 10 then 5 case.
             a.Remove(7, 9);
         },
         16, 8},
        {"nGrow 8192",
         [](UMesh& a) {
             a.nGrow = 8192;
             a.Append(1);
         },
         8192, 4096},
        {"nGrow back to 16 and trim",
         [](UMesh& a) {
             a.nGrow = 8192;
             // With a step of 8192, 100 appends take one block of 8192. Trimming after the step
             // returns to 16 lands on 128.
             AppendN(a, 100);
             a.nGrow = 16;
             a.SetCount(a.nCount, 0);
         },
         128, 64},
        {"last item removed",
         [](UMesh& a) {
             a.Append(1);
             // Removing the last item frees the block entirely, as the pItems check below
             // confirms.
             a.Remove(0, 1);
         },
         0, 0},
    };
    for (const CapacityCase& c : cases) {
        UMesh a;
        c.steps(a);
        EXPECT_EQ(a.nCapacity, c.capacity) << c.name;
        EXPECT_EQ(a.nShrink, c.shrink) << c.name;
        // A block exists exactly when the capacity is nonzero.
        EXPECT_EQ(a.pItems == nullptr, c.capacity == 0) << c.name;
    }
}

// Remove frees the block but keeps a custom grow step. Clear both frees it and resets the step to
// 16.
TEST(FastMeshCapacity, ClearResetsGrowStepButRemoveKeepsIt) {
    UMesh a;
    a.nGrow = 64;
    a.Append(1);
    a.Remove(0, 1);
    EXPECT_EQ(a.nGrow, 64u);
    a.Append(1);
    a.Clear();
    EXPECT_EQ(a.nGrow, 16u);
    EXPECT_EQ(a.nCapacity, 0u);
    EXPECT_EQ(a.pItems, nullptr);
}

// Counts that cannot fit are refused before anything is moved: Grow returns null, InsertN returns
// 0, and the item, count and capacity stay as they were.
TEST(FastMeshCapacity, CountsNearTheTopOfTheRangeFailWithoutChange) {
    UMesh a;
    a.Append(7);
    EXPECT_EQ(a.Grow(UINT32_MAX, 0), nullptr);
    EXPECT_EQ(a.InsertN(0, a.pItems, UINT32_MAX), 0);
    EXPECT_EQ(a.nCount, 1u);
    EXPECT_EQ(a.nCapacity, 16u);
    EXPECT_EQ(a[0], 7u);
}

std::vector<uint32_t> Items(const UMesh& a) {
    return std::vector<uint32_t>(a.begin(), a.end());
}

// Each position past the count appends: 5, 100 and 1000 land at indices 1, 2 and 3. InsertEmpty
// leaves its slot unset, which is why it is assigned afterwards.
TEST(FastMesh, InsertPositionsPastTheCountAppend) {
    UMesh a;
    a.Append(1);
    a.Insert(5, 2);
    uint32_t three = 3;
    a.InsertN(100, &three, 1);
    a.InsertEmpty(1000);
    a[3] = 4;
    EXPECT_EQ(Items(a), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(FastMesh, InsertEmptyKeepsStaleBytesButSafeMeshConstructs) {
    UMesh fast;
    fast.Append(7);
    // The fast array moves bytes up without clearing the opened slot, so the old 7 shows through.
    // kglSafeMesh value-constructs the slot instead, giving 0.
    fast.InsertEmpty(0);
    EXPECT_EQ(Items(fast), (std::vector<uint32_t>{7, 7}));

    kglSafeMesh<uint32_t> safe;
    safe.Append(7);
    safe.InsertEmpty(0);
    EXPECT_EQ(std::vector<uint32_t>(safe.begin(), safe.end()), (std::vector<uint32_t>{0, 7}));
}

TEST(FastMesh, RemoveGrowAndSetCountEdges) {
    UMesh a;
    // On an empty array RemoveLast returns 1, and Grow(0, 0) returns null because there is no
    // block to point into.
    EXPECT_EQ(a.RemoveLast(), 1);
    EXPECT_EQ(a.Grow(0, 0), nullptr);  // one past the last item of an array without a block
    AppendN(a, 3);
    // Removing at the count succeeds and changes nothing. A longer removal is clipped to the
    // count.
    EXPECT_EQ(a.Remove(3, 1), 1);
    EXPECT_EQ(a.nCount, 3u);
    EXPECT_EQ(a.Remove(1, 10), 1);
    EXPECT_EQ(Items(a), (std::vector<uint32_t>{0}));

    a.Append(9);
    a.Append(9);
    // With a fill flag of 1, the three new items are zeroed, and the returned pointer is the first
    // of them, at index 3.
    uint32_t* grown = a.Grow(3, 1);
    ASSERT_EQ(grown, a.ItemPtr(3));
    EXPECT_EQ(Items(a), (std::vector<uint32_t>{0, 9, 9, 0, 0, 0}));
    EXPECT_EQ(a.Grow(0, 0), a.ItemPtr(6));
}

TEST(FastMesh, AssignCopiesGrowStepOrClears) {
    UMesh src, dst;
    src.nGrow = 64;
    AppendN(src, 3);
    dst.Append(5);
    // Assign copies both the items and the grow step.
    ASSERT_EQ(dst.Assign(src), 1);
    EXPECT_EQ(dst.nGrow, 64u);
    EXPECT_EQ(Items(dst), Items(src));
    EXPECT_TRUE(Equals(dst, src));

    UMesh empty;
    dst.nGrow = 99;
    // Assigning an empty array clears the target and resets its step to 16. Self-assignment
    // returns 1.
    dst = empty;
    EXPECT_EQ(dst.nCount, 0u);
    EXPECT_EQ(dst.nGrow, 16u);
    EXPECT_EQ(dst.Assign(dst), 1);
}

// Equals ignores the grow step and capacity and compares counts and item bytes; a and b are equal
// after a's block is freed.
TEST(FastMesh, EqualsComparesCountsAndBytes) {
    UMesh a, b;
    a.nGrow = 1024;
    a.Append(1);
    a.Remove(0, 1);
    EXPECT_TRUE(Equals(a, b));
    a.Append(1);
    EXPECT_FALSE(Equals(a, b));
    b.Append(2);
    EXPECT_FALSE(Equals(a, b));
    kglFastMesh<uint8_t> c, d;
    c.Append(3);
    d.Append(3);
    EXPECT_TRUE(Equals(c, d));
}

TEST(FastMesh, SearchingAndRemoving) {
    UMesh a;
    for (uint32_t v : {4, 1, 4, 2, 1, 4}) a.Append(v);
    // The second argument is the starting index, so searching from 1 finds the second 4, and
    // starting at the count finds nothing.
    EXPECT_EQ(a.Find(4, 1), 2);
    EXPECT_EQ(a.Find(4, 6), -1);
    EXPECT_EQ(a.IndexOf(2, 0), 3);
    EXPECT_EQ(a.IndexOf(2, 4), -1);
    EXPECT_EQ(a.IndexOf(2, 99), -1);
    // FindAndRemove returns the index of the match it removed.
    EXPECT_EQ(a.FindAndRemove(1, 2), 4);
    EXPECT_EQ(Items(a), (std::vector<uint32_t>{4, 1, 4, 2, 4}));
    // The value is an item of the array itself; the removals shift it.
    EXPECT_EQ(a.RemoveEvery(a[0], 0), 3u);
    EXPECT_EQ(Items(a), (std::vector<uint32_t>{1, 2}));

    for (uint32_t v : {2, 3, 1, 3}) a.Append(v);
    // One copy of each value remains, and an empty array passes through unchanged.
    a.RemoveDuplicates();
    EXPECT_EQ(Items(a), (std::vector<uint32_t>{1, 2, 3}));
    UMesh none;
    none.RemoveDuplicates();
    EXPECT_EQ(none.nCount, 0u);
}

TEST(FastMesh, IndexOfComparesWholePointers) {
    // Two pointers that agree in their low 32 bits.
    auto* p = reinterpret_cast<int*>(uintptr_t(0x100000010));
    auto* q = reinterpret_cast<int*>(uintptr_t(0x200000010));
    kglFastMesh<int*> a;
    a.Append(p);
    a.Append(q);
    EXPECT_EQ(a.IndexOf(q, 0), 1);
    // 0x10 shares its low 32 bits with both items but is found in neither, so the comparison must
    // use the full pointer width.
    EXPECT_EQ(a.IndexOf(reinterpret_cast<int*>(uintptr_t(0x10)), 0), -1);
}

TEST(FastMesh, AppendInsertAndSetFromTheArrayItself) {
    UMesh a;
    AppendN(a, 16);  // full: the next append moves the block
    // a[0] refers into the block that the 17th append relocates, so the value must stay readable
    // across the move.
    for (int round = 0; round < 3; round++) a.Append(a[0]);
    EXPECT_EQ(a.nCount, 19u);
    EXPECT_EQ(a[18], 0u);

    UMesh b;
    AppendN(b, 4);
    // The referenced 3 sits in the tail that the insert shifts up, yet it arrives at index 0
    // intact.
    b.Insert(0, b[3]);  // the value moves up with the tail
    EXPECT_EQ(Items(b), (std::vector<uint32_t>{3, 0, 1, 2, 3}));
    // The five source items start before the insertion point and end after it, and the result
    // shows all five copied as they were before the insert.
    b.InsertN(1, b.ItemPtr(0), 5);  // the source straddles the insertion point
    EXPECT_EQ(Items(b), (std::vector<uint32_t>{3, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
    // The last four items become the whole contents, even though they lie in the block being
    // replaced.
    b.SetFrom(b.ItemPtr(6), 4);
    EXPECT_EQ(Items(b), (std::vector<uint32_t>{0, 1, 2, 3}));
    b.Push(b[3]);
    EXPECT_EQ(b[4], 3u);
}

// Records every live object by address, so double destruction, destruction of what was never
// constructed and bytewise relocation all show.
struct Tracked {
    static inline std::set<const Tracked*> live;
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static inline int faults = 0;

    std::string text;  // owns memory, so AddressSanitizer sees bytewise copies too
    // self keeps the address the object was constructed at, so a bytewise move leaves it pointing
    // elsewhere.
    const Tracked* self;

    Tracked() : Tracked(std::string()) {}
    Tracked(std::string t) : text(std::move(t)), self(this) { Born(); }
    Tracked(const Tracked& o) : text(o.Check().text), self(this) { Born(); }
    Tracked(Tracked&& o) noexcept : text(std::move(o.Check().text)), self(this) { Born(); }
    Tracked& operator=(const Tracked& o) {
        Check();
        text = o.Check().text;
        return *this;
    }
    ~Tracked() {
        Check();
        live.erase(this);
        destroyed++;
    }
    bool operator==(const Tracked& o) const { return Check().text == o.Check().text; }

    // A fault is counted when the object was moved bytewise or is not live, meaning it was never
    // constructed or was already destroyed.
    const Tracked& Check() const {
        if (self != this || !live.count(this)) faults++;
        return *this;
    }
    void Born() {
        // Constructing at an address that is still live means that address was reused without
        // being destroyed first.
        if (!live.insert(this).second) faults++;
        constructed++;
    }
    static void Reset() {
        live.clear();
        constructed = destroyed = faults = 0;
    }
};

class SafeMeshLifetime : public ::testing::Test {
protected:
    void SetUp() override { Tracked::Reset(); }
    // Every test must end with no faults, nothing live, and equal construction and destruction
    // counts.
    void TearDown() override {
        EXPECT_EQ(Tracked::faults, 0);
        EXPECT_TRUE(Tracked::live.empty());
        EXPECT_EQ(Tracked::constructed, Tracked::destroyed);
    }
};

std::vector<std::string> Texts(const kglSafeMesh<Tracked>& a) {
    std::vector<std::string> out;
    for (const Tracked& t : a) out.push_back(t.Check().text);
    return out;
}

TEST_F(SafeMeshLifetime, EveryOperationConstructsAndDestroysOnce) {
    kglSafeMesh<Tracked> a;
    for (int i = 0; i < 40; i++)  // two relocations of the block
        a.Append(Tracked(std::to_string(i)));
    a.Insert(3, Tracked("ins"));
    a.InsertEmpty(0);
    Tracked pair[2] = {Tracked("p"), Tracked("q")};
    a.InsertN(1, pair, 2);
    a.Grow(2);
    a.Grow(1, 1);
    // The array holds 47 items: 40 appended, plus one inserted, one empty, the pair, and three
    // from the two Grow calls. The 2 counts the local pair.
    EXPECT_EQ(int(Tracked::live.size()), 2 + 47);
    // Removing 30 from index 5 drops "2", "ins" and "3" through "30", leaving 17 items.
    a.Remove(5, 30);  // shrinks the block
    a.SetCount(10, 0);
    // The first SetCount destroys the tail down to 10 items. The second adds two
    // default-constructed items with empty text.
    a.SetCount(12, 1);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"", "p", "q", "0", "1", "31", "32", "33", "34",
                                                  "35", "", ""}));
    // The three empty items, "33" and then the last item "35" are removed, each destroyed once.
    a.RemoveEvery(Tracked(""), 0);
    a.FindAndRemove(Tracked("33"), 0);
    a.RemoveLast();
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"p", "q", "0", "1", "31", "32", "34"}));

    kglSafeMesh<Tracked> b(a);
    b.Append(b[0]);  // from the array itself
    // The source range lies inside b's own block, and the three items copied from it become b's
    // whole contents.
    b.SetFrom(b.ItemPtr(1), 3);
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"q", "0", "1"}));
    a = b;
    EXPECT_EQ(Texts(a), Texts(b));
    kglSafeMesh<Tracked> moved(std::move(b));
    // The moved-from array is left empty, and it is still usable as a target in the next line.
    EXPECT_EQ(b.nCount, 0u);
    b = moved;
    moved.Clear();
    a.SetCount(0, 0);
}

TEST_F(SafeMeshLifetime, InsertNAndGrowConstructElements) {
    kglSafeMesh<Tracked> a;
    Tracked src[3] = {Tracked("a"), Tracked("b"), Tracked("c")};
    a.InsertN(0, src, 3);
    // The source a[0..2] straddles insertion point 1 and is copied as it stood, giving a, a, b, c,
    // b, c.
    a.InsertN(1, a.ItemPtr(0), 3);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"a", "a", "b", "c", "b", "c"}));
    // Even with a fill flag of 0, kglSafeMesh default-constructs the two opened elements, so their
    // text is empty.
    Tracked* opened = a.Grow(2, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Check().text, "");
}

#if !defined(__SANITIZE_ADDRESS__)
// Elements of 16 MB whose bytes are never touched, so that blocks of them cost address space only.
struct Huge {
    static inline int live = 0;
    // At 16 MB each, a block of 32 elements spans 512 MB of address space.
    char bytes[16 << 20];
    Huge() { live++; }
    Huge(const Huge&) { live++; }
    ~Huge() { live--; }
};

// 0 when a shrink whose new block cannot be had leaves exactly the kept element alive, and the
// array's destructor then destroys only that one.
int ShrinkUnderMemoryLimit() {
    int fine = 1;
    {
        kglSafeMesh<Huge> a;
        fine &= a.SetCount(20, 0);  // a block of 32 elements
        // Leave less address space than the 16-element block the shrink moves to.
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0;
        statm >> pages;
        // The limit is the current virtual size (the first field of statm, in pages) plus 64 MB.
        // The 16-element block the shrink needs is 256 MB, so that allocation fails.
        rlim_t cap = pages * size_t(sysconf(_SC_PAGESIZE)) + (size_t(64) << 20);
        struct rlimit limit = {cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        // The shrink fails and reports 0. The 19 elements it destroyed first stay destroyed, and
        // the block keeps its 32 slots with one live element.
        fine &= a.SetCount(1, 0) == 0;
        fine &= a.nCount == 1 && a.nCapacity == 32 && Huge::live == 1;
    }
    // The exit code is 0 only if the array's destructor destroyed exactly the one remaining
    // element.
    return fine && Huge::live == 0 ? 0 : 1;
}

TEST(SafeMesh, FailedShrinkAfterDestroyingNeverDestroysAgain) {
    // This runs in a child process so that the address-space limit never reaches the test program
    // itself.
    EXPECT_EXIT(exit(ShrinkUnderMemoryLimit()), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(SafeMesh, ArraysOfArraysAndStrings) {
    kglSafeMesh<kglFastMesh<float>> nested;
    nested.SetCount(20, 0);  // relocated once past 16
    nested[19].Append(1.5f);
    // Inserting at 0 shifts the source element to index 20, and both copies hold 1.5.
    nested.Insert(0, nested[19]);
    EXPECT_EQ(nested[0][0], 1.5f);
    EXPECT_EQ(nested[20][0], 1.5f);

    kglSafeMesh<kglString> names;
    names.Append(kglString(u"abc"));
    // Each append copies names[0], and one of the appends crosses the relocation at 16.
    for (int i = 0; i < 20; i++) names.Append(names[0]);
    EXPECT_TRUE(names[20].EqualsText(u"abc"));
    // Arrays of these element types cannot be built or copied as kglFastMesh, so they are held in
    // kglSafeMesh, as above.
    static_assert(!std::is_default_constructible_v<kglFastMesh<kglString>>);
    static_assert(!std::is_copy_constructible_v<kglFastMesh<std::string>>);
}

TEST(FastMeshText, DumpAndFormat) {
    DebugLogCapture log;
    kglFastMesh<uint32_t> a;
    for (uint32_t v : {1, 2, 3}) a.Append(v);
    // Dump writes the items in decimal to the debug log as one CRLF-ended line.
    a.Dump(0);
    EXPECT_EQ(log.Read(), "{ 1, 2, 3 }\r\n");

    kglFastMesh<int32_t> b;
    b.Append(10);
    b.Append(255);
    kglString out(u"x");
    // Format appends to the existing text, here in lowercase hex. An empty array gives braces with
    // two spaces between them.
    b.Format(out, 1);
    EXPECT_TRUE(out.EqualsText(u"x{ a, ff }"));
    kglFastMesh<int32_t> none;
    kglString empty;
    none.Format(empty, 0);
    EXPECT_TRUE(empty.EqualsText(u"{  }"));
}

}  // namespace
