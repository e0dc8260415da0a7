// Feature ids: new ids from a leaf, unique again after copies, carried through a unite and
// through hand-made tracking records, kept for deleted entities while tracking is on.
#include <algorithm>
#include <cstring>
#include <map>

#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsTestSession.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"

namespace {

using KglpsFID = kglpsSessionTest;

// Reads an entity's feature id. When GetEntityFID finds none, the default-constructed id comes
// back, which the tests check with IsEmpty.
kglFeatureID FID(int entity)
{
    kglFeatureID id;
    kglpsUtils::GetEntityFID(entity, id);
    return id;
}

// The id a leaf gives its entities: the first 16 bytes of the leaf's guid, read as four 32-bit
// words, followed by the entity's number.
kglFeatureID LeafId(const kglLeaf& leaf, uint32_t number)
{
    uint32_t words[4];
    std::memcpy(words, &leaf.guid, sizeof words);
    return kglFeatureID{words[0], words[1], words[2], words[3], number};
}

int SurfOf(int face)
{
    int surf = 0;
    PK_FACE_ask_surf(face, &surf);
    return surf;
}

// Only the edge's curve is asked for; the other outputs are passed as null.
int CurveOf(int edge)
{
    int curve = 0;
    PK_EDGE_ask_geometry(edge, 0, &curve, nullptr, nullptr);
    return curve;
}

// Bodies that the NURBS data receive from model files or make for display go through this.
TEST_F(KglpsFID, TheStartedBridgeGivesTheNurbsDatasBodiesTheirIds)
{
    // kglRealizeBodies goes through the bridge the session started. For one box it returns 1, and
    // the first face gets number 12, the same numbering RealizeBodiesFID gives in the next test.
    kglLeaf leaf;
    int box = Block(1, 1, 1);
    ASSERT_EQ(kglRealizeBodies(&box, 1, &leaf), 1);
    EXPECT_EQ(FID(List(PK_BODY_ask_faces, box)[0]), LeafId(leaf, 12));
}

TEST_F(KglpsFID, BoxOfALeafNumbersEdgesThenFaces)
{
    kglLeaf leaf;
    int box = Block(1, 1, 1);
    // Numbers run over the edges first, in the order the body lists them, then over the faces. A
    // box's 12 edges take 0 to 11 and its 6 faces take 12 to 17. The curve or surface under each
    // edge and face gets the same id as its topology.
    ASSERT_EQ(kglpsUtils::RealizeBodiesFID(&box, 1, &leaf), 1);
    std::vector<int> edges = List(PK_BODY_ask_edges, box), faces = List(PK_BODY_ask_faces, box);
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(FID(edges[i]), LeafId(leaf, uint32_t(i)));
        EXPECT_EQ(FID(CurveOf(edges[i])), LeafId(leaf, uint32_t(i)));
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(FID(faces[i]), LeafId(leaf, uint32_t(12 + i)));
        EXPECT_EQ(FID(SurfOf(faces[i])), LeafId(leaf, uint32_t(12 + i)));
    }
    // FindEntity searches the body for an entity of the given type carrying the id. A face id is
    // found as a face and an edge id as an edge. Type 3 finds nothing for a face id, and an id no
    // entity carries gives 0.
    EXPECT_EQ(kglpsUtils::FindEntity(box, kglEntityFace, FID(faces[3])), faces[3]);
    EXPECT_EQ(kglpsUtils::FindEntity(box, kglEntityEdge, FID(edges[5])), edges[5]);
    EXPECT_EQ(kglpsUtils::FindEntity(box, kglEntityType(3), FID(faces[3])), 0);
    EXPECT_EQ(kglpsUtils::FindEntity(box, kglEntityFace, kglFeatureID{7}), 0);

    // Entities that have ids keep them; the number still advances.
    ASSERT_EQ(kglpsUtils::RealizeBodiesFID(&box, 1, &leaf), 1);
    EXPECT_EQ(FID(faces[0]), LeafId(leaf, 12));
}

TEST_F(KglpsFID, CopiesShareIdsUntilRealizedAgain)
{
    kglLeaf leaf;
    // The second slot is filled by the copy.
    int bodies[2] = {Block(1, 1, 1), 0};
    kglpsUtils::RealizeBodiesFID(bodies, 1, &leaf);
    ASSERT_EQ(PK_ENTITY_copy(bodies[0], &bodies[1]), 0);
    std::vector<int> mine = List(PK_BODY_ask_faces, bodies[0]), theirs = List(PK_BODY_ask_faces, bodies[1]);
    ASSERT_EQ(theirs.size(), 6u);
    // A copy carries exactly the ids of the original on its faces and their surfaces.
    EXPECT_EQ(FID(theirs[2]), FID(mine[2]));
    EXPECT_EQ(FID(SurfOf(theirs[2])), FID(mine[2]));
    kglFeatureID x = FID(mine[2]);

    // Realizing both bodies again makes the shared ids unique by appending a number to each. The
    // test expects 0 on the original and 2 on the copy, and first asserts that the original's face
    // has the lower tag, so the pairing below holds.
    ASSERT_EQ(kglpsUtils::RealizeBodiesFID(bodies, 2, &leaf), 1);
    ASSERT_LT(mine[2], theirs[2]);
    kglFeatureID x0 = x, x2 = x;
    x0.Append(0);
    x2.Append(2);
    EXPECT_EQ(FID(mine[2]), x0);
    EXPECT_EQ(FID(SurfOf(mine[2])), x0);
    EXPECT_EQ(FID(theirs[2]), x2);
    EXPECT_EQ(FID(SurfOf(theirs[2])), x2);
}

