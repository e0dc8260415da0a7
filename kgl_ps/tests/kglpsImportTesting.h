// Test access to the importer's private steps, and a world of the NURBS and point-mesh test
// kinds that the importer reaches through the host services.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/tests/kglpsTestSession.h"
#include "kits/pk/pk_part.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglMain.h"
#include "scene/kglMainFactories.h"
#include "scene/kglWorld.h"

struct kglpsImportTesting {
    static const kglpsImportOptions& Options(const kglpsImport& i) { return i.options; }
    static double Scale(const kglpsImport& i) { return i.scale; }
    static int SetScale(kglpsImport& i, unsigned unit, double factor) { return i.SetScale(unit, factor); }
    static int ConvertEdge(kglpsImport& i, int edge, kglLKLD_NurbsCurveDesc* desc) { return i.ConvertEdge(edge, desc); }
    static int ConvertCurve(kglpsImport& i, int curve, PK_INTERVAL_t interval, kglLKLD_NurbsCurveDesc* desc)
    {
        return i.ConvertCurve(curve, interval, desc);
    }
    static int ConvertFace(kglpsImport& i, int face, kglLeaf* leaf) { return i.ConvertFace(face, leaf); }
    static int ImportBody(kglpsImport& i, int body, kglNode* node) { return i.ImportBody(body, node, nullptr); }
    static int ConvertTransf(kglpsImport& i, int transf, kglMatrix44* m) { return i.ConvertTransf(transf, m); }
};

// A session per test, the host services of the scene model behind the bridge's stubs, the test
// leaf kinds, and a world whose root group the imports go into.
class kglpsImportTest : public kglpsSessionTest {
protected:
    void SetUp() override
    {
        kglpsSessionTest::SetUp();
        kglGetMain();  // made before any import, as the program makes it, with the model partition
        kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&Resolver), 0);
        kglInitTestNurbsLeafKinds();
        saved = kglGetMainFactories();
        if (!kglGetMainFactories().newNCurve)
            kglGetMainFactories().newNCurve = [] { return new kglNCurve; };
        world.Reset();
    }
    void TearDown() override
    {
        world.Reset();
        kglGetMainFactories() = saved;
        kglpsPluginProc(-2, 0, 0);  // other tests start without a host
        kglpsSessionTest::TearDown();
    }

    static void* Resolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

    kglGroup* Root() { return world.GetRootGroup(); }
    // The children of a group, in order.
    static std::vector<kglNode*> Children(kglNode* group)
    {
        std::vector<kglNode*> out;
        for (intptr_t i = 0, n = group->GetChildCount(); i < n; ++i)
            out.push_back(reinterpret_cast<kglNode*>(group->Send(NODE_MSG_GET_CHILD, i)));
        return out;
    }
    // Writes the parts to a part file whose name the frustrum keeps when it ends in the format's
    // extension.
    static void Transmit(const std::vector<int>& parts, const std::string& name, bool text)
    {
        PK_PART_transmit_o_t options{3, text ? PK_transmit_format_text_c : PK_transmit_format_binary_c,
                                     PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
        ASSERT_EQ(PK_PART_transmit(int(parts.size()), parts.data(), name.c_str(), &options), PK_ERROR_no_errors);
    }

    kglWorld world;
    kglMainFactories saved{};
};
