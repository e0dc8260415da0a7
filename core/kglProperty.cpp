// Typed property values: storage of each kind, element insertion and removal with link
// propagation, and the "prop" chunk with its "info" chunk and value chunk.
#include "core/kglProperty.h"

#include <type_traits>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglPropertyList.h"
#include "core/kglStream.h"

namespace {

// Position t holds the value chunk tag of type code t. kglPropertyTag reads it forward and Read
// searches it backward, so reordering the entries changes the file format.
const uint32_t kTags[] = {
    kglChunkId("none"), kglChunkId("ukwn"), kglChunkId("int "), kglChunkId("flt "),
    kglChunkId("strz"), kglChunkId("vec2"), kglChunkId("vec3"), kglChunkId("vec4"),
    kglChunkId("m44 "), kglChunkId("bool"),
};
constexpr int32_t kTagCount = int32_t(std::size(kTags));

// The value type and array type of a kind, handed to the generic code below.
template <class V, class A>
struct Kind {
    using Value = V;
    using Array = A;
};

// Calls f with the Kind of the type; callers check kglPropertyHasValue first.
template <class F>
auto VisitKind(int32_t type, F&& f) {
    using IntKind = Kind<int32_t, kglFastMesh<int32_t>>;
    // Every branch returns what f returns, so f must give one type for all kinds; the lambdas
    // below that return pointers declare -> void* so that every kind and branch agrees.
    switch (type) {
        case KGL_PROPERTY_DOUBLE:
            return f(Kind<double, kglFastMesh<double>>());
        case KGL_PROPERTY_STRING:
            return f(Kind<kglString, kglSafeMesh<kglString>>());
        case KGL_PROPERTY_VECTOR2:
            return f(Kind<kglVector2, kglFastMesh<kglVector2>>());
        case KGL_PROPERTY_VECTOR4:
            return f(Kind<kglVector4, kglFastMesh<kglVector4>>());
        case KGL_PROPERTY_MATRIX:
            return f(Kind<kglMatrix44, kglSafeMesh<kglMatrix44>>());
        default:  // KGL_PROPERTY_INT and KGL_PROPERTY_INT2
            return f(IntKind());
    }
}

// The value a fresh property and an element inserted into an empty array start from.
template <class V>
V Fresh() {
    // Only 4-vectors depart from value-initialisation, with w starting at 1; ints and doubles
    // start at 0.
    if constexpr (std::is_same_v<V, kglVector4>)
        return kglVector4(0, 0, 0, 1);
    else
        return V();
}

// The element inserted at f without a given value, from the array as it is before.
template <class V, class A>
V DerivedElement(const A& array, uint32_t f, int32_t type) {
    // The neighbours decide the new element: at f = 0 it copies the first, at or past the end it
    // copies the last, and otherwise it takes the mean of elements f - 1 and f. INT2 arrays always
    // get a fresh 0.
    uint32_t c = array.GetCount();
    if (type == KGL_PROPERTY_INT2 || c == 0) return Fresh<V>();
    if (f == 0) return array[0];
    if (f >= c) return array[c - 1];
    const V& a = array[f - 1];
    const V& b = array[f];
    // The sum is taken in 64 bits so that two large values cannot overflow, and the division
    // truncates toward zero: 2 and 7 give 4, and -3 and 0 give -1. For 4-vectors, w is set to 1
    // instead of the mean.
    if constexpr (std::is_same_v<V, int32_t>)
        return int32_t((int64_t(a) + b) / 2);
    else if constexpr (std::is_same_v<V, double>)
        return 0.5 * (a + b);
    else if constexpr (std::is_same_v<V, kglVector2>)
        return kglVector2(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
    else if constexpr (std::is_same_v<V, kglVector4>)
        return kglVector4(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z), 1.0);
    else  // strings and matrices repeat the last element
        return array[c - 1];
}

// One overload per value type, picked by V in WriteValues; each answers 0 when its stream call
// fails.
int WriteValue(kglStream* s, int32_t v) {
    return kglStreamWriteInt32(s, v);
}
int WriteValue(kglStream* s, double v) {
    return kglStreamWriteDouble(s, v);
}
int WriteValue(kglStream* s, const kglString& v) {
    return kglStreamWriteString(s, v, 0, 4);
}
// Vectors go out from &v.x as 2 or 4 consecutive doubles, and matrices as the 16 doubles of m in
// order. Writing stops at the first double that fails.
int WriteDoubles(kglStream* s, const double* v, int n) {
    for (int i = 0; i < n; i++)
        if (!kglStreamWriteDouble(s, v[i])) return 0;
    return 1;
}
int WriteValue(kglStream* s, const kglVector2& v) {
    return WriteDoubles(s, &v.x, 2);
}
int WriteValue(kglStream* s, const kglVector4& v) {
    return WriteDoubles(s, &v.x, 4);
}
int WriteValue(kglStream* s, const kglMatrix44& v) {
    return WriteDoubles(s, v.m, 16);
}

// Each overload must mirror WriteValue for its type, or every later field of the file is misread.
int ReadValue(kglStream* s, int32_t& v) {
    return kglStreamReadInt32(s, &v);
}
int ReadValue(kglStream* s, double& v) {
    return kglStreamReadDouble(s, &v);
}
int ReadValue(kglStream* s, kglString& v) {
    return kglStreamReadString(s, v, 0, 4);
}
// On failure, the doubles already read stay in the target and the rest keep their previous values.
int ReadDoubles(kglStream* s, double* v, int n) {
    for (int i = 0; i < n; i++)
        if (!kglStreamReadDouble(s, &v[i])) return 0;
    return 1;
}
int ReadValue(kglStream* s, kglVector2& v) {
    return ReadDoubles(s, &v.x, 2);
}
int ReadValue(kglStream* s, kglVector4& v) {
    return ReadDoubles(s, &v.x, 4);
}
int ReadValue(kglStream* s, kglMatrix44& v) {
    return ReadDoubles(s, v.m, 16);
}

}  // namespace

