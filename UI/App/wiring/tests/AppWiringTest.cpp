// The program's start, without any test fixture: after it every registry the program draws
// on is filled and every service the shell lends the model answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "UI/App/wiring/AppWiring.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglMainFactories.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"

namespace {

class StartApplication final : public kglApplication {};

const char16_t* Text(uint32_t id)
{
    return id == 1521 ? u"Model" : id == 9518 ? u"Exact" : id == 9521 ? u"Construction lines in the curve" : u"";
}
uintptr_t Bitmap(const char* name) { return 7; }

TEST(ProgramStart, FillsEveryRegistryAndLendsTheServices)
{
    StartApplication app;
    kglRecordingLorix display;
    kglWorld world;
    ModelingServer server(app);
    kglFastMesh<kglModelingTool*> standing;
    ASSERT_EQ(AppStartLibraries({&app, &display, &world, &server, nullptr, Text, Bitmap, nullptr, &standing}), 1);

    EXPECT_EQ(kglGetApplication(), &app);
    EXPECT_EQ(kglGetLorix(), &display);
    EXPECT_EQ(world.modelingServer, &server);
    EXPECT_EQ(std::u16string(kglLoadString(1521)), u"Model");
    EXPECT_EQ(kglLoadToolBitmap("icoCameraPersp"), 7u);
    EXPECT_EQ(std::u16string(kglRepresentationTexts[0]), u"Exact");
    EXPECT_EQ(std::u16string(kglConstructionLineTexts[1]), u"Construction lines in the curve");

    ASSERT_GE(kglLeafKernelCount(), kglBuiltInLeafKinds);
    for (int kind : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        ASSERT_NE(leaf, nullptr) << "kind " << kind;
        world.GetRootGroup()->AddChild(leaf);
    }
    EXPECT_GT(kglToolRegistryCount(), 1);
    EXPECT_GE(kglToolRegistryIndexOf(kglToolRegistryToolId(0)), 0);
    // The surface tools in their order (the places between them fill as tools are written); the
    // two placeholder surface tools have none.
    const int plane = kglToolRegistryIndexOf(29), disc = kglToolRegistryIndexOf(30), relief = kglToolRegistryIndexOf(73);
    EXPECT_GE(plane, 0);
    EXPECT_EQ(disc, plane + 1);
    EXPECT_GT(relief, disc);
    EXPECT_EQ(kglToolRegistrySend(relief, MT_MSG_TOOL_ID), 73);
    EXPECT_EQ(kglToolRegistryIndexOf(32), -1);
    EXPECT_EQ(kglToolRegistryIndexOf(33), -1);
    EXPECT_GE(kglToolRegistryIndexOf(113), 0);  // the point-cloud surface
    // The text outlines and the extruded shell of a surface, between the disc and the relief.
    const int text = kglToolRegistryIndexOf(64), shell = kglToolRegistryIndexOf(179);
    EXPECT_GT(text, disc);
    EXPECT_GT(shell, text);
    EXPECT_LT(shell, relief);
    EXPECT_EQ(kglToolRegistrySend(shell, MT_MSG_TOOL_ID), 179);
    // The arc tools in their order, just before the curve fillet, each starting anew each time
    // and cloned fresh.
    int place = kglToolRegistryIndexOf(70);
    ASSERT_GE(place, 0);
    for (int id : {70, 71, 164, 8, 77, 196, 75, 167}) {
        EXPECT_EQ(kglToolRegistryToolId(place), id);
        EXPECT_EQ(kglToolRegistrySend(place, MT_MSG_START_MODE), 2) << id;
        kglModelingTool *a = kglToolRegistryCreate(place), *b = kglToolRegistryCreate(place);
        ASSERT_TRUE(a && b) << id;
        EXPECT_NE(a, b);
        EXPECT_EQ(a->Send(MT_MSG_TOOL_ID), id);
        a->Release();
        b->Release();
        place++;
    }

    // The mesh tools in their six places, each clone a fresh idle tool.
    place = kglToolRegistryIndexOf(123);
    ASSERT_GE(place, 0);
    for (int id : {123, 118, 149, 105, 114, 109}) {
        EXPECT_EQ(kglToolRegistryToolId(place), id);
        kglModelingTool *a = kglToolRegistryCreate(place), *b = kglToolRegistryCreate(place);
        ASSERT_TRUE(a && b) << id;
        EXPECT_NE(a, b);
        EXPECT_EQ(a->Send(MT_MSG_TOOL_ID), id);
        EXPECT_EQ(a->running, 0) << id;
        EXPECT_EQ(a->resultLeaf, nullptr) << id;
        a->Release();
        b->Release();
        place++;
    }

    // Every tool's picture is one of the program's own bitmaps.
    static std::set<std::string> pictures;
    kglSetToolBitmapLoader([](const char* name) -> uintptr_t {
        pictures.insert(name);
        return 0;
    });
    for (int i = 0; i < kglToolRegistryCount(); i++)
        kglToolRegistrySend(i, MT_MSG_ICON);
    EXPECT_GT(pictures.size(), 50u);
    std::ifstream resources(ORDALIS_TOOLBAR_IMAGES_RC);
    const std::string lines((std::istreambuf_iterator<char>(resources)), std::istreambuf_iterator<char>());
    for (const std::string& name : pictures)
        EXPECT_NE(lines.find("\n" + name + " BITMAP "), std::string::npos) << name;

    // The editing tools the selection starts stand in the world's tool list, through resets too:
    // the polygon mesh's vertex, edge and face tools among them, and the move tool a drag starts.
    for (int round = 0; round < 2; round++) {
        for (int id : {0, 1, 83, 98, 100, 10}) {
            kglModelingTool* tool = world.FindToolById(id);
            ASSERT_NE(tool, nullptr) << id;
            EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), id);
        }
        EXPECT_EQ(world.editingTools.GetCount(), standing.GetCount());
        world.Reset();
    }

    const kglMainFactories& factories = kglGetMainFactories();
    EXPECT_NE(factories.newNURBS, nullptr);
    EXPECT_NE(factories.newTessExecutive, nullptr);
    EXPECT_NE(factories.newLeafTess, nullptr);
    EXPECT_NE(factories.newTexMapInfo, nullptr);
    EXPECT_NE(kglHostService(KGL_HS_NURBS_DATA_RANGE), nullptr);
    EXPECT_NE(kglGetMain()->partition, 0);
    world.standingTools = nullptr;
    world.editingTools.Clear();
    for (kglModelingTool* tool : standing)
        tool->Release();
    kglSetApplication(nullptr);
    kglSetLorix(nullptr);
}

}  // namespace
