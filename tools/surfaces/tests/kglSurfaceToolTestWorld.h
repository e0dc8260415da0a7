// The curve tools' test document with the surface tools registered as the program registers
// them, and the texts the surface tools show.
#pragma once

#include <map>
#include <vector>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"
#include "tools/surfaces/kglSurfaceTools.h"

inline const char16_t* kglSurfaceTestTexts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {
        {8003, u"Surfaces"}, {8006, u"Point clouds"}, {15557, u"Plane"}, {15568, u"Disc"}, {16117, u"Height field"}, {16118, u"Cannot read %s"},
        {15513, u"Skin"},   {15624, u"Planar fill"}};
    auto found = texts.find(id);
    return found == texts.end() ? kglCurveTestTexts(id) : found->second;
}

class SurfaceToolTest : public CurveToolTest {
protected:
    void SetUp() override
    {
        kglSetSurfaceToolFactories();
        CurveToolTest::SetUp();
        kglSetTextLoader(kglSurfaceTestTexts);
    }

    static kglLKLD_NurbsSurfDesc& Surface(kglModelingTool* tool)
    {
        return *reinterpret_cast<kglLKLD_NurbsSurfDesc*>(tool->resultLeaf->SendKernel(14, 0));
    }
    static bool HasSurface(kglModelingTool* tool) { return tool->resultLeaf->SendKernel(14, 0) != 0; }

    static std::vector<double> KnotsU(const kglLKLD_NurbsSurfDesc& s) { return {s.mshKnotsU.begin(), s.mshKnotsU.end()}; }
    static std::vector<double> KnotsV(const kglLKLD_NurbsSurfDesc& s) { return {s.mshKnotsV.begin(), s.mshKnotsV.end()}; }

    // The surface's point at (u, v) of its domain.
    static kglVector4 At(kglLKLD_NurbsSurfDesc& s, double u, double v)
    {
        kglNURBS surface;
        EXPECT_TRUE(surface.SetFromSurfDesc(&s, 0));
        surface.Prepare();
        kglVector4 p;
        EXPECT_TRUE(surface.EvaluateSurfacePoint(u, v, &p));
        surface.Unprepare();
        return p;
    }

    // The parameter changed as the page changes it: value stored, then MT_MSG_CHANGED.
    template <class Tool, class Value>
    static intptr_t Change(Tool* tool, Value& field, Value value, int index)
    {
        field = value;
        return tool->Send(MT_MSG_CHANGED, index);
    }
};
