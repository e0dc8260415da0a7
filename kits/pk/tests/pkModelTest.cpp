// Kernel entities: attributes and their events, geometry records, topology lists, the unite
// and its tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

// Test fixture whose helpers make integer attribute definitions and set or read one integer per
// entity. The tests use them to check attribute ownership, copying, delete callbacks, boolean
// tracking and curve records.
class PkModel : public pk_testing::PkTestSession {
protected:
    // Makes a class-01 definition with a single integer field, allowed only on the given owner
    // classes. It returns the tag the create wrote into a variable that starts at 0, and a failed
    // create shows up through the expectation.
    static int IntAttdef(const char* name, std::vector<PK_CLASS_t> owners)
    {
        const int fields[] = {PK_ATTRIB_field_integer_c};
        // The owner list is passed as owners.data(), which stays valid because the vector is the
        // parameter and outlives the create call.
        PK_ATTDEF_sf_t sf{name, PK_ATTRIB_class_01, int(owners.size()), owners.data(), 1, fields};
        int attdef = 0;
        EXPECT_EQ(PK_ATTDEF_create(&sf, &attdef), 0);
        return attdef;
    }
    // Puts value into field 0 of the entity's attribute of this definition. It reuses the first
    // such attribute when one exists and creates an empty one only otherwise, so a second call
    // overwrites the value instead of hitting attrib_exists.
    static void SetInt(int entity, int attdef, int value)
    {
        int attrib = 0;
        PK_LOGICAL_t found = 0;
        PK_ENTITY_ask_first_attrib(entity, attdef, &found, &attrib);
        if (!found) {
            // ASSERT inside a void helper returns from SetInt only; the calling test carries on.
            ASSERT_EQ(PK_ATTRIB_create_empty(entity, attdef, &attrib), 0);
        }
        ASSERT_EQ(PK_ATTRIB_set_ints(attrib, 0, 1, &value), 0);
    }
    // Answers the first integer of field 0, or -1 when the entity has no attribute of this
    // definition, when the ask fails, or when the field holds no values. The tests read -1 as "not
    // carried".
    static int GetInt(int entity, int attdef)
    {
        int attrib = 0, n = 0;
        int* values = nullptr;
        PK_LOGICAL_t found = 0;
        PK_ENTITY_ask_first_attrib(entity, attdef, &found, &attrib);
        if (!found || PK_ATTRIB_ask_ints(attrib, 0, &n, &values) != 0 || n == 0)
            return -1;
        int v = values[0];
        // The value array belongs to the caller after the ask, so it is freed once the first value
        // has been copied out.
        PK_MEMORY_free(values);
        return v;
    }
};

// One definition is limited to faces. A body owner is refused, a second attribute of the same
// definition on the same face is refused, fields are checked for type and index, and a name
// already in use cannot be defined again.
TEST_F(PkModel, AttributesKeepToTheirDefinition)
{
    int face_only = IntAttdef("face only", {PK_CLASS_face});
    int body = Block(1, 1, 1), attrib = 0;
    EXPECT_EQ(PK_ATTRIB_create_empty(body, face_only, &attrib), PK_ERROR_bad_owner);
    int face = List(PK_BODY_ask_faces, body)[0];
    ASSERT_EQ(PK_ATTRIB_create_empty(face, face_only, &attrib), 0);
    int again = 0;
    EXPECT_EQ(PK_ATTRIB_create_empty(face, face_only, &again), PK_ERROR_attrib_exists);
    EXPECT_EQ(PK_ATTRIB_set_string(attrib, 0, "text"), PK_ERROR_bad_field);
    EXPECT_EQ(PK_ATTRIB_set_ints(attrib, 1, 0, nullptr), PK_ERROR_bad_field);
    int sameName = 0;
    const int fields[] = {PK_ATTRIB_field_integer_c};
    // This definition differs from the first by having no owner list, yet the repeated name alone
    // makes the create fail.
    PK_ATTDEF_sf_t sf{"face only", PK_ATTRIB_class_01, 0, nullptr, 1, fields};
    EXPECT_EQ(PK_ATTDEF_create(&sf, &sameName), PK_ERROR_bad_name);

    int n = 7;
    char* text = nullptr;
    int name = 0, nameAttrib = 0;
    // The find result is not checked here; the assert on the empty create below is what confirms a
    // usable definition was found.
    PK_ATTDEF_find("SDL/TYSA_NAME", &name);
    ASSERT_EQ(PK_ATTRIB_create_empty(body, name, &nameAttrib), 0);
    ASSERT_EQ(PK_ATTRIB_ask_string(nameAttrib, 0, &text), 0);
    EXPECT_EQ(text, nullptr);  // never set
    // Delete reports how many attributes it removed through n, overwriting the 7 it started with.
    // Afterwards the attribute's tag no longer names an entity.
    ASSERT_EQ(PK_ENTITY_delete_attribs(body, name, &n), 0);
    EXPECT_EQ(n, 1);
    PK_LOGICAL_t is = 1;
    PK_ENTITY_is(nameAttrib, &is);
    EXPECT_FALSE(is);
}

