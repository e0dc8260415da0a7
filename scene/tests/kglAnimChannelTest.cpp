// Animation channels: the standard tracks, evaluation, key-frame lists, the "anim" chunk's
// bytes, round trips, and damaged chunks.
#include "scene/kglAnimChannel.h"

#include <gtest/gtest.h>

#include "scene/tests/ChunkBytes.h"

namespace {

// Reads the "anim" chunk at the start of the bytes into the channel.
int ReadChannel(StreamFile& file, const Bytes& bytes, kglAnimChannel& channel)
{
    // Opens a read stream over the given bytes; the same StreamFile is reused by several tests, so
    // each call starts a fresh read of new bytes.
    kglStream* s = file.OpenRead(bytes);
    kglChunk chunk;
    // BeginRead takes the 8-byte chunk header, id then size, and must succeed before the channel
    // reads its body.
    EXPECT_EQ(chunk.BeginRead(s), 1);
    EXPECT_EQ(chunk.id, kglChunkId("anim"));
    // The reader is bounded by the chunk's declared body size, which the damaged-chunk tests rely
    // on to stop oversized counts.
    int ok = channel.Read(s, int(chunk.size));
    // EndRead runs whatever Read returned, so the stream is left at the chunk's end before the
    // result is handed back.
    chunk.EndRead(s);
    return ok;
}

}  // namespace

