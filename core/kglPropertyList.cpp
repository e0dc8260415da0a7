// The property list of a node: lookup by name, copying with ownership, and the "plst" chunk.
#include "core/kglPropertyList.h"

#include "core/kglStream.h"

// The list is cleared first, so a failure partway leaves it empty rather than half copied.
int kglPropertyList::Copy(const kglPropertyList& other) {
    if (this == &other) return 1;
    Clear();
    for (const kglProperty& p : other.mshProperties) {
        kglProperty* copy = mshProperties.Grow(1);
        if (!copy) {
            Clear();
            return 0;
        }
        copy->Copy(p);
        // kglProperty::Copy takes the source list as owner; without this, link propagation in the
        // copy would search the source list.
        copy->SetOwner(this);
    }
    return 1;
}

// Grow(1) appends one default property, so the new index is the last one.
int kglPropertyList::Add(const kglString& name) {
    if (Find(name) >= 0) return -1;
    kglProperty* p = mshProperties.Grow(1);
    if (!p) return -1;
    p->SetName(name);
    p->SetOwner(this);
    return int(GetCount()) - 1;
}

int kglPropertyList::Remove(const kglString& name) {
    int at = Find(name);
    if (at < 0) return 0;
    // Only the first property of that name is removed. Add never makes a second, but Read does not
    // check names.
    mshProperties.Remove(uint32_t(at), 1);
    return 1;
}

int kglPropertyList::Find(const kglString& name) const {
    for (uint32_t i = 0; i < GetCount(); i++)
        if (mshProperties[i].GetName() == name) return int(i);
    return -1;
}

kglProperty* kglPropertyList::Get(const kglString& name) {
    int at = Find(name);
    return at < 0 ? nullptr : &mshProperties[uint32_t(at)];
}

void* kglPropertyList::GetValue(const kglString& name) {
    kglProperty* p = Get(name);
    return p ? p->GetValuePtr() : nullptr;
}

int kglPropertyList::Set(const kglString& name, const void* value, int32_t type,
                         const char16_t* text2, const char16_t* text3, uint32_t flags, int array) {
    if (!kglPropertyHasValue(type)) return 0;
    kglProperty* p = Get(name);
    if (!p) {
        int at = Add(name);
        if (at < 0) return 0;
        p = &mshProperties[uint32_t(at)];
        if (text3) p->SetText3(text3);
        if (text2) p->SetText2(text2);
        p->SetFlags(flags);
        p->SetType(type, array);
    } else if (p->GetType() != type || p->IsArray() != (array ? 1 : 0)) {
        // The value is of the new type, so the property takes that type; reading the value in
        // the old one would misread it, or for arrays read an object that is not there.
        p->SetType(type, array);
    }
    // A null value resets the property to the fresh default of its type, for new and existing
    // properties alike.
    p->SetValue(value);
    return 1;
}

uint32_t kglPropertyList::GetChunkId() const {
    return kglChunkId("plst");
}

// Chunks other than "prop" are passed over; only their EndRead is called.
int kglPropertyList::Read(kglStream* stream, uint32_t size) {
    Clear();
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) return 0;
        if (chunk.id == kglChunkId("prop")) {
            kglProperty* p = mshProperties.Grow(1);
            if (!p || !p->Read(stream, chunk.size)) {
                // The half-read property is taken off, so the list holds only complete ones.
                if (p) mshProperties.RemoveLast();
                return 0;
            }
            // The owner is set after the read, because kglProperty::Read starts with Clear, which
            // drops the owner.
            p->SetOwner(this);
        }
        chunk.EndRead(stream);
    }
    return 1;
}

// Properties go out in list order, and the first failure stops the write with 0.
int kglPropertyList::Write(kglStream* stream) const {
    kglChunk plst(GetChunkId());
    if (!plst.BeginWrite(stream)) return 0;
    for (const kglProperty& p : mshProperties)
        if (!p.Write(stream)) return 0;
    return plst.EndWrite(stream);
}