// Copying a body carries its own attribute and its faces' attributes onto the copy. Once a copy
// callback is registered and flagged, the attribute is no longer carried; instead the callback is
// told each original owner and its new counterpart.
TEST_F(PkModel, CopiesCarryAttributesUnlessACallbackTakesOver)
{
    int plain = IntAttdef("plain", {PK_CLASS_face, PK_CLASS_body});
    int body = Block(1, 1, 1);
    std::vector<int> faces = List(PK_BODY_ask_faces, body);
    SetInt(faces[4], plain, 44);
    SetInt(body, plain, 1);
    int copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
    std::vector<int> copied = List(PK_BODY_ask_faces, copy);
    ASSERT_EQ(copied.size(), 6u);
    EXPECT_EQ(GetInt(copied[4], plain), 44);
    // Face 3 carried nothing, so -1 here shows that only the face that had an attribute passes one
    // on.
    EXPECT_EQ(GetInt(copied[3], plain), -1);
    EXPECT_EQ(GetInt(copy, plain), 1);
    // Every face of the copy is expected to have a larger tag than the copy itself, so the body is
    // numbered before the faces it holds.
    EXPECT_TRUE(std::all_of(copied.begin(), copied.end(), [&](int f) { return f > copy; }));

    // Static because the callback lambda must convert to a plain function pointer and so cannot
    // capture. Clearing it keeps repeated runs from mixing their calls.
    static std::vector<std::pair<int, int>> calls;
    calls.clear();
    PK_ATTDEF_callback_fns_t fns{};
    fns.copy_fn = [](int original, int to, int) { calls.push_back({original, to}); };
    ASSERT_EQ(PK_ATTDEF_register_callbacks(plain, fns), 0);
    // With these flags set, the second copy below expects the callback to be called in place of
    // the attribute being copied.
    ASSERT_EQ(PK_ATTDEF_set_callback_flags(plain, PK_ATTDEF_callback_flags_t{0, 0, 0, 1, 0, 0}), 0);
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
    copied = List(PK_BODY_ask_faces, copy);
    EXPECT_EQ(GetInt(copied[4], plain), -1);
    // Two calls, one for each owner that carried the attribute: the body first, then its fifth
    // face, each paired with its counterpart in the new copy.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(body, copy));
    EXPECT_EQ(calls[1], std::make_pair(faces[4], copied[4]));
}

// Only deleting the whole body is allowed: a face or an edge is refused. Deleting the body fires
// the delete callback for the one face carrying the flagged attribute.
TEST_F(PkModel, DeletingABodyFiresDeleteCallbacks)
{
    int marked = IntAttdef("marked", {PK_CLASS_face});
    // Static for the same reason as in the copy test: the callback must be a capture-free lambda.
    static std::vector<int> deleted;
    deleted.clear();
    PK_ATTDEF_callback_fns_t fns{};
    fns.delete_fn = [](int owner, int attrib) { deleted.push_back(owner); };
    PK_ATTDEF_register_callbacks(marked, fns);
    PK_ATTDEF_set_callback_flags(marked, PK_ATTDEF_callback_flags_t{0, 0, 1, 0, 0, 0});
    int body = Block(1, 1, 1);
    int face = List(PK_BODY_ask_faces, body)[1];
    SetInt(face, marked, 3);
    int edge = List(PK_BODY_ask_edges, body)[0];
    EXPECT_EQ(PK_ENTITY_delete(1, &face), PK_ERROR_wrong_class);  // topology goes with its body
    EXPECT_EQ(PK_ENTITY_delete(1, &edge), PK_ERROR_wrong_class);
    ASSERT_EQ(PK_ENTITY_delete(1, &body), 0);
    // The callback receives the face's tag exactly once, even though the face is gone by the time
    // the list is checked.
    EXPECT_EQ(deleted, std::vector<int>{face});
}

