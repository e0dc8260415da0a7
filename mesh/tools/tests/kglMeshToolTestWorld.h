// A document for the mesh tools as the program starts one: the built-in leaf kinds with test
// NURBS kinds in the curve's and the surface's places and a point-source kind, the mesh tools'
// factories in the registry, and a headless server that records what the tools ask of the page.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "KGL_Lorix/kglRecordingLorix.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tests/MeshChunkBytes.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tools/MT_PointMesh.h"
#include "mesh/tools/kglMeshTools.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "scene/FF_Native.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldSave.h"

class kglMeshTestServer : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    int IsToolInteractive(kglModelingTool*) override { return interactive; }
    int MessageBox(int toolId, const char16_t* text, int kind) override
    {
        boxes.push_back(text ? text : u"");
        return boxAnswer >= 0 ? boxAnswer : kglHeadlessModelingServer::MessageBox(toolId, text, kind);
    }
    void SetParamState(kglModelingTool*, int index, int state) override { states[index] = state; }
    void RefreshParams(intptr_t, intptr_t) override { refreshes++; }
    kglHitRecord* ChooseHit() override { return hit; }
    MTHotSpot* GetHotSpot() override { return hotSpot.count ? &hotSpot : nullptr; }
    void RegisterHiddenOriginal(kglModelingTool*, kglLeaf* leaf) override { hiddenOriginals.push_back(leaf); }

    int interactive = 1;
    std::vector<std::u16string> boxes;  // the texts of the message boxes shown
    int boxAnswer = -1;                 // the user's answer; -1 the unattended one
    std::map<int, int> states;          // the last enable state given to each control
    int refreshes = 0;                  // the page's refreshes of every control
    kglHitRecord* hit = nullptr;
    MTHotSpot hotSpot{};  // the handle under the cursor; none while its count is 0
    std::vector<kglLeaf*> hiddenOriginals;  // the leaves registered to show again on a cancel
};

// A leaf kind whose data lends points through the point-source interfaces.
class kglTestPointSourceKernel final : public kglLeafKernel, kglPointSourceData, kglPointSource {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
            case LK_MSG_RELEASE: delete this; return 0;
            case LK_MSG_CLONE: return kglMsgArg(static_cast<kglLeafKernel*>(new kglTestPointSourceKernel));
            case LK_MSG_GET_DATA: return kglMsgArg(static_cast<kglPointSourceData*>(this));
            case LK_MSG_GET_KIND: return kglPointSourceKind;
            default: return DefaultProc(message, a, b);
        }
    }
    kglPointSource* GetPointSource() override { return this; }
    int FillPoints(kglFastMesh<kglVector4>* out) override
    {
        return out->Append({1, 2, 3, 1}) && out->Append({4, 5, 6, 1});
    }
};

// The world's undo store, as the page keeps it, with its files in a temporary folder of its own
// that the environment names while the store lives.
class kglMeshTestUndo {
public:
    explicit kglMeshTestUndo(kglWorld& world)
    {
        kglEnvironment env = saved;
        env.tempFolder.SetUtf8(temp.Path().c_str());
        kglSetEnvironment(env);
        store = std::make_unique<kglUndoStore>();
        store->world = &world;
    }
    ~kglMeshTestUndo()
    {
        store.reset();
        kglSetEnvironment(saved);
    }
    kglMeshTestUndo(const kglMeshTestUndo&) = delete;
    kglMeshTestUndo& operator=(const kglMeshTestUndo&) = delete;
    kglUndoStore* operator->() { return store.get(); }

private:
    kglTestFolder temp;
    const kglEnvironment saved = kglGetEnvironment();
    std::unique_ptr<kglUndoStore> store;
};

inline const char16_t* kglMeshToolTestTexts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {
        {9999, u"Edge"},  {16978, u"Face"},           {15891, u"Subdivide a copy?"}, {15985, u"Fill a copy?"},
        {15986, u"No hole"}, {15981, u"Select one mesh"}, {15653, u"Subdivision"},       {15965, u"Point mesh"},
        {19506, u"Face"},    {19507, u"Too few faces"},   {19508, u"Weld failed"}, {20055, u"Extruded apart"}};
    auto found = texts.find(id);
    return found == texts.end() ? nullptr : found->second;
}

class MeshToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static kglTestNurbsKernel curve(kglTestNurbsCurveKind), surface(kglTestNurbsSurfKind);
        kglLeafKernel* builtIns[kglBuiltInLeafKinds];
        for (int i = 0; i < kglBuiltInLeafKinds; i++)
            builtIns[i] = kglBuiltInLeafKernels()[i];
        // The places of kinds 0 and 1 in the built-in order.
        builtIns[2] = &curve;
        builtIns[3] = &surface;
        kglInitLeafKernels(builtIns);
        static kglTestPointSourceKernel source;
        kglRegisterLeafKernel(&source);
        kglSetMeshToolFactories();
        kglToolRegistryInit();
        kglSetTextLoader(kglMeshToolTestTexts);
        world.modelingServer = &server;
    }
    void TearDown() override
    {
        kglSetTextLoader(nullptr);
        kglToolRegistryFree();
    }

    // A new leaf of the kind in the world's root.
    kglLeaf* AddLeaf(int32_t kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        EXPECT_NE(leaf, nullptr);
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }
    // A polygon-mesh leaf whose mesh the function builds, made current on the world's server (a
    // test server in every fixture here).
    template <class Build>
    kglLeaf* AddCurrent(Build build)
    {
        kglLeaf* leaf = AddLeaf(MT_KIND_POLYMESH);
        build(*kglPolyMeshOf(leaf));
        static_cast<kglMeshTestServer*>(world.modelingServer)->SetCurrentNode(leaf);
        return leaf;
    }
    // The same holding the unit cube, or the points joined into the faces.
    kglLeaf* AddCube() { return AddCurrent(kglTestUnitCube); }
    kglLeaf* AddMesh(const std::vector<kglVector4>& points, const std::vector<std::vector<int>>& faces)
    {
        return AddCurrent([&](kglLKLD_PolyMesh& mesh) { kglTestBuildPolyMesh(mesh, points, faces); });
    }
    // A new tool from the registry.
    template <class Tool>
    static Tool* New()
    {
        auto* tool = static_cast<Tool*>(kglToolRegistryNewById(Tool::kToolId));
        EXPECT_NE(tool, nullptr);
        return tool;
    }
    // A new tool attached through the server, the world's own without one.
    template <class Tool>
    Tool* Attached(kglModelingServer* on = nullptr)
    {
        auto* tool = New<Tool>();
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, on ? on : world.modelingServer), 1);
        return tool;
    }
    // The tool as the page starts it: attached, its leaf made, in the history.
    template <class Tool>
    Tool* Start()
    {
        auto* tool = Attached<Tool>(&server);
        world.history.Append(tool);
        return tool;
    }
    static kglLKLD_PolyMesh& Result(kglModelingTool* tool) { return *kglPolyMeshOf(tool->resultLeaf); }
    // The parameter changed as the page changes it: value stored, then MT_MSG_CHANGED.
    template <class Tool, class Value>
    static intptr_t Change(Tool* tool, Value& field, Value value, int index)
    {
        field = value;
        return tool->Send(MT_MSG_CHANGED, index);
    }
    static void ExpectCounts(kglLKLD_PolyMesh& mesh, uint32_t v, uint32_t e, uint32_t f)
    {
        EXPECT_EQ(mesh.nVertices, v);
        EXPECT_EQ(mesh.nEdges, e);
        EXPECT_EQ(mesh.nFaces, f);
    }
    // The distance from the point to the mesh's nearest vertex.
    static double Nearest(kglLKLD_PolyMesh& mesh, double x, double y, double z)
    {
        double best = INFINITY;
        for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
            best = std::min(best, std::hypot(v->vPos[0] - x, v->vPos[1] - y, v->vPos[2] - z));
        return best;
    }
    // The mesh has as many vertices as were saved, one on each saved point.
    static void ExpectSamePoints(const std::vector<kglLKLD_PM_WVert*>& saved, kglLKLD_PolyMesh& again)
    {
        ASSERT_EQ(again.nVertices, saved.size());
        for (kglLKLD_PM_WVert* v : saved)
            EXPECT_NEAR(Nearest(again, v->vPos[0], v->vPos[1], v->vPos[2]), 0.0, 1e-9);
    }
    uint32_t Children() { return uint32_t(world.GetRootGroup()->GetChildCount()); }
    // The tool's feedback drawn for picking is one primitive an item, as many as given, each under
    // the names 1, the tool, the leaf, the parameter 0 and the item's place.
    static void ExpectPickedByPlace(kglModelingTool* tool, uint32_t count)
    {
        kglLorix* before = kglGetLorix();
        kglRecordingLorix picking;
        kglSetLorix(&picking);
        tool->Send(MT_MSG_DRAW, 1);
        kglSetLorix(before);
        const std::vector<kglRecordingLorix::Primitive> picks = picking.Primitives();
        ASSERT_EQ(picks.size(), count);
        for (uint32_t i = 0; i < count; i++) {
            ASSERT_EQ(picks[i].names.size(), 5u);
            EXPECT_EQ(picks[i].names[0], 1u);
            EXPECT_EQ(picks[i].names[3], 0u);
            EXPECT_EQ(picks[i].names[4], i);
        }
    }
    // The mesh's "pmsh" chunk as the native file stores it.
    static Bytes Pmsh(kglLKLD_PolyMesh& mesh)
    {
        return Written([&](kglStream* s) { return mesh.Write(s); });
    }
    // The tool's attach to the current leaf, which another tool made, the user declining the copy
    // asked: nothing attached, the world's nodes and the leaf's flags as they were.
    void ExpectCopyDeclined(kglModelingTool* tool, kglLeaf* made, kglMeshTestServer* on = nullptr)
    {
        kglMeshTestServer& asked = on ? *on : server;
        const uint32_t flags = made->leafFlags, children = Children();
        asked.boxAnswer = MS_ANSWER_NO;
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &asked), 0);
        EXPECT_EQ(asked.boxes, std::vector<std::u16string>{u"Subdivide a copy?"});
        EXPECT_EQ(tool->running, 0);
        EXPECT_EQ(Children(), children);
        EXPECT_EQ(made->leafFlags, flags);
    }
    // The same attach, the user agreeing: attached to a new copy, the leaf hidden and ghosted.
    void ExpectCopyAgreed(kglModelingTool* tool, kglLeaf* made)
    {
        const uint32_t children = Children();
        server.boxAnswer = MS_ANSWER_YES;
        ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server), 1);
        EXPECT_EQ(Children(), children + 1);
        EXPECT_EQ(made->leafFlags & (LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED), LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED);
    }

    kglWorld world;
    kglMeshTestServer server{&world};
};

