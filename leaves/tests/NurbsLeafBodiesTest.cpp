// The solid-kernel bodies of the NURBS curve and surface kinds: export, the kept bodies and their
// partition, copies, import, the bodies of one face or edge, the exporter asking a surface leaf
// for its own bodies, and what the failing paths leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/kglMatrix44.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/testing/kglpsTestBridge.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "leaves/tests/kglBridgeKernelSession.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglHostService.h"
#include "scene/kglMain.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/tests/kglLeafKindFixture.h"

namespace {


kglFeatureID IdOf(int entity)
{
    kglFeatureID id;
    // An entity with no id attribute is not checked here; the id is returned as read.
    kglpsUtils::GetEntityFID(entity, id);
    return id;
}

int CurrentPartition()
{
    int partition = 0;
    // The call's status is ignored; on failure the answer stays 0.
    PK_SESSION_ask_curr_partition(&partition);
    return partition;
}

// Owns a counted array the kernels hand out.
struct Handed {
    // The array the kernel hands out is counted: element 0 holds the count and the tags follow. A
    // null answer means no bodies.
    explicit Handed(intptr_t answer) : bodies(reinterpret_cast<int32_t*>(answer)) {}
    // Copying is deleted so the array is released exactly once.
    ~Handed() { kglFreePKEntities(bodies); }
    Handed(const Handed&) = delete;
    Handed& operator=(const Handed&) = delete;
    int Count() const { return bodies ? bodies[0] : 0; }
    // Skips the count, so index 0 names the first tag.
    int operator[](int i) const { return bodies[i + 1]; }
    int32_t* bodies;
};

// A session with the program's partition, and the program's exporter and importer in the
// object factory as the program makes them: leaves export in their own frame.
class NurbsLeafBodiesTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        kglLeafKindTest::SetUp();
        // Registers the program's host services with the plugin before the bridge is built, since
        // the bridge's objects use them.
        kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&Resolver), 0);
        bridge.emplace();
        // The scratch partition stands in for a caller's own partition; each test makes it current
        // itself.
        PK_PARTITION_create_empty(&scratch);
    }
    void TearDown() override
    {
        // The world is reset first, so the leaves release their bodies while the host and bridge
        // still exist.
        world.Reset();
        // A host of -2 with 0 unregisters the resolver set in SetUp.
        kglpsPluginProc(-2, 0, 0);  // other tests start without a host
        bridge.reset();
        kglLeafKindTest::TearDown();
    }

    // The program's host services behind the bridge, as the program hands them over.
    static void* Resolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }
    kglLeaf* CurveLeaf()
    {
        kglLeaf* leaf = AddLeaf(kCurveKind);
        // A straight two-point curve along x from 0 to 1, of order 2 with the clamped knots
        // 0,0,1,1.
        DataOf<kglLKLD_NurbsCurve>(leaf).Append(kglNewTestCurve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}, 2));
        return leaf;
    }
    kglLeaf* SurfaceLeaf()
    {
        kglLeaf* leaf = AddLeaf(kSurfKind);
        DataOf<kglLKLD_NurbsSurf>(leaf).mshpSurfs.Append(UnitPlaneDesc().release());
        return leaf;
    }
    kglLeaf* LeafOfKind(int kind) { return kind == kCurveKind ? CurveLeaf() : SurfaceLeaf(); }
    static int32_t* Cache(kglLeaf* leaf)
    {
        // Picks the kept-body array by the leaf's kind; both kinds keep a counted array or
        // nullptr.
        return leaf->SendKernel(LK_MSG_GET_KIND) == kCurveKind ? DataOf<kglLKLD_NurbsCurve>(leaf).pPKBodies
                                                                : DataOf<kglLKLD_NurbsSurf>(leaf).pPKBodies;
    }
    static int BodiesIn(int partition) { return int(kglpsAskList(PK_PARTITION_ask_bodies, partition).size()); }
    int ProgramBodies() const { return BodiesIn(kglGetMain()->partition); }
    // Every face and edge of the body carries an id that starts with the leaf's guid.
    static void ExpectLeafIds(int body, kglLeaf* leaf)
    {
        // The guid is read as four 32-bit words, and each id must begin with exactly those four.
        const auto* guid = reinterpret_cast<const uint32_t*>(leaf->Send(NODE_MSG_GUID_PTR));
        ASSERT_NE(guid, nullptr);
        std::vector<int> entities = kglpsAskList(PK_BODY_ask_faces, body);
        for (int edge : kglpsAskList(PK_BODY_ask_edges, body))
            entities.push_back(edge);
        ASSERT_FALSE(entities.empty());
        for (int entity : entities) {
            const kglFeatureID id = IdOf(entity);
            // At least five entries: the four guid words and at least one more of the leaf's own.
            ASSERT_GE(id.GetCount(), 5u) << entity;
            for (uint32_t i = 0; i < 4; i++)
                EXPECT_EQ(id[i], guid[i]) << entity;
        }
    }
    // The low x of the body's box (the kernel widens boxes by its precision).
    static double LowX(int body)
    {
        PK_BOX_t box{};
        EXPECT_EQ(PK_TOPOL_find_box(body, &box), 0);
        // A tolerance of 1e-6 in the checks covers the kernel's widened boxes.
        return box.coord[0];
    }

    kglBridgeKernelSession session;  // first: the bridge's objects work inside it
    std::optional<kglpsTestBridge> bridge;
    int scratch = 0;  // a partition of the caller's, current while the kernels are asked
};

