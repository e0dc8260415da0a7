// The entity copy of the solid-kernel tools.
#include "kgl_ps/kglPSCopyEntity.h"
#include "kits/pk/pk.h"
#include "kgl_ps/tests/kglpsTestSession.h"

namespace {

using KglpsCopyEntity = kglpsSessionTest;

// A 1 by 2 by 3 block must copy to a different body of volume 6. After the copy is deleted,
// copying it, copying entity 0 and passing a null pointer must each answer 0.
TEST_F(KglpsCopyEntity, CopiesALiveBodyAndAnswersZeroForWhatIsNoEntity)
{
    PK_VECTOR_t corner{{0, 0, 0}};
    int32_t body = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 2, 3, &corner, &body), 0);
    const int32_t copy = kglPSCopyEntity(&body);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, body);
    double volume = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(copy, &volume), 0);
    EXPECT_NEAR(volume, 6.0, 1e-9);

    int32_t deleted = copy;
    ASSERT_EQ(PK_ENTITY_delete(1, &deleted), 0);
    const int32_t none = 0;
    EXPECT_EQ(kglPSCopyEntity(&deleted), 0);
    EXPECT_EQ(kglPSCopyEntity(&none), 0);
    EXPECT_EQ(kglPSCopyEntity(nullptr), 0);
}

}  // namespace
