// Picks of kernel entities become entity references through the lookup the kernel's bridge fills.
#include <gtest/gtest.h>

#include "scene/history/kglEntityLookup.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglNode.h"

namespace {

// A kernel stand-in: the entity's number is its kind; its ids are {entity, 9}.
int32_t FakeLookup(uint32_t entity, kglFastMesh<uint32_t>* ids)
{
    ids->Append(entity);
    ids->Append(9);
    return int32_t(entity);
}

struct LookupRestore {
    ~LookupRestore() { kglSetEntityLookupProc(nullptr); }
};

TEST(EntityLookup, FacesAndEdgesKeepTheirIdsOtherEntitiesNameTheWholeObject)
{
    LookupRestore restore;
    kglSetEntityLookupProc(FakeLookup);
    kglNode node;
    struct Case {
        uint32_t entity;
        int32_t kind;
        uint32_t idCount;
    };
    for (const Case& c : {Case{1, 1, 2}, Case{2, 2, 2}, Case{7, 0, 0}, Case{0, 0, 0}}) {
        kglEntityRef ref;
        ref.entity = 5;
        ref.ids.Append(3);
        kglEntityRefFromPick(&node, c.entity, &ref);
        EXPECT_EQ(ref.node, &node) << c.entity;
        EXPECT_EQ(ref.entity, c.kind) << c.entity;
        ASSERT_EQ(ref.ids.GetCount(), c.idCount) << c.entity;
        if (c.idCount) {
            EXPECT_EQ(ref.ids[0], c.entity);
        }
    }
}

TEST(EntityLookup, WithoutTheKernelEveryPickNamesTheWholeObject)
{
    kglNode node;
    kglEntityRef ref;
    kglEntityRefFromPick(&node, 1, &ref);
    EXPECT_EQ(ref.node, &node);
    EXPECT_EQ(ref.entity, 0);
    EXPECT_EQ(ref.ids.GetCount(), 0u);
}

}  // namespace
