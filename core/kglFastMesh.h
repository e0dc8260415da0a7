// kglFastMesh<T>, the growable array of plain values, and kglSafeMesh<T>, the same array for
// element types with constructors and destructors.
//
// Plug-ins and tools set nGrow and rely on the exact capacities of the capacity policy. The
// block comes from the memory hooks, so an array made in one deliverable may be grown or
// freed by another. The nine virtual operations let variants and application classes change
// how items are added and removed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/kglMem.h"

class kglString;

// Text of arrays of 32-bit integers: "{ 1, 2, 3 }", items as "%d" or, with hex, as "%x".
void kglDumpInt32s(const int32_t* items, uint32_t n, int hex);
void kglFormatInt32s(kglString& out, const int32_t* items, uint32_t n, int hex);

template <class T>
class kglFastMesh {
    static_assert(alignof(T) <= alignof(void*), "blocks of the memory hooks are pointer-aligned");

public:
    uint32_t nGrow = 16;  // smallest capacity of a non-empty array; callers raise it for bulk loads
    uint32_t nCount = 0;
    uint32_t nCapacity = 0;
    T* pItems = nullptr;
    uint32_t nShrink = 0;  // nCapacity / 2: fewer items than this give memory back

    // Items are copied as raw bytes here; element types that own something go to kglSafeMesh.
    kglFastMesh() requires std::is_trivially_copyable_v<T> {}
    kglFastMesh(const kglFastMesh& other) requires std::is_trivially_copyable_v<T> {
        Assign(other);
    }
    kglFastMesh(kglFastMesh&& other) noexcept requires std::is_trivially_copyable_v<T> {
        TakeFrom(other);
    }
    kglFastMesh& operator=(const kglFastMesh& other) {
        Assign(other);
        return *this;
    }
    kglFastMesh& operator=(kglFastMesh&& other) noexcept;

    virtual ~kglFastMesh() { ReleaseAll(); }
    virtual void Clear();
    virtual int InsertN(uint32_t at, const T* src, uint32_t n);
    virtual int InsertEmpty(uint32_t at);
    virtual int Insert(uint32_t at, const T& value);
    virtual int Append(const T& value);
    virtual T* Grow(uint32_t n, int zero);
    virtual int Remove(uint32_t at, uint32_t n);
    virtual int SetCount(uint32_t n, int zero);

    int Assign(const kglFastMesh& src);
    uint32_t GetCount() const { return nCount; }
    T* GetItems() { return pItems; }
    const T* GetItems() const { return pItems; }
    int ReleaseItems() const { return 1; }
    T* ItemPtr(uint32_t i) { return pItems + i; }
    const T* ItemPtr(uint32_t i) const { return pItems + i; }
    T& operator[](uint32_t i) { return pItems[i]; }
    const T& operator[](uint32_t i) const { return pItems[i]; }
    T* begin() { return pItems; }
    T* end() { return pItems + nCount; }
    const T* begin() const { return pItems; }
    const T* end() const { return pItems + nCount; }

    int Reserve(uint32_t n, int zero);
    uint32_t NewCapacity(uint32_t n) const;
    static void MoveItems(T* dst, const T* src,
                          uint32_t n) requires std::is_trivially_copyable_v<T> {
        if (n) kglMemMove(dst, src, size_t(n) * sizeof(T));
    }

    int Find(const T& value, uint32_t start) const;
    int IndexOf(T value, uint32_t start) const requires std::is_pointer_v<T> ||
        (std::is_integral_v<T> && sizeof(T) == 4);
    int FindAndRemove(const T& value, uint32_t start);
    void RemoveDuplicates();
    uint32_t RemoveEvery(const T& value, uint32_t start);
    int RemoveLast() { return Remove(nCount - 1, 1); }
    int Add(const T& value) { return Append(value); }
    int Push(T value);
    int SetFrom(const T* src, uint32_t n);

    void Dump(int hex) const requires std::is_integral_v<T> &&(sizeof(T) == 4) {
        kglDumpInt32s(reinterpret_cast<const int32_t*>(pItems), nCount, hex);
    }
    void Format(kglString& out, int hex) const requires std::is_integral_v<T> &&(sizeof(T) == 4) {
        kglFormatInt32s(out, reinterpret_cast<const int32_t*>(pItems), nCount, hex);
    }

protected:
    // For kglSafeMesh, whose element types need not be trivially copyable.
    struct ElementAware {};
    explicit kglFastMesh(ElementAware) {}

