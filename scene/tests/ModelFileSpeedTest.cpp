// What the fast paths of the model file must keep: the bytes of a saved model, the tracks of an
// animated node, default channels that cost nothing until a track is asked for, and a save that
// meets a full disk.
#include "core/tests/kglTestFolder.h"
#include "scene/FF_Native.h"
#include "scene/kglAnimChannel.h"
#include "scene/kglWorldSave.h"
#include "scene/tests/AllocationCount.h"
#include "scene/tests/ByteIdentityModel.h"
#include "scene/tests/StreamFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes SaveBytes(kglWorld& world) {
    StreamFile file;
    EXPECT_EQ(FF_Native::Export(&world, file.OpenWrite()), 1);
    return file.Contents();
}

class ModelFileSpeedTest : public ::testing::Test {
protected:
    ModelFileSpeedTest() {
        kglInitTestLeafKinds();
        world.Reset();
    }
    ~ModelFileSpeedTest() override { world.Reset(); }
    kglWorld world;
};

// The stored file was written for the same model before the window's traffic to the file, the
// number reads and writes and the lazy channels changed; every byte must stay.
TEST_F(ModelFileSpeedTest, SavedBytesEqualTheStoredModelFile) {
    Bytes stored = ReadFile(ORDALIS_SCENE_TEST_DATA "/byte-identity.ord");
    ASSERT_GT(stored.size(), 100000u);
    BuildByteIdentityModel(world, 120);
    Bytes saved = SaveBytes(world);
    ASSERT_EQ(saved.size(), stored.size());
    EXPECT_TRUE(saved == stored);

    // Read back and saved again, through windows of another size too; the stored copy was read and
    // saved the same way (a load settles units and layers, so it differs from the first file).
    Bytes resaved = ReadFile(ORDALIS_SCENE_TEST_DATA "/byte-identity-resaved.ord");
    for (uint32_t window : {4096u, 16u}) {
        kglSetStreamWindowSize(window);
        kglWorld loaded;
        loaded.Reset();
        StreamFile file;
        EXPECT_EQ(FF_Native::Import(loaded.GetRootGroup(), file.OpenRead(stored)), 1);
        Bytes again = SaveBytes(loaded);
        kglSetStreamWindowSize(4096);
        EXPECT_TRUE(again == resaved) << window;
        loaded.Reset();
    }
}

TEST(AnimChannelCost, ADefaultChannelMakesNothingUntilATrackIsAskedFor) {
    long made = AllocationsDuring([] {
        kglAnimChannel channel;
        kglVector4 t, r, s;
        kglMatrix44 m;
        EXPECT_EQ(channel.HasKeys(), 0);
        EXPECT_EQ(channel.IsSmooth(), 0);
        EXPECT_EQ(channel.GetEaseMode(), ANIM_EASE_OFF);
        EXPECT_EQ(channel.EvaluateTRS(10, &t, &r, &s), 1);
        EXPECT_EQ(channel.GetMatrix(10, &m), 1);
        EXPECT_EQ(channel.GetTrackCount(), 9u);
        EXPECT_EQ(s.x, 1.0);
        EXPECT_EQ(channel.GetTrackValue(u"Scale\\Y", 3, 7.0), 1.0);
        EXPECT_EQ(channel.FindTrack(u"CamFrom\\X", 0), nullptr);
    });
    EXPECT_LE(made, 2);

    // Asking for a track builds what a channel always held.
    kglAnimChannel channel;
    kglAnimKeyFrame* scale = channel.GetTrack(7);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(kglWcsCmp(scale->GetName(), u"Scale\\Y"), 0);
    EXPECT_EQ(scale->GetDefaultValue(), 1.0);
    EXPECT_EQ(scale->GetEaseMode(), ANIM_EASE_OFF);
    ASSERT_NE(scale->GetEaseTrack(), nullptr);
    EXPECT_EQ(scale->GetEaseTrack()->GetKeyCount(), 2);
    EXPECT_EQ(scale->GetEaseTrack()->GetFirstKey()->type, ANIM_KEY_TCB);
}

// Writes one channel as its "anim" chunk.
Bytes ChannelBytes(const kglAnimChannel& channel) {
    StreamFile file;
    EXPECT_EQ(channel.Write(file.OpenWrite()), 1);
    return file.Contents();
}

