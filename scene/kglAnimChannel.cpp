// Animation channels: the standard tracks, evaluation into a transform, and the "anim" chunk.
#include "scene/kglAnimChannel.h"

#include <algorithm>
#include <vector>

#include "core/kglStream.h"
#include "scene/kglFFError.h"

const char16_t* const kglAnimTrackNames[ANIM_TRACK_NAME_COUNT] = {
    u"Translation\\X", u"Translation\\Y", u"Translation\\Z", u"Rotation\\X", u"Rotation\\Y",
    u"Rotation\\Z",    u"Scale\\X",       u"Scale\\Y",       u"Scale\\Z",    u"CamFrom\\X",
    u"CamFrom\\Y",     u"CamFrom\\Z",     u"CamTo\\X",       u"CamTo\\Y",    u"CamTo\\Z",
    u"CamUp\\X",       u"CamUp\\Y",       u"CamUp\\Z",
};

namespace {

constexpr uint32_t kChunkAnim = kglChunkId("anim");
constexpr double kMinScale = 0.0000001;

bool SameName(const kglAnimKeyFrame* track, const char16_t* name)
{
    return kglWcsCmp(track->GetName() ? track->GetName() : u"", name) == 0;
}

}  // namespace

kglAnimChannel::kglAnimChannel()
{
    for (int i = 0; i < ANIM_TRACK_STANDARD_COUNT; i++)
        tracks.Append(NewTrack(kglAnimTrackNames[i], 0.0));
    for (int i = ANIM_TRACK_SCALE_X; i < ANIM_TRACK_SCALE_X + 3; i++)
        tracks[i]->SetDefaultValue(1.0);
}

kglAnimChannel::~kglAnimChannel()
{
    DeleteTracks();
}

kglAnimKeyFrame* kglAnimChannel::NewTrack(const char16_t* name, double defaultValue)
{
    kglAnimKeyFrame* track = new kglAnimKeyFrame(name, defaultValue);
    track->CreateEaseTrack();
    return track;
}

void kglAnimChannel::DeleteTracks()
{
    for (kglAnimKeyFrame* track : tracks)
        delete track;
    tracks.Clear();
}

int kglAnimChannel::IsSmooth() const
{
    return tracks[0]->GetDefaultType() == ANIM_KEY_TCB;
}

int kglAnimChannel::GetEaseMode() const
{
    return tracks[0]->GetEaseMode();
}

void kglAnimChannel::SetSmooth(int smooth)
{
    for (kglAnimKeyFrame* track : tracks)
        track->SetKeyType(smooth ? ANIM_KEY_TCB : ANIM_KEY_LINEAR);
}

void kglAnimChannel::SetEaseMode(int mode)
{
    for (kglAnimKeyFrame* track : tracks)
        track->SetEaseMode(mode);
}

int kglAnimChannel::AddTrack(const char16_t* name)
{
    if (!name)
        return 0;
    tracks.Append(NewTrack(name, 0.0));
    return 1;
}

int kglAnimChannel::RemoveTrack(const char16_t* name)
{
    if (!name)
        return 0;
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
    if (!name)
        return nullptr;
    for (kglAnimKeyFrame* track : tracks) {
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
    size_t room = *bytes > 0 ? size_t(*bytes) / sizeof(int) : 0;
    std::fill_n(buffer, room, 0);
    size_t n = std::min(room, frames.size());
    std::copy_n(frames.begin(), n, buffer);
    *count = unsigned(n);
    return 1;
}

int kglAnimChannel::GetMatrix(int frame, kglMatrix44* out) const
{
    auto value = [&](int i) { return tracks[i]->Evaluate(frame); };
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
    auto value = [&](int i) { return tracks[i]->Evaluate(frame); };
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
    kglAnimKeyFrame* track = FindTrack(name, 0);
    if (!track && name) {
        track = NewTrack(name, fallback);
        tracks.Append(track);
    }
    return track ? track->Evaluate(frame) : fallback;
}

uint32_t kglAnimChannel::GetChunkId() const
{
    return kChunkAnim;
}

int kglAnimChannel::Read(kglStream* stream, int size)
{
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
    if (other == this)
        return this;
    DeleteTracks();
    for (const kglAnimKeyFrame* track : other->tracks)
        tracks.Append(new kglAnimKeyFrame(*track));
    return this;
}