    // Room for n more items: grows to the capacity asked for plus n, per the policy.
    bool MakeRoom(uint32_t n);
    // Items from at move up by k; the k slots at `at` are left unconstructed (for plain values
    // they keep the bytes of the items that moved up).
    void OpenGap(uint32_t at, uint32_t k);
    // Items from at + k move down to at; the k items there must already be destroyed.
    void CloseGap(uint32_t at, uint32_t k);
    void DestroyItems(uint32_t first, uint32_t n) { std::destroy_n(pItems + first, n); }
    // Items from first on that the array holds: at most n, none when first is past the end.
    uint32_t ClampRange(uint32_t first, uint32_t n) const {
        return first >= nCount ? 0 : std::min(n, nCount - first);
    }
    // Whether any of the n items from p lies among the items of this array. Compared as
    // addresses, so that a source elsewhere never takes part in pointer arithmetic here.
    bool Holds(const T* p, uint32_t n = 1) const {
        uintptr_t first = uintptr_t(pItems), last = first + size_t(nCount) * sizeof(T);
        uintptr_t from = uintptr_t(p), to = from + size_t(n) * sizeof(T);
        return nCount && from < last && first < to;
    }
    void ReleaseAll();
    void TakeFrom(kglFastMesh& other) noexcept;

private:
    bool Reallocate(uint32_t capacity, int zero);
};

template <class T>
bool Equals(const kglFastMesh<T>& a,
            const kglFastMesh<T>& b) requires std::is_trivially_copyable_v<T> {
    if (a.nCount != b.nCount) return false;
    if (a.nCount == 0) return true;
    size_t bytes = size_t(a.nCount) * sizeof(T);
    return sizeof(T) % 4 == 0 ? kglMemEqualDwords(a.pItems, b.pItems, bytes / 4)
                              : kglMemEqual(a.pItems, b.pItems, bytes);
}

// Constructs the items it adds (value-initialised: zero for numbers and pointers), destroys
// those it removes, and copies and relocates them element by element.
template <class T>
class kglSafeMesh : public kglFastMesh<T> {
    using Base = kglFastMesh<T>;

public:
    kglSafeMesh() : Base(typename Base::ElementAware()) {}
    kglSafeMesh(const kglSafeMesh& other) : kglSafeMesh() { Base::Assign(other); }
    kglSafeMesh(kglSafeMesh&& other) noexcept : kglSafeMesh() { Base::TakeFrom(other); }
    kglSafeMesh& operator=(const kglSafeMesh& other) {
        Base::Assign(other);
        return *this;
    }
    kglSafeMesh& operator=(kglSafeMesh&& other) noexcept {
        Base::operator=(std::move(other));
        return *this;
    }

    int InsertEmpty(uint32_t at) override;
    T* Grow(uint32_t n, int zero) override;
    T* Grow(uint32_t n) { return Grow(n, 0); }
    int SetCount(uint32_t n, int zero) override;

    // The access flag says whether the caller will change the items; it has no effect.
    int GetRange(T** first, T** end, int access) {
        *first = this->pItems;
        *end = this->pItems + this->nCount;
        return 1;
    }

private:
    void ConstructItems(uint32_t first, uint32_t n) {
        std::uninitialized_value_construct_n(this->pItems + first, n);
    }
};

// ---------------------------------------------------------------------------------------------

template <class T>
kglFastMesh<T>& kglFastMesh<T>::operator=(kglFastMesh&& other) noexcept {
    if (this != &other) {
        Clear();
        TakeFrom(other);
    }
    return *this;
}

template <class T>
void kglFastMesh<T>::TakeFrom(kglFastMesh& other) noexcept {
    std::swap(nGrow, other.nGrow);
    std::swap(nCount, other.nCount);
    std::swap(nCapacity, other.nCapacity);
    std::swap(pItems, other.pItems);
    std::swap(nShrink, other.nShrink);
}

template <class T>
void kglFastMesh<T>::ReleaseAll() {
    DestroyItems(0, nCount);
    nCount = 0;
    kglMemFree(&pItems);
    nCapacity = 0;
    nShrink = 0;
}

template <class T>
void kglFastMesh<T>::Clear() {
    ReleaseAll();
    nGrow = 16;
}

template <class T>
uint32_t kglFastMesh<T>::NewCapacity(uint32_t n) const {
    if (n == 0) return 0;
    // 64-bit so that doubling near the top of the range cannot wrap.
    uint64_t c = std::max(nCapacity, nGrow);
    if (c < n) return 2 * c >= n ? uint32_t(std::min<uint64_t>(2 * c, UINT32_MAX)) : n;
    if (c > 2 * uint64_t(n)) {
        c /= 2;
        while (c > n) c /= 2;
        return uint32_t(std::max<uint64_t>(2 * c, nGrow));
    }
    return uint32_t(c);
}

