// The program's start without any test fixture: the built-in kinds in their places, the tools
// built so far in registry order, kind leaves that survive a save and reload, and the host
// services and object-factory answers that libraries above the scene fill in.
#include "leaves/kglBuiltInLeaves.h"

#include <gtest/gtest.h>

#include "core/kglFile.h"
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNurbsData.h"
#include "nurbs/kglNurbsFactories.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "render/factory/kglRenderFactories.h"
#include "render/kglRend_TexMapInfo.h"
#include "render/kglTexInverseMap.h"
#include "scene/FF_Native.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldSave.h"

namespace {

// Every place of the built-in table; built says whether a library of the program fills it yet.
struct Place {
    // place is the index into the built-in table, kind the kind id a leaf made there must carry,
    // and leafClass the class it must report.
    int place, kind, leafClass;
    bool built;
};
// The kind ids do not follow the places (place 0 holds kind 5, place 10 kind 13), so the test
// looks leaves up both by place and by kind. Places marked false must have no kernel and make no
// leaf.
const Place places[kglBuiltInLeafKinds] = {
    {0, 5, LEAF_CLASS_CAMERA, true},     {1, 6, LEAF_CLASS_CAMERA, true},
    {2, 0, LEAF_CLASS_GEOMETRY, true},   {3, 1, LEAF_CLASS_GEOMETRY, true},
    {4, 7, LEAF_CLASS_GEOMETRY, false},  {5, 2, LEAF_CLASS_LIGHT, true},
    {6, 8, LEAF_CLASS_GEOMETRY, false},  {7, 9, LEAF_CLASS_GEOMETRY, false},
    {8, 10, LEAF_CLASS_CPLANE, true},    {9, 11, LEAF_CLASS_DIMENSION, true},
    {10, 13, LEAF_CLASS_DIMENSION, true}, {11, 12, LEAF_CLASS_DIMENSION, true},
    {12, 14, LEAF_CLASS_DIMENSION, true}, {13, 15, LEAF_CLASS_GEOMETRY, false},
};

// The built-in tools this program makes, in registry order.
const int builtTools[] = {17};

// What the entry does.
class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before the tool factories, kernels and registry are
        // set, so a library that did not register itself fails here rather than in a later lookup.
        ASSERT_TRUE(kglBuiltInLeavesNamed && kglNurbsFactoriesNamed && kglNurbsDataServicesFilled &&
                    kglRenderFactoriesNamed);
        // The tool factories are set before the leaf kernels, and the registry is built last.
        kglSetBuiltInToolFactories();
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglToolRegistryInit();
    }
    // The registry is freed after every test, so each test starts from the registry SetUp built.
    void TearDown() override { kglToolRegistryFree(); }
};

TEST_F(ProgramStart, BuiltKindsMakeLeavesOfTheirClassAndKindAndTheOtherPlacesNothing)
{
    // The kernel count covers every place, unbuilt ones included.
    EXPECT_EQ(kglLeafKernelCount(), kglBuiltInLeafKinds);
    for (const Place& p : places) {
        SCOPED_TRACE(p.place);
        EXPECT_EQ(kglBuiltInLeafKernels()[p.place] != nullptr, p.built);
        kglLeaf* leaf = kglNewLeafByIndex(p.place);
        // ASSERT rather than EXPECT: a leaf made where none should be would otherwise be read
        // below.
        ASSERT_EQ(leaf != nullptr, p.built);
        if (!leaf)
            continue;
        EXPECT_EQ(leaf->kindId, p.kind);
        EXPECT_EQ(leaf->leafClass, p.leafClass);
        // A leaf made by kind must carry the same kind as the one made by place. The test deletes
        // both leaves itself.
        kglLeaf* byKind = kglNewLeafByKind(p.kind);
        ASSERT_NE(byKind, nullptr);
        EXPECT_EQ(byKind->kindId, p.kind);
        delete byKind;
        delete leaf;
    }
    // One past the last place gives null.
    EXPECT_EQ(kglNewLeafByIndex(kglBuiltInLeafKinds), nullptr);
}

