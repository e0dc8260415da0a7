// What the DXF entity builders share: numbers that must be finite, new leaves put on their
// layer and into their group, and curve and surface descriptions filled from point lists.
#include "PlugIns/Dxf/DxfBuild.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PlugIns/kglPluginServices.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

// Text that is not a number gives 0 without a mark. An overflow such as "1e999", or an infinity,
// gives 0 and sets nonFinite, which stays set so that AddLeaf later deletes the entity.
double DxfReader::Real(const char* text)
{
    double d = std::strtod(text, nullptr);
    if (std::isfinite(d))
        return d;
    nonFinite = 1;
    return 0;
}

// "62abc" reads as 62, and text without digits gives the fallback. Values beyond int are clamped,
// so "99999999999" gives INT_MAX where long is wider than int.
int DxfInt(const char* value, int fallback)
{
    char* end;
    long n = std::strtol(value, &end, 10);
    if (end == value)
        return fallback;
    return n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : int(n);
}

// Returns false for codes it does not own so the caller can try its own. The layer name is cut to
// the buffer's size, and a colour that is not a number keeps the previous colour.
bool DxfCommon::Read(DxfReader& reader, int code, const char* value)
{
    switch (code) {
        case 8: std::snprintf(layer, sizeof(layer), "%s", value); return true;
        case 62: colour = DxfInt(value, colour); return true;
        case 39: thickness = reader.Real(value); return true;
        case 210: extrusion.x = reader.Real(value); return true;
        case 220: extrusion.y = reader.Real(value); return true;
        case 230: extrusion.z = reader.Real(value); return true;
        default: return false;
    }
}

// A point's three codes are base, base + 10 and base + 20: with base 10, codes 10, 20 and 30 set
// x, y and z.
bool DxfReadCoordinate(DxfReader& reader, int code, const char* value, int base, kglVector4* point)
{
    if (code == base)
        point->x = reader.Real(value);
    else if (code == base + 10)
        point->y = reader.Real(value);
    else if (code == base + 20)
        point->z = reader.Real(value);
    else
        return false;
    return true;
}

// Returns null when the host makes no leaf of that kind.
kglLeaf* DxfReader::NewLeaf(int kind, const char* name)
{
    kglLeaf* leaf = kglHostNewLeafByKind(kind);
    if (leaf)
        reinterpret_cast<kglString*>(leaf->Send(NODE_MSG_GET_NAME))->SetAnsi(name);
    return leaf;
}

int DxfReader::AddLeaf(kglLeaf* leaf, kglGroup* target, const char* layerName)
{
    // A layer is looked up or created only when the leaf goes to the reader's own group and every
    // number was finite, so a dropped entity creates no layer.
    return AddLeaf(leaf, target, target || nonFinite ? nullptr : FindOrCreateLayer(layerName, nullptr));
}

// After a non-finite number the leaf is deleted and 0 is returned, so the caller must not touch
// the leaf again; an added leaf returns 1.
int DxfReader::AddLeaf(kglLeaf* leaf, kglGroup* target, kglLayer* layer)
{
    if (nonFinite) {
        leaf->Delete();
        return 0;
    }
    if (!target) {
        if (layer) {
            world->SetCurrentLayer(layer);
            *leaf->GetLayerPtr() = layer;
        }
        target = targetGroup;
    }
    target->Send(NODE_MSG_ADD_CHILD, leaf);
    return 1;
}

// Returns next so that a caller can drop an entity and leave in one statement; a null leaf is
// allowed.
int DxfReader::DropEntity(kglLeaf* leaf, int next)
{
    if (leaf)
        leaf->Delete();
    return next;
}

// For n points of order k the vector holds n + k values: k zeros, then 1 to n - k, then k copies
// of n - k + 1. For example, n = 5 and k = 3 give 0 0 0 1 2 3 3 3. It fails when k is below 1, n
// is below k, or the allocation fails.
bool DxfClampedKnots(kglFastMesh<double>& knots, uint32_t n, int k)
{
    if (k < 1 || n < uint32_t(k) || !knots.SetCount(n + uint32_t(k), 0))
        return false;
    uint32_t at = 0;
    for (int i = 0; i < k; i++)
        knots[at++] = 0;
    for (uint32_t i = 1; i <= n - uint32_t(k); i++)
        knots[at++] = i;
    for (int i = 0; i < k; i++)
        knots[at++] = n - uint32_t(k) + 1;
    return true;
}