template <class T>
bool kglFastMesh<T>::Reallocate(uint32_t capacity, int zero) {
    uint32_t flags = zero ? KGL_MEM_ZERO : 0;
    if constexpr (std::is_trivially_copyable_v<T>) {
        return kglMemResize(&pItems, size_t(capacity) * sizeof(T), flags);
    } else {
        // Owning types are moved into the new block, never copied as bytes.
        T* fresh = nullptr;
        if (capacity && !kglMemResize(&fresh, size_t(capacity) * sizeof(T), flags)) return false;
        for (uint32_t i = 0; i < nCount; i++) {
            ::new (static_cast<void*>(fresh + i)) T(std::move(pItems[i]));
            pItems[i].~T();
        }
        kglMemFree(&pItems);
        pItems = fresh;
        return true;
    }
}

template <class T>
int kglFastMesh<T>::Reserve(uint32_t n, int zero) {
    // Live items are never cut off: callers lower nCount (destroying what goes) first.
    n = std::max(n, nCount);
    if (zero && n > nCount && nCapacity > nCount)
        kglMemZero(pItems + nCount, size_t(std::min(nCapacity, n) - nCount) * sizeof(T));
    uint32_t c = NewCapacity(n);
    if (c != nCapacity && !Reallocate(c, zero)) return 0;
    nCapacity = c;
    nShrink = c / 2;
    return 1;
}

template <class T>
bool kglFastMesh<T>::MakeRoom(uint32_t n) {
    if (n > UINT32_MAX - nCount) return false;
    if (nCount + n <= nCapacity) return true;
    // The capacity asked for is the present capacity plus the new items, not the count plus them.
    return n <= UINT32_MAX - nCapacity && Reserve(nCapacity + n, 0);
}

template <class T>
void kglFastMesh<T>::OpenGap(uint32_t at, uint32_t k) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        MoveItems(pItems + at + k, pItems + at, nCount - at);
    } else {
        // From the top down, each slot written to is beyond the count or was just vacated.
        for (uint32_t i = nCount; i-- > at;) {
            ::new (static_cast<void*>(pItems + i + k)) T(std::move(pItems[i]));
            pItems[i].~T();
        }
    }
}

template <class T>
void kglFastMesh<T>::CloseGap(uint32_t at, uint32_t k) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        MoveItems(pItems + at, pItems + at + k, nCount - at - k);
    } else {
        for (uint32_t i = at + k; i < nCount; i++) {
            ::new (static_cast<void*>(pItems + i - k)) T(std::move(pItems[i]));
            pItems[i].~T();
        }
    }
}

template <class T>
int kglFastMesh<T>::InsertN(uint32_t at, const T* src, uint32_t n) {
    if (n > UINT32_MAX - nCount) return 0;
    if (n && Holds(src, n)) {
        // The source lies in this array and would move under the insertion.
        kglSafeMesh<T> copy;
        if (!copy.SetFrom(src, n)) return 0;
        return kglFastMesh::InsertN(at, copy.pItems, n);
    }
    if (!MakeRoom(n)) return 0;
    at = std::min(at, nCount);
    OpenGap(at, n);
    std::uninitialized_copy_n(src, n, pItems + at);
    nCount += n;
    return 1;
}

template <class T>
int kglFastMesh<T>::InsertEmpty(uint32_t at) {
    if (!MakeRoom(1)) return 0;
    at = std::min(at, nCount);
    OpenGap(at, 1);
    nCount++;
    return 1;
}

template <class T>
int kglFastMesh<T>::Insert(uint32_t at, const T& value) {
    if (Holds(&value)) {
        T copy(value);  // the value would move with the block or the tail
        return kglFastMesh::Insert(at, copy);
    }
    if (!MakeRoom(1)) return 0;
    at = std::min(at, nCount);
    OpenGap(at, 1);
    ::new (static_cast<void*>(pItems + at)) T(value);
    nCount++;
    return 1;
}

template <class T>
int kglFastMesh<T>::Append(const T& value) {
    if (Holds(&value)) {
        T copy(value);
        return kglFastMesh::Append(copy);
    }
    if (!MakeRoom(1)) return 0;
    ::new (static_cast<void*>(pItems + nCount)) T(value);
    nCount++;
    return 1;
}

template <class T>
int kglFastMesh<T>::Push(T value) {
    if (nCount == nCapacity && !Reserve(nCapacity + 1, 0)) return 0;
    ::new (static_cast<void*>(pItems + nCount)) T(std::move(value));
    nCount++;
    return 1;
}

