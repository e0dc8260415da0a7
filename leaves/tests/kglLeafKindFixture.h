// Fixtures of the leaf-kind tests: a recording display whose view maps model units to window
// pixels one to one and whose texts measure a set width, and a world holding leaves of the
// built-in kinds this library registers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

// The NURBS leaf kinds' numbers in the registry the fixtures fill.
constexpr int kCurveKind = 0, kSurfKind = 1;

class kglPixelDisplay final : public kglRecordingLorix {
public:
    static constexpr unsigned Width = 1000, Height = 800;

    kglPixelDisplay()
    {
        kglLX_ViewXform xform;
        xform.width = Width;
        xform.height = Height;
        xform.combined.m[0] = 2.0 / Width;
        xform.combined.m[5] = 2.0 / Height;
        xform.combined.m[12] = -1;
        xform.combined.m[13] = -1;
        SetViewXform(xform);
        ClearRecords();
    }

    kglLX_Font* FontCreate(const char16_t*) override { return reinterpret_cast<kglLX_Font*>(&fontTag); }
    kglLX_Font* SelectFont(kglLX_Font* font) override
    {
        kglLX_Font* previous = selected;
        selected = font;
        return previous;
    }
    int GetTextExtents(const char16_t*, unsigned) override { return textWidth; }
    int Text(const kglVector4& position, const kglVector4& xDirection, const kglVector4& yDirection,
             const char16_t* text, unsigned length) override
    {
        readings.push_back(xDirection);
        ups.push_back(yDirection);
        return kglRecordingLorix::Text(position, xDirection, yDirection, text, length);
    }

    int textWidth = 40;
    std::vector<kglVector4> readings;  // the reading and up directions of each text
    std::vector<kglVector4> ups;
    kglLX_Font* selected = nullptr;

private:
    int fontTag = 0;
};

class kglLeafKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglInitBuiltInLeafKernels();
        kglSetLorix(&display);
    }
    void TearDown() override { kglSetLorix(nullptr); }

    kglLeaf* AddLeaf(int kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        EXPECT_NE(leaf, nullptr) << kind;
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }
    template <class Data>
    static Data& DataOf(kglLeaf* leaf)
    {
        return *reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    std::vector<kglRecordingLorix::Primitive> PrimitivesOf(kglLX_Primitives kind) const
    {
        std::vector<kglRecordingLorix::Primitive> out;
        for (const auto& p : display.Primitives())
            if (p.kind == kind)
                out.push_back(p);
        return out;
    }

    kglPixelDisplay display;
    kglWorld world;
};

// A curve description with the given control points, knots and order.
inline kglLKLD_NurbsCurveDesc* kglNewTestCurve(std::initializer_list<kglVector4> points,
                                               std::initializer_list<double> knots, int32_t order)
{
    auto* c = new kglLKLD_NurbsCurveDesc;
    for (const kglVector4& p : points)
        c->mshPoints.Append(p);
    for (double k : knots)
        c->mshKnots.Append(k);
    c->nOrder = order;
    return c;
}