class NurbsLeafBodiesKindTest : public NurbsLeafBodiesTest, public ::testing::WithParamInterface<int> {};

TEST_P(NurbsLeafBodiesKindTest, AnExportLeavesTheProgramPartitionCurrentAndMovesTheBodies)
{
    kglLeaf* leaf = LeafOfKind(GetParam());
    PK_PARTITION_set_current(scratch);
    kglMatrix44 shift;
    shift.m[12] = 5;
    // The shift moves the exported body to x = 5, and the tolerance pointer is null.
    Handed bodies(leaf->SendKernel(LK_MSG_EXPORT_PK, &shift, nullptr));
    ASSERT_EQ(bodies.Count(), 1);
    // An export leaves the program's partition current; the scratch partition is not restored.
    EXPECT_EQ(CurrentPartition(), kglGetMain()->partition);
    EXPECT_EQ(ProgramBodies(), 1);
    EXPECT_NEAR(LowX(bodies[0]), 5, 1e-6);
    // The export makes a fresh body for the caller; the leaf still keeps nothing.
    EXPECT_EQ(Cache(leaf), nullptr) << "an export is the caller's, never kept";
}

TEST_P(NurbsLeafBodiesKindTest, EnsuredBodiesCarryTheLeafsIdsInTheProgramPartition)
{
    kglLeaf* leaf = LeafOfKind(GetParam());
    PK_PARTITION_set_current(scratch);
    // Unlike an export, ensuring bodies switches back to the caller's partition afterwards.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_ENSURE_PK_BODIES, 1), 0);
    EXPECT_EQ(CurrentPartition(), scratch);
    ASSERT_NE(Cache(leaf), nullptr);
    ASSERT_EQ(Cache(leaf)[0], 1);
    EXPECT_EQ(ProgramBodies(), 1);
    ExpectLeafIds(Cache(leaf)[1], leaf);
    const int kept = Cache(leaf)[1];
    // A second call with bodies already kept leaves the same tag in place.
    leaf->SendKernel(LK_MSG_ENSURE_PK_BODIES, 1);
    EXPECT_EQ(Cache(leaf)[1], kept) << "kept bodies are not made again";
}

TEST_P(NurbsLeafBodiesKindTest, HandedOutBodiesAreMovedCopiesInTheCallersPartition)
{
    kglLeaf* leaf = LeafOfKind(GetParam());
    PK_PARTITION_set_current(scratch);
    kglMatrix44 shift;
    shift.m[12] = -3;
    Handed copies(leaf->SendKernel(LK_MSG_GET_PK_BODIES, &shift));
    ASSERT_EQ(copies.Count(), 1);
    ASSERT_NE(Cache(leaf), nullptr);
    // The leaf keeps an unmoved body in the program's partition, and the moved copy goes to the
    // caller's partition.
    EXPECT_NE(copies[0], Cache(leaf)[1]);
    EXPECT_NEAR(LowX(copies[0]), -3, 1e-6);
    EXPECT_NEAR(LowX(Cache(leaf)[1]), 0, 1e-6);
    EXPECT_EQ(BodiesIn(scratch), 1);
    EXPECT_EQ(ProgramBodies(), 1);
}