// Unites block A with a thinner box B that pierces it through. Every face tag of both inputs
// survives in the result, and the tracking records describe each change made.
TEST_F(PkModel, UniteTracksSplitsCreationsAndKeepsUnchangedTags)
{
    int a = Block(1, 1, 1), b = Block(0.5, 2, 0.5, 0.25, -0.5, 0.25);
    std::vector<int> aFaces = List(PK_BODY_ask_faces, a), bFaces = List(PK_BODY_ask_faces, b);
    PK_BODY_boolean_o_t options{1, PK_boolean_unite_c};
    PK_TOPOL_track_r_t tracking;
    ASSERT_EQ(PK_BODY_boolean_2(a, 1, &b, &options, &tracking), 0);
    std::vector<int> faces = List(PK_BODY_ask_faces, a);
    // The count of 16 is A's six faces, B's two end faces, and B's four sides, each left as two
    // pieces outside A.
    ASSERT_EQ(faces.size(), 16u);
    for (int f : aFaces)
        EXPECT_NE(std::find(faces.begin(), faces.end(), f), faces.end()) << f;
    for (int f : bFaces)
        EXPECT_NE(std::find(faces.begin(), faces.end(), f), faces.end()) << f;

    std::map<PK_TOKEN_t, int> kinds;
    int faceSplits = 0;
    // Counts the records by kind. Each split record is also checked to keep its single original's
    // tag as its first product.
    for (int i = 0; i < tracking.n_track_records; ++i) {
        const PK_TOPOL_track_record_t& r = tracking.track_records[i];
        ++kinds[r.track];
        if (r.track == PK_TOPOL_track_split_c) {
            EXPECT_EQ(r.n_original_topols, 1);
            EXPECT_EQ(r.product_topols[0], r.original_topols[0]);
            int cls = 0;
            PK_ENTITY_ask_class(r.original_topols[0], &cls);
            // The bool adds 0 or 1, so only face splits are counted; the other four expected
            // splits are edges.
            faceSplits += cls == PK_CLASS_face;
        }
    }
    EXPECT_EQ(faceSplits, 4);
    EXPECT_GT(kinds[PK_TOPOL_track_create_c], 0);   // the new intersection edges
    EXPECT_GT(kinds[PK_TOPOL_track_derive_c], 0);   // A's two pierced faces
    EXPECT_EQ(kinds[PK_TOPOL_track_delete_c], 0);   // every old piece lives on somewhere
    EXPECT_EQ(kinds[PK_TOPOL_track_split_c], 8);    // B's four sides and four long edges
    // Freeing the records resets the count to zero, so the struct cannot be walked again
    // afterwards.
    PK_TOPOL_track_r_f(&tracking);
    EXPECT_EQ(tracking.n_track_records, 0);

    EXPECT_EQ(Faults(a), 0);
}

