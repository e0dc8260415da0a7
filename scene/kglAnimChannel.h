// The animation channel every node embeds: its named key-frame tracks (translation, rotation in
// degrees and scale, then camera tracks as they are first used), their evaluation into the
// node's animated transform, and the "anim" chunk inside every group and leaf chunk.
//
// Most nodes are never animated, so a channel makes its nine standard tracks only when something
// asks for a track: until then it answers, writes and reads as those tracks with their defaults.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "scene/kglAnimKey.h"

struct kglStream;

// Indices into kglAnimTrackNames. The first nine tracks are in every channel, in this order.
enum kglAnimTrack {
    ANIM_TRACK_TRANSLATION_X = 0,
    ANIM_TRACK_ROTATION_X = 3,
    ANIM_TRACK_SCALE_X = 6,
    ANIM_TRACK_STANDARD_COUNT = 9,
    ANIM_TRACK_CAM_FROM_X = 9,
    ANIM_TRACK_CAM_TO_X = 12,
    ANIM_TRACK_CAM_UP_X = 15,
    ANIM_TRACK_NAME_COUNT = 18,
};

// "Translation\X" ... "CamUp\Z".
extern const char16_t* const kglAnimTrackNames[ANIM_TRACK_NAME_COUNT];

class kglAnimChannel final {
public:
    // The nine standard tracks are made on first need (see Tracks).
    kglAnimChannel() = default;
    ~kglAnimChannel();
    kglAnimChannel(const kglAnimChannel&) = delete;
    kglAnimChannel& operator=(const kglAnimChannel&) = delete;

    // Smooth: every key and default type TCB; otherwise linear.
    virtual int IsSmooth() const;
    virtual int GetEaseMode() const;
    virtual void SetSmooth(int smooth);
    virtual void SetEaseMode(int mode);
    // Duplicate names are not refused; a null name is (0).
    virtual int AddTrack(const char16_t* name);
    // 0 for a standard track or no match.
    virtual int RemoveTrack(const char16_t* name);
    virtual kglAnimKeyFrame* FindTrack(const char16_t* name, int create);
    // The distinct key frames of all tracks, ascending. A null buffer asks the count (and its
    // size in bytes); otherwise *bytes is the buffer's size and *count the frames written.
    virtual int GetKeyFrames(int* buffer, int* bytes, unsigned* count) const;
    // Scale, then rotation, then translation, from the unclamped track values.
    virtual int GetMatrix(int frame, kglMatrix44* out) const;
    // Each vector with w = 1; scale components are raised to at least 1e-7.
    virtual int EvaluateTRS(int frame, kglVector4* translation, kglVector4* rotation,
                            kglVector4* scale) const;
    virtual int HasKeys() const;
    // The named track's value at the frame. A missing track is added, starting from the fallback,
    // so a value asked for before it was keyed stays what the caller had.
    virtual double GetTrackValue(const char16_t* name, int frame, double fallback);
    virtual uint32_t GetChunkId() const;
    // The contents of an "anim" chunk whose header the caller has read.
    virtual int Read(kglStream* stream, int size);
    // The whole "anim" chunk.
    virtual int Write(kglStream* stream) const;
    virtual kglAnimChannel* CopyFrom(const kglAnimChannel* other);

    uint32_t GetTrackCount() const { return IsLight() ? uint32_t(ANIM_TRACK_STANDARD_COUNT) : tracks.GetCount(); }
    kglAnimKeyFrame* GetTrack(uint32_t i) const { return i < GetTrackCount() ? Tracks()[i] : nullptr; }

private:
    // No track made yet: the nine standard tracks hold their defaults.
    bool IsLight() const { return tracks.GetCount() == 0; }
    // The tracks, the standard ones made first when the channel is light.
    kglFastMesh<kglAnimKeyFrame*>& Tracks() const;
    double Value(int track, int frame) const;
    bool ReadsAsDefaults(kglStream* stream);
    static kglAnimKeyFrame* NewTrack(const char16_t* name, double defaultValue);
    void DeleteTracks();

    mutable kglFastMesh<kglAnimKeyFrame*> tracks;
};
