// Arrays of pointers that own what they point to: every non-null pointee that is removed, cut
// off, cleared or outlived is deleted. kglPtrMesh is named by the pointer type
// (kglPtrMesh<kglLayer*>), kglPtrMesh2 by the pointed-to type (kglPtrMesh2<kglShaderInfo>).
#pragma once

#include <type_traits>

#include "core/kglFastMesh.h"

template <class P>
class kglPtrMesh : public kglFastMesh<P> {
    static_assert(std::is_pointer_v<P>, "kglPtrMesh is named by the pointer type");
    using Base = kglFastMesh<P>;

public:
    kglPtrMesh() = default;
    kglPtrMesh(kglPtrMesh&& other) noexcept { this->TakeFrom(other); }
    kglPtrMesh& operator=(kglPtrMesh&& other) noexcept {
        if (this != &other) {
            kglPtrMesh::Clear();
            this->TakeFrom(other);
        }
        return *this;
    }
    // Copying would leave two owners deleting the same pointees.
    kglPtrMesh(const kglPtrMesh&) = delete;
    kglPtrMesh& operator=(const kglPtrMesh&) = delete;
    int Assign(const kglFastMesh<P>&) = delete;

    ~kglPtrMesh() override { kglPtrMesh::Clear(); }

    void Clear() override {
        DeletePointees(0, this->nCount);
        Base::Clear();
    }

    int Remove(uint32_t at, uint32_t n) override {
        DeletePointees(at, at + this->ClampRange(at, n));
        return Base::Remove(at, n);
    }

    // New items are null whatever zero says.
    int SetCount(uint32_t n, int zero) override {
        if (n < this->nCount) DeletePointees(n, this->nCount);
        return Base::SetCount(n, 1);
    }

private:
    void DeletePointees(uint32_t first, uint32_t end) {
        for (uint32_t i = first; i < end; i++) {
            delete this->pItems[i];
            this->pItems[i] = nullptr;  // a failure further on never deletes it again
        }
    }
};

template <class T>
using kglPtrMesh2 = kglPtrMesh<T*>;
