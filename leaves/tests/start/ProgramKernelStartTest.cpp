// The kernel side of the program's start, in a process of its own and without any test fixture:
// making the object factory starts the kernel session and makes the model partition, and the
// bodies the NURBS export makes land in it.
#include <gtest/gtest.h>

#include <algorithm>

#include "kgl_ps/factory/kglpsMainFactories.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/pk.h"
#include "leaves/kglBuiltInLeaves.h"
#include "leaves/kglNurbsLeafBodies.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglPluginHost.h"
#include "scene/kglWorld.h"

namespace {

constexpr int kSurfKind = 1;

TEST(ProgramKernelStart, TheObjectFactoryMakesTheModelPartitionAndNurbsExportsLandInIt)
{
    ASSERT_TRUE(kglBuiltInLeavesNamed && kglPsFactoriesNamed);  // kept as the program keeps them
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglPluginHostLoad(kglpsPluginProc, 1, nullptr, nullptr);  // the bridge gets the host services
    kglMain* main = kglGetMain();
    ASSERT_TRUE(kglpsSession::Started());
    PK_CLASS_t cls = 0;
    ASSERT_EQ(PK_ENTITY_ask_class(main->partition, &cls), PK_ERROR_no_errors);
    EXPECT_EQ(cls, PK_CLASS_partition);

    kglWorld world;
    kglLeaf* leaf = kglNewLeafByKind(kSurfKind);
    ASSERT_NE(leaf, nullptr);
    world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
    reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA))->mshpSurfs.Append(UnitPlaneDesc().release());
    int32_t* bodies = kglExportNurbsLeaf(leaf, nullptr, nullptr);
    ASSERT_NE(bodies, nullptr);
    ASSERT_GT(bodies[0], 0);
    const std::vector<int> inPartition = kglpsAskList(PK_PARTITION_ask_bodies, main->partition);
    for (int i = 1; i <= bodies[0]; ++i)
        EXPECT_NE(std::find(inPartition.begin(), inPartition.end(), bodies[i]), inPartition.end()) << bodies[i];
    kglFreePKEntities(bodies);
}

}  // namespace