TEST(AnimChannel, NewChannelIsTheIdentity)
{
    kglAnimChannel channel;
    // The nine standard tracks take their names from the first nine entries of kglAnimTrackNames;
    // indices 6 to 8 default to 1 and the rest to 0.
    ASSERT_EQ(channel.GetTrackCount(), 9u);
    for (uint32_t i = 0; i < 9; i++) {
        EXPECT_EQ(kglString(channel.GetTrack(i)->GetName()), kglString(kglAnimTrackNames[i]));
        EXPECT_EQ(channel.GetTrack(i)->GetDefaultValue(), i >= 6 ? 1.0 : 0.0);
        EXPECT_NE(channel.GetTrack(i)->GetEaseTrack(), nullptr);
    }
    EXPECT_EQ(channel.HasKeys(), 0);
    kglMatrix44 m;
    // A non-identity entry is planted first, so the check below proves GetMatrix overwrites the
    // whole matrix instead of leaving old values.
    m.m[3] = 7;
    channel.GetMatrix(42, &m);
    EXPECT_EQ(m, kglMatrix44());
    kglVector4 t, r, s;
    // With no keys, translation comes out as (0,0,0,1), rotation as the quaternion-shaped
    // (0,0,0,1), and scale as ones.
    channel.EvaluateTRS(42, &t, &r, &s);
    EXPECT_EQ(t, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(r, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(s, kglVector4(1, 1, 1, 1));
    EXPECT_EQ(channel.GetChunkId(), kglChunkId("anim"));
}

TEST(AnimChannel, ScaleIsClampedForTransformsButNotForTheMatrix)
{
    kglAnimChannel channel;
    // A single key at 0 on Scale\Y: EvaluateTRS lifts it to 0.0000001, while GetMatrix leaves 0 on
    // the y diagonal (element 5).
    channel.FindTrack(u"Scale\\Y", 0)->AddKeyDefault(5, 0.0);
    kglVector4 t, r, s;
    channel.EvaluateTRS(5, &t, &r, &s);
    EXPECT_EQ(s.y, 0.0000001);
    kglMatrix44 m;
    channel.GetMatrix(5, &m);
    EXPECT_EQ(m.m[5], 0.0);
}

TEST(AnimChannel, MatrixScalesThenRotatesThenMoves)
{
    kglAnimChannel channel;
    channel.FindTrack(u"Translation\\X", 0)->AddKeyDefault(1, 5.0);
    channel.FindTrack(u"Rotation\\Z", 0)->AddKeyDefault(1, 90.0);
    channel.FindTrack(u"Scale\\X", 0)->AddKeyDefault(1, 2.0);
    kglMatrix44 m;
    channel.GetMatrix(1, &m);
    kglVector4 p(1, 0, 0), q;
    m.TransformPoints(&p, &q, 1);
    // (1,0,0) scaled to (2,0,0), turned 90 degrees about z (the foundation's sense: x goes to
    // -y) to (0,-2,0), moved to (5,-2,0).
    EXPECT_NEAR(q.x, 5, 1e-12);
    EXPECT_NEAR(q.y, -2, 1e-12);
    EXPECT_NEAR(q.z, 0, 1e-12);
}

TEST(AnimChannel, TracksBeyondTheStandardNine)
{
    kglAnimChannel channel;
    // A null track is refused, and so is removing a standard track; only tracks beyond the nine
    // can go.
    EXPECT_EQ(channel.AddTrack(nullptr), 0);
    EXPECT_EQ(channel.RemoveTrack(u"Scale\\Z"), 0);
    EXPECT_EQ(channel.RemoveTrack(u"nothing"), 0);
    // A second argument of 0 only looks the name up, while 1 creates the track when it is missing.
    EXPECT_EQ(channel.FindTrack(u"CamFrom\\X", 0), nullptr);
    kglAnimKeyFrame* track = channel.FindTrack(u"CamFrom\\X", 1);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(channel.FindTrack(u"CamFrom\\X", 0), track);
    EXPECT_EQ(channel.FindTrack(u"camfrom\\x", 0), nullptr);  // names are compared exactly
    EXPECT_EQ(channel.GetTrackCount(), 10u);
    EXPECT_EQ(channel.RemoveTrack(u"CamFrom\\X"), 1);
    EXPECT_EQ(channel.GetTrackCount(), 9u);
}

TEST(AnimChannel, AMissingTrackStartsFromTheCallersValue)
{
    kglAnimChannel channel;
    // Each call on a missing name creates the track with the caller's value as its default, so two
    // calls take the count from 9 to 11.
    EXPECT_EQ(channel.GetTrackValue(u"CamFrom\\X", 10, 0.0), 0.0);
    EXPECT_EQ(channel.GetTrackValue(u"CamFrom\\Y", 10, 7.5), 7.5);
    EXPECT_EQ(channel.GetTrackCount(), 11u);
    // Once made, the track keeps that value until it is keyed.
    EXPECT_EQ(channel.GetTrackValue(u"CamFrom\\Y", 30, 1.0), 7.5);
}

TEST(AnimChannel, KeyFramesAreDistinctAndSorted)
{
    kglAnimChannel channel;
    // Frames 20 and 10 on one track, 15 and 10 on two others: the distinct frames are 10, 15 and
    // 20.
    channel.FindTrack(u"Translation\\X", 0)->AddKeyDefault(20, 1);
    channel.FindTrack(u"Translation\\X", 0)->AddKeyDefault(10, 1);
    channel.FindTrack(u"Rotation\\Y", 0)->AddKeyDefault(15, 1);
    channel.FindTrack(u"Scale\\Z", 0)->AddKeyDefault(10, 1);
    int bytes = 0;
    unsigned count = 0;
    // With a null buffer only the needed size is reported: three frames of 4 bytes give 12.
    channel.GetKeyFrames(nullptr, &bytes, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes, 12);
    int frames[4] = {-1, -1, -1, -1};
    // Room for four ints: three sorted frames are written, the unused slot is zeroed over its -1,
    // and the byte count is left at 16.
    bytes = 16;
    channel.GetKeyFrames(frames, &bytes, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes, 16);
    EXPECT_EQ(frames[0], 10);
    EXPECT_EQ(frames[1], 15);
    EXPECT_EQ(frames[2], 20);
    EXPECT_EQ(frames[3], 0);
    bytes = 8;  // a short buffer takes what fits
    channel.GetKeyFrames(frames, &bytes, &count);
    EXPECT_EQ(count, 2u);
}

TEST(AnimChannel, NewChannelWritesNineTracksExactly)
{
    StreamFile file;
    kglAnimChannel channel;
    ASSERT_EQ(channel.Write(file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    EXPECT_EQ(bytes, NewAnimChunk());
    // Names of 13, 10 and 7 bytes: three tracks each of 53, 50 and 47 bytes, and the count.
    EXPECT_EQ(bytes.size(), 8u + 4 + 3 * (53 + 50 + 47));
}

TEST(AnimChannel, KeysWriteTheirParametersByType)
{
    kglAnimChannel channel;
    kglAnimKeyFrame* track = channel.FindTrack(u"Translation\\X", 0);
    // The TCB key is given four parameters but only three are written; the expected bytes below
    // show that.
    track->AddKey(3, 1.5, ANIM_KEY_TCB, 0.1, 0.2, 0.3, 0.4);
    track->AddKey(4, 2.5, ANIM_KEY_BEZIER, 1, 2, 3, 4);
    track->AddKey(5, 3.5, ANIM_KEY_STEP, 1, 2, 3, 4);
    StreamFile file;
    ASSERT_EQ(track->Write(file.OpenWrite()), 1);
    Bytes bytes = file.Contents();

    Bytes expected = EmptyTrackChunk("Translation\\X", 0.0);
    // The low byte of the key count sits right after the header, four more bytes and the 13-byte
    // name.
    expected[8 + 4 + 13] = 3;  // key count
    Bytes keys;
    auto key = [&](double value, double frame, int type, std::initializer_list<double> params) {
        Bytes k;
        PutDouble(k, value);
        PutDouble(k, frame);
        Put32(k, uint32_t(type));
        for (double p : params)
            PutDouble(k, p);
        // Each key is its own "akfr" chunk: value, frame, type, then the type's parameters.
        Bytes c = Chunk("akfr", k);
        keys.insert(keys.end(), c.begin(), c.end());
    };
    key(1.5, 3, ANIM_KEY_TCB, {0.1, 0.2, 0.3});
    key(2.5, 4, ANIM_KEY_BEZIER, {1, 2, 3, 4});
    key(3.5, 5, ANIM_KEY_STEP, {});
    expected.insert(expected.end(), keys.begin(), keys.end());
    // The track chunk's size is patched to its body, the total less the 8-byte header, after the
    // keys are appended.
    uint32_t size = uint32_t(expected.size() - 8);
    memcpy(&expected[4], &size, 4);
    EXPECT_EQ(bytes, expected);
    // Key bodies are 20 bytes plus 8 per parameter: TCB 20 + 24 = 44, Bezier 20 + 32 = 52, step
    // 20, each with an 8-byte header.
    EXPECT_EQ(keys.size(), (8 + 44) + (8 + 52) + (8 + 20));
}

TEST(AnimChannel, RoundTripRestoresTracksKeysModesAndEase)
{
    kglAnimChannel channel;
    channel.SetSmooth(1);
    channel.SetEaseMode(ANIM_EASE_IN_OUT);
    kglAnimKeyFrame* x = channel.FindTrack(u"Translation\\X", 0);
    x->AddKey(1, 1.0, ANIM_KEY_TCB, 0.5, 0, 0, 0);
    x->AddKey(10, -4.0, ANIM_KEY_HERMITE, 2, 3, 4, 5);
    x->beforeMode = ANIM_RANGE_PINGPONG;
    x->afterMode = ANIM_RANGE_LINEAR;
    channel.FindTrack(u"CamTo\\Z", 1)->AddKeyDefault(7, 9.0);
    StreamFile file;
    ASSERT_EQ(channel.Write(file.OpenWrite()), 1);
    Bytes bytes = file.Contents();

    kglAnimChannel read;
    ASSERT_EQ(ReadChannel(file, bytes, read), 1);
    ASSERT_EQ(read.GetTrackCount(), 10u);
    for (uint32_t i = 0; i < 10; i++) {
        const kglAnimKeyFrame* a = channel.GetTrack(i);
        const kglAnimKeyFrame* b = read.GetTrack(i);
        EXPECT_EQ(kglString(a->GetName()), kglString(b->GetName()));
        EXPECT_EQ(a->GetKeyCount(), b->GetKeyCount());
        EXPECT_EQ(a->GetDefaultValue(), b->GetDefaultValue());
        EXPECT_EQ(a->GetDefaultType(), b->GetDefaultType());
        EXPECT_EQ(a->GetEaseMode(), b->GetEaseMode());
        for (const kglAnimKey *ka = a->GetFirstKey(), *kb = b->GetFirstKey(); ka && kb; ka = ka->next, kb = kb->next) {
            EXPECT_EQ(ka->frame, kb->frame);
            EXPECT_EQ(ka->value, kb->value);
            EXPECT_EQ(ka->type, kb->type);
        }
        // Frames before, on, between and after the keys, so the range modes and interpolation are
        // compared as well as the stored keys.
        for (double f : {-3.0, 1.0, 4.0, 9.5, 30.0})
            EXPECT_DOUBLE_EQ(a->Evaluate(f), b->Evaluate(f)) << i << " at " << f;
    }
    // The ease track follows the mode: a second key made TCB by mode 3.
    EXPECT_EQ(read.GetTrack(0)->GetEaseTrack()->GetFirstKey()->next->type, ANIM_KEY_TCB);
}

TEST(AnimChannel, ShortAndLongFilesKeepTheStandardTracks)
{
    // Two tracks: the first two standard tracks are read, the others stay as made.
    Bytes twoTracks;
    // A count of 2 followed by two tracks named A and B: the reader overwrites the first two
    // standard tracks in place.
    Put32(twoTracks, 2);
    for (const char* name : {"A", "B"}) {
        Bytes t = EmptyTrackChunk(name, 3.0);
        twoTracks.insert(twoTracks.end(), t.begin(), t.end());
    }
    StreamFile file;
    kglAnimChannel shortRead;
    ASSERT_EQ(ReadChannel(file, Chunk("anim", twoTracks), shortRead), 1);
    EXPECT_EQ(shortRead.GetTrackCount(), 9u);
    EXPECT_EQ(kglString(shortRead.GetTrack(1)->GetName()), kglString(u"B"));
    EXPECT_EQ(shortRead.GetTrack(1)->GetDefaultValue(), 3.0);
    EXPECT_EQ(kglString(shortRead.GetTrack(2)->GetName()), kglString(u"Translation\\Z"));

    Bytes eleven;
    Put32(eleven, 11);
    for (int i = 0; i < 11; i++) {
        // The first nine chunks overwrite the standard tracks; the two beyond them are appended,
        // giving 11.
        Bytes t = EmptyTrackChunk(i < 9 ? "std" : "extra", 0.0);
        eleven.insert(eleven.end(), t.begin(), t.end());
    }
    kglAnimChannel longRead;
    ASSERT_EQ(ReadChannel(file, Chunk("anim", eleven), longRead), 1);
    EXPECT_EQ(longRead.GetTrackCount(), 11u);
    EXPECT_EQ(kglString(longRead.GetTrack(10)->GetName()), kglString(u"extra"));
}

TEST(AnimChannel, CountsBeyondTheChunkEndWithIt)
{
    StreamFile file;
    // A track count of two billion in an otherwise empty chunk.
    Bytes hugeTracks;
    // No track chunks follow the count, so reading ends at the chunk end and still succeeds with
    // the nine standard tracks.
    Put32(hugeTracks, 0x7FFFFFFF);
    kglAnimChannel channel;
    EXPECT_EQ(ReadChannel(file, Chunk("anim", hugeTracks), channel), 1);
    EXPECT_EQ(channel.GetTrackCount(), 9u);

    // A key count of two billion with one key present.
    Bytes track = EmptyTrackChunk("Translation\\X", 0.0);
    uint32_t keys = 0x7FFFFFFF;
    // The key count is patched in place; the track chunk holds only one "akfr" chunk after it.
    memcpy(&track[8 + 4 + 13], &keys, 4);
    Bytes key;
    PutDouble(key, 6.0);
    PutDouble(key, 2.0);
    Put32(key, ANIM_KEY_STEP);
    Bytes keyChunk = Chunk("akfr", key);
    track.insert(track.end(), keyChunk.begin(), keyChunk.end());
    uint32_t size = uint32_t(track.size() - 8);
    memcpy(&track[4], &size, 4);
    Bytes payload;
    Put32(payload, 1);
    payload.insert(payload.end(), track.begin(), track.end());
    kglAnimChannel oneKey;
    EXPECT_EQ(ReadChannel(file, Chunk("anim", payload), oneKey), 1);
    EXPECT_EQ(oneKey.GetTrack(0)->GetKeyCount(), 1);
    // The one key stored value 6 at frame 2, so frame 2 evaluates to 6.
    EXPECT_EQ(oneKey.GetTrack(0)->Evaluate(2), 6.0);
}

TEST(AnimChannel, CopyGivesTheSameTracksInOrder)
{
    kglAnimChannel source;
    for (int i = 9; i < 18; i++)
        source.FindTrack(kglAnimTrackNames[i], 1)->AddKeyDefault(i, i);
    kglAnimChannel copy;
    // The copy's extra track is dropped by CopyFrom: afterwards the copy has exactly the source's
    // 18 tracks in the source's order.
    copy.FindTrack(u"junk", 1);
    EXPECT_EQ(copy.CopyFrom(&source), &copy);
    ASSERT_EQ(copy.GetTrackCount(), 18u);
    for (uint32_t i = 0; i < 18; i++) {
        EXPECT_EQ(kglString(copy.GetTrack(i)->GetName()), kglString(kglAnimTrackNames[i]));
        // Each track is a separate object from the source's, so the copy is deep.
        EXPECT_NE(copy.GetTrack(i), source.GetTrack(i));
    }
    // Copying a channel onto itself returns it unchanged with all 18 tracks.
    EXPECT_EQ(copy.CopyFrom(&copy), &copy);
    EXPECT_EQ(copy.GetTrackCount(), 18u);
}