// Unites A with two tools: one overlapping it by half and one three units away. The result falls
// into two bodies. A keeps its tag for the joined piece, the far tool answers under its own tag,
// and the overlapping tool is consumed.
TEST_F(PkModel, AUniteThatFallsApartAnswersABodyPerPieceUnderItsTags)
{
    int a = Block(1, 1, 1), apart = Block(1, 1, 1, 3, 0, 0), overlapping = Block(1, 1, 1, 0.5, 0, 0);
    std::vector<int> apartFaces = List(PK_BODY_ask_faces, apart);
    const int tools[2] = {apart, overlapping};
    PK_BODY_boolean_o_t options{17, PK_boolean_unite_c, 1e-5};
    PK_TOPOL_track_r_t tracking;
    PK_boolean_r_t results;
    ASSERT_EQ(PK_BODY_boolean_2(a, 2, tools, &options, &tracking, &results), 0);
    ASSERT_EQ(results.n_bodies, 2);
    EXPECT_EQ(results.bodies[0], a);
    EXPECT_EQ(results.bodies[1], apart);
    PK_boolean_r_f(&results);
    EXPECT_EQ(results.n_bodies, 0);
    EXPECT_EQ(results.bodies, nullptr);
    PK_LOGICAL_t is = 1;
    PK_ENTITY_is(overlapping, &is);
    EXPECT_FALSE(is);
    // A joined with a unit cube shifted by 0.5 covers 1 + 0.5 = 1.5, while the far cube stays at
    // 1.0. Each body answers two regions.
    const std::pair<int, double> expected[] = {{a, 1.5}, {apart, 1.0}};
    for (auto [body, volume] : expected) {
        double v = 0;
        PK_TOPOL_eval_mass_props(body, &v);
        EXPECT_NEAR(v, volume, 1e-9 * volume) << body;
        EXPECT_EQ(List(PK_BODY_ask_regions, body).size(), 2u) << body;
    }
    // The far body keeps the same face tags in the same order, and none of them appears among the
    // tracked originals, so that piece produced no records.
    EXPECT_EQ(List(PK_BODY_ask_faces, apart), apartFaces);
    for (int i = 0; i < tracking.n_track_records; ++i)
        for (int j = 0; j < tracking.track_records[i].n_original_topols; ++j)
            EXPECT_EQ(std::count(apartFaces.begin(), apartFaces.end(), tracking.track_records[i].original_topols[j]), 0);
    PK_TOPOL_track_r_f(&tracking);
}

// A NaN tolerance and an infinite tolerance are both refused with bad_value before anything
// changes: A keeps its faces and B still exists.
TEST_F(PkModel, AUniteRefusesAToleranceThatIsNoNumberAndLeavesTheBodies)
{
    int a = Block(1, 1, 1), b = Block(1, 1, 1, 0.5, 0, 0);
    std::vector<int> faces = List(PK_BODY_ask_faces, a);
    // Each tolerance gets its own call, so each refusal is checked on its own.
    for (double tolerance : {std::nan(""), HUGE_VAL}) {
        PK_BODY_boolean_o_t options{17, PK_boolean_unite_c, tolerance};
        EXPECT_EQ(PK_BODY_boolean_2(a, 1, &b, &options, nullptr), PK_ERROR_bad_value) << tolerance;
    }
    EXPECT_EQ(List(PK_BODY_ask_faces, a), faces);
    PK_LOGICAL_t is = 0;
    PK_ENTITY_is(b, &is);
    EXPECT_TRUE(is);
}

// A block's first face has one loop of four edges on a plane surface. Asking for the surface twice
// answers the same tag rather than a new one each time, and the block has eight vertices and is a
// solid.
TEST_F(PkModel, LoopsAndEdgesOfAFace)
{
    int body = Block(1, 2, 3);
    int face = List(PK_BODY_ask_faces, body)[0];
    std::vector<int> loops = List(PK_FACE_ask_loops, face);
    ASSERT_EQ(loops.size(), 1u);
    std::vector<int> edges = List(PK_LOOP_ask_edges, loops[0]);
    EXPECT_EQ(edges.size(), 4u);
    int surf = 0, cls = 0;
    ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    PK_ENTITY_ask_class(surf, &cls);
    EXPECT_EQ(cls, PK_CLASS_plane);
    int again = 0;
    PK_FACE_ask_surf(face, &again);
    EXPECT_EQ(again, surf);
    EXPECT_EQ(List(PK_BODY_ask_vertices, body).size(), 8u);
    PK_TOKEN_t type = 0;
    PK_BODY_ask_type(body, &type);
    EXPECT_EQ(type, PK_BODY_type_solid_c);
}