// The paths that fail make no body that stays, in the program's partition or the caller's, and
// leave the caller's partition current wherever the kernel restores it.
TEST_P(NurbsLeafBodiesKindTest, FailingPathsLeaveNoBodyBehind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    kglMatrix44 sheared;
    sheared.m[4] = 0.5;
    kglMatrix44 notANumber;
    notANumber.m[12] = nan;
    struct Case {
        const char* what;
        uint32_t message;
        const kglMatrix44* matrix;
        const char* refused;  // the kernel call made to fail, or null
        bool noExporter;
        const double* tolerance = nullptr;
    };
    const Case cases[] = {
        {"export without the program's exporter", LK_MSG_EXPORT_PK, nullptr, nullptr, true},
        {"export moved by a shear", LK_MSG_EXPORT_PK, &sheared, nullptr, false},
        {"export moved by NaN", LK_MSG_EXPORT_PK, &notANumber, nullptr, false},
        {"export whose move is refused", LK_MSG_EXPORT_PK, nullptr, "PK_BODY_transform", false},
        {"export with a NaN tolerance", LK_MSG_EXPORT_PK, nullptr, nullptr, false, &nan},
        {"copies without the program's exporter", LK_MSG_GET_PK_BODIES, nullptr, nullptr, true},
        {"copies whose move is refused", LK_MSG_GET_PK_BODIES, &notANumber, nullptr, false},
    };
    kglMatrix44 identity;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kglLeaf* leaf = LeafOfKind(GetParam());
        kglGetMain()->psExport = c.noExporter ? nullptr : bridge->exporter.get();
        // Cases with a refused kernel call pass the identity matrix; the others pass their own,
        // which may be null.
        const kglMatrix44* matrix = c.refused ? &identity : c.matrix;
        if (c.refused)
            PK_TEST_fail_next(c.refused, PK_ERROR_bad_value);
        PK_PARTITION_set_current(scratch);
        const int before = ProgramBodies();
        // The third argument is the tolerance, which is null except in the NaN case.
        EXPECT_EQ(leaf->SendKernel(c.message, matrix, c.tolerance), 0);
        // A failing path may still have made the leaf's own kept bodies, which are allowed in the
        // program's partition.
        const int kept = Cache(leaf) ? Cache(leaf)[0] : 0;
        EXPECT_EQ(ProgramBodies(), before + kept);
        EXPECT_EQ(BodiesIn(scratch), 0);
        // Exports leave the program's partition current, so only the other messages are checked
        // for restoring the caller's.
        if (c.message != LK_MSG_EXPORT_PK) {
            EXPECT_EQ(CurrentPartition(), scratch);
        }
        // Dropping every cache must bring the program's partition back to its count before the
        // case.
        leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
        EXPECT_EQ(ProgramBodies(), before);
    }
}

TEST_P(NurbsLeafBodiesKindTest, SetBodiesKeepsCopiesWithTheLeafsIds)
{
    kglLeaf* leaf = LeafOfKind(GetParam());
    int block = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 2, 3, nullptr, &block), 0);
    PK_PARTITION_set_current(scratch);
    // The leaf keeps copies of the given bodies, never the bodies themselves, and returns 0.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_SET_PK_BODIES, &block, 1), 0);
    EXPECT_EQ(CurrentPartition(), scratch);
    ASSERT_NE(Cache(leaf), nullptr);
    EXPECT_NE(Cache(leaf)[1], block);
    ExpectLeafIds(Cache(leaf)[1], leaf);
    // Handing over no bodies clears the kept ones; the block given earlier stays where it was.
    leaf->SendKernel(LK_MSG_SET_PK_BODIES, nullptr, 0);
    EXPECT_EQ(Cache(leaf), nullptr);
    EXPECT_EQ(ProgramBodies(), 1) << "only the block given";
}

// A leaf kind asked for its own bodies while its export runs answers none: an exporter that
// takes the kinds' own bodies no longer asks for them without end.
TEST_P(NurbsLeafBodiesKindTest, AnExporterThatAsksForTheKindsOwnBodiesGetsNoneWhileItExports)
{
    kglLeaf* leaf = LeafOfKind(GetParam());
    kglpsExportOptions own;
    own.UseLocalCoords = 1;
    // With bodies from descriptions turned off, the exporter asks each leaf kind for its own
    // bodies, which is what the kind itself is doing.
    own.CreateBodiesFromDescs = 0;
    kglpsExport fromKinds(own);
    kglGetMain()->psExport = &fromKinds;
    PK_PARTITION_set_current(scratch);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_EXPORT_PK, nullptr, nullptr), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_PK_BODIES, nullptr), 0);
    EXPECT_EQ(Cache(leaf), nullptr);
    EXPECT_EQ(ProgramBodies(), 0);
    EXPECT_EQ(BodiesIn(scratch), 0);
    // Restores the bridge's exporter, so later tests do not use the local one after it has gone.
    kglGetMain()->psExport = bridge->exporter.get();
}