// The document with the display library's recording stand-in, through whose tessellator meshes
// cut their faces into triangles (the measures, the decimation), and a second document that the
// first is saved and read into.
class MeshToolDisplayTest : public MeshToolTest {
protected:
    void SetUp() override
    {
        MeshToolTest::SetUp();
        kglSetLorix(&display);
    }
    void TearDown() override
    {
        kglSetLorix(nullptr);
        MeshToolTest::TearDown();
    }

    kglRecordingLorix display;

    // The document saved and read into back; the one tool read, null when the read failed.
    kglModelingTool* Reload()
    {
        const std::u16string path = kglWide(folder / "tools.ord");
        EXPECT_EQ(kglSaveWorldFile(&world, path.c_str(), 0), 1);
        back.modelingServer = &backServer;
        kglStream* stream = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        if (!stream)
            return nullptr;
        EXPECT_EQ(FF_Native::Import(back.GetRootGroup(), stream), 1);
        kglStreamClose(stream);
        EXPECT_EQ(back.history.GetCount(), 1u);
        return back.history.GetCount() == 1 && back.history[0]->resultLeaf ? back.history[0] : nullptr;
    }

    kglTestFolder folder;
    kglWorld back;
    kglMeshTestServer backServer{&back};
};

// The document with a display library that names the tools' hot spots as the views do, so that a
// test picks a tool's item as the page does.
class MeshToolPickTest : public MeshToolTest {
protected:
    void SetUp() override
    {
        MeshToolTest::SetUp();
        ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
        ASSERT_EQ(lorix.AttachView(&view), 1);
        ASSERT_EQ(lorix.SetCurrentView(&view), 1);
    }
    void TearDown() override
    {
        lorix.Close();
        MeshToolTest::TearDown();
    }
    // The hit of a tool's item as the display names it: 1, the tool, the leaf, 0 and the item;
    // count names of it.
    std::vector<uint32_t> Hit(kglModelingTool* tool, kglLeaf* leaf, uint32_t item, uint32_t count = 5)
    {
        std::vector<uint32_t> buffer(16);
        lorix.EnterSelectionMode(buffer.data(), unsigned(buffer.size()));
        lorix.InitNames();
        lorix.PushNamePtr(tool);
        lorix.PushNamePtr(leaf);
        lorix.ExitSelectionMode();
        const uint32_t toolName = lorix.GetNamePtr(1) == tool ? 1 : 2;
        std::vector<uint32_t> words = {count, 0, 0, 1, toolName, 3 - toolName, 0, item};
        words.resize(3 + count);
        return words;
    }
    // Picks as the page does: the view's hit, then the select message with the point; through
    // the server given, else the document's.
    void Pick(kglModelingTool* tool, const std::vector<uint32_t>& words, const kglVector4* point = nullptr,
              kglMeshTestServer* through = nullptr)
    {
        kglMeshTestServer& s = through ? *through : server;
        kglHitRecord hit(words.data(), lorix);
        s.hit = &hit;
        tool->Send(MT_MSG_SELECT_ITEM, 0, point);
        s.hit = nullptr;
    }

    kglLorix lorix;
    kglMemoryPresentTarget view{16, 16};
};
