// Points combined into one body, and instances placed and removed through their assembly.
#include <gtest/gtest.h>

#include <vector>

#include "kits/pk/pk_part.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

class PkAssembly : public pk_testing::PkTestSession {
protected:
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void; on a failure the position is read from sf's zeroed start.
    static PK_VECTOR_t At(int vertex)
    {
        int point = 0;
        PK_POINT_sf_t sf{};
        EXPECT_EQ(PK_VERTEX_ask_point(vertex, &point), 0);
        EXPECT_EQ(PK_POINT_ask(point, &sf), 0);
        return sf.position;
    }
};

TEST_F(PkAssembly, PointsCombineIntoOneBodyKeepingTheirVertices)
{
    std::vector<int> bodies, vertices;
    // Each point becomes a minimum body with one vertex, at x = 0, 1 and 2.
    for (double x : {0.0, 1.0, 2.0}) {
        PK_POINT_sf_t sf{{{x, 0, 0}}};
        int point = 0, body = 0;
        ASSERT_EQ(PK_POINT_create(&sf, &point), 0);
        ASSERT_EQ(PK_POINT_make_minimum_body(point, &body), 0);
        bodies.push_back(body);
        vertices.push_back(List(PK_BODY_ask_vertices, body)[0]);
    }
    int n = 0;
    int* regions = nullptr;
    ASSERT_EQ(PK_BODY_ask_regions(bodies[0], &n, &regions), 0);
    ASSERT_EQ(n, 1);
    // Bodies 1 and 2 go into body 0's only region. The checks below then require their vertices to
    // keep their tags and order, the absorbed bodies to be gone, and the result to be an acorn
    // body.
    ASSERT_EQ(PK_REGION_combine_bodies(regions[0], 2, bodies.data() + 1), 0);
    PK_MEMORY_free(regions);
    EXPECT_EQ(List(PK_BODY_ask_vertices, bodies[0]), vertices);
    EXPECT_EQ(At(vertices[2]).coord[0], 2.0);
    PK_LOGICAL_t is = 1;
    PK_ENTITY_is(bodies[1], &is);
    EXPECT_FALSE(is);
    PK_TOKEN_t type = 0;
    PK_BODY_ask_type(bodies[0], &type);
    EXPECT_EQ(type, PK_BODY_type_acorn_c);

    // 1.0 / 0.0 is positive infinity, a coordinate that point creation must refuse.
    PK_POINT_sf_t bad{{{0, 0, 1.0 / 0.0}}};
    int point = 0;
    EXPECT_NE(PK_POINT_create(&bad, &point), 0);
}

TEST_F(PkAssembly, InstancesTurnWithTheirAssemblyAndGoAlone)
{
    const int body = Block(1, 1, 1);
    int assembly = 0, instance = 0, turn = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&assembly), 0);
    ASSERT_EQ(PK_INSTANCE_create(assembly, body, &instance), 0);
    const PK_VECTOR_t origin{{0, 0, 0}}, xAxis{{1, 0, 0}}, up{{0, 0, 1}};
    // A quarter turn about x, applied twice: the first takes (0, 0, 1) to (0, 1, 0), the second
    // takes it on to (0, 0, -1).
    ASSERT_EQ(PK_TRANSF_create_rotation(&origin, &xAxis, -1.5707963267948966, &turn), 0);
    ASSERT_EQ(PK_ASSEMBLY_transform(assembly, turn), 0);
    ASSERT_EQ(PK_ASSEMBLY_transform(assembly, turn), 0);
    PK_INSTANCE_sf_t sf{};
    ASSERT_EQ(PK_INSTANCE_ask(instance, &sf), 0);
    EXPECT_EQ(sf.part, body);
    PK_VECTOR_t image{};
    ASSERT_EQ(PK_TRANSF_apply(sf.transf, &up, &image), 0);
    EXPECT_NEAR(image.coord[2], -1.0, 1e-12);  // two quarter turns

    // Deleting the instance must empty the assembly but leave alive the part it placed.
    ASSERT_EQ(PK_ENTITY_delete(1, &instance), 0);
    int n = -1;
    // A null array asks for the count alone.
    ASSERT_EQ(PK_ASSEMBLY_ask_instances(assembly, &n, nullptr), 0);
    EXPECT_EQ(n, 0);
    PK_LOGICAL_t is = 0;
    PK_ENTITY_is(body, &is);
    EXPECT_TRUE(is);
}

}  // namespace