// Negative codes and codes from 10 up give 0, which Write treats as no value chunk.
uint32_t kglPropertyTag(int32_t type) {
    return type >= 0 && type < kTagCount ? kTags[type] : 0;
}

// The owner pointer is shared, not cleared, so the new object follows links in the same list.
kglProperty::kglProperty(kglProperty&& other) noexcept
    : nType(other.nType),
      nFlags(other.nFlags),
      nUserValue(other.nUserValue),
      name(std::move(other.name)),
      text2(std::move(other.text2)),
      text3(std::move(other.text3)),
      bArray(other.bArray),
      pStorage(other.pStorage),
      owner(other.owner) {
    // Nulling the pointer keeps other's destructor from deleting the storage that is now held
    // here.
    other.pStorage = nullptr;
    other.nType = KGL_PROPERTY_NONE;
}

// nType and bArray pick the type to delete through, so they must still describe pStorage when this
// runs; SetType and Clear call it before changing them.
void kglProperty::ReleaseStorage() {
    if (pStorage)
        VisitKind(nType, [&]<class V, class A>(Kind<V, A>) {
            if (bArray)
                delete static_cast<A*>(pStorage);
            else
                delete static_cast<V*>(pStorage);
        });
    pStorage = nullptr;
}

void kglProperty::Clear() {
    ReleaseStorage();
    nType = KGL_PROPERTY_NONE;
    name.Empty();
    text2.Empty();
    text3.Empty();
    bArray = 0;
    owner = nullptr;
}

// The array flag is kept even for types without a value: SetType(KGL_PROPERTY_BOOL, 1) answers
// null and leaves bArray at 1 and nType at 9.
void* kglProperty::SetType(int32_t type, int array) {
    ReleaseStorage();
    nType = type;
    bArray = array ? 1 : 0;
    if (kglPropertyHasValue(type))
        pStorage = VisitKind(type, [&]<class V, class A>(Kind<V, A>) -> void* {
            if (bArray) return new A();
            return new V(Fresh<V>());
        });
    return pStorage;
}

// No storage means a type without a value, so nothing is set. For an array, Assign replaces the
// whole array from the given array object, not one element.
void kglProperty::SetValue(const void* value) {
    if (!pStorage) return;
    if (!value) {
        // Rebuilding storage of the same type and array flag is how the fresh default comes back.
        SetType(nType, bArray);
        return;
    }
    VisitKind(nType, [&]<class V, class A>(Kind<V, A>) {
        if (bArray)
            static_cast<A*>(pStorage)->Assign(*static_cast<const A*>(value));
        else
            *static_cast<V*>(pStorage) = *static_cast<const V*>(value);
    });
}

// The size of one value or one element, not of an array: a kglVector2 array answers
// sizeof(kglVector2) whatever its count.
uint32_t kglProperty::GetValueSize() const {
    if (!kglPropertyHasValue(nType)) return 0;
    return VisitKind(nType, []<class V, class A>(Kind<V, A>) { return uint32_t(sizeof(V)); });
}

