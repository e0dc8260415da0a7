// The view-based drivers of the kit tessellation: curve steps and surface patches tested
// against chord height, angle, edge lengths, aspect, least parameter ratio and a deviation in
// pixels through the executive's view record.
#pragma once

#include "kits/gs/IwTess.h"
#include "nurbs/tess/kglTessView.h"

class My_CurveViewBasedTessDriver : public IwCurveTessDriver {
public:
    My_CurveViewBasedTessDriver(const kglTessView* view, double pixelTolerance, double reserved,
                                ULONG minSegments, double chordHeight, double angle,
                                double maxEdge, double minRatio);

    // Steps of L / 4 (or the largest step when shorter), L × least ratio and L / k (L with
    // fewer than 2 least segments).
    IwStatus Initialize(const IwExtent1d& interval, double& first, double& least,
                        double& largest) override;
    IwStatus TestStep(double t, double h, const IwCurveTessRecord& start,
                      const IwCurveTessRecord& end, int& verdict) override;

private:
    const kglTessView* view;
    double pixelTolerance;
    double reserved;
    ULONG ownMinSegments;
    double chordHeight;
    double angle;
    double maxEdge;
    double ownMinRatio;

    // The screen deviation of the segment's inner Bezier points from its chord, in pixels.
    double ScreenDeviation(const IwHermiteCurve& segment) const;
};

class My_SurfViewBasedTessDriver : public IwSurfaceTessDriver {
public:
    My_SurfViewBasedTessDriver(const kglTessView* view, double pixelTolerance, double reserved,
                               double chordHeight, double angle, double maxEdge, double minEdge,
                               double minRatio, double maxAspect);

    // Handles leaf patches of kinds 3 and 6 (others: IW_ERR_BAD_DATA); 1006 for a kind-6 node
    // without its surface.
    IwStatus TestAgainstTolerances(IwTessSrfCache& cache, void* tree, IwTreeNode& node,
                                   int& split, int& direction) override;

private:
    const kglTessView* view;
    double pixelTolerance;
    double reserved;
    double chordHeight;

    // 1 when the patch fails by the pixel deviation of its net, with its direction.
    bool FailsOnScreen(const gwNLib::ctrlnet& net, int& direction) const;
    bool FailsBySize(const gwNLib::ctrlnet& net, int& direction, bool& tooSmall) const;
};

// The largest screen distance of a net point from the chord of its row (row deviation) and of
// its column (column deviation), in x, y and depth; rows 0..n of points 0..m. Answers 1000.
long kglScreenNetDeviation(kglVector4** rows, int n, int m, double* columnDeviation,
                           double* rowDeviation);