TEST(AnimChannelCost, DefaultBytesAreWrittenAndReadBackWithoutTracks) {
    kglAnimChannel light, built;
    built.GetTrack(0);
    Bytes bytes = ChannelBytes(light);
    ASSERT_EQ(bytes.size(), 8u + 454u);
    EXPECT_TRUE(bytes == ChannelBytes(built));

    StreamFile file;
    kglStream* stream = file.OpenRead(bytes);
    kglChunk chunk;
    ASSERT_EQ(chunk.BeginRead(stream), 1);
    kglAnimChannel read;
    EXPECT_EQ(AllocationsDuring([&] { EXPECT_EQ(read.Read(stream, int(chunk.size)), 1); }), 0);
    EXPECT_EQ(kglStreamAtLimit(stream), 1);

    // One byte otherwise is read as tracks.
    bytes[8 + 4 + 8 + 4] = 't';
    stream = file.OpenRead(bytes);
    ASSERT_EQ(chunk.BeginRead(stream), 1);
    kglAnimChannel other;
    EXPECT_EQ(other.Read(stream, int(chunk.size)), 1);
    EXPECT_EQ(kglWcsCmp(other.GetTrack(0)->GetName(), u"translation\\X"), 0);
}

TEST(AnimChannelCost, ANodeWithOneKeyRoundTripsItsNineTracks) {
    kglAnimChannel channel;
    channel.FindTrack(u"Rotation\\Y", 0)->AddKey(12, 45.0, ANIM_KEY_TCB, 0.25, 0, 0, 0);
    Bytes bytes = ChannelBytes(channel);
    StreamFile file;
    kglStream* stream = file.OpenRead(bytes);
    kglChunk chunk;
    ASSERT_EQ(chunk.BeginRead(stream), 1);
    kglAnimChannel read;
    ASSERT_EQ(read.Read(stream, int(chunk.size)), 1);
    ASSERT_EQ(read.GetTrackCount(), 9u);
    for (uint32_t i = 0; i < 9; i++) {
        SCOPED_TRACE(i);
        const kglAnimKeyFrame* a = channel.GetTrack(i);
        const kglAnimKeyFrame* b = read.GetTrack(i);
        EXPECT_EQ(kglWcsCmp(a->GetName(), b->GetName()), 0);
        EXPECT_EQ(a->GetKeyCount(), b->GetKeyCount());
        EXPECT_EQ(a->GetDefaultValue(), b->GetDefaultValue());
        EXPECT_EQ(a->GetDefaultType(), b->GetDefaultType());
        EXPECT_EQ(a->GetEaseMode(), b->GetEaseMode());
        EXPECT_EQ(a->beforeMode, b->beforeMode);
        EXPECT_EQ(a->afterMode, b->afterMode);
        for (double frame : {0.0, 5.0, 12.0, 30.0}) EXPECT_EQ(a->Evaluate(frame), b->Evaluate(frame));
    }
    EXPECT_EQ(read.GetTrack(4)->GetFirstKey()->p[0], 0.25);
    EXPECT_TRUE(ChannelBytes(read) == bytes);
}

// A disk that fills (a file size limit stands in for it) during a save through the save helper:
// the save reports failure and the older file stays as it was, whether the failure meets a block
// written on the way or only the close.
TEST_F(ModelFileSpeedTest, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    for (int leaves : {120, 1500}) {
        SCOPED_TRACE(leaves);
        kglTestFolder folder;
        std::string path = folder / "model.ord";
        kglTestFolder::Write(path, "the older file");
        world.Reset();
        BuildByteIdentityModel(world, leaves);
        auto saveOnFullDisk = [&] {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {50000, 50000};
            setrlimit(RLIMIT_FSIZE, &limit);
            int saved = kglSaveWorldFile(&world, kglWide(path).c_str(), 0);
            exit(saved == 0 && kglTestFolder::Read(path) == "the older file" ? 0 : 1);
        };
        EXPECT_EXIT(saveOnFullDisk(), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(kglSaveWorldFile(&world, kglWide(path).c_str(), 0), 1);
        EXPECT_GT(kglTestFolder::Read(path).size(), 100000u);
    }
}

}  // namespace