INSTANTIATE_TEST_SUITE_P(Kinds, NurbsLeafBodiesKindTest, ::testing::Values(kCurveKind, kSurfKind),
                         [](const auto& info) { return info.param == kCurveKind ? "Curve" : "Surface"; });

TEST_F(NurbsLeafBodiesTest, TheSurfacesExportCarriesTheLeafsIds)
{
    kglLeaf* leaf = SurfaceLeaf();
    Handed bodies(leaf->SendKernel(LK_MSG_EXPORT_PK, nullptr, nullptr));
    ASSERT_EQ(bodies.Count(), 1);
    EXPECT_EQ(kglTestKernelSession::Faces(bodies[0]), 1);
    ExpectLeafIds(bodies[0], leaf);
}

TEST_F(NurbsLeafBodiesTest, TheSurfacesCheckFlagHoldsForItsExportOnly)
{
    kglLeaf* leaf = SurfaceLeaf();
    for (int previous : {0, 1}) {
        // Sets the exporter's check flag to a known value before the leaf asks with the opposite
        // one.
        bridge->exporter->SetCheckGeomBody(previous);
        leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
        EXPECT_EQ(leaf->SendKernel(LK_MSG_ENSURE_PK_BODIES, !previous), 0);
        EXPECT_NE(Cache(leaf), nullptr);
        // The flag given with the message applies only while the leaf's own export runs;
        // afterwards the earlier value is back.
        EXPECT_EQ(bridge->exporter->GetCheckGeomBody(), previous);
    }
    Handed copies(leaf->SendKernel(LK_MSG_GET_PK_BODIES, nullptr));
    // Bodies were already kept, so handing out copies leaves the flag at the loop's last value of
    // 1.
    EXPECT_EQ(bridge->exporter->GetCheckGeomBody(), 1);
}

// A face (kind 1) or edge (kind 2) named by its feature id becomes a body of its own carrying
// the id; curves serve edges only.
TEST_F(NurbsLeafBodiesTest, AFeatureIdPicksOneFaceOrEdgeOutOfTheBodies)
{
    struct Case {
        int kind;      // of the leaf
        int32_t nKind; // of the reference
        bool found;
    };
    // Surfaces answer for faces and edges, curves only for edges, and an entity kind of 3 matches
    // nothing.
    const Case cases[] = {{kSurfKind, 1, true}, {kSurfKind, 2, true}, {kCurveKind, 2, true},
                          {kCurveKind, 1, false}, {kSurfKind, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "leaf kind " << c.kind << ", entity kind " << c.nKind);
        kglLeaf* leaf = LeafOfKind(c.kind);
        leaf->SendKernel(LK_MSG_ENSURE_PK_BODIES, 1);
        ASSERT_NE(Cache(leaf), nullptr);
        const int body = Cache(leaf)[1];
        std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, body);
        // A curve has no faces, so its kind 1 case uses an edge's id with kind 1, which must not
        // match.
        const int entity = c.nKind == 1 && !faces.empty() ? faces[0] : kglpsAskList(PK_BODY_ask_edges, body).back();
        const kglFeatureID id = IdOf(entity);
        // The reference carries the entity kind and points at the id; its first field is 0 in
        // every case here.
        const kglFeatureRef ref{0, c.nKind, &id};
        kglMatrix44 shift;
        shift.m[12] = 2;
        PK_PARTITION_set_current(scratch);
        Handed picked(leaf->SendKernel(LK_MSG_PK_BODY_OF_FID, &ref, &shift));
        if (!c.found) {
            EXPECT_EQ(picked.bodies, nullptr);
            EXPECT_EQ(BodiesIn(scratch), 0);
            continue;
        }
        ASSERT_EQ(picked.Count(), 1);
        EXPECT_EQ(BodiesIn(scratch), 1);
        const std::vector<int> own = kglpsAskList(c.nKind == 1 ? PK_BODY_ask_faces : PK_BODY_ask_edges, picked[0]);
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(IdOf(own[0]), id);
        EXPECT_EQ(kglTestKernelSession::Faces(picked[0]), c.nKind == 1 ? 1 : 0);
        // The picked body must lie 2 to the right of where the entity itself starts in x.
        EXPECT_NEAR(LowX(picked[0]), 2 + LowX(entity), 1e-6);
    }
}