// For a single value, i is ignored and the value itself comes back at every index.
void* kglProperty::GetAt(uint32_t i) const {
    if (!pStorage || !bArray) return pStorage;
    return VisitKind(nType, [&]<class V, class A>(Kind<V, A>) -> void* {
        A* array = static_cast<A*>(pStorage);
        return i < array->GetCount() ? array->ItemPtr(i) : nullptr;
    });
}

// For a single value the whole value is set; a null value resets it and still answers 1 when there
// is storage. For an array, a null value or an index past the count answers 0 and changes nothing.
int kglProperty::SetAt(uint32_t i, const void* value) {
    if (!bArray) {
        SetValue(value);
        return pStorage != nullptr;
    }
    void* element = GetAt(i);
    if (!element || !value) return 0;
    VisitKind(nType, [&]<class V, class A>(Kind<V, A>) {
        *static_cast<V*>(element) = *static_cast<const V*>(value);
    });
    return 1;
}

// Indices apply in turn: removing {1, 1} from {a, b, c} takes b, then c.
void kglProperty::RemoveHere(uint32_t n, const uint32_t* indices) {
    if (!bArray || !pStorage || !indices) return;
    VisitKind(nType, [&]<class V, class A>(Kind<V, A>) {
        A* array = static_cast<A*>(pStorage);
        for (uint32_t i = 0; i < n; i++) array->Remove(indices[i], 1);
    });
}

// Each insertion sees the array as the previous one left it. With no values, int {0, 10} and
// indices {1, 1} first give 5 ({0, 5, 10}), then 2, the mean of 0 and 5, leaving {0, 2, 5, 10}.
void kglProperty::InsertHere(uint32_t n, const uint32_t* indices, const void* values) {
    if (!bArray || !pStorage || !indices) return;
    VisitKind(nType, [&]<class V, class A>(Kind<V, A>) {
        A* array = static_cast<A*>(pStorage);
        const V* given = static_cast<const V*>(values);
        for (uint32_t i = 0; i < n; i++)
            array->Insert(indices[i],
                          given ? given[i] : DerivedElement<V>(*array, indices[i], nType));
    });
}

// A follower is a property whose third text equals the name of a reached property. This property
// is reached first, so it is never changed again, even when its own third text names itself. A
// follower that is not an array is left unchanged by RemoveHere and InsertHere but is still
// reached, so its own followers do change.
template <class Change>
void kglProperty::PropagateToFollowers(Change change) {
    // Without an owner there is no list to search, so only the caller's own change happens.
    if (!owner) return;
    owner->BeginAccess();
    kglFastMesh<const kglProperty*> reached;
    reached.Append(this);
    // Breadth first over the links; each property is changed at most once.
    for (uint32_t next = 0; next < reached.GetCount(); next++) {
        const kglString& leader = reached[next]->name;
        for (uint32_t i = 0; i < owner->GetCount(); i++) {
            kglProperty* follower = owner->GetAt(i);
            if (follower->text3 == leader && reached.Find(follower, 0) < 0) {
                reached.Append(follower);
                change(*follower);
            }
        }
    }
    owner->EndAccess();
}

// The property changes first, then its followers with the same indices, so linked arrays lose the
// same positions.
void kglProperty::RemoveValues(uint32_t n, const uint32_t* indices) {
    if (!bArray || !pStorage || !indices) return;
    RemoveHere(n, indices);
    PropagateToFollowers([&](kglProperty& p) { p.RemoveHere(n, indices); });
}

void kglProperty::InsertValues(uint32_t n, const uint32_t* indices, const void* values) {
    if (!bArray || !pStorage || !indices) return;
    InsertHere(n, indices, values);
    // Followers get no values: each derives its new elements from its own neighbours at the same
    // indices.
    PropagateToFollowers([&](kglProperty& p) { p.InsertHere(n, indices, nullptr); });
}

int kglProperty::Copy(const kglProperty& other) {
    // Without this check, SetType would release the storage that SetValue then copies from.
    if (this == &other) return 1;
    SetType(other.nType, other.bArray);
    // When other has no storage, SetType made none either and SetValue does nothing; for arrays it
    // copies the whole array object.
    SetValue(other.pStorage);
    name = other.name;
    text2 = other.text2;
    text3 = other.text3;
    owner = other.owner;
    nFlags = other.nFlags;
    // The user value is not copied; every copy starts at 1.
    nUserValue = 1;
    return 1;
}

uint32_t kglProperty::GetChunkId() const {
    return kglChunkId("prop");
}