namespace {

// Numbers read finite can still overflow on the way (a huge radius, a bulge near 0).
bool AllFinite(const kglVector4* points, uint32_t n, const double* knots, uint32_t knotCount)
{
    for (uint32_t i = 0; i < n; i++)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z) ||
            !std::isfinite(points[i].w))
            return false;
    for (uint32_t i = 0; i < knotCount; i++)
        if (!std::isfinite(knots[i]))
            return false;
    return true;
}

// Given knots must hold n + order values, all of which are copied; without them a clamped vector
// is built.
bool FillKnots(kglFastMesh<double>& out, uint32_t n, const double* knots, int order)
{
    if (!knots)
        return DxfClampedKnots(out, n, order);
    if (!out.SetCount(n + uint32_t(order), 0))
        return false;
    for (uint32_t i = 0; i < n + uint32_t(order); i++)
        out[i] = knots[i];
    return true;
}

bool FillFlags(kglFastMesh<unsigned char>& flags, uint32_t n)
{
    if (!flags.SetCount(n, 0))
        return false;
    for (unsigned char& f : flags)
        f = 1;
    return true;
}

}  // namespace

kglLKLD_NurbsCurveDesc* DxfAddCurve(kglLeaf* leaf, const kglVector4* points, uint32_t n, const double* knots,
                                    int order, int flags)
{
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, 0));
    if (!desc)
        return nullptr;
    // Points, flags and knots are all allocated before anything is written, and any failure
    // removes the description so the leaf keeps no half-filled one.
    bool ok = desc->mshPoints.SetCount(n, 0) && FillFlags(desc->mshPointFlags, n) &&
              FillKnots(desc->mshKnots, n, knots, order);
    if (!ok) {
        leaf->SendKernel(LK_MSG_REMOVE_DESC, desc);
        return nullptr;
    }
    for (uint32_t i = 0; i < n; i++)
        desc->mshPoints[i] = points[i];
    if (!AllFinite(desc->mshPoints.ItemPtr(0), n, desc->mshKnots.ItemPtr(0), desc->mshKnots.GetCount())) {
        leaf->SendKernel(LK_MSG_REMOVE_DESC, desc);
        return nullptr;
    }
    desc->nOrder = order;
    desc->nFlags = flags;
    return desc;
}

kglLKLD_NurbsSurfDesc* DxfAddRuled(kglLeaf* leaf, const kglVector4* points, uint32_t n, const double* knots,
                                   int order, int closed, const kglVector4& offset)
{
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, 0));
    if (!desc)
        return nullptr;
    // Two rows of order 2 with these knots make the surface straight between the outline and its
    // moved copy.
    static const double rowKnots[4] = {0, 0, 1, 1};
    bool ok = desc->mshPoints.SetCount(2 * n, 0) && FillFlags(desc->mshPointFlags, 2 * n) &&
              FillKnots(desc->mshKnotsU, n, knots, order) && FillKnots(desc->mshKnotsV, 2, rowKnots, 2);
    if (!ok) {
        leaf->SendKernel(LK_MSG_REMOVE_DESC, desc);
        return nullptr;
    }
    // Row 0 holds the points, and row 1 holds the same points moved by offset, starting at index
    // n.
    for (uint32_t i = 0; i < n; i++) {
        desc->mshPoints[i] = points[i];
        kglVector4 moved = points[i] + offset;
        // The copy keeps the point's own weight whatever the sum does to w.
        moved.w = points[i].w;
        desc->mshPoints[n + i] = moved;
    }
    // Only the U knots are checked, because the V knots are the constant row knots.
    if (!AllFinite(desc->mshPoints.ItemPtr(0), 2 * n, desc->mshKnotsU.ItemPtr(0), desc->mshKnotsU.GetCount())) {
        leaf->SendKernel(LK_MSG_REMOVE_DESC, desc);
        return nullptr;
    }
    desc->nOrderU = order;
    desc->nOrderV = 2;
    desc->nPointsU = n;
    desc->nPointsV = 2;
    desc->nFlags = closed ? 1 : 0;
    return desc;
}

// A zero thickness gives a plain curve, flagged 1 when closed; any other thickness, negative too,
// gives a ruled surface up to the offset. The result can be either description type.
void* DxfAddOutline(kglLeaf* leaf, const kglVector4* points, uint32_t n, const double* knots, int order, int closed,
                    double thickness, const kglVector4& offset)
{
    if (thickness != 0)
        return DxfAddRuled(leaf, points, n, knots, order, closed, offset);
    return DxfAddCurve(leaf, points, n, knots, order, closed ? 1 : 0);
}
