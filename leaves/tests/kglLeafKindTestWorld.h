// The fixture of the leaf-kind tests: the built-in kinds in the leaf-kind table, a world, and a
// recording display object with a depth buffer of a chosen resolution installed as the one
// display object.
#pragma once

#include <gtest/gtest.h>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

class kglDepthRecordingLorix : public kglRecordingLorix {
public:
    int GetCaps(kglLX_Caps& caps) override
    {
        caps = kglLX_Caps();
        caps.depthBits = depthBits;
        return 1;
    }
    uint32_t depthBits = 24;
};

class kglDepthLeafKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglInitBuiltInLeafKernels();
        kglSetLorix(&display);
    }
    void TearDown() override { kglSetLorix(nullptr); }

    // A leaf of the kind under the root.
    kglLeaf* Add(int kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }
    void SetSceneBox(const kglVector4& lo, const kglVector4& hi) { world.GetBoundingBoxCache()->Set(lo, hi); }
    // The records of one kind since the last ClearRecords.
    std::vector<kglLX_Record> Recorded(kglLX_RecordOp op) const { return display.RecordsOf(op); }

    kglWorld world;
    kglDepthRecordingLorix display;
};