TEST_F(ProgramStart, TheRegistryHoldsTheBuiltToolsInTableOrder)
{
    ASSERT_EQ(kglToolRegistryCount(), int(std::size(builtTools)));
    for (int i = 0; i < int(std::size(builtTools)); i++) {
        // The registry index of each tool must equal its position in builtTools.
        EXPECT_EQ(kglToolRegistryIndexOf(builtTools[i]), i);
        kglModelingTool* tool = kglToolRegistryNewById(builtTools[i]);
        ASSERT_NE(tool, nullptr);
        // The tool reports its own id through MT_MSG_TOOL_ID. Release, not delete, hands it back.
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), builtTools[i]);
        tool->Release();
    }
}

TEST_F(ProgramStart, SavedLeavesOfBuiltKindsReloadWithTheirKernels)
{
    std::vector<int> kinds;
    kglWorld world;
    // Places 1 and 2 are a camera (kind 6) and a geometry (kind 0). An unbuilt place is skipped,
    // so kinds stays aligned with the children that were added.
    for (int place : {1, 2}) {
        if (!places[place].built)
            continue;
        kinds.push_back(places[place].kind);
        world.GetRootGroup()->AddChild(kglNewLeafByKind(places[place].kind));
    }
    kglTestFolder folder;
    const std::u16string path = kglWide(folder / "kinds.ord");
    // Both the save and the import below answer 1 on success.
    ASSERT_EQ(kglSaveWorldFile(&world, path.c_str(), 0), 1);

    kglWorld back;
    kglStream* stream = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FF_Native::Import(back.GetRootGroup(), stream), 1);
    kglStreamClose(stream);
    const auto& children = back.GetRootGroup()->children;
    ASSERT_EQ(children.GetCount(), kinds.size());
    // Children come back in the order they were added, so kinds[i] is the kind expected for child
    // i.
    for (uint32_t i = 0; i < children.GetCount(); i++) {
        auto* leaf = static_cast<kglLeaf*>(children[i]);
        // A reloaded leaf must have its kernel again, rebuilt from the kind id stored in the file.
        EXPECT_NE(leaf->kernel, nullptr) << i;
        EXPECT_EQ(leaf->kindId, kinds[i]);
    }
}

// Host services and object-factory answers filled by the libraries above the scene; filled says
// whether this program has the library yet.
TEST_F(ProgramStart, HostServicesAndFactoriesAnswer)
{
    const struct {
        int id;
        bool filled;
    } services[] = {{KGL_HS_NURBS_DATA_RANGE, true},     {KGL_HS_NURBS_DATA_URANGE, true},
                    {KGL_HS_NURBS_DATA_CANONICAL, true}, {KGL_HS_NURBS_DATA_REPARAM, true},
                    {KGL_HS_BUILD_LOOP_SEGMENTS, true},  {KGL_HS_LEAF_TO_POLY_MESH, false},
                    {KGL_HS_FREE_PK_ENTITIES, true}};
    // KGL_HS_LEAF_TO_POLY_MESH is the only service expected to be empty. Streaming s.id names the
    // service that fails.
    for (const auto& s : services) EXPECT_EQ(kglHostServiceFilled(s.id), s.filled) << s.id;
    kglMain* main = kglGetMain();
    const struct {
        const char* name;
        void* object;
        bool filled;
        // Each object is made while the table is built, and each entry's free uses that type's own
        // disposal: Delete for the texture map info and inverse map, delete for the rest.
        void (*free)(void*);
    } made[] = {
        {"NewTexMapInfo", main->NewTexMapInfo(), true, [](void* p) { kglRend_TexMapInfo::Delete(static_cast<kglRend_TexMapInfo*>(p)); }},
        {"NewTexInverseMap", main->NewTexInverseMap(), true, [](void* p) { static_cast<kglTexInverseMap*>(p)->Delete(); }},
        {"NewNCurve", main->NewNCurve(), true, [](void* p) { delete static_cast<kglNCurve*>(p); }},
        {"NewNURBS", main->NewNURBS(), true, [](void* p) { delete static_cast<kglNURBS*>(p); }},
        {"NewNURBSSwung", main->NewNURBSSwung(), true, [](void* p) { delete static_cast<kglNURBS_Swung*>(p); }},
        {"NewNSurface", main->NewNSurface(), true, [](void* p) { delete static_cast<kglNSurface*>(p); }},
    };
    for (const auto& m : made) {
        EXPECT_EQ(m.object != nullptr, m.filled) << m.name;
        // An empty factory yields null, and null is never passed to free.
        if (m.object)
            m.free(m.object);
    }
}

}  // namespace
