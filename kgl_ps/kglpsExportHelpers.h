// What the exporter's converters share: the model's tolerance and the curve and surface objects
// of the object factory (host service 18), the leaf kinds and their data, the kernel's copies of
// standard-form arrays and the measures of control points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/kglString.h"
#include "core/kglVector.h"
#include "kgl_ps/kglpsDump.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kits/pk/pk.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"

// The model tolerance, in model units; the factory's default when the host offers none.
inline double kglpsModelTolerance()
{
    kglMain* main = kglHostGetMain();
    return main ? main->GetTolerance() : 0.001;
}

inline kglNCurve* kglpsNewNCurve()
{
    kglMain* main = kglHostGetMain();
    return main ? main->NewNCurve() : nullptr;
}

inline kglNSurface* kglpsNewNSurface()
{
    kglMain* main = kglHostGetMain();
    return main ? main->NewNSurface() : nullptr;
}

namespace kglpsExportHelpers {

enum : int32_t { kKindCurve = 0, kKindSurface = 1, kKindPolyMesh = 8, kKindPointMesh = 9 };
// Leaf-kernel message of the curve and surface kinds: the offsets kept for a description.
constexpr uint32_t kMsgDescOffsets = 66;
// Knots closer than this are one knot of higher multiplicity.
constexpr double kKnotTolerance = 1e-14;
// A leg between control points shorter than this has no direction.
constexpr double kShortLeg = 1e-12;

inline int32_t KindOf(kglLeaf* leaf)
{
    auto* kind = reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
    return kind ? *kind : -1;
}

template <class T>
T* LeafData(kglLeaf* leaf)
{
    return reinterpret_cast<T*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

// The title line of a leaf in the dump, before its data's own dump.
inline void DumpLeafTitle(kglpsDump& dump, kglLeaf* leaf, const char* kind)
{
    kglString* name = reinterpret_cast<kglString*>(leaf->Send(NODE_MSG_GET_NAME));
    dump.Outputv("------------- %s leaf: %s\n\n", kind, name ? name->ToUtf8().c_str() : "");
}

// A copy of the items in memory of the kernel, which the standard forms' arrays must be in;
// nullptr for no items or no memory.
template <class T>
T* KernelCopy(const std::vector<T>& items)
{
    void* block = nullptr;
    if (items.empty() || PK_MEMORY_alloc(items.size() * sizeof(T), &block) != PK_ERROR_no_errors)
        return nullptr;
    std::copy(items.begin(), items.end(), static_cast<T*>(block));
    return static_cast<T*>(block);
}

inline double Dist2(const kglVector4& a, const kglVector4& b)
{
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The unit leg from a to b, or false when it is too short to have a direction.
inline bool UnitLeg(const kglVector4& a, const kglVector4& b, kglVector4* unit)
{
    double length = std::sqrt(Dist2(a, b));
    if (length <= kShortLeg)
        return false;
    *unit = kglVector4((b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length, 0);
    return true;
}

}  // namespace kglpsExportHelpers