TEST_F(NurbsLeafBodiesTest, AFeatureIdOfKindZeroOrOfNothingPicksNothing)
{
    kglLeaf* leaf = SurfaceLeaf();
    const kglFeatureID empty, unknown{1, 2, 3, 4, 99};
    // A reference that names nothing does not even make the bodies to look in.
    const kglFeatureRef nothing[] = {{0, 0, &unknown}, {0, 1, &empty}, {0, 1, nullptr}};
    // A null reference answers 0 as well.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_PK_BODY_OF_FID, nullptr, nullptr), 0);
    for (const kglFeatureRef& ref : nothing)
        EXPECT_EQ(leaf->SendKernel(LK_MSG_PK_BODY_OF_FID, &ref, nullptr), 0) << ref.nKind;
    EXPECT_EQ(Cache(leaf), nullptr);
    // A kind of 1 or 2 with an unknown id is looked up, which builds the kept bodies, but finds
    // nothing.
    for (const kglFeatureRef& ref : {kglFeatureRef{0, 1, &unknown}, kglFeatureRef{0, 2, &unknown}})
        EXPECT_EQ(leaf->SendKernel(LK_MSG_PK_BODY_OF_FID, &ref, nullptr), 0) << ref.nKind;
    EXPECT_NE(Cache(leaf), nullptr);
    EXPECT_EQ(ProgramBodies(), 1);
}

TEST_F(NurbsLeafBodiesTest, AFaceWhoseSheetIsRefusedGivesNothing)
{
    kglLeaf* leaf = SurfaceLeaf();
    leaf->SendKernel(LK_MSG_ENSURE_PK_BODIES, 1);
    ASSERT_NE(Cache(leaf), nullptr);
    const kglFeatureID id = IdOf(kglpsAskList(PK_BODY_ask_faces, Cache(leaf)[1])[0]);
    const kglFeatureRef ref{0, 1, &id};
    PK_PARTITION_set_current(scratch);
    // Only the next sheet-making call fails; the sheared call below has no injected failure and
    // must be refused by the shear itself.
    PK_TEST_fail_next("PK_FACE_make_sheet_body", PK_ERROR_bad_value);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_PK_BODY_OF_FID, &ref, nullptr), 0);
    kglMatrix44 sheared;
    sheared.m[4] = 0.5;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_PK_BODY_OF_FID, &ref, &sheared), 0);
    // Neither refusal leaves a body in the caller's partition, and only the kept body remains in
    // the program's.
    EXPECT_EQ(BodiesIn(scratch), 0);
    EXPECT_EQ(ProgramBodies(), 1);
}

TEST_F(NurbsLeafBodiesTest, ImportedBodiesRebuildTheCurvesAndAreKeptUnlessOffsetsArePending)
{
    kglLeaf* source = CurveLeaf();
    // The curve leaf's export gives the wire body imported below; it stays in scope for both
    // rounds.
    Handed wire(source->SendKernel(LK_MSG_EXPORT_PK, nullptr, nullptr));
    ASSERT_EQ(wire.Count(), 1);
    for (bool offsets : {false, true}) {
        SCOPED_TRACE(offsets ? "offsets pending" : "no offsets");
        kglLeaf* leaf = AddLeaf(kCurveKind);
        if (offsets)
            DataOf<kglLKLD_NurbsCurve>(leaf).smshOffsets.SetCount(1, 1);
        PK_PARTITION_set_current(scratch);
        // The tags start after the count, hence the + 1. With offsets pending, the curves are
        // rebuilt but the call answers 0 and no body is kept.
        EXPECT_EQ(leaf->SendKernel(LK_MSG_IMPORT_PK, wire.bodies + 1, 1), offsets ? 0 : 1);
        EXPECT_EQ(CurrentPartition(), scratch);
        EXPECT_EQ(DataOf<kglLKLD_NurbsCurve>(leaf).mshpCurves.GetCount(), 1u);
        EXPECT_EQ(Cache(leaf) != nullptr, !offsets);
        if (Cache(leaf)) {
            EXPECT_NE(Cache(leaf)[1], wire[0]);
            ExpectLeafIds(Cache(leaf)[1], leaf);
        }
    }
}

