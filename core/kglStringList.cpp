// Inserting and removing texts in the packed character array, and the selection marks.
#include "core/kglStringList.h"

#include <functional>
#include <string>

#include "core/kglString.h"

kglStringList& kglStringList::operator=(const kglStringList& other) {
    // When Copy fails the list is left cleared, and the failure is not reported.
    Copy(other);
    return *this;
}

int kglStringList::Clear() {
    // All three arrays are emptied together, so the offsets and the marks keep equal counts.
    mshText.SetCount(0, 0);
    mshOffsets.SetCount(0, 0);
    mshSelection.SetCount(0, 0);
    nSelected = 0;
    return 1;
}

int kglStringList::Copy(const kglStringList& other) {
    if (this == &other) return 1;
    // A failure in any of them clears all three, so the arrays never disagree.
    if (!mshText.SetFrom(other.mshText.GetItems(), other.mshText.GetCount()) ||
        !mshOffsets.SetFrom(other.mshOffsets.GetItems(), other.mshOffsets.GetCount()) ||
        !mshSelection.SetFrom(other.mshSelection.GetItems(), other.mshSelection.GetCount())) {
        Clear();
        return 0;
    }
    nSelected = other.nSelected;
    return 1;
}

int kglStringList::Insert(const char16_t* text, uint32_t index) {
    if (!text) return 1;
    // n includes the terminator.
    uint32_t n = kglWcsLen(text) + 1;
    uint32_t total = mshText.GetCount();
    std::less<const char16_t*> before;
    // std::less orders any pointers, so this test is defined. A text inside this array is copied
    // first, because Grow can reallocate it.
    if (!before(text, mshText.begin()) && before(text, mshText.end())) {
        // A text of this list moves when the character array grows.
        std::u16string copy(text);
        return Insert(copy.c_str(), index);
    }
    // The array grows by n here, and any later failure shrinks it back to total.
    if (!mshText.Grow(n, 0)) return 0;
    uint32_t count = GetCount();
    uint32_t at = index < count ? mshOffsets[index] : total;
    uint32_t slot = index < count ? index : count;
    if (!mshOffsets.Insert(slot, at)) {
        mshText.SetCount(total, 0);
        return 0;
    }
    if (!mshSelection.Insert(slot, 0)) {
        mshOffsets.Remove(slot, 1);
        mshText.SetCount(total, 0);
        return 0;
    }
    // Inserting "xy" at 1 into "ab","c" (offsets 0,3): n=3, at=3, and the offsets 0,3,3 become
    // 0,3,6.
    for (uint32_t i = slot + 1; i <= count; i++) mshOffsets[i] += n;
    char16_t* chars = mshText.GetItems();
    std::copy_backward(chars + at, chars + total, chars + total + n);
    std::copy_n(text, n, chars + at);
    return 1;
}

int kglStringList::Remove(uint32_t index) {
    if (index >= GetCount()) return 0;
    uint32_t at = mshOffsets[index];
    uint32_t n = kglWcsLen(mshText.GetItems() + at) + 1;
    // Later offsets move down before the entry is removed.
    for (uint32_t i = index + 1; i < GetCount(); i++) mshOffsets[i] -= n;
    mshOffsets.Remove(index, 1);
    mshText.Remove(at, n);
    if (mshSelection[index]) nSelected--;
    mshSelection.Remove(index, 1);
    return 1;
}

const char16_t* kglStringList::GetAt(uint32_t index) const {
    return index < GetCount() ? mshText.GetItems() + mshOffsets[index] : nullptr;
}

int kglStringList::SetSelected(uint32_t index, uint8_t value) {
    if (index >= GetCount()) return 0;
    // Clearing a set mark lowers the count by one; setting an already set mark changes nothing.
    nSelected += (value != 0) - (mshSelection[index] != 0);
    mshSelection[index] = value;
    return 1;
}

void kglStringList::SelectAll(int flag) {
    for (uint8_t& mark : mshSelection) mark = flag ? 1 : 0;
    nSelected = flag ? int32_t(GetCount()) : 0;
}

void kglStringList::InvertSelection() {
    for (uint8_t& mark : mshSelection) mark = mark ? 0 : 1;
    nSelected = int32_t(GetCount()) - nSelected;
}
