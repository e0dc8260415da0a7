// Animation channels: the standard tracks, evaluation into a transform, and the "anim" chunk.
#include "scene/kglAnimChannel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/kglStream.h"
#include "scene/kglFFError.h"

// Indexed by kglAnimTrack. StandardIndex searches only the first nine, so camera names count as
// non-standard everywhere in this file.
const char16_t* const kglAnimTrackNames[ANIM_TRACK_NAME_COUNT] = {
    u"Translation\\X", u"Translation\\Y", u"Translation\\Z", u"Rotation\\X", u"Rotation\\Y",
    u"Rotation\\Z",    u"Scale\\X",       u"Scale\\Y",       u"Scale\\Z",    u"CamFrom\\X",
    u"CamFrom\\Y",     u"CamFrom\\Z",     u"CamTo\\X",       u"CamTo\\Y",    u"CamTo\\Z",
    u"CamUp\\X",       u"CamUp\\Y",       u"CamUp\\Z",
};

namespace {

constexpr uint32_t kChunkAnim = kglChunkId("anim");
// Floor for the scale components EvaluateTRS returns, so a zero or negative keyed scale never
// reaches its caller.
constexpr double kMinScale = 0.0000001;

// A track with a null name compares as the empty string.
bool SameName(const kglAnimKeyFrame* track, const char16_t* name)
{
    return kglWcsCmp(track->GetName() ? track->GetName() : u"", name) == 0;
}

// The index of a standard track's name; -1 for any other.
int StandardIndex(const char16_t* name)
{
    for (int i = 0; i < ANIM_TRACK_STANDARD_COUNT; i++) {
        if (kglWcsCmp(kglAnimTrackNames[i], name) == 0)
            return i;
    }
    return -1;
}

// Scale tracks (indices 6 to 8) default to 1 and every other track to 0, so an unanimated channel
// evaluates to no translation, no rotation and unit scale.
double StandardDefault(int track)
{
    return track >= ANIM_TRACK_SCALE_X && track < ANIM_TRACK_SCALE_X + 3 ? 1.0 : 0.0;
}

// The "anim" payload of nine standard tracks with their defaults, the same for every node
// without animation: the count, then per track "akfc" with the name, no keys, the default
// value, linear keys, holding before and after, and easing off.
const std::vector<uint8_t>& DefaultPayload()
{
    // Built once, on the first call. Counting each record's bytes: 4 for the count, then per track
    // 40 plus its name length. The names total 3×13 + 3×10 + 3×7 = 90 bytes, so the payload is 4 +
    // 360 + 90 = 454 bytes, which ReadsAsDefaults relies on.
    static const std::vector<uint8_t> payload = [] {
        std::vector<uint8_t> bytes;
        auto put = [&](const void* value, size_t n) {
            auto* b = static_cast<const uint8_t*>(value);
            bytes.insert(bytes.end(), b, b + n);
        };
        auto put32 = [&](uint32_t value) { put(&value, 4); };
        put32(ANIM_TRACK_STANDARD_COUNT);
        for (int i = 0; i < ANIM_TRACK_STANDARD_COUNT; i++) {
            std::string name = kglUtf16ToUtf8(kglAnimTrackNames[i]);
            double value = StandardDefault(i);
            put32(kglChunkId("akfc"));
            // 32 covers the name length (4), key count (4), default value (8) and the four int32
            // fields (16). For "Scale\X" this gives 39.
            put32(uint32_t(32 + name.size()));
            put32(uint32_t(name.size()));
            put(name.data(), name.size());
            put32(0);
            put(&value, 8);
            for (int32_t field : {int32_t(ANIM_KEY_LINEAR), int32_t(ANIM_RANGE_HOLD), int32_t(ANIM_RANGE_HOLD), int32_t(ANIM_EASE_OFF)})
                put32(uint32_t(field));
        }
        return bytes;
    }();
    return payload;
}

}  // namespace

kglAnimChannel::~kglAnimChannel()
{
    DeleteTracks();
}

kglFastMesh<kglAnimKeyFrame*>& kglAnimChannel::Tracks() const
{
    // Tracks is const but fills the mutable list. The first call on a light channel makes the nine
    // standard tracks, which ends lightness; later calls only return the list.
    if (IsLight()) {
        for (int i = 0; i < ANIM_TRACK_STANDARD_COUNT; i++)
            tracks.Append(NewTrack(kglAnimTrackNames[i], StandardDefault(i)));
    }
    return tracks;
}

kglAnimKeyFrame* kglAnimChannel::NewTrack(const char16_t* name, double defaultValue)
{
    // Every track gets its ease track when it is made, so SetEaseMode always has a curve to
    // reshape.
    kglAnimKeyFrame* track = new kglAnimKeyFrame(name, defaultValue);
    track->CreateEaseTrack();
    return track;
}

