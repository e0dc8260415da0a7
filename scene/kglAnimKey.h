// Key-frame tracks: one animated scalar (a translation, rotation or scale component, or a camera
// coordinate) as a sorted list of keys with interpolation, out-of-range repetition and easing.
#pragma once

#include <cstdint>

#include "core/kglString.h"

struct kglStream;

// The type of a key shapes the segment that ends at it and the tangent it gives its neighbours.
enum kglAnimKeyType : int32_t {
    ANIM_KEY_TCB = 0,
    ANIM_KEY_HERMITE = 1,
    ANIM_KEY_HERMITE2 = 2,  // evaluated exactly like ANIM_KEY_HERMITE
    ANIM_KEY_LINEAR = 3,
    ANIM_KEY_STEP = 4,
    ANIM_KEY_BEZIER = 5,
};

// What a track gives before its first and after its last key.
enum kglAnimRangeMode : int32_t {
    ANIM_RANGE_ZERO = 0,
    ANIM_RANGE_HOLD = 1,
    ANIM_RANGE_REPEAT = 2,
    ANIM_RANGE_PINGPONG = 3,
    ANIM_RANGE_REPEAT_OFFSET = 4,  // each repetition shifted by last minus first value
    ANIM_RANGE_LINEAR = 5,
};

enum kglAnimEaseMode : int32_t {
    ANIM_EASE_NONE = 0,
    ANIM_EASE_OFF = 1,     // the ease track exists but is not used
    ANIM_EASE_ALL = 2,     // every segment
    ANIM_EASE_IN_OUT = 3,  // first segment eased in, last eased out
};

// One key, a link of its track's doubly linked list. p[] means, by type: TCB tension,
// continuity, bias; Hermite outgoing and incoming tangent; Bezier handle offsets (see
// kglAnimKey::BezierValue) and, in p[2]/p[3], the slope offered to Hermite neighbours.
struct kglAnimKey {
    kglAnimKey* next = nullptr;
    kglAnimKey* prev = nullptr;
    double value = 0;
    double frame = 0;
    int32_t type = ANIM_KEY_TCB;
    double p[4] = {0, 0, 0, 0};

    // Copies value, frame, type and parameters; the links stay as they are.
    void CopyFrom(const kglAnimKey& other);

    // Tangents of the Hermite segment from k to n, in value units per segment.
    static double OutTangent(const kglAnimKey* k, const kglAnimKey* n);
    static double InTangent(const kglAnimKey* k, const kglAnimKey* n);
    static double BezierValue(const kglAnimKey* k0, const kglAnimKey* k1, double frame);

    // The "akfr" chunk.
    int Write(kglStream* stream) const;
    int Read(kglStream* stream);
};

// Hermite weights h00, h01, h10, h11 at t.
void kglAnimHermiteBasis(double t, double h[4]);
// The cubic Bezier of the four control values at t.
double kglAnimBezier1D(const double P[4], double t);
// The t at which the time curve P reaches the frame, by bisection between lo and hi.
double kglAnimBezierSolveT(const double P[4], double frame, double lo, double hi);

class kglAnimKeyFrame final {
public:
    kglAnimKeyFrame(const char16_t* name, double defaultValue);
    kglAnimKeyFrame(const kglAnimKeyFrame& other);
    kglAnimKeyFrame& operator=(const kglAnimKeyFrame&) = delete;
    ~kglAnimKeyFrame();

    // Frames of 0 or less are refused (0). A key at an existing frame replaces that key's data.
    virtual int AddKey(int frame, double value, int type, double p0, double p1, double p2, double p3);
    virtual int AddKeyDefault(int frame, double value);
    virtual int RemoveKey(int frame);
    // 0 when no key lies at `from`, or `to` already holds one: the key then stays at `from`.
    virtual int MoveKey(int from, int to);
    virtual double Evaluate(double frame) const;

    // Takes the key: a refused key (null, or an existing frame without replace) is deleted.
    int InsertKey(kglAnimKey* key, int replace);
    kglAnimKey* UnlinkKey(int frame);
    void SetKeyType(int type);
    void SetEaseMode(int mode);
    void CreateEaseTrack();

    int32_t GetKeyCount() const { return keyCount; }
    kglAnimKey* GetFirstKey() const { return firstKey; }
    void SetDefaultValue(double value) { defaultValue = value; }
    double GetDefaultValue() const { return defaultValue; }
    const char16_t* GetName() const { return name.GetBuffer(); }
    int32_t GetEaseMode() const { return easeMode; }
    int32_t GetDefaultType() const { return defaultType; }
    const kglAnimKeyFrame* GetEaseTrack() const { return easeTrack; }

    // The "akfc" chunk (the ease track is not written: it follows from the ease mode).
    int Write(kglStream* stream) const;
    int Read(kglStream* stream);

    // Folds frame into [first, last) and tells which repetition it lay in (negative before).
    static int WrapFrame(int frame, int first, int last, int* cycle);

    int32_t beforeMode = ANIM_RANGE_HOLD;
    int32_t afterMode = ANIM_RANGE_HOLD;

private:
    const kglAnimKey* LastKey() const;
    double Ease(const kglAnimKey* k0, const kglAnimKey* k1, double f) const;
    void DeleteKeys();

    kglString name;
    int32_t keyCount = 0;
    kglAnimKey* firstKey = nullptr;
    double defaultValue = 0;
    int32_t defaultType = ANIM_KEY_LINEAR;
    int32_t easeMode = ANIM_EASE_NONE;
    kglAnimKeyFrame* easeTrack = nullptr;
};
