// A pick of a solid's face or edge becomes an entity reference of that kind with the entity's
// feature ids once the bridge has lent its lookup; a pick of the body names the whole object.
#include "kgl_ps/factory/kglpsEntityLookup.h"
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsTestSession.h"
#include "scene/history/kglEntityLookup.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglLeaf.h"

namespace {

using KglpsEntityLookup = kglpsSessionTest;

TEST_F(KglpsEntityLookup, FacesAndEdgesGiveTheirKindAndIdsTheBodyTheWholeObject)
{
    kglpsSetEntityLookup();
    kglLeaf leaf;
    int box = Block(1, 1, 1);
    ASSERT_EQ(kglpsUtils::RealizeBodiesFID(&box, 1, &leaf), 1);
    struct Case {
        int entity;
        int32_t kind;
    };
    const int face = List(PK_BODY_ask_faces, box)[2], edge = List(PK_BODY_ask_edges, box)[4];
    for (const Case& c : {Case{face, 1}, Case{edge, 2}, Case{box, 0}}) {
        kglEntityRef ref;
        kglEntityRefFromPick(&leaf, uint32_t(c.entity), &ref);
        EXPECT_EQ(ref.node, &leaf);
        EXPECT_EQ(ref.entity, c.kind) << c.entity;
        kglFeatureID id;
        if (c.kind)
            kglpsUtils::GetEntityFID(c.entity, id);
        ASSERT_EQ(ref.ids.GetCount(), id.GetCount()) << c.entity;
        EXPECT_EQ(ref.ids.GetCount() > 0, c.kind != 0) << c.entity;
        for (uint32_t i = 0; i < id.GetCount(); ++i)
            EXPECT_EQ(ref.ids[i], id[i]);
    }
    kglSetEntityLookupProc(nullptr);
}

}  // namespace
