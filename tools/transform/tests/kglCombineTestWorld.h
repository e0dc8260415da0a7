// A transform-tool document for the combine and fit tools: a server that records its message
// boxes and hidden originals and whose Ctrl key a test holds, surface leaves, the tool registry
// with readable tool names, and the document saved and read back into a second world.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/tests/kglTestFolder.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/kglTransformTools.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

class kglCombineTestServer : public kglTransformTestServer {
public:
    using kglTransformTestServer::kglTransformTestServer;
    int MessageBox(int toolId, const char16_t* text, int kind) override
    {
        boxes.push_back({toolId, text ? text : u"", kind});
        return answer >= 0 ? answer : kglTransformTestServer::MessageBox(toolId, text, kind);
    }
    void RegisterHiddenOriginal(kglModelingTool*, kglLeaf* leaf) override { hidden.push_back(leaf); }
    int IsControlKeyDown() override { return control; }
    void RefreshParams(intptr_t, intptr_t) override { refreshes++; }
    kglNode* GetCurrentNode() override { return current; }

    struct Box {
        int toolId;
        std::u16string text;
        int kind;
    };
    std::vector<Box> boxes;
    int answer = -1;  // the user's answer; -1 the unattended one
    std::vector<kglLeaf*> hidden;
    int control = 0;
    int refreshes = 0;
    kglNode* current = nullptr;
};

inline const char16_t* kglCombineTestTexts(uint32_t id)
{
    switch (id) {
        case 9501: return u"Nothing selected";
        case 9525: return u"Work on a copy?";
        case 16450: return u"Combine";
        case 16451: return u"Multi-combine";
        case 17397: return u"Scale to fit";
        case 19120: return u"Uncombine";
        default: return nullptr;
    }
}

class CombineToolTest : public TransformToolTest {
protected:
    void SetUp() override
    {
        TransformToolTest::SetUp();
        // The mesh kinds name their places when the program starts.
        ASSERT_NE(kglBuiltInMeshKindsNamed, 0);
        // The key-frame tool holds place 0, so the registry's places are those of the program.
        kglToolRegistrySetFactory(213, [](uint32_t, int) -> kglModelingTool* { return new kglTestTool(213); });
        kglSetTransformToolFactories();
        kglToolRegistryInit();
        kglSetTextLoader(kglCombineTestTexts);
        world.modelingServer = &combineServer;
        back.modelingServer = &backServer;
    }
    void TearDown() override
    {
        for (kglModelingTool* tool : started) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
        kglSetTextLoader(nullptr);
        kglToolRegistryFree();
        TransformToolTest::TearDown();
    }

    // A tool of the id from the registry, attached to the combine server; its answer in attached.
    template <class Tool>
    Tool* Attach(intptr_t* attached = nullptr, kglLeaf* given = nullptr)
    {
        auto* tool = static_cast<Tool*>(kglToolRegistryNewById(Tool::kToolId));
        started.push_back(tool);
        const intptr_t answer = tool->Send(MT_MSG_ATTACH, &combineServer, given);
        if (attached)
            *attached = answer;
        else
            EXPECT_EQ(answer, 1);
        return tool;
    }
    // Selects the nodes for the combine server's tools.
    void Choose(std::initializer_list<kglNode*> nodes)
    {
        Select(nodes);
        combineServer.chosen.Assign(server.chosen);
    }
    // A history tool kept by the document rather than by the test.
    void KeepInHistory(kglModelingTool* tool)
    {
        started.erase(std::find(started.begin(), started.end(), tool));
        world.history.Append(tool);
    }

    // A surface leaf of one bilinear patch over the four corners (u fastest), placed at the offset.
    kglLeaf* Patch(const kglVector4 (&corners)[4], const kglVector4& at = {0, 0, 0, 1})
    {
        kglLeaf* leaf = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(leaf);
        auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (const kglVector4& p : corners) {
            desc->mshPoints.Append(p);
            desc->mshPointFlags.Append(0);
        }
        for (double k : {0.0, 0.0, 1.0, 1.0}) {
            desc->mshKnotsU.Append(k);
            desc->mshKnotsV.Append(k);
        }
        desc->nOrderU = desc->nOrderV = 2;
        desc->nPointsU = desc->nPointsV = 2;
        leaf->matrix.Translate(at);
        return leaf;
    }
    // A leaf of the kind in the document, placed at the offset, and its data record.
    template <class Data>
    Data& MeshLeaf(int kind, const kglVector4& at, kglLeaf*& leaf)
    {
        leaf = kglNewLeafByKind(kind);
        world.GetRootGroup()->AddChild(leaf);
        leaf->matrix.Translate(at);
        return *reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    // A triangle mesh of one triangle, its three edges on the border.
    kglLeaf* Triangle(const kglVector4 (&corners)[3], const kglVector4& at = {0, 0, 0, 1})
    {
        kglLeaf* leaf = nullptr;
        auto& mesh = MeshLeaf<kglLKLD_TriMesh>(7, at, leaf);
        kglLKLD_TriMesh_Triangle triangle{};
        for (int32_t k = 0; k < 3; k++) {
            mesh.mshVertices.Append(corners[k]);
            mesh.mshVertSel.Append(0);
            mesh.mshEdges.Append({{(k + 2) % 3, k}, {0, -1}, 0});
            triangle.nVertIdx[k] = k;
            triangle.nEdgeIdx[k] = k;
            triangle.vNormals[k] = {0, 0, 1, 0};
        }
        mesh.mshTriangles.Append(triangle);
        return leaf;
    }
    static kglLKLD_NurbsSurf& Surfaces(kglLeaf* leaf)
    {
        return *reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    static kglLKLD_NurbsCurve& Curves(kglLeaf* leaf)
    {
        return *reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    // A point in its leaf's frame carried into the world.
    static kglVector4 InWorld(kglLeaf* leaf, kglVector4 p)
    {
        kglMatrix44 global;
        leaf->GetGlobalMatrix(&global, 0);
        global.TransformPointsInPlace(&p, 1);
        return p;
    }

    // The document saved and read into back; the reader's answer.
    int SaveAndLoad()
    {
        return kglSaveAndReadBack(world, back, folder / "combine.ord");
    }

    kglCombineTestServer combineServer{&world};
    kglWorld back;
    kglHeadlessModelingServer backServer{&back};
    kglTestFolder folder;
    std::vector<kglModelingTool*> started;
};