TEST_F(KglpsFID, UniteKeepsIdsAndSplitsCarryThem)
{
    kglLeaf leaf;
    // B is thinner than A and passes through it in y. The unite adds only B's two ends outside A:
    // 1 + 0.5·2·0.5 − 0.5·1·0.5 = 1.25, the volume checked below.
    int a = Block(1, 1, 1), b = Block(0.5, 2, 0.5, 0.25, -0.5, 0.25);
    int both[2] = {a, b};
    kglpsUtils::RealizeBodiesFID(both, 2, &leaf);
    // The ids of both bodies' faces are recorded before the unite, keyed by face tag, so they can
    // be matched against the result afterwards.
    std::map<int, kglFeatureID> before;
    for (int body : both)
        for (int face : List(PK_BODY_ask_faces, body))
            before[face] = FID(face);

    PK_BODY_boolean_o_t options{1, PK_boolean_unite_c};
    PK_TOPOL_track_r_t tracking;
    ASSERT_EQ(PK_BODY_boolean_2(a, 1, &b, &options, &tracking), 0);
    // TrackFID applies the unite's tracking records to the ids. The records are freed only after
    // that.
    kglpsUtils::TrackFID(tracking);
    PK_TOPOL_track_r_f(&tracking);

    std::vector<int> faces = List(PK_BODY_ask_faces, a);
    // A keeps its six faces, B's two end faces survive, and B's four sides are each cut in two by
    // A: 6 + 2 + 8 = 16.
    EXPECT_EQ(faces.size(), 16u);
    double volume = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(a, &volume), 0);
    EXPECT_NEAR(volume, 1.25, 1e-9);
    PK_LOGICAL_t exists = 1;
    PK_ENTITY_is(b, &exists);
    EXPECT_FALSE(exists);

    std::map<kglFeatureID, int> uses;
    for (int face : faces)
        ++uses[FID(face)];
    int kept = 0, split = 0;
    // For each id held before the unite, count how many faces of the result carry it: one face
    // means kept, two faces means split.
    for (const auto& [face, id] : before) {
        int n = uses.count(id) ? uses[id] : 0;
        kept += n == 1;
        split += n == 2;
    }
    EXPECT_EQ(kept, 8);   // A's six, B's two end faces
    EXPECT_EQ(split, 4);  // B's sides, in two pieces each
    // All 16 faces carry one of the 12 ids held before, so the unite made no new id.
    EXPECT_EQ(uses.size(), 12u);
}

TEST_F(KglpsFID, HandMadeRecordsJoinInputsAndCountRepeats)
{
    int box = Block(1, 1, 1);
    std::vector<int> faces = List(PK_BODY_ask_faces, box);
    // Only two faces get ids by hand; the other four start without one.
    kglpsUtils::SetEntityFID(faces[0], kglFeatureID{0xA});
    kglpsUtils::SetEntityFID(faces[1], kglFeatureID{0xB});

    int inputs[2] = {faces[0], faces[1]};
    int three[3] = {faces[2], faces[3], faces[4]};
    int again[1] = {faces[5]};
    int deleted[1] = {faces[2]};
    // Each record lists its inputs and then its outputs. The three records share the same two
    // inputs, which carry 0xA and 0xB.
    PK_TOPOL_track_record_t records[] = {
        {PK_TOPOL_track_create_c, 2, inputs, 3, three},
        {PK_TOPOL_track_split_c, 2, inputs, 1, deleted},  // left to the callbacks
        {PK_TOPOL_track_derive_c, 2, inputs, 1, again},
    };
    PK_TOPOL_track_r_t tracking{3, records};
    // The create record gives every output the inputs' ids joined, with 0x20000001 and 0x20000002
    // appended to the second and third outputs. The derive record's output gets the joined id with
    // 1 appended.
    kglpsUtils::TrackFID(&tracking, 1);
    EXPECT_EQ(FID(faces[2]), (kglFeatureID{0xA, 0xB}));
    EXPECT_EQ(FID(faces[3]), (kglFeatureID{0xA, 0xB, 0x20000001}));
    EXPECT_EQ(FID(faces[4]), (kglFeatureID{0xA, 0xB, 0x20000002}));
    EXPECT_EQ(FID(faces[5]), (kglFeatureID{0xA, 0xB, 1}));

    kglpsFIDSourceMap edges, sources;
    // GetTrackingSourceEntities collects the records' inputs by their ids. No edges are among
    // them, and the two input faces are found under their own ids.
    kglpsUtils::GetTrackingSourceEntities(tracking, &edges, &sources);
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[kglFeatureID{0xA}], faces[0]);

    // A face of another body imitating a source gets the id followed by 0.
    int other = Block(1, 1, 1);
    int imitator = List(PK_BODY_ask_faces, other)[0];
    kglpsUtils::SetEntityFID(imitator, kglFeatureID{0xA});
    kglpsUtils::ForceFIDBasedOnSource(other, edges, sources);
    EXPECT_EQ(FID(imitator), (kglFeatureID{0xA, 0}));
    // Run on the body that holds the real source, the face keeps its plain id.
    kglpsUtils::ForceFIDBasedOnSource(box, edges, sources);
    EXPECT_EQ(FID(faces[0]), kglFeatureID{0xA});
}

