// The base of the tools that build surfaces through the geometry kit's sweepers and skins:
// curve leaves read into single curves, closed sections aligned and their seams moved, sections
// skinned through the kit, and kit surfaces written back as surface descriptions.
#pragma once

#include <cstdint>

#include "scene/history/kglModelingTool.h"

class IwBSplineSurface;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsSurfDesc;
class kglModelingServer;
class kglNSurface;
class kglNURBS;
struct kglMatrix44;

class MT_AdvancedSurfacing : public kglMTAction {
public:
    void Release() override { delete this; }

    // Each curve leaf among the count leaves (others and nulls leave their curve empty) read
    // into one curve, carried by the leaf's global matrix and then by m; 0 when a join fails.
    virtual int ConvertCurveLeaves(kglNURBS* out, kglNode* const* leaves, uint32_t count, const kglMatrix44& m);
    // The skin through the sections written into the description; 1 also when nothing was
    // built (the description then stays as it was).
    virtual int SkinSections(kglLKLD_NurbsSurfDesc* surface, kglNURBS* sections, uint32_t count);

    // The first chain of the leaf's curve data as one curve (empty without curves); 0 when a
    // piece cannot be appended.
    static int CurveDataToNURBS(const kglLKLD_NurbsCurve& data, kglNURBS& out);
    // Not degenerate, more than one control point and the first and last within 1e-7.
    static bool IsClosedCurve(kglNURBS& curve);
    // A closed curve started anew at t (an open one is left alone); 0 when the kit fails.
    static int MoveSeam(kglNURBS& curve, double t);
    // The sections made to run alike on 32 samples: reversed where that matches the previous
    // one better and, with findSeam, closed ones started where they match best. With onlyClosed
    // open sections are left as they are. 0 when a seam move fails.
    static int AlignSections(kglNURBS* curves, uint32_t count, int onlyClosed, int findSeam);
    // The kit surface as a numerics surface; 0 (target cleared) on failure.
    static int IwSurfaceToNSurface(IwBSplineSurface* surface, kglNSurface& target);
    // The kit surface into the description with its point marks cleared.
    static int WriteKitSurface(IwBSplineSurface* surface, kglLKLD_NurbsSurfDesc* desc);
    // MT_MSG_COPY_MATRIX: the result's global placement into the world's matrix.
    intptr_t CopyMatrixToWorld();

    kglModelingServer* server = nullptr;
    // The degree across the sections of a skin.
    int32_t skinDegree = 3;

protected:
    virtual ~MT_AdvancedSurfacing() = default;
};