template <class T>
T* kglFastMesh<T>::Grow(uint32_t n, int zero) {
    if (!MakeRoom(n)) return nullptr;
    uint32_t old = nCount;
    if (zero && n) kglMemZero(pItems + old, size_t(n) * sizeof(T));
    nCount += n;
    return pItems + old;
}

template <class T>
int kglFastMesh<T>::Remove(uint32_t at, uint32_t n) {
    n = ClampRange(at, n);
    if (n == 0) return 1;
    DestroyItems(at, n);
    CloseGap(at, n);
    nCount -= n;
    if (nCount < nShrink && !Reserve(nCount, 0)) return 0;
    return 1;
}

template <class T>
int kglFastMesh<T>::SetCount(uint32_t n, int zero) {
    if (n < nCount) {
        // Lowered before the capacity changes, so a failed change never leaves the count
        // covering items that are gone.
        DestroyItems(n, nCount - n);
        nCount = n;
    }
    if (!Reserve(n, zero)) return 0;
    nCount = n;
    return 1;
}

template <class T>
int kglFastMesh<T>::Assign(const kglFastMesh& src) {
    if (this == &src) return 1;
    if (src.nCount == 0) {
        Clear();
        return 1;
    }
    nGrow = src.nGrow;
    if (!SetCount(src.nCount, 0)) return 0;
    std::copy_n(src.pItems, nCount, pItems);
    return 1;
}

template <class T>
int kglFastMesh<T>::SetFrom(const T* src, uint32_t n) {
    if (n && Holds(src, n)) {
        kglSafeMesh<T> copy;
        if (!copy.SetFrom(src, n)) return 0;
        return SetFrom(copy.pItems, n);
    }
    if (!SetCount(n, 0)) return 0;
    std::copy_n(src, n, pItems);
    return 1;
}

template <class T>
int kglFastMesh<T>::Find(const T& value, uint32_t start) const {
    for (uint32_t i = start; i < nCount; i++)
        if (pItems[i] == value) return int(i);
    return -1;
}

// Whole elements are compared, so pointer items work at their full 8 bytes.
template <class T>
int kglFastMesh<T>::IndexOf(T value, uint32_t start) const requires std::is_pointer_v<T> ||
    (std::is_integral_v<T> && sizeof(T) == 4) {
    if (start >= nCount) return -1;
    if constexpr (std::is_pointer_v<T>) {
        void* const* items = reinterpret_cast<void* const*>(pItems);
        void* const* hit = kglFindPointer(items + start, nCount - start, value);
        return hit ? int(hit - items) : -1;
    } else {
        const uint32_t* items = reinterpret_cast<const uint32_t*>(pItems);
        const uint32_t* hit = kglFindDword(items + start, nCount - start, uint32_t(value));
        return hit ? int(hit - items) : -1;
    }
}

template <class T>
int kglFastMesh<T>::FindAndRemove(const T& value, uint32_t start) {
    int at = Find(value, start);
    if (at >= 0) Remove(uint32_t(at), 1);
    return at;
}

template <class T>
void kglFastMesh<T>::RemoveDuplicates() {
    for (int64_t i = 0; i < int64_t(nCount) - 1; i++)
        for (uint32_t j = uint32_t(i) + 1; j < nCount;)
            if (pItems[i] == pItems[j])
                Remove(j, 1);
            else
                j++;
}

template <class T>
uint32_t kglFastMesh<T>::RemoveEvery(const T& value, uint32_t start) {
    const T key(value);  // the value may be an item of this array, which the removals shift
    uint32_t removed = 0;
    for (uint32_t i = start; i < nCount;)
        if (pItems[i] == key) {
            Remove(i, 1);
            removed++;
        } else {
            i++;
        }
    return removed;
}

// ---------------------------------------------------------------------------------------------

template <class T>
int kglSafeMesh<T>::InsertEmpty(uint32_t at) {
    if (!Base::InsertEmpty(at)) return 0;
    ConstructItems(std::min(at, this->nCount - 1), 1);
    return 1;
}

template <class T>
T* kglSafeMesh<T>::Grow(uint32_t n, int zero) {
    T* first = Base::Grow(n, zero);
    if (first) ConstructItems(this->nCount - n, n);
    return first;
}

template <class T>
int kglSafeMesh<T>::SetCount(uint32_t n, int zero) {
    uint32_t old = this->nCount;
    if (!Base::SetCount(n, zero)) return 0;
    if (n > old) ConstructItems(old, n - old);
    return 1;
}