TEST_F(KglpsFID, DeletedIdsAreKeptWhileTracking)
{
    kglLeaf leaf;
    int box = Block(1, 1, 1);
    kglpsUtils::RealizeBodiesFID(&box, 1, &leaf);
    int face = List(PK_BODY_ask_faces, box)[0];
    kglFeatureID id = FID(face);
    // While deleted ids are tracked, an id stays readable from the tag of a deleted face. Turning
    // tracking off drops the kept ids, so the same read then gives an empty id.
    kglpsUtils::TrackDeletedFIDs(true);
    ASSERT_EQ(PK_ENTITY_delete(1, &box), 0);
    EXPECT_EQ(FID(face), id);
    kglpsUtils::TrackDeletedFIDs(false);
    EXPECT_TRUE(FID(face).IsEmpty());

    int other = Block(1, 1, 1);
    kglpsUtils::RealizeBodiesFID(&other, 1, &leaf);
    // This box is deleted while tracking is off, so its ids are not kept. Turning tracking on
    // afterwards brings nothing back, and a face of a newly made block reads no id.
    kglpsUtils::TrackDeletedFIDs(false);
    ASSERT_EQ(PK_ENTITY_delete(1, &other), 0);
    kglpsUtils::TrackDeletedFIDs(true);
    EXPECT_TRUE(FID(List(PK_BODY_ask_faces, Block(1, 1, 1))[0]).IsEmpty());
    // Tracking is left off when the test ends.
    kglpsUtils::TrackDeletedFIDs(false);
}

TEST_F(KglpsFID, RemoveFIDsClearsThePart)
{
    kglLeaf leaf;
    int box = Block(1, 1, 1);
    kglpsUtils::RealizeBodiesFID(&box, 1, &leaf);
    // RemoveFIDs returns 1 for the box and strips the id from every face; called with tag 0, it
    // also returns 1.
    EXPECT_EQ(kglpsUtils::RemoveFIDs(box), 1);
    for (int face : List(PK_BODY_ask_faces, box))
        EXPECT_TRUE(FID(face).IsEmpty());
    EXPECT_EQ(kglpsUtils::RemoveFIDs(0), 1);
    // The ids are stored in an attribute of this fixed name.
    EXPECT_STREQ(kglpsUtils::GetFIDAttributeName(), "BRENNIC/QM/FID");
}

TEST_F(KglpsFID, SessionRestartRealizesTheDefinitionAnew)
{
    kglLeaf leaf;
    int box = Block(1, 1, 1);
    kglpsUtils::RealizeBodiesFID(&box, 1, &leaf);
    // After the session is stopped and started, the same leaf numbers a new box's faces from the
    // start again, so the first face gets 12 once more.
    kglpsSession::Stop();
    ASSERT_TRUE(kglpsSession::Start(nullptr));
    box = Block(1, 1, 1);
    ASSERT_EQ(kglpsUtils::RealizeBodiesFID(&box, 1, &leaf), 1);
    EXPECT_EQ(FID(List(PK_BODY_ask_faces, box)[0]), LeafId(leaf, 12));
}

// Words compare as unsigned, so 0x80000000 sorts after 1. An id sorts before any longer id it is a
// prefix of. Equal ids are not less than each other.
TEST(KglFeatureID, OrderIsUnsignedAndPrefixFirst)
{
    EXPECT_LT(kglFeatureID{1}, kglFeatureID{0x80000000});
    EXPECT_LT(kglFeatureID{1}, (kglFeatureID{1, 0}));
    EXPECT_FALSE(kglFeatureID{} < kglFeatureID{});
    EXPECT_EQ((kglFeatureID{1, 2}), (kglFeatureID{1, 2}));
    EXPECT_NE((kglFeatureID{1, 2}), (kglFeatureID{1}));
}

}  // namespace
