// Curve leaves the section, skin and fill tests build from: polygons of straight segments and
// unit circles about the z axis; and the tools' saved data as bytes.
#pragma once

#include <fstream>
#include <iterator>
#include <vector>

#include "core/kglStream.h"

#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

class SectionTest : public SurfaceToolTest {
protected:
    // The bytes the tool saves of its data, and the answer of a tool loading the bytes.
    std::vector<unsigned char> Saved(kglModelingTool* tool)
    {
        const std::u16string path = kglWide(folder / "ldat");
        kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
        EXPECT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
        kglStreamClose(out);
        std::ifstream in(folder / "ldat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    intptr_t Load(kglModelingTool* tool, const std::vector<unsigned char>& bytes)
    {
        {
            std::ofstream out(folder / "ldat", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        const std::u16string path = kglWide(folder / "ldat");
        kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        const intptr_t read = tool->Send(MT_MSG_LOAD_DATA, in);
        kglStreamClose(in);
        return read;
    }
    // A curve leaf of straight segments through the points (closed back to the first).
    kglLeaf* Polygon(const std::vector<kglVector4>& points, bool closed)
    {
        kglLeaf* leaf = Segment(points[0], points[1]);
        const size_t n = points.size();
        for (size_t k = 1; k + (closed ? 0 : 1) < n; k++)
            AddLine(leaf, points[k], points[(k + 1) % n]);
        return leaf;
    }
    static void AddLine(kglLeaf* leaf, const kglVector4& a, const kglVector4& b)
    {
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        desc->mshPoints.Append(a);
        desc->mshPoints.Append(b);
        for (double knot : {0.0, 0.0, 1.0, 1.0})
            desc->mshKnots.Append(knot);
        desc->nOrder = 2;
    }
    // An arc of the circle of the radius about (cx, cy) at the height, from the start angle
    // over the sweep (degrees), of exact rational spans.
    kglLeaf* Arc(double cx, double cy, double z, double radius, double start, double sweep)
    {
        kglNURBS arc;
        EXPECT_TRUE(arc.SetArc(start, start + sweep, radius, 0, 0));
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (kglVector4 p : *arc.GetPoints())
            desc->mshPoints.Append({p.x + cx, p.y + cy, z, p.w});
        for (double k : *arc.GetUKnots())
            desc->mshKnots.Append(k);
        desc->nOrder = int32_t(arc.GetUOrder());
        return leaf;
    }
    // A unit circle about the z axis at the height, starting at the angle (degrees), closed by
    // its last point.
    kglLeaf* Circle(double z, double start) { return Arc(0, 0, z, 1, start, 360); }
    kglLeaf* SurfaceLeaf()
    {
        kglLeaf* leaf = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }
    static std::vector<kglLKLD_NurbsSurfDesc*> Surfaces(kglLeaf* leaf)
    {
        auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
        return {data->mshpSurfs.begin(), data->mshpSurfs.end()};
    }
};