void kglAnimChannel::DeleteTracks()
{
    for (kglAnimKeyFrame* track : tracks)
        delete track;
    // Clearing after the deletes leaves the channel light again.
    tracks.Clear();
}

double kglAnimChannel::Value(int track, int frame) const
{
    // A light channel answers from the defaults without making tracks. Otherwise the index must be
    // below the track count.
    return IsLight() ? StandardDefault(track) : tracks[track]->Evaluate(frame);
}

int kglAnimChannel::IsSmooth() const
{
    // Only the first track's default type is checked.
    return !IsLight() && tracks[0]->GetDefaultType() == ANIM_KEY_TCB;
}

int kglAnimChannel::GetEaseMode() const
{
    return IsLight() ? ANIM_EASE_OFF : tracks[0]->GetEaseMode();
}

void kglAnimChannel::SetSmooth(int smooth)
{
    // Goes through Tracks, so even setting linear on a light channel makes the standard tracks.
    for (kglAnimKeyFrame* track : Tracks())
        track->SetKeyType(smooth ? ANIM_KEY_TCB : ANIM_KEY_LINEAR);
}

void kglAnimChannel::SetEaseMode(int mode)
{
    for (kglAnimKeyFrame* track : Tracks())
        track->SetEaseMode(mode);
}

int kglAnimChannel::AddTrack(const char16_t* name)
{
    if (!name)
        return 0;
    // Appended through Tracks, so the first track added to a light channel lands at index 9, after
    // the standard ones.
    Tracks().Append(NewTrack(name, 0.0));
    return 1;
}

int kglAnimChannel::RemoveTrack(const char16_t* name)
{
    if (!name)
        return 0;
    // Searches only tracks already made, so a light channel returns 0. The first match decides: an
    // added track that shares a standard track's name can't be removed by that name.
    for (uint32_t i = 0; i < tracks.GetCount(); i++) {
        if (!SameName(tracks[i], name))
            continue;
        if (i < ANIM_TRACK_STANDARD_COUNT)
            return 0;
        delete tracks[i];
        tracks.Remove(i, 1);
        return 1;
    }
    return 0;
}

kglAnimKeyFrame* kglAnimChannel::FindTrack(const char16_t* name, int create)
{
    // On a light channel, a lookup without create for a non-standard name returns null without
    // making tracks; a standard name makes all nine. With create, a missing name is appended and
    // returned as the last track.
    if (!name || (IsLight() && !create && StandardIndex(name) < 0))
        return nullptr;
    for (kglAnimKeyFrame* track : Tracks()) {
        if (SameName(track, name))
            return track;
    }
    if (!create)
        return nullptr;
    AddTrack(name);
    return tracks[tracks.GetCount() - 1];
}

