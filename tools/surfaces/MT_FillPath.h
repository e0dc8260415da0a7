// The planar fills: one bilinear patch in the plane of the outline curves, trimmed by the
// curves flattened onto it. The older fill stays out of the menus and takes the closer of two
// plane fits, its leaf placed in the plane; the current one takes the solid kernel's plane,
// keeps its leaf in the first curve's frame and closes every open outline with a straight trim.
#pragma once

#include <vector>

#include "core/kglVector.h"
#include "tools/surfaces/kglSurfaceListTool.h"

class kglLKLD_NurbsSurfDesc;

class kglPlanarFillTool : public kglSurfaceListTool {
public:
    enum Param { CURVES, PARAM_COUNT };

    kglMTParameter params[PARAM_COUNT];

protected:
    explicit kglPlanarFillTool(const kglSurfaceListToolClass& toolClass);

    intptr_t Recompute(uint32_t message, int index) override;
    // The normal of the plane through the points (world coordinates, at least three).
    virtual kglVector4 PlaneNormal(const std::vector<kglVector4>& points) = 0;
    // Whether the leaf stays in the first curve's frame, its open outlines closed.
    virtual bool KeepsCurveFrame() const = 0;

private:
    // The trims flattened into the plane frame and mapped into [0.1, 0.9]², then the patch;
    // false when an array cannot be sized or the trims have no extent.
    bool Fill(kglLKLD_NurbsSurfDesc& surface);
    // A straight trim from the end of every open loop to its start.
    void CloseOpenLoops(kglLKLD_NurbsSurfDesc& surface);
};

// The normal of the least-squares plane of the points, and its offset: false when there is
// none.
bool kglLeastSquaresNormal(const std::vector<kglVector4>& points, kglVector4& normal, double& d);

class MT_FillPath final : public kglPlanarFillTool {
public:
    static constexpr uint32_t kToolId = 46;

    MT_FillPath();

protected:
    kglSurfaceListTool* Clone() const override { return new MT_FillPath; }
    kglVector4 PlaneNormal(const std::vector<kglVector4>& points) override;
    bool KeepsCurveFrame() const override { return false; }
};

class MT_FillPath_472 final : public kglPlanarFillTool {
public:
    static constexpr uint32_t kToolId = 198;

    MT_FillPath_472();

protected:
    kglSurfaceListTool* Clone() const override { return new MT_FillPath_472; }
    kglVector4 PlaneNormal(const std::vector<kglVector4>& points) override;
    bool KeepsCurveFrame() const override { return true; }
};
