// kglProperty: a named, typed value or array of values that any node can carry, with two free
// texts and a flags word, saved as a "prop" chunk. The third text links an array property to
// another property of the same list, whose element insertions and removals it then follows.
#pragma once

#include <cstdint>

#include "core/kglString.h"

struct kglStream;
class kglPropertyList;

// Type codes. Codes 6, 7 and 8 are saved under the tags "vec3", "vec4" and "m44 ", which do not
// match their kinds; stored files depend on it.
enum kglPropertyType : int32_t {
    KGL_PROPERTY_NONE = 0,     // "none", no value
    KGL_PROPERTY_UNKNOWN = 1,  // "ukwn", no value: a value tag this system does not know
    KGL_PROPERTY_INT = 2,      // "int ", int32_t; arrays kglFastMesh<int32_t>
    KGL_PROPERTY_DOUBLE = 3,   // "flt ", double; kglFastMesh<double>
    KGL_PROPERTY_STRING = 4,   // "strz", kglString; kglSafeMesh<kglString>
    KGL_PROPERTY_VECTOR2 = 5,  // "vec2", kglVector2; kglFastMesh<kglVector2>
    KGL_PROPERTY_VECTOR4 = 6,  // "vec3", kglVector4; kglFastMesh<kglVector4>
    KGL_PROPERTY_MATRIX = 7,   // "vec4", kglMatrix44; kglSafeMesh<kglMatrix44>
    KGL_PROPERTY_INT2 = 8,     // "m44 ", int32_t; kglFastMesh<int32_t>
    KGL_PROPERTY_BOOL = 9,     // "bool": no value kind, never written
};

// The value chunk tag of a type code; 0 outside the table.
uint32_t kglPropertyTag(int32_t type);
// Whether properties of the type hold a value (codes 2 to 8).
inline bool kglPropertyHasValue(int32_t type) {
    return type >= KGL_PROPERTY_INT && type <= KGL_PROPERTY_INT2;
}

class kglProperty {
public:
    kglProperty() = default;
    kglProperty(const kglProperty& other) { Copy(other); }
    kglProperty(kglProperty&& other) noexcept;
    kglProperty& operator=(const kglProperty& other) {
        Copy(other);
        return *this;
    }
    virtual ~kglProperty() { ReleaseStorage(); }

    // Type 0, texts empty, no storage, no owner; flags and user value stay.
    virtual void Clear();
    virtual const kglString& SetName(const kglString& text) { return name = text; }
    virtual const kglString& GetName() const { return name; }
    virtual const kglString& SetText3(const kglString& text) { return text3 = text; }
    virtual const kglString& GetText3() const { return text3; }
    virtual const kglString& SetText2(const kglString& text) { return text2 = text; }
    virtual const kglString& GetText2() const { return text2; }
    virtual void SetOwner(kglPropertyList* list) { owner = list; }
    virtual kglPropertyList* GetOwner() const { return owner; }
    // Releases the old storage and makes fresh storage of the type: the value (0, empty, the
    // identity matrix, w = 1 for 4-vectors) or an empty array. Null for types without a value.
    virtual void* SetType(int32_t type, int array);
    virtual int32_t GetType() const { return nType; }
    virtual uint32_t GetFlags() const { return nFlags; }
    virtual void SetFlags(uint32_t flags) { nFlags = flags; }
    virtual void SetUserValue(uint32_t value) { nUserValue = value; }
    virtual uint32_t GetUserValue() const { return nUserValue; }
    // value points to one value of the kind, or to an array object of the kind when the
    // property is an array; null restores the fresh default.
    virtual void SetValue(const void* value);
    virtual uint32_t GetValueSize() const;
    virtual int IsArray() const { return bArray; }
    // The value, or the array object; null for types without a value.
    virtual void* GetValuePtr() const { return pStorage; }
    // One element at each index in turn, each index applying to the array as the previous
    // removal left it; linked properties follow.
    virtual void RemoveValues(uint32_t n, const uint32_t* indices);
    // values: n values of the kind, or null to derive each new element from its neighbours.
    virtual void InsertValues(uint32_t n, const uint32_t* indices, const void* values);
    // Two places of the operation table that do nothing; plug-ins call the operations after
    // them by position, so the places stay.
    virtual void ReservedSlot1() {}
    virtual void ReservedSlot2() {}
    // Element i of an array (null past the count), or the value itself.
    virtual void* GetAt(uint32_t i) const;
    // 0 when i is past the count of an array or there is no storage.
    virtual int SetAt(uint32_t i, const void* value);
    virtual int Copy(const kglProperty& other);
    virtual uint32_t GetChunkId() const;
    // The payload of a "prop" chunk whose header the caller has read.
    virtual int Read(kglStream* stream, uint32_t size);
    // One complete "prop" chunk.
    virtual int Write(kglStream* stream) const;

private:
    void ReleaseStorage();
    void RemoveHere(uint32_t n, const uint32_t* indices);
    void InsertHere(uint32_t n, const uint32_t* indices, const void* values);
    // Applies an element change to every property of the owner that follows this one, directly
    // or through a chain of links, once each even when the links form a cycle.
    template <class Change>
    void PropagateToFollowers(Change change);
    int ReadValues(kglStream* stream);
    int WriteValues(kglStream* stream) const;

    int32_t nType = KGL_PROPERTY_NONE;
    uint32_t nFlags = 0;
    uint32_t nUserValue = 0;
    kglString name;
    kglString text2;
    kglString text3;
    int bArray = 0;
    void* pStorage = nullptr;
    kglPropertyList* owner = nullptr;
};