int kglAnimChannel::GetKeyFrames(int* buffer, int* bytes, unsigned* count) const
{
    std::vector<int> frames;
    // Only tracks already made are read, so a light channel reports no frames. Frames are
    // truncated to int.
    for (const kglAnimKeyFrame* track : tracks) {
        for (const kglAnimKey* k = track->GetFirstKey(); k; k = k->next)
            frames.push_back(int(k->frame));
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (!buffer) {
        *count = unsigned(frames.size());
        *bytes = int(frames.size() * sizeof(int));
        return 1;
    }
    // The buffer holds *bytes / sizeof(int) frames and is zero-filled first. Example with 4-byte
    // ints: *bytes 8 gives room 2. Keyed frames {5, 5, 12, 30} reduce to 5, 12, 30, so the buffer
    // gets 5 and 12 and *count is 2; *bytes is left unchanged.
    size_t room = *bytes > 0 ? size_t(*bytes) / sizeof(int) : 0;
    std::fill_n(buffer, room, 0);
    size_t n = std::min(room, frames.size());
    std::copy_n(frames.begin(), n, buffer);
    *count = unsigned(n);
    return 1;
}

int kglAnimChannel::GetMatrix(int frame, kglMatrix44* out) const
{
    auto value = [&](int i) { return Value(i, frame); };
    kglMatrix44 m;
    m.Translate(kglVector4(value(0), value(1), value(2)));
    m.RotateXYZDeg(kglVector4(value(3), value(4), value(5)));
    m.Scale(kglVector4(value(6), value(7), value(8)));
    *out = m;
    return 1;
}

int kglAnimChannel::EvaluateTRS(int frame, kglVector4* translation, kglVector4* rotation,
                                kglVector4* scale) const
{
    auto value = [&](int i) { return Value(i, frame); };
    // Unlike GetMatrix, scale is clamped here: a keyed scale of 0 comes back as 1e-7.
    auto scaleValue = [&](int i) { return std::max(value(i), kMinScale); };
    *translation = kglVector4(value(0), value(1), value(2));
    *rotation = kglVector4(value(3), value(4), value(5));
    *scale = kglVector4(scaleValue(6), scaleValue(7), scaleValue(8));
    return 1;
}

int kglAnimChannel::HasKeys() const
{
    for (const kglAnimKeyFrame* track : tracks) {
        if (track->GetKeyCount() > 0)
            return 1;
    }
    return 0;
}

double kglAnimChannel::GetTrackValue(const char16_t* name, int frame, double fallback)
{
    // A standard name on a light channel answers its default and ignores the fallback: "Scale\X"
    // with fallback 5 gives 1.0 and makes no tracks. A missing non-standard name gets a new track
    // whose default is the fallback; Tracks then makes the standard tracks first if the channel is
    // light. A null name returns the fallback.
    if (name && IsLight() && StandardIndex(name) >= 0)
        return StandardDefault(StandardIndex(name));
    kglAnimKeyFrame* track = FindTrack(name, 0);
    if (!track && name) {
        track = NewTrack(name, fallback);
        Tracks().Append(track);
    }
    return track ? track->Evaluate(frame) : fallback;
}

uint32_t kglAnimChannel::GetChunkId() const
{
    return kChunkAnim;
}

// A payload of exactly the defaults' bytes leaves a light channel light; any other is read again
// from its start.
bool kglAnimChannel::ReadsAsDefaults(kglStream* stream)
{
    const std::vector<uint8_t>& defaults = DefaultPayload();
    uint32_t at = kglStreamTell(stream);
    // The rest of the chunk must be exactly as long as the default payload before any byte is
    // compared.
    if (uint64_t(kglStreamGetLimit(stream)) - at != defaults.size())
        return false;
    uint32_t count = uint32_t(defaults.size());
    // Uses the stream's direct span when there is one; otherwise the payload is copied into the
    // local buffer, which holds its 454 bytes. On a match the stream is left at the chunk's limit.
    const uint8_t* bytes = kglStreamFastSpan(stream, count);
    uint8_t copy[512];
    static_assert(sizeof copy >= 454);
    if (!bytes && kglStreamRead(stream, copy, count))
        bytes = copy;
    if (bytes && std::memcmp(bytes, defaults.data(), count) == 0)
        return true;
    // On a mismatch or failed read the stream goes back to where the payload starts, so Read can
    // parse it track by track.
    kglStreamSeek(stream, int32_t(at), KGL_FILE_BEGIN);
    return false;
}

int kglAnimChannel::Read(kglStream* stream, int size)
{
    if (IsLight() && ReadsAsDefaults(stream))
        return 1;
    // Makes the standard nine first, so the first nine records are read into them in place and
    // later records become new tracks. A file with fewer records leaves the remaining standard
    // tracks at their defaults.
    Tracks();
    int32_t n = 0;
    if (!kglStreamReadInt32(stream, &n)) {
        kglFFErrorReport();
        return 0;
    }
    // Every track has its own chunk, so a count beyond what the chunk holds ends with it.
    for (int32_t i = 0; i < n && !kglStreamAtLimit(stream); i++) {
        if (i < ANIM_TRACK_STANDARD_COUNT) {
            if (!tracks[i]->Read(stream))
                return 0;
            continue;
        }
        kglAnimKeyFrame* track = NewTrack(u"", 0.0);
        if (!track->Read(stream)) {
            delete track;
            return 0;
        }
        tracks.Append(track);
    }
    return 1;
}

int kglAnimChannel::Write(kglStream* stream) const
{
    // The payload's size is known in advance, so it is set before BeginWrite and no EndWrite
    // follows. These bytes are what ReadsAsDefaults compares against, so the channel reads back as
    // light.
    if (IsLight()) {
        const std::vector<uint8_t>& defaults = DefaultPayload();
        kglChunk chunk(kChunkAnim);
        chunk.size = uint32_t(defaults.size());
        if (!chunk.BeginWrite(stream) || !kglStreamWrite(stream, defaults.data(), chunk.size)) {
            kglFFErrorReport();
            return 0;
        }
        return 1;
    }
    kglChunk chunk(kChunkAnim);
    if (!chunk.BeginWrite(stream) || !kglStreamWriteInt32(stream, int32_t(tracks.GetCount()))) {
        kglFFErrorReport();
        return 0;
    }
    for (const kglAnimKeyFrame* track : tracks) {
        if (!track->Write(stream))
            return 0;
    }
    if (!chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

kglAnimChannel* kglAnimChannel::CopyFrom(const kglAnimChannel* other)
{
    // Self-copy returns early because DeleteTracks would destroy the source's tracks too. Copying
    // a light channel leaves this one light.
    if (other == this)
        return this;
    DeleteTracks();
    for (const kglAnimKeyFrame* track : other->tracks)
        tracks.Append(new kglAnimKeyFrame(*track));
    return this;
}
