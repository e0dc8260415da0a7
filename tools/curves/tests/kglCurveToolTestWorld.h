// A document for the curve tools as the program starts one: the built-in leaf kinds, the tool
// registry filled by the program's own registration, and a world whose headless server lets a
// test set the page's input state and counts the page refreshes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "leaves/kglBuiltInLeaves.h"
#include "scene/FF_Native.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldSave.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/curves/kglCurveTools.h"

class kglCurveTestServer : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    int IsInputLoopRunning() override { return inputParam >= 0; }
    int GetCurrentInputParam() override { return inputParam; }
    void RefreshParams(intptr_t, intptr_t) override { refreshes++; }
    int IsToolInteractive(kglModelingTool*) override { return handles; }
    int MessageBox(int toolId, const char16_t* text, int kind) override
    {
        boxes.push_back(text ? text : u"");
        return boxAnswer >= 0 ? boxAnswer : kglHeadlessModelingServer::MessageBox(toolId, text, kind);
    }
    int GetPickMode() override { return pickMode; }
    void SetParamState(kglModelingTool*, int index, int state) override { states[index] = state; }
    void AddToolOutput(kglModelingTool*, kglLeaf* leaf) override { changedLeaves.push_back(leaf); }
    void FinishTool(int post) override { finishes.push_back(post); }
    MTHotSpot* GetHotSpot() override { return &hotSpot; }
    int IsControlKeyDown() override { return control; }
    int IsShiftKeyDown() override { return shift; }
    void GetViewFrame(kglVector4* out, int) override { std::copy(viewFrame, viewFrame + 3, out); }

    int inputParam = -1;  // the parameter the input loop asks for, -1 no loop
    int refreshes = 0;
    int handles = 0;  // the page runs the tool, so it draws its handles
    std::vector<std::u16string> boxes;  // the texts of the message boxes shown
    int boxAnswer = -1;                 // the user's answer; -1 the unattended one
    int pickMode = 0;
    std::map<int, int> states;            // the last enable state given to each control
    std::vector<kglLeaf*> changedLeaves;  // reported as changed by the running tool
    std::vector<int> finishes;            // the post flags of the page's input ends asked for
    MTHotSpot hotSpot{};                  // the handle the page's last pick names
    int control = 0;
    int shift = 0;
    kglVector4 viewFrame[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};  // x axis, y axis, origin
};

inline const char16_t* kglCurveTestTexts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {{8002, u"Curves"},   {19051, u"Circle"}, {19052, u"Ellipse"},        {19054, u"Rectangle"},   {19053, u"Arc"},   {9523, u"No surface"},
                                                                    {9518, u"Exact"},    {9519, u"Approximated"}, {9520, u"As feedback"},
                                                                    {9521, u"In the curve"}};
    auto found = texts.find(id);
    return found == texts.end() ? nullptr : found->second;
}

// The first item of an arc representation choice: exact rational arcs.
inline void UseExactArcs(int32_t (&representation)[2])
{
    representation[0] = 1;
    representation[1] = 0;
}

class CurveToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglSetBuiltInToolFactories();
        kglSetCurveToolFactories();
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglToolRegistryInit();
        kglSetTextLoader(kglCurveTestTexts);
        world.modelingServer = &server;
        back.modelingServer = &backServer;
    }
    void TearDown() override
    {
        kglSetTextLoader(nullptr);
        kglToolRegistryFree();
    }

    // A new tool from the registry, attached as the page attaches it and kept in the history.
    template <class Tool>
    Tool* Start()
    {
        auto* tool = static_cast<Tool*>(kglToolRegistryNewById(Tool::kToolId));
        EXPECT_NE(tool, nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        world.history.Append(tool);
        return tool;
    }

    static kglLKLD_NurbsCurveDesc& Desc(kglModelingTool* tool)
    {
        return *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(tool->resultLeaf->SendKernel(14, 0));
    }

    // n + 1 points of the curve at equal parameter steps over its domain.
    static std::vector<kglVector4> Sample(kglLKLD_NurbsCurveDesc& desc, int n)
    {
        kglNURBS curve;
        EXPECT_TRUE(curve.SetFromCurveDesc(&desc, 0));
        curve.Prepare();
        double t0 = 0, t1 = 0;
        curve.GetUDomain(&t0, &t1);
        std::vector<kglVector4> points;
        for (int i = 0; i <= n; i++) {
            kglVector4 p;
            EXPECT_TRUE(curve.EvaluateCurvePoint(t0 + (t1 - t0) * i / n, &p));
            points.push_back(p);
        }
        curve.Unprepare();
        return points;
    }

    static void ExpectNear(const kglVector4& a, const kglVector4& b, double tolerance = 1e-9)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    static std::vector<double> Knots(const kglLKLD_NurbsCurveDesc& desc)
    {
        return std::vector<double>(desc.mshKnots.begin(), desc.mshKnots.end());
    }

    // The world saved and read into back, whose server the reader hands the tools; the
    // reader's answer.
    int SaveAndLoad()
    {
        const std::u16string path = kglWide(folder / "curves.ord");
        EXPECT_EQ(kglSaveWorldFile(&world, path.c_str(), 0), 1);
        kglStream* stream = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        if (!stream)
            return 0;
        int read = FF_Native::Import(back.GetRootGroup(), stream);
        kglStreamClose(stream);
        return read;
    }

    // A curve leaf of one straight segment, in the document.
    kglLeaf* Segment(const kglVector4& a, const kglVector4& b) { return Curve({a, b}, {0, 0, 1, 1}, 2); }

    // A curve leaf of one curve of the points, knots and order, in the document.
    kglLeaf* Curve(std::initializer_list<kglVector4> points, std::initializer_list<double> knots, int32_t order)
    {
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (const kglVector4& p : points)
            desc->mshPoints.Append(p);
        for (double k : knots)
            desc->mshKnots.Append(k);
        desc->nOrder = order;
        return leaf;
    }

    static std::vector<kglVector4> Points(kglModelingTool* tool)
    {
        kglLKLD_NurbsCurveDesc& desc = Desc(tool);
        return std::vector<kglVector4>(desc.mshPoints.begin(), desc.mshPoints.end());
    }

    kglTestFolder folder;
    kglWorld world;
    kglCurveTestServer server{&world};
    kglWorld back;
    kglCurveTestServer backServer{&back};
};
