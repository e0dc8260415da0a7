// Faces of the engine's own shapes put out as one B-surface with its trims and made back into
// sheets: the same area, whatever surface they lie on; and a closed face that comes back closed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/testing/pk_shape_testing.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

using pk_testing::EngineShape;

class PkFaceOutput : public pk_testing::PkTestSession {
protected:
    // The face as a trimmed sheet made from what the face puts out; 0 when a step fails.
    static int SheetOfOutput(int face, double tolerance)
    {
        const PK_FACE_output_surf_trimmed_o_t options{1, 13903, 0, tolerance, PK_LOGICAL_true, 13908,
                                                      tolerance, 13910, PK_LOGICAL_false, PK_LOGICAL_false};
        int surf = 0;
        PK_SURF_trim_data_t trims{};
        if (PK_FACE_output_surf_trimmed(face, &options, &surf, &trims) != PK_ERROR_no_errors)
            return 0;
        const PK_SURF_make_sheet_trimmed_o_t make{2, PK_LOGICAL_true, PK_LOGICAL_true, PK_LOGICAL_true};
        int sheet = 0;
        PK_TOKEN_t check = 0;
        PK_SURF_make_sheet_trimmed(surf, &trims, tolerance, &make, &sheet, &check);
        PK_SURF_trim_data_f(&trims);
        return sheet;
    }
    static double Area(int topol)
    {
        double area = 0;
        EXPECT_EQ(PK_TOPOL_eval_area(topol, &area), PK_ERROR_no_errors);
        return area;
    }
};

// Curved faces trimmed by curves that are no iso-lines: the trims must land where they were on
// the face, which a reparametrised surface would move.
TEST_F(PkFaceOutput, CurvedFacesComeBackWithTheirOwnArea)
{
    for (EngineShape shape : {EngineShape::CylinderWedge, EngineShape::Cone, EngineShape::CutTorus,
                              EngineShape::CutSphere, EngineShape::Sphere, EngineShape::Torus, EngineShape::Bracket}) {
        const int body = pk_testing::EngineBody(shape);
        ASSERT_NE(body, 0) << int(shape);
        for (int face : List(PK_BODY_ask_faces, body)) {
            const int sheet = SheetOfOutput(face, 1e-6);
            ASSERT_NE(sheet, 0) << int(shape) << " face " << face;
            const double area = Area(face);
            EXPECT_NEAR(Area(sheet), area, area * 1e-7) << int(shape) << " face " << face;
        }
    }
}

// A whole sphere or torus is one face whose seam meets itself: its sheet closes.
TEST_F(PkFaceOutput, AClosedFaceGivesAClosedSheet)
{
    for (EngineShape shape : {EngineShape::Sphere, EngineShape::Torus}) {
        const int body = pk_testing::EngineBody(shape);
        const std::vector<int> faces = List(PK_BODY_ask_faces, body);
        ASSERT_EQ(faces.size(), 1u);
        const int sheet = SheetOfOutput(faces[0], 1e-6);
        ASSERT_NE(sheet, 0);
        EXPECT_EQ(List(PK_BODY_ask_faces, sheet).size(), 1u);
        const std::vector<int> regions = List(PK_BODY_ask_regions, sheet);
        ASSERT_EQ(regions.size(), 2u) << int(shape);
        ASSERT_EQ(PK_REGION_make_solid(regions[1]), PK_ERROR_no_errors);
        double volume = 0, expected = 0;
        PK_TOPOL_eval_mass_props(sheet, &volume);
        PK_TOPOL_eval_mass_props(body, &expected);
        EXPECT_NEAR(volume, expected, expected * 1e-6) << int(shape);
        EXPECT_EQ(Faults(sheet), 0) << int(shape);
    }
}

}  // namespace