// A rational B-curve of three vertices with four coordinates each comes back within 1e-15. A NaN
// vertex, too few knot multiplicities and decreasing knots are refused, and so is a line whose
// axis is not unit length.
TEST_F(PkModel, BCurvesRoundTripAndRefuseBadRecords)
{
    double vertices[] = {0, 0, 0, 1, 1, 1, 0, 0.5, 2, 0, 0, 1};  // rational, middle weight 0.5
    int mult[] = {3, 3};
    double knots[] = {0, 1};
    PK_BCURVE_sf_t sf{2, 3, 4, 1, vertices, PK_BCURVE_form_unset_c, 2, mult, knots,
                      PK_knot_unset_c, 0, 0, PK_self_intersect_unset_c};
    int curve = 0;
    ASSERT_EQ(PK_BCURVE_create(&sf, &curve), 0);
    PK_BCURVE_sf_t back;
    ASSERT_EQ(PK_BCURVE_ask(curve, &back), 0);
    EXPECT_EQ(back.vertex_dim, 4);
    // 12 values = three vertices times vertex_dim 4, the weight being each vertex's fourth
    // coordinate.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(back.vertex[i], vertices[i], 1e-15) << i;
    // The ask allocates the vertex, knot and multiplicity arrays for the caller, so all three are
    // freed.
    PK_MEMORY_free(back.vertex);
    PK_MEMORY_free(back.knot);
    PK_MEMORY_free(back.knot_mult);

    vertices[4] = NAN;
    EXPECT_EQ(PK_BCURVE_create(&sf, &curve), PK_ERROR_bad_value);
    // Each bad value is undone before the next case, so every refusal has a single cause.
    vertices[4] = 1;
    int badMult[] = {3, 2};  // too few knots for three vertices
    sf.knot_mult = badMult;
    EXPECT_EQ(PK_BCURVE_create(&sf, &curve), PK_ERROR_geometry_failed);
    double unordered[] = {1, 0};
    // The multiplicities are restored so that only the knot order is wrong in this case.
    sf.knot_mult = mult;
    sf.knot = unordered;
    EXPECT_EQ(PK_BCURVE_create(&sf, &curve), PK_ERROR_bad_value);

    PK_LINE_sf_t line{{{0, 0, 0}}, {{1, 1, 0}}};  // axis not of unit length
    EXPECT_EQ(PK_LINE_create(&line, &curve), PK_ERROR_bad_value);
}

}  // namespace

// A copy with default options, or with null options, gives a new tag whose volume matches the 2 x
// 1 x 1 source. Refusals follow: a zero or unknown tag answers not_a_tag and clears the answer, a
// null answer pointer gives bad_value, and so does an options version of 0.
TEST_F(PkModel, CopyWithOptionsGivesAnEqualBodyAndRefusesWhatIsNoEntity)
{
    int body = Block(2, 1, 1);
    PK_ENTITY_copy_o_t options;
    // The _m macro fills the options with their defaults, including the version that the last call
    // below sets to 0.
    PK_ENTITY_copy_o_m(options);
    int copy = 0;
    ASSERT_EQ(PK_ENTITY_copy_2(body, &options, &copy), PK_ERROR_no_errors);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, body);
    double volume = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(copy, &volume), 0);
    EXPECT_NEAR(volume, 2.0, 1e-9);
    EXPECT_EQ(PK_ENTITY_copy_2(body, nullptr, &copy), PK_ERROR_no_errors);

    const struct {
        int entity;
        bool withAnswer;
        PK_ERROR_code_t error;
    } refused[] = {{0, true, PK_ERROR_not_a_tag}, {999999, true, PK_ERROR_not_a_tag}, {body, false, PK_ERROR_bad_value}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.entity);
        // Preset to 77 so the check below sees the call actively wrote 0 rather than leaving the
        // answer untouched.
        copy = 77;
        EXPECT_EQ(PK_ENTITY_copy_2(c.entity, nullptr, c.withAnswer ? &copy : nullptr), c.error);
        if (c.withAnswer)
            EXPECT_EQ(copy, 0);
    }
    options.o_t_version = 0;
    EXPECT_EQ(PK_ENTITY_copy_2(body, &options, &copy), PK_ERROR_bad_value);
}
