// LArray/TArray: 1-based indexes, insertion and removal at the edges, assignment past the end,
// sorted arrays, and iterators that stay right while the array changes under them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/powerplant/LComparator.h"
#include "platform/powerplant/TArrayIterator.h"

namespace {

// Copies the items out through the array's own 1-based operator[], so a test can compare the whole
// contents with a vector in one check.
std::vector<SInt32> Items(const TArray<SInt32>& array)
{
    std::vector<SInt32> out;
    // The count itself is a valid index, hence <=; an empty array makes no pass.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(array.GetCount()); ++i)
        out.push_back(array[i]);
    return out;
}

// Adds the values one at a time to an array without a comparator, so they keep the order of the
// list.
TArray<SInt32> Make(std::initializer_list<SInt32> values)
{
    TArray<SInt32> array;
    for (SInt32 v : values)
        array.AddItem(v);
    return array;
}

TEST(Array, IndexesAreOneBased)
{
    TArray<SInt32> array = Make({10, 20, 30});
    SInt32 item = -1;
    // With three items, 0, 4 and -1 all miss, while index_Last stands for index 3. The value
    // column repeats the -1 preset for the misses.
    struct Case {
        ArrayIndexT index;
        bool found;
        SInt32 value;
    } cases[] = {
        {0, false, -1}, {1, true, 10}, {3, true, 30}, {4, false, -1}, {-1, false, -1},
        {LArray::index_Last, true, 30},
    };
    for (const Case& c : cases) {
        // Set again for each row, so that a failed fetch that wrote to the item would show up, as
        // would a value left from the row before.
        item = -1;
        EXPECT_EQ(bool(array.FetchItemAt(c.index, item)), c.found) << c.index;
        EXPECT_EQ(item, c.value) << c.index;
        EXPECT_EQ(array.GetItemPtr(c.index) != nullptr, c.found) << c.index;
    }
    // A search by value answers a 1-based index, which leaves 0 free to mean not found.
    EXPECT_EQ(array.FetchIndexOf(20), 2);
    EXPECT_EQ(array.FetchIndexOf(99), LArray::index_Bad);
    EXPECT_EQ(arrayIndex_Bad, 0);
}

TEST(Array, InsertAndRemovePositions)
{
    // Each row changes a fresh {1, 2, 3} and lists what must be left. Rows that check the returned
    // index show where the items really went: inserting at 100 answers 4, the place after the last
    // item, and assigning at 0 answers 0 because nothing was stored.
    struct Case {
        const char* what;
        std::function<void(TArray<SInt32>&)> change;
        std::vector<SInt32> expected;
    } cases[] = {
        {"insert before first", [](auto& a) { EXPECT_EQ(a.InsertItemsAt(1, 1, 5), 1); }, {5, 1, 2, 3}},
        {"insert at count+1 appends", [](auto& a) { EXPECT_EQ(a.InsertItemsAt(1, 4, 9), 4); }, {1, 2, 3, 9}},
        {"insert far past the end appends", [](auto& a) { EXPECT_EQ(a.InsertItemsAt(2, 100, 9), 4); }, {1, 2, 3, 9, 9}},
        {"insert at index 0 goes first", [](auto& a) { EXPECT_EQ(a.InsertItemsAt(1, 0, 7), 1); }, {7, 1, 2, 3}},
        {"insert in the middle", [](auto& a) { a.InsertItemsAt(2, 2, 0); }, {1, 0, 0, 2, 3}},
        {"remove first", [](auto& a) { a.RemoveItemsAt(1, 1); }, {2, 3}},
        {"remove more than there is", [](auto& a) { a.RemoveItemsAt(10, 2); }, {1}},
        {"remove at a bad index", [](auto& a) { a.RemoveItemsAt(1, 0); a.RemoveItemsAt(1, 4); }, {1, 2, 3}},
        {"remove last via index_Last", [](auto& a) { a.RemoveItemsAt(1, LArray::index_Last); }, {1, 2}},
        {"remove the first equal item", [](auto& a) { a.AddItem(2); a.Remove(2); }, {1, 3, 2}},
        {"remove all after 1", [](auto& a) { a.RemoveAllItemsAfter(1); }, {1}},
        {"remove all after 0", [](auto& a) { a.RemoveAllItemsAfter(0); }, {}},
        {"remove all after the count", [](auto& a) { a.RemoveAllItemsAfter(3); }, {1, 2, 3}},
        {"remove all after a negative index", [](auto& a) { a.RemoveAllItemsAfter(-4); }, {}},
        {"assign inside", [](auto& a) { EXPECT_EQ(a.AssignItemsAt(2, 2, 8), 2); }, {1, 8, 8}},
        {"assign across the end grows", [](auto& a) { a.AssignItemsAt(3, 3, 8); }, {1, 2, 8, 8, 8}},
        {"assign past the end appends", [](auto& a) { EXPECT_EQ(a.AssignItemsAt(1, 9, 8), 4); }, {1, 2, 3, 8}},
        {"assign at 0 does nothing", [](auto& a) { EXPECT_EQ(a.AssignItemsAt(1, 0, 8), 0); }, {1, 2, 3}},
        {"swap", [](auto& a) { a.SwapItems(1, 3); }, {3, 2, 1}},
        {"move first to last", [](auto& a) { a.MoveItem(1, 3); }, {2, 3, 1}},
        {"move last to first", [](auto& a) { a.MoveItem(3, 1); }, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so no row depends on the changes of another.
        TArray<SInt32> array = Make({1, 2, 3});
        c.change(array);
        EXPECT_EQ(Items(array), c.expected) << c.what;
    }
}

TEST(Array, InsertingAnItemOfTheArrayItself)
{
    TArray<SInt32> array = Make({1, 2, 3});
    // The last item is passed by its place in the array, so the insertion must still copy the
    // right value after its own storage has moved or shifted. Each pass puts another 3 at the
    // front.
    for (int i = 0; i < 100; ++i)  // the storage moves while the source is inside it
        array.InsertItemsAt(1, 1, array[ArrayIndexT(array.GetCount())]);
    // The 3 items at the start and 100 inserted ones.
    EXPECT_EQ(array.GetCount(), 103u);
    EXPECT_EQ(array[1], 3);
}

TEST(Array, CopiesAreIndependent)
{
    TArray<SInt32> array = Make({1, 2});
    TArray<SInt32> copy(array);
    copy.AddItem(3);
    // Written after the copy was made: the copy must keep its 1, just as the array must not get
    // the 3 added to the copy.
    array[1] = 9;
    EXPECT_EQ(Items(array), (std::vector<SInt32>{9, 2}));
    EXPECT_EQ(Items(copy), (std::vector<SInt32>{1, 2, 3}));
    // Assignment replaces the copy's three items with two, so the count has to shrink as well.
    copy = array;
    EXPECT_EQ(Items(copy), (std::vector<SInt32>{9, 2}));
}

TEST(Array, LockedItemsStayPut)
{
    TArray<SInt32> array = Make({1, 2, 3});
    // Locks nest: after two of them, one Unlock must leave the array locked.
    array.Lock();
    array.Lock();
    const void* before = array.GetItemPtr(1);
    array.Unlock();
    EXPECT_TRUE(array.IsLocked());
    // Takes out two items from index 2, leaving just the first; its address must not change while
    // the lock is held.
    array.RemoveItemsAt(2, 2);
    EXPECT_EQ(array.GetItemPtr(1), before);
    array.Unlock();
    EXPECT_FALSE(array.IsLocked());
    array.Unlock();  // unbalanced unlock is harmless
}

TEST(Array, KeepSortedAndComparators)
{
    // The second argument asks for an array that keeps itself sorted, so AddItem chooses the place
    // by the comparator rather than appending.
    TArray<SInt32> sorted(new LLongComparator, true);
    for (SInt32 v : {5, -2, 9, 5, 0})
        sorted.AddItem(v);
    EXPECT_EQ(Items(sorted), (std::vector<SInt32>{-2, 0, 5, 5, 9}));
    EXPECT_EQ(sorted.FetchIndexOf(5), 3);  // the first of equal items
    // In {-2, 0, 5, 5, 9} a new 5 would go to index 5, after its equals and before the 9, so equal
    // items keep the order they were added in.
    EXPECT_EQ(sorted.FetchInsertIndexOf(5), 5);
    sorted.InsertItemsAt(1, 1, 7);  // the index is ignored in a keep-sorted array
    EXPECT_EQ(Items(sorted), (std::vector<SInt32>{-2, 0, 5, 5, 7, 9}));
    // Assigning here replaces the -2 at index 1, but the 100 then moves to the end, where the
    // order wants it.
    sorted.AssignItemsAt(1, 1, 100);
    EXPECT_EQ(Items(sorted), (std::vector<SInt32>{0, 5, 5, 7, 9, 100}));
    SInt32 key = 7;
    // A search by key takes a pointer to the key; 7 is the fourth item of {0, 5, 5, 7, 9, 100}.
    EXPECT_EQ(sorted.FetchIndexOfKey(&key), 4);

    // Byte order of little-endian numbers is not numeric order; the long comparator is.
    TArray<SInt32> plain = Make({256, 1, -1});
    // The comparator comes after the items, so the array is in no particular order until Sort is
    // called.
    plain.SetComparator(new LLongComparator);
    plain.Sort();
    EXPECT_EQ(Items(plain), (std::vector<SInt32>{-1, 1, 256}));
    EXPECT_TRUE(plain.IsSorted());

    TArray<double> values(new TComparator<double>);
    for (double v : {2.5, -1.0, 0.5})
        values.AddItem(v);
    // No keep-sorted argument was given, so the values stay in the order added until this call.
    values.Sort();
    EXPECT_EQ(values[1], -1.0);
    EXPECT_EQ(values[3], 2.5);
}

TEST(Array, StructItems)
{
    TArray<Rect> rects;
    rects.AddItem(Rect{1, 2, 3, 4});
    rects.AddItem(Rect{5, 6, 7, 8});
    // The Rect searched for is a separate temporary, so the match has to be by contents, not by
    // address.
    EXPECT_EQ(rects.FetchIndexOf(Rect{5, 6, 7, 8}), 2);
    Rect r{};
    ASSERT_TRUE(rects.FetchItemAt(1, r));
    // Rect lists top, left, bottom, right, so the last of {1, 2, 3, 4} is the right edge.
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(rects.GetItemSize(), sizeof(Rect));
}

// Each row removes or inserts when the walk reaches one value and lists what the walk saw.
TEST(ArrayIterator, ChangesDuringAForwardWalk)
{
    // Two results are checked for each row: what the walk saw and what the array holds at the end.
    // They differ when a visited item is removed, or when one is inserted behind the walk: the 0
    // put in at index 1 is never seen.
    struct Case {
        const char* what;
        SInt32 at;  // the value whose visit triggers the change
        std::function<void(TArray<SInt32>&, TArrayIterator<SInt32>&)> change;
        std::vector<SInt32> seen;
        std::vector<SInt32> after;
    } cases[] = {
        {"remove current", 2, [](auto& a, auto& it) { a.RemoveItemsAt(1, it.GetCurrentIndex()); },
         {1, 2, 3, 4}, {1, 3, 4}},
        {"remove current and next", 2, [](auto& a, auto& it) { a.RemoveItemsAt(2, it.GetCurrentIndex()); },
         {1, 2, 4}, {1, 4}},
        {"remove an earlier item", 3, [](auto& a, auto&) { a.RemoveItemsAt(1, 1); },
         {1, 2, 3, 4}, {2, 3, 4}},
        {"remove a later item", 1, [](auto& a, auto&) { a.Remove(3); }, {1, 2, 4}, {1, 2, 4}},
        {"remove everything", 2, [](auto& a, auto&) { a.RemoveAllItems(); }, {1, 2}, {}},
        {"remove all after current", 2, [](auto& a, auto& it) { a.RemoveAllItemsAfter(it.GetCurrentIndex()); },
         {1, 2}, {1, 2}},
        {"append", 4, [](auto& a, auto&) { a.AddItem(5); }, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"insert before current", 2, [](auto& a, auto&) { a.InsertItemsAt(1, 1, 0); },
         {1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"insert right after current", 2, [](auto& a, auto& it) { a.InsertItemsAt(1, it.GetCurrentIndex() + 1, 9); },
         {1, 2, 9, 3, 4}, {1, 2, 9, 3, 4}},
    };
    for (const Case& c : cases) {
        TArray<SInt32> array = Make({1, 2, 3, 4});
        TArrayIterator<SInt32> iterator(array);
        std::vector<SInt32> seen;
        SInt32 item = 0;
        // The iterator has to follow the array. In "remove current" the 2 at index 2 goes and 3
        // slides into its place; stepping on to index 3 would skip it, so Next must give the item
        // now at index 2.
        while (iterator.Next(item)) {
            seen.push_back(item);
            // The value is logged before the change, so a removed current item still counts as
            // seen. Each trigger value turns up once, so the change runs once.
            if (item == c.at)
                c.change(array, iterator);
        }
        EXPECT_EQ(seen, c.seen) << c.what;
        EXPECT_EQ(Items(array), c.after) << c.what;
    }
}

TEST(ArrayIterator, BackwardWalkRemovingEachItem)
{
    TArray<SInt32> array = Make({1, 2, 3, 4});
    // Starting from the end makes the first Previous give the last item, 4.
    TArrayIterator<SInt32> iterator(array, LArrayIterator::from_End);
    std::vector<SInt32> seen;
    SInt32 item = 0;
    while (iterator.Previous(item)) {
        seen.push_back(item);
        // With its item gone the iterator has no current one, as the two checks below show, yet it
        // must remember its place so that the next Previous gives the item before.
        array.RemoveItemsAt(1, iterator.GetCurrentIndex());
        EXPECT_EQ(iterator.GetCurrentIndex(), LArray::index_Bad);
        EXPECT_FALSE(iterator.Current(item));
    }
    EXPECT_EQ(seen, (std::vector<SInt32>{4, 3, 2, 1}));
    EXPECT_EQ(array.GetCount(), 0u);
}

TEST(ArrayIterator, TwoIteratorsAndAnArrayThatGoes)
{
    // Made on the heap so that it can be deleted while both iterators still refer to it.
    auto* array = new TArray<SInt32>(Make({1, 2, 3}));
    TArrayIterator<SInt32> outer(*array);
    // A start index of 3 means the first Next gives item 3 itself, not the one after it.
    TArrayIterator<SInt32> inner(*array, 3);
    SInt32 item = 0;
    ASSERT_TRUE(outer.Next(item));
    ASSERT_TRUE(inner.Next(item));
    EXPECT_EQ(item, 3);
    // One removal, two effects: outer stood on the removed item and loses its current index, while
    // inner's item moves from index 3 to 2.
    array->RemoveItemsAt(1, 1);
    EXPECT_EQ(outer.GetCurrentIndex(), LArray::index_Bad);
    EXPECT_EQ(inner.GetCurrentIndex(), 2);
    delete array;  // the iterators stop instead of reading freed storage
    EXPECT_FALSE(outer.Next(item));
    EXPECT_FALSE(inner.Previous(item));
    // The iterator no longer points at the deleted array, which is why the calls above can answer
    // false.
    EXPECT_EQ(outer.GetArray(), nullptr);
}

TEST(ArrayIterator, AssignmentReplacesEveryItem)
{
    TArray<SInt32> array = Make({1, 2, 3});
    TArrayIterator<SInt32> iterator(array);
    SInt32 item = 0;
    // Visits the 1, so the iterator stands inside the old contents when they are replaced.
    ASSERT_TRUE(iterator.Next(item));
    array = Make({7, 8});
    std::vector<SInt32> seen;
    // The walk starts over on the new contents: both 7 and 8 are seen, though one item had already
    // been visited.
    while (iterator.Next(item))
        seen.push_back(item);
    EXPECT_EQ(seen, (std::vector<SInt32>{7, 8}));
}

} // namespace
