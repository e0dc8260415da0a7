// kglPropertyList: the properties a node owns, looked up by name and saved as a "plst" chunk
// holding one "prop" chunk per property.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglProperty.h"

class kglPropertyList {
public:
    kglPropertyList() = default;
    kglPropertyList(const kglPropertyList& other) { Copy(other); }
    kglPropertyList& operator=(const kglPropertyList& other) { return Assign(other); }
    virtual ~kglPropertyList() = default;

    virtual void Clear() { mshProperties.Clear(); }
    // Copies of the other's properties, owned by this list; 0 and an empty list when memory
    // runs out.
    virtual int Copy(const kglPropertyList& other);
    virtual kglPropertyList& Assign(const kglPropertyList& other) {
        Copy(other);
        return *this;
    }
    virtual uint32_t GetCount() const { return mshProperties.GetCount(); }
    // The index of a new cleared property of that name; -1 when the name exists or memory runs out.
    virtual int Add(const kglString& name);
    // 0 when there is no property of that name.
    virtual int Remove(const kglString& name);
    // Full string equality: names differing only in case are different.
    virtual int Find(const kglString& name) const;
    virtual int BeginAccess() { return 1; }
    virtual int EndAccess() { return 1; }
    virtual kglProperty* Get(const kglString& name);
    virtual kglProperty* GetAt(uint32_t index) {
        return index < GetCount() ? &mshProperties[index] : nullptr;
    }
    virtual void* GetValue(const kglString& name);
    // Sets the value of the named property, adding it when new (with the texts that are not
    // null, the flags, type and array flag). An existing property of another type or array
    // flag takes the new type and value and keeps its texts and flags. 0, changing nothing,
    // when the type has no value.
    virtual int Set(const kglString& name, const void* value, int32_t type, const char16_t* text2,
                    const char16_t* text3, uint32_t flags, int array);
    virtual uint32_t GetChunkId() const;
    // The payload of a "plst" chunk whose header the caller has read. 0 as soon as a property
    // fails to read; those read before it stay.
    virtual int Read(kglStream* stream, uint32_t size);
    virtual int Write(kglStream* stream) const;

private:
    kglSafeMesh<kglProperty> mshProperties;
};