TEST_F(NurbsLeafBodiesTest, AnImportThatCannotBeMadeKeepsNoBodies)
{
    kglLeaf* leaf = CurveLeaf();
    leaf->SendKernel(LK_MSG_ENSURE_PK_BODIES);
    ASSERT_NE(Cache(leaf), nullptr);
    int block = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &block), 0);
    // With no importer, the import fails and also drops the bodies the leaf had kept.
    kglGetMain()->psImport = nullptr;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_IMPORT_PK, &block, 1), 0);
    EXPECT_EQ(Cache(leaf), nullptr);
    kglGetMain()->psImport = bridge->importer.get();
    EXPECT_EQ(leaf->SendKernel(LK_MSG_IMPORT_PK, nullptr, 0), 0);
    // Both a null list of tags and a negative count are refused with 0.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_IMPORT_PK, &block, -1), 0);
    EXPECT_EQ(ProgramBodies(), 1) << "only the block given";
}

// A surface leaf handed no bodies only drops the display made from its former ones.
TEST_F(NurbsLeafBodiesTest, ASurfaceLeafHandedNoBodiesDropsItsDisplayBlocksAndAnswersOne)
{
    kglLeaf* leaf = SurfaceLeaf();
    auto& data = DataOf<kglLKLD_NurbsSurf>(leaf);
    const int block = kglTestKernelSession::BicubicSheet();
    struct Case {
        const int* tags;
        intptr_t count;
    };
    // A null list with count 3 and a real tag with count 0 both count as no bodies: each answers 1
    // and keeps the surfaces.
    for (const Case& c : {Case{nullptr, 3}, Case{&block, 0}}) {
        // Fresh display blocks are made each round, so each case is checked for dropping them.
        data.pShadedBlock = display.CreateDisplayBlock();
        display.EndDisplayBlock();
        data.pEdgeBlock = display.CreateDisplayBlock();
        display.EndDisplayBlock();
        EXPECT_EQ(leaf->SendKernel(LK_MSG_IMPORT_PK, c.tags, c.count), 1);
        EXPECT_EQ(data.pShadedBlock, nullptr);
        EXPECT_EQ(data.pEdgeBlock, nullptr);
        EXPECT_EQ(data.mshpSurfs.GetCount(), 1u);
    }
    data.pWireBlock = display.CreateDisplayBlock();
    display.EndDisplayBlock();
    // Setting real bodies also drops the wire block made from the former ones, and keeps a copy.
    leaf->SendKernel(LK_MSG_SET_PK_BODIES, &block, 1);
    EXPECT_EQ(data.pWireBlock, nullptr);
    EXPECT_NE(Cache(leaf), nullptr);
}

TEST_F(NurbsLeafBodiesTest, ASheetImportedIntoASurfaceLeafIsKept)
{
    kglLeaf* leaf = AddLeaf(kSurfKind);
    const int sheet = kglTestKernelSession::BicubicSheet(0.5);
    // An empty surface leaf takes the sheet as one surface and keeps a copy of it carrying its own
    // ids.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_IMPORT_PK, &sheet, 1), 1);
    EXPECT_EQ(DataOf<kglLKLD_NurbsSurf>(leaf).mshpSurfs.GetCount(), 1u);
    ASSERT_NE(Cache(leaf), nullptr);
    EXPECT_EQ(kglTestKernelSession::Faces(Cache(leaf)[1]), 1);
    ExpectLeafIds(Cache(leaf)[1], leaf);
}

// An exporter that takes the kinds' own bodies gets the surface leaf's sheet, made by the
// program's exporter, placed by the leaf's matrix and with the leaf's attributes.
TEST_F(NurbsLeafBodiesTest, AnExportOfTheKindsOwnBodiesGetsTheSurfaceLeafsSheet)
{
    kglLeaf* leaf = SurfaceLeaf();
    // Element 12 moves the leaf to x = 4, where the exported sheet must start.
    leaf->matrix.m[12] = 4;
    leaf->name = u"Plane";
    kglpsExportOptions own;
    own.CreateBodiesFromDescs = 0;
    kglpsExport fromKinds(own);
    std::vector<int> bodies;
    // Exports one leaf and appends the body tags it makes to the vector.
    ASSERT_EQ(fromKinds.Export(*leaf, 1, 1.0, &bodies, nullptr), 1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(kglTestKernelSession::Faces(bodies[0]), 1);
    EXPECT_NEAR(LowX(bodies[0]), 4, 1e-6);
    kglString name;
    kglpsUtils::GetEntityName(bodies[0], name);
    EXPECT_EQ(name, kglString(u"Plane"));
    ASSERT_NE(Cache(leaf), nullptr);
    // The exporter gets a body of its own, separate from the one the leaf keeps.
    EXPECT_NE(Cache(leaf)[1], bodies[0]);
}

}  // namespace
