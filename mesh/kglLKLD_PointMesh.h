// The data of a point-mesh leaf: an unstructured set of points, each with a flag word in its
// fourth component (the low 32 bits; POINT_SELECTED marks a selected point).
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

inline constexpr uint32_t POINT_SELECTED = 0x1000000;

class kglLKLD_PointMesh {
public:
    virtual ~kglLKLD_PointMesh() = default;
    virtual void Clear() { mshPointList.Clear(); }
    // 1, or 0 when the copy fails.
    virtual int Copy(const kglLKLD_PointMesh& other);
    virtual kglLKLD_PointMesh& Assign(const kglLKLD_PointMesh& other) {
        Copy(other);
        return *this;
    }
    virtual kglFastMesh<kglVector4>* GetPoints() { return &mshPointList; }

    kglFastMesh<kglVector4> mshPointList;
};
