// A document for the transform tools: the built-in leaf kinds, a headless server whose
// selection, selection mode, axis switches, held keys, snap switches and object under the
// snapping spot a test sets, curve leaves placed where a test wants them, and a document saved
// and read back into a second world.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/FF_Native.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldSave.h"
#include "tools/transform/MT_Translate.h"

// The world saved to the file at path and read into back; the reader's answer, 0 when the
// saved file cannot be opened.
inline int kglSaveAndReadBack(kglWorld& world, kglWorld& back, const std::string& path)
{
    const std::u16string wide = kglWide(path);
    EXPECT_EQ(kglSaveWorldFile(&world, wide.c_str(), 0), 1);
    kglStream* stream = kglStreamOpen(wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    if (!stream)
        return 0;
    const int read = FF_Native::Import(back.GetRootGroup(), stream);
    kglStreamClose(stream);
    return read;
}

class kglTransformTestServer : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    kglFastMesh<kglNode*>* GetSelection() override { return &chosen; }
    int IsComponentMode() override { return points; }
    int IsPointEditing() override { return multiEdit; }
    int GetAxisMask() override { return axisMask; }
    int IsKeyDown(int key) override { return keys.count(key) != 0; }
    int IsToolInteractive(kglModelingTool*) override { return 1; }
    void SetParamState(kglModelingTool*, int index, int state) override { states[index] = state; }
    void ToolDone() override { toolDone++; }
    void SetSnapOffset(const kglVector4& offset) override { snapOffset = offset; }
    int IsSnapSuppressed() override { return snapSuppressed; }
    int CanSnapLeavePlane() override { return leavePlane; }
    kglLeaf* PickObjectAt(int32_t, int32_t, kglNode* previous) override
    {
        previousPicks.push_back(previous);
        return underSpot;
    }

    kglFastMesh<kglNode*> chosen;
    int points = 0;
    int multiEdit = 0;
    int axisMask = 7;
    std::set<int> keys;
    std::map<int, int> states;
    int toolDone = 0;
    kglVector4 snapOffset{0, 0, 0, 1};
    int snapSuppressed = 0;
    int leavePlane = 1;
    kglLeaf* underSpot = nullptr;            // the object the views would find under the spot
    std::vector<kglNode*> previousPicks;     // what each pick was told it found last
};

class TransformToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglInitLeafKernels(kglBuiltInLeafKernels());
        world.modelingServer = &server;
        MT_Translate::nudgeChoice[0] = 1;
        MT_Translate::nudgeChoice[1] = 0;
    }
    void TearDown() override
    {
        for (MT_Translate* tool : tools) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
    }

    // A curve leaf through the points, in the document, placed at the offset.
    kglLeaf* Curve(std::initializer_list<kglVector4> points, const kglVector4& at = {0, 0, 0, 1},
                   kglGroup* group = nullptr)
    {
        kglLeaf* leaf = kglNewLeafByKind(0);
        (group ? group : world.GetRootGroup())->AddChild(leaf);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (const kglVector4& p : points) {
            desc->mshPoints.Append(p);
            desc->mshPointFlags.Append(0);
        }
        desc->nOrder = 2;
        const uint32_t n = desc->mshPoints.GetCount();
        desc->mshKnots.Append(0);
        for (uint32_t i = 0; i < n; i++)
            desc->mshKnots.Append(double(i));
        desc->mshKnots.Append(double(n - 1));
        leaf->matrix.Translate(at);
        return leaf;
    }
    static kglLKLD_NurbsCurveDesc& Desc(kglLeaf* leaf)
    {
        return *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_GET_DESC, 0));
    }
    // The mirror tool's preset plane of the option (1 to 4) chosen, as the page chooses it.
    template <class Mirror>
    static void ChoosePreset(Mirror* tool, int option)
    {
        for (int i = 0; i < 4; i++)
            tool->preset[i] = i + 1 == option;
        tool->Send(MT_MSG_CHANGED, Mirror::PRESET);
    }
    static void SelectAllPoints(kglLeaf* leaf)
    {
        for (unsigned char& flag : Desc(leaf).mshPointFlags)
            flag = 1;
    }
    void Select(std::initializer_list<kglNode*> nodes)
    {
        server.chosen.Clear();
        for (kglNode* node : nodes) {
            server.chosen.Append(node);
            node->flags |= NODE_FLAG_SELECTED;
        }
    }
    // A move tool attached to the selection; its answer to Attach in attached.
    MT_Translate* Start(intptr_t* attached = nullptr)
    {
        auto* tool = new MT_Translate;
        tools.push_back(tool);
        intptr_t answer = tool->Send(MT_MSG_ATTACH, &server, 0);
        if (attached)
            *attached = answer;
        else
            EXPECT_EQ(answer, 1);
        return tool;
    }
    static kglVector4 Origin(kglNode* node)
    {
        return {node->matrix.m[12], node->matrix.m[13], node->matrix.m[14], 1};
    }
    static void ExpectNear(const kglVector4& a, const kglVector4& b, double tolerance = 1e-9)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    kglWorld world;
    kglTransformTestServer server{&world};
    std::vector<MT_Translate*> tools;
};