// Called only with storage present. An array is written as an int32 count followed by its
// elements; a single value has no count.
int kglProperty::WriteValues(kglStream* stream) const {
    return VisitKind(nType, [&]<class V, class A>(Kind<V, A>) {
        if (!bArray) return WriteValue(stream, *static_cast<const V*>(pStorage));
        const A& array = *static_cast<const A*>(pStorage);
        if (!kglStreamWriteInt32(stream, int32_t(array.GetCount()))) return 0;
        for (const V& v : array)
            if (!WriteValue(stream, v)) return 0;
        return 1;
    });
}

// A "prop" chunk holds an "info" chunk (array flag, name, text2, text3 and flags, in the order
// Read expects), then at most one value chunk.
int kglProperty::Write(kglStream* stream) const {
    kglChunk prop(GetChunkId()), info(kglChunkId("info"));
    if (!prop.BeginWrite(stream) || !info.BeginWrite(stream) ||
        !kglStreamWriteInt32(stream, bArray) || !kglStreamWriteString(stream, name, 0, 4) ||
        !kglStreamWriteString(stream, text2, 0, 4) || !kglStreamWriteString(stream, text3, 0, 4) ||
        !kglStreamWriteInt32(stream, int32_t(nFlags)) || !info.EndWrite(stream))
        return 0;
    // A type outside the tag table, or "bool", gets no value chunk: a "bool" chunk would make
    // the whole file unreadable, and without one the property reads back as type 0.
    uint32_t tag = kglPropertyTag(nType);
    if (tag && nType != KGL_PROPERTY_BOOL) {
        kglChunk value(tag);
        // Types 0 and 1 have no storage, so their chunk is written empty; Read maps "none" and
        // "ukwn" back without reading a payload.
        if (!value.BeginWrite(stream) || (pStorage && !WriteValues(stream)) ||
            !value.EndWrite(stream))
            return 0;
    }
    return prop.EndWrite(stream);
}

// Elements are appended to the empty array SetType has just made; those read before a failure
// stay.
int kglProperty::ReadValues(kglStream* stream) {
    return VisitKind(nType, [&]<class V, class A>(Kind<V, A>) {
        if (!bArray) return ReadValue(stream, *static_cast<V*>(pStorage));
        A& array = *static_cast<A*>(pStorage);
        int32_t count = 0;
        if (!kglStreamReadInt32(stream, &count) || count < 0) return 0;
        // The count is not trusted: elements are taken only while the chunk holds bytes.
        for (int32_t i = 0; i < count && !kglStreamAtLimit(stream); i++) {
            V element = Fresh<V>();
            if (!ReadValue(stream, element) || !array.Append(element)) return 0;
        }
        return 1;
    });
}

// Clear drops the owner, which the list sets again after a successful read. The info chunk must
// come first.
int kglProperty::Read(kglStream* stream, uint32_t size) {
    Clear();
    kglChunk info;
    int32_t array = 0, flags = 0;
    if (!info.BeginRead(stream) || info.id != kglChunkId("info")) return 0;
    if (!kglStreamReadInt32(stream, &array) || !kglStreamReadString(stream, name, 0, 4) ||
        !kglStreamReadString(stream, text2, 0, 4) || !kglStreamReadString(stream, text3, 0, 4) ||
        !kglStreamReadInt32(stream, &flags))
        return 0;
    info.EndRead(stream);
    nFlags = uint32_t(flags);
    bArray = array ? 1 : 0;
    if (kglStreamAtLimit(stream)) return 1;  // no value chunk: type 0 with its texts

    kglChunk value;
    if (!value.BeginRead(stream)) return 0;
    // A tag missing from the table leaves KGL_PROPERTY_UNKNOWN; the first match wins, so each tag
    // maps back to its own position.
    int32_t type = KGL_PROPERTY_UNKNOWN;
    for (int32_t t = 0; t < kTagCount; t++)
        if (kTags[t] == value.id) {
            type = t;
            break;
        }
    if (type == KGL_PROPERTY_NONE || type == KGL_PROPERTY_UNKNOWN) {
        SetType(type, bArray);
        value.EndRead(stream);
        // The user value becomes 1 on both value paths. A property read without a value chunk
        // keeps the user value it had, since Clear leaves it.
        nUserValue = 1;
        return 1;
    }
    // For a "bool" tag (code 9), SetType answers null, so the read fails here and the list's Read
    // fails with it. This is why Write never writes that tag.
    if (!SetType(type, bArray) || !ReadValues(stream)) return 0;
    value.EndRead(stream);
    nUserValue = 1;
    return 1;
}
