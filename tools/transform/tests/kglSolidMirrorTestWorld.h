// A transform-tool document whose solid kernel and its translators run, for the tests of the
// solid mirror: the kernel session, the bridge's exporter and importer, a block body's faces as
// a surface leaf, and the world box of a leaf. Tools a test starts go in started and are ended
// after the document is emptied, so every leaf still finds its maker and users alive.
#pragma once

#include <optional>
#include <vector>

#include "core/kglBBox.h"
#include "kgl_ps/testing/kglpsTestBridge.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/pk/pk.h"
#include "nurbs/testing/kglTestKernelSession.h"
#include "scene/kglHostService.h"
#include "scene/kglMain.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

class SolidMirrorTest : public TransformToolTest {
protected:
    void SetUp() override
    {
        TransformToolTest::SetUp();
        kglpsUtils::ForgetSessionTags();
        kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&Resolver), 0);
        bridge.emplace();
    }
    void TearDown() override
    {
        world.Reset();
        for (kglModelingTool* tool : started) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
        kglpsPluginProc(-2, 0, 0);
        bridge.reset();
        kglpsUtils::ForgetSessionTags();
        TransformToolTest::TearDown();
    }
    static void* Resolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

    // A surface leaf holding the faces of a 1 x 2 x 3 block at the origin.
    kglLeaf* BoxLeaf()
    {
        kglLeaf* leaf = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(leaf);
        PK_VECTOR_t corner{{0, 0, 0}};
        int32_t block = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(1, 2, 3, &corner, &block), 0);
        EXPECT_EQ(leaf->SendKernel(LK_MSG_IMPORT_PK, &block, 1), 1);
        PK_ENTITY_delete(1, &block);
        return leaf;
    }
    static kglBBox WorldBox(kglLeaf* leaf)
    {
        kglBBox box;
        kglMatrix44 global;
        leaf->GetGlobalMatrix(&global, 0);
        leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, &global);
        return box;
    }

    kglTestKernelSession session;
    std::optional<kglpsTestBridge> bridge;
    std::vector<kglModelingTool*> started;
};
