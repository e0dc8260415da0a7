// The persistent id of a face or edge: a list of unsigned 32-bit values, compared value by
// value as unsigned numbers, a prefix before the longer list. Empty means no id.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/kglFastMesh.h"
#include "kgl_ps/kglpsExport.h"

class KGLPS_API kglFeatureID {
public:
    kglFeatureID() = default;
    kglFeatureID(std::initializer_list<uint32_t> values);

    uint32_t GetCount() const { return values.GetCount(); }
    const uint32_t* GetItems() const { return values.GetItems(); }
    uint32_t operator[](uint32_t i) const { return values[i]; }
    bool IsEmpty() const { return values.GetCount() == 0; }
    void Clear() { values.Clear(); }
    void Append(uint32_t value) { values.Append(value); }
    void Append(const kglFeatureID& other);

    bool operator==(const kglFeatureID& other) const;
    bool operator!=(const kglFeatureID& other) const { return !(*this == other); }
    bool operator<(const kglFeatureID& other) const;

private:
    kglFastMesh<uint32_t> values;
};

enum kglEntityType { kglEntityFace = 1, kglEntityEdge = 2 };
