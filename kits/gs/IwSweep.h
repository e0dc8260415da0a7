// The kit's rail sweepers: profiles swept along one rail (optionally turned about a direction
// axis), or fitted between two or more rails, each answering one B-spline surface.
//
// The sweepers keep pointers to the curves given at set-up; the curves stay the caller's and
// must live until CreateRailSweep has answered.
#pragma once

#include "kits/gs/IwSurface.h"

// What every sweeper is set with before it sweeps.
class IwAdvancedSurfacing {
public:
    // The tolerance the surface must meet, and the angle tolerance (radians) of its frames.
    IwAdvancedSurfacing(double tol, double angleTol) : tolerance(tol), angleTolerance(angleTol) {}
    virtual ~IwAdvancedSurfacing() = default;
    IwAdvancedSurfacing(const IwAdvancedSurfacing&) = delete;
    IwAdvancedSurfacing& operator=(const IwAdvancedSurfacing&) = delete;

    // Sections are laid at eight times this many steps along the rails (at least 2 steps).
    void SetNumberRailSteps(ULONG steps) { railSteps = steps; }
    // The lowest degree across the sections, 1 to 3.
    void SetBlendDegree(ULONG degree) { blendDegree = degree; }
    // 2 fits the sections as closely as the tolerance asks; 0 lets the fit be looser (ten times
    // the tolerance).
    void SetSurfaceInterpolation(int mode) { interpolation = mode; }

    double GetTolerance() const { return tolerance; }
    ULONG GetNumberRailSteps() const { return railSteps; }
    ULONG GetBlendDegree() const { return blendDegree; }
    int GetSurfaceInterpolation() const { return interpolation; }

protected:
    // A tolerance above 0 and finite; sweeps refuse any other.
    bool UsableTolerance() const;

    double tolerance, angleTolerance;
    ULONG railSteps = 10;
    ULONG blendDegree = 3;
    int interpolation = 2;
};

// Rotation types of a rail: how the profile turns as it travels.
constexpr int IW_ROTATION_CORRECTED_FRENET = 0;
constexpr int IW_ROTATION_FRENET = 1;
constexpr int IW_ROTATION_FIXED_BINORMAL = 2;  // the binormal stays along the direction vector

// One rail of a sweep and the morphing settings it carries. The layer keeps the settings for its
// callers; the surfaces it builds do not depend on them.
class IwSweepRail {
public:
    explicit IwSweepRail(IwCurve* rail = nullptr) : curve(rail) {}
    void SetMorphType(int type) { morphType = type; }
    void SetNumMorphControlPoints(ULONG count) { morphControlPoints = count; }
    void SetMorphFallOff(double value) { morphFallOff = value; }
    void SetMorphStrength(double value) { morphStrength = value; }
    void SetRailUsage(int usage) { railUsage = usage; }

    IwCurve* curve;
    int morphType = 0;
    ULONG morphControlPoints = 0;
    double morphFallOff = 0;
    double morphStrength = 0;
    int railUsage = 1;
};

class IwSurfaceSweeper : public IwAdvancedSurfacing {
public:
    // The last two values are part of the callers' calling form.
    IwSurfaceSweeper(double tol, double angleTol, double, double) : IwAdvancedSurfacing(tol, angleTol) {}

    // The profile turns with the rail about the axis through the origin along the direction
    // vector, scaled across the axis so that its rail point follows the rail (one rail only).
    void SetRotationalSweep(bool on) { rotational = on; }
    // Between two rails the profile is scaled alike in every direction (on) or stretched along
    // the chord between its rail points only (off).
    void SetUniformScaling(bool on) { uniformScaling = on; }
    // Kept for the callers; profiles are swept as they are.
    void SetProfileReApproxCtrlPoints(ULONG count) { reApproxPoints = count; }

    // One rail (rail2 null) or two; the rotation type of each rail (IW_ROTATION_*), the
    // direction vector of the fixed binormal and the rotational sweep, the profiles in order
    // along the rails. The four trailing pointers are part of the calling form and not read.
    IwStatus SetUpTwoRailSweep(IwContext& ctx, IwCurve* rail1, IwCurve* rail2, int rotation1, int rotation2,
                               const IwVector3d& direction, const IwTA<IwCurve*>& profiles, void*, void*, void*,
                               void*);
    IwSweepRail* GetLeftRail() { return rails.GetSize() > 0 ? &rails[0] : nullptr; }
    IwSweepRail* GetRightRail() { return rails.GetSize() > 1 ? &rails[1] : nullptr; }

    // The swept surface, a new object made in ctx. Every status but IW_SUCCESS leaves out null.
    virtual IwStatus CreateRailSweep(IwContext& ctx, IwBSplineSurface*& out);

protected:
    IwTA<IwSweepRail> rails;
    IwTA<IwCurve*> profiles;
    IwVector3d direction{0, 0, 1};
    int rotationType = IW_ROTATION_CORRECTED_FRENET;
    bool rotational = false;
    bool uniformScaling = true;
    ULONG reApproxPoints = 0;
};

// Profiles fitted between two or more rails: at each station (matched by length fraction along
// the rails) every profile is moved so that its points nearest the rails land on them, and the
// sections are skinned.
class IwNRailSweeper : public IwSurfaceSweeper {
public:
    IwNRailSweeper(double tol, double angleTol) : IwSurfaceSweeper(tol, angleTol, 0, 0) {}

    // Rails with their (unused) surfaces and per-rail morph settings, one entry each; the
    // profiles with two per-profile lists and two trailing values, part of the calling form.
    IwStatus SetUpNRailSweepCurves(IwContext& ctx, const IwTA<IwCurve*>& railCurves,
                                   const IwTA<IwSurface*>& railSurfaces, int rotation, const IwVector3d& direction,
                                   const IwTA<int>& morphTypes, const IwTA<ULONG>& morphControlPoints,
                                   const IwTA<double>& fallOffs, const IwTA<double>& strengths,
                                   const IwTA<int>& railUsages, const IwTA<IwCurve*>& profileCurves,
                                   const IwTA<double>&, const IwTA<double>&, int, int);
    IwStatus CreateRailSweep(IwContext& ctx, IwBSplineSurface*& out) override;
};
