// The solid mirror: a box's faces mirrored through kernel bodies, a live move of the result,
// and its private records written, read back, and refused when short or not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "kits/pk/pk.h"
#include "scene/FF_Native.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglWorldSave.h"
#include "tools/transform/MT_PSMirror.h"
#include "tools/transform/kglMirrorRecords.h"
#include "tools/transform/kglTransformTools.h"
#include "tools/transform/tests/kglSolidMirrorTestWorld.h"

namespace {

class PSMirrorTest : public SolidMirrorTest {
protected:
    // Starts an MT_PSMirror on the fixture's server, hands it the leaves and sends the OBJECTS
    // change. The tool is pushed onto started before the attach, so it is listed even when the
    // attach fails.
    MT_PSMirror* Mirror(std::initializer_list<kglLeaf*> leaves)
    {
        auto* tool = new MT_PSMirror;
        started.push_back(tool);
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        for (kglLeaf* leaf : leaves)
            tool->list.Append(leaf);
        tool->Send(MT_MSG_CHANGED, MT_PSMirror::OBJECTS);
        return tool;
    }
    // Counts the kernel bodies in a partition. The kernel hands back an allocated array that is
    // freed at once, since only its length is returned.
    static int BodiesIn(int partition)
    {
        int n = 0;
        PK_BODY_t* bodies = nullptr;
        EXPECT_EQ(PK_PARTITION_ask_bodies(partition, &n, &bodies), 0);
        PK_MEMORY_free(bodies);
        return n;
    }
    std::string WriteRecords(MT_PSMirror* tool)
    {
        // Writes the tool's records through MT_MSG_SAVE_DATA to the file ldat in the test folder,
        // expecting the save to answer 1, and returns the path for reading back.
        const std::string path = folder / "ldat";
        kglStream* out = kglStreamOpen(kglWide(path).c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
        EXPECT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
        kglStreamClose(out);
        return path;
    }
    // Returns what MT_MSG_LOAD_DATA answers for the file at path. The tests below expect 1 when
    // the records are taken and 0 when they are refused.
    static intptr_t ReadRecords(MT_PSMirror* tool, const std::string& path)
    {
        kglStream* in = kglStreamOpen(kglWide(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        const intptr_t read = tool->Send(MT_MSG_LOAD_DATA, in);
        kglStreamClose(in);
        return read;
    }

    kglTestFolder folder;
};

TEST_F(PSMirrorTest, TheMirrorOfABoxsFacesIsTheMirroredBoxAndLeavesNoBodiesBehind)
{
    kglLeaf* box = BoxLeaf();
    const kglBBox before = WorldBox(box);
    MT_PSMirror* tool = Mirror({box});
    // The bounds checks show that this preset negates x and keeps y and z: a box spanning x from a
    // to b mirrors to the span from -b to -a.
    ChoosePreset(tool, 2);
    ASSERT_EQ(tool->resultLeaf->kindId, 1);
    const kglBBox mirrored = WorldBox(tool->resultLeaf);
    ASSERT_FALSE(mirrored.IsEmpty());
    EXPECT_NEAR(mirrored.vMin.x, -before.vMax.x, 1e-6);
    EXPECT_NEAR(mirrored.vMax.x, -before.vMin.x, 1e-6);
    EXPECT_NEAR(mirrored.vMin.y, before.vMin.y, 1e-6);
    EXPECT_NEAR(mirrored.vMax.z, before.vMax.z, 1e-6);
    // The mirrored kernel copies must be gone from the tool's partition once the result leaf is
    // built, and the stored mirror must be marked valid.
    EXPECT_EQ(BodiesIn(tool->partition), 0) << "the mirrored copies are gone";
    EXPECT_TRUE(tool->storedValid);
}

TEST_F(PSMirrorTest, ASavedMirrorIsReadBackWithItsStoredMirror)
{
    // The transform factories are set before the registry is built, so kglToolRegistryNewById can
    // make the mirror from its id. The registry is freed at the end of the test.
    kglSetTransformToolFactories();
    kglToolRegistryInit();
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    auto* tool = static_cast<MT_PSMirror*>(kglToolRegistryNewById(MT_PSMirror::kToolId));
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
    world.history.Append(tool);
    tool->list.Append(curve);
    tool->Send(MT_MSG_CHANGED, MT_PSMirror::OBJECTS);
    // With the plane origin at x = 1 and the same preset, the curve from x = 2 to 3 maps to x = 0
    // and -1: 2 goes to 2*1-2 = 0 and 3 goes to 2*1-3 = -1.
    tool->plane.origin = {1, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_PSMirror::ORIGIN);
    ChoosePreset(tool, 2);
    kglBBox mirrored = WorldBox(tool->resultLeaf);
    EXPECT_NEAR(mirrored.vMin.x, -1, 1e-6);
    EXPECT_NEAR(mirrored.vMax.x, 0, 1e-6);

    // The read-back world gets its own test server, pointed at that world, before anything is read
    // into it.
    kglWorld back;
    kglTransformTestServer backServer{&back};
    back.modelingServer = &backServer;
    ASSERT_EQ(kglSaveAndReadBack(world, back, folder / "mirror.ord"), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<MT_PSMirror*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->storedValid);
    // The tool read back must hold the same stored matrix and rebuild a result with the same span
    // of -1 to 0 in x.
    EXPECT_EQ(read->stored, tool->stored);
    mirrored = WorldBox(read->resultLeaf);
    EXPECT_NEAR(mirrored.vMin.x, -1, 1e-6);
    EXPECT_NEAR(mirrored.vMax.x, 0, 1e-6);
    back.Reset();
    world.Reset();
    kglToolRegistryFree();
}

TEST_F(PSMirrorTest, ALiveMoveWithoutChangeDoesNotRecomputeAndAMoveCarriesThePlane)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    MT_PSMirror* tool = Mirror({curve});
    // The plane point placed from the view ends the first placement: the reference stays put.
    tool->plane.planePoint = {0, 1, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_PSMirror::PLANE_POINT);
    EXPECT_FALSE(tool->firstPlacement);
    ChoosePreset(tool, 2);
    // A move by a default-constructed matrix leaves liveMoved false, and ending it clears
    // liveActive. The second move, a shift of 5 along x, does set liveMoved.
    EXPECT_EQ(tool->Send(MT_MSG_TRANSFORM_BEGIN), 1);
    kglMatrix44 still;
    tool->Send(MT_MSG_TRANSFORM_MATRIX, &still);
    EXPECT_FALSE(tool->liveMoved);
    tool->Send(MT_MSG_TRANSFORM_END);
    EXPECT_FALSE(tool->liveActive);

    tool->Send(MT_MSG_TRANSFORM_BEGIN);
    kglMatrix44 shift;
    shift.Translate({5, 0, 0, 1});
    tool->Send(MT_MSG_TRANSFORM_MATRIX, &shift);
    EXPECT_TRUE(tool->liveMoved);
    // After this change the result leaf's global matrix holds the 5 in its translation entry
    // m[12]. Ending the move then carries the 5 into reference.
    tool->Send(MT_MSG_CHANGED, -1);
    kglMatrix44 placed;
    tool->resultLeaf->GetGlobalMatrix(&placed, 0);
    EXPECT_EQ(placed.m[12], 5);
    tool->Send(MT_MSG_TRANSFORM_END);
    EXPECT_EQ(tool->reference.m[12], 5);
}

TEST_F(PSMirrorTest, TheRecordsAre352BytesAndReadBackAsWritten)
{
    MT_PSMirror* tool = Mirror({});
    // Each recorded field gets a distinct value, so any field read into the wrong place would show
    // in the comparisons below.
    tool->referenceOrigin = {1, 2, 3, 1};
    tool->referencePlanePoint = {1, 5, 3, 1};
    tool->referenceNormal = {1, 0, 0, 0};
    tool->stored = kglMirrorMatrix({1, 0, 0, 1}, {1, 0, 0, 0});
    tool->reference.Translate({7, 8, 9, 1});
    const std::string path = WriteRecords(tool);
    // 352 bytes is 44 doubles, or eleven rows of four, and the written file must match the
    // constant exactly.
    EXPECT_EQ(kglTestFolder::Read(path).size(), 352u);
    EXPECT_EQ(kglMirrorRecordBytes, 352u);

    MT_PSMirror* other = Mirror({});
    ASSERT_EQ(ReadRecords(other, path), 1);
    EXPECT_EQ(other->referenceOrigin, tool->referenceOrigin);
    EXPECT_EQ(other->referencePlanePoint, tool->referencePlanePoint);
    EXPECT_EQ(other->referenceNormal, tool->referenceNormal);
    EXPECT_EQ(other->stored, tool->stored);
    EXPECT_EQ(other->reference, tool->reference);
    // The inverse of the read reference is filled in as well: a shift of 7 along x inverts to -7
    // in m[12].
    EXPECT_EQ(other->referenceInverse.m[12], -7);
}

TEST_F(PSMirrorTest, ShortOrNonNumericOrSingularRecordsAreRefusedAndChangeNothing)
{
    MT_PSMirror* tool = Mirror({});
    tool->stored = kglMirrorMatrix({1, 0, 0, 1}, {1, 0, 0, 0});
    const std::string path = WriteRecords(tool);
    const std::string bytes = kglTestFolder::Read(path);
    std::string notANumber = bytes;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 8 * 4 * 5 = 160 is the byte where the sixth row of four doubles starts. A quiet NaN placed
    // there makes the records non-numeric.
    notANumber.replace(8 * 4 * 5, 8, reinterpret_cast<const char*>(&nan), 8);
    std::string singular = bytes;
    const double zero = 0;
    // Zeroes the first three doubles of rows 8, 9 and 10 at byte 8 * (4 * row + i); for example,
    // row 8 with i = 0 is byte 256.
    for (int row = 8; row < 11; row++)
        for (int i = 0; i < 3; i++)
            singular.replace(size_t(8 * (4 * row + i)), 8, reinterpret_cast<const char*>(&zero), 8);
    // The four cases are 300 bytes (short of 352), no bytes, the NaN copy and the zeroed copy.
    // Each is read into a fresh tool whose origin is set to (4, 4, 4) first, so any partial read
    // would show.
    for (const std::string& damaged : {bytes.substr(0, 300), bytes.substr(0, 0), notANumber, singular}) {
        MT_PSMirror* other = Mirror({});
        other->referenceOrigin = {4, 4, 4, 1};
        kglTestFolder::Write(path, damaged);
        EXPECT_EQ(ReadRecords(other, path), 0) << damaged.size();
        EXPECT_EQ(other->referenceOrigin, (kglVector4{4, 4, 4, 1}));
        // A refused read must also leave reference as a default matrix.
        EXPECT_EQ(other->reference, kglMatrix44());
    }
    // A chunk that ends early inside a longer file: its end, not the file's, cuts the records.
    kglTestFolder::Write(path, bytes + bytes);
    kglStream* in = kglStreamOpen(kglWide(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    kglStreamSetLimit(in, 300, 1);
    EXPECT_EQ(tool->Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    // A null stream is refused as well.
    EXPECT_EQ(tool->Send(MT_MSG_LOAD_DATA, nullptr), 0);
}

}  // namespace
