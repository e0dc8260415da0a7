// Copying a point set.
#include "mesh/kglLKLD_PointMesh.h"

// Empties this set, then takes the other's points with their flag words; the result is SetFrom's.
int kglLKLD_PointMesh::Copy(const kglLKLD_PointMesh& other) {
    Clear();
    return mshPointList.SetFrom(other.mshPointList.GetItems(), other.mshPointList.GetCount());
}
