// Key-frame tracks: key insertion, interpolation (TCB, Hermite, linear, step, Bezier),
// repetition outside the key range, easing, and the "akfc"/"akfr" chunks.
#include "scene/kglAnimKey.h"

#include <cmath>

#include "core/kglStream.h"
#include "scene/kglFFError.h"

namespace {

constexpr uint32_t kChunkTrack = kglChunkId("akfc");
constexpr uint32_t kChunkKey = kglChunkId("akfr");

// Parameters a key of this type stores in its chunk.
int StoredParams(int32_t type)
{
    switch (type) {
        case ANIM_KEY_TCB: return 3;
        case ANIM_KEY_HERMITE:
        case ANIM_KEY_HERMITE2:
        case ANIM_KEY_BEZIER: return 4;
        default: return 0;
    }
}

// A Bezier key's slope over a frame span; a near-zero p3 would divide by almost nothing.
double BezierSlope(const kglAnimKey* key, double span)
{
    // Dividing by 0.00001 is replaced by multiplying by 100000, which drops p3's sign. Example: p2
    // 0.5, span 10, p3 0 gives 500000.
    if (std::fabs(key->p[3]) <= 0.00001)
        return key->p[2] * span * 100000.0;
    return key->p[2] * span / key->p[3];
}

// Frames are truncated toward zero; those beyond the int range (only from a damaged file) are
// held at its ends.
int TruncateFrame(double frame)
{
    // The negated comparisons also catch NaN, which ends up at INT32_MIN.
    if (!(frame > INT32_MIN))
        return INT32_MIN;
    if (!(frame < INT32_MAX))
        return INT32_MAX;
    return int(frame);
}

}  // namespace

// Copies the data but not the links, so InsertKey can overwrite a key already in the list without
// breaking it.
void kglAnimKey::CopyFrom(const kglAnimKey& other)
{
    value = other.value;
    frame = other.frame;
    type = other.type;
    for (int i = 0; i < 4; i++)
        p[i] = other.p[i];
}

// Outgoing tangent at k toward n. The ratio scales a two-sided tangent to this segment: prev at 0,
// k at 10 and n at 40 give 30/40 = 0.75. With no previous key only the chord to n is used. Hermite
// keys use stored p0; step and unknown types give 0.
double kglAnimKey::OutTangent(const kglAnimKey* k, const kglAnimKey* n)
{
    const kglAnimKey* prev = k->prev;
    double ratio = prev ? (n->frame - k->frame) / (n->frame - prev->frame) : 1.0;
    switch (k->type) {
        case ANIM_KEY_TCB: {
            double t = k->p[0], c = k->p[1], b = k->p[2];
            double out = (1 - t) * (1 - c) * (1 - b) * (n->value - k->value);
            if (!prev)
                return out;
            return ((1 - t) * (1 + c) * (1 + b) * (k->value - prev->value) + out) * ratio;
        }
        case ANIM_KEY_HERMITE:
        case ANIM_KEY_HERMITE2: return k->p[0] * ratio;
        case ANIM_KEY_LINEAR:
            if (!prev)
                return n->value - k->value;
            return ((k->value - prev->value) + (n->value - k->value)) * ratio;
        case ANIM_KEY_BEZIER: return BezierSlope(k, n->frame - k->frame);
        default: return 0;
    }
}

// Mirror of OutTangent: the incoming tangent at n, using the key after n and ratio (n − k) / (next
// − k). Hermite keys use p1.
double kglAnimKey::InTangent(const kglAnimKey* k, const kglAnimKey* n)
{
    const kglAnimKey* next = n->next;
    double ratio = next ? (n->frame - k->frame) / (next->frame - k->frame) : 1.0;
    switch (n->type) {
        case ANIM_KEY_TCB: {
            double t = n->p[0], c = n->p[1], b = n->p[2];
            double in = (1 - t) * (1 - c) * (1 + b) * (n->value - k->value);
            if (!next)
                return in;
            return (in + (1 - t) * (1 + c) * (1 - b) * (next->value - n->value)) * ratio;
        }
        case ANIM_KEY_HERMITE:
        case ANIM_KEY_HERMITE2: return n->p[1] * ratio;
        case ANIM_KEY_LINEAR:
            if (!next)
                return n->value - k->value;
            return ((n->value - k->value) + (next->value - n->value)) * ratio;
        case ANIM_KEY_BEZIER: return BezierSlope(n, n->frame - k->frame);
        default: return 0;
    }
}

// Builds four control points in time and value. A Bezier start key uses p0 as its time handle and
// p3 as its value handle; any other start key uses a third of the span and p1/3. The end key's p1
// (time) and p0 (value) are added to it. The curve parameter is solved for the frame, then the
// value is read at it.
double kglAnimKey::BezierValue(const kglAnimKey* k0, const kglAnimKey* k1, double frame)
{
    double f0 = k0->frame, f1 = k1->frame;
    bool bezierStart = k0->type == ANIM_KEY_BEZIER;
    const double times[4] = {f0, f0 + (bezierStart ? k0->p[0] : (f1 - f0) / 3), f1 + k1->p[1], f1};
    const double values[4] = {k0->value, k0->value + (bezierStart ? k0->p[3] : k0->p[1] / 3),
                              k1->value + k1->p[0], k1->value};
    return kglAnimBezier1D(values, kglAnimBezierSolveT(times, frame, 0.0, 1.0));
}

void kglAnimHermiteBasis(double t, double h[4])
{
    // At t = 0 the weights are (1, 0, 0, 0) and at t = 1 they are (0, 1, 0, 0). h0 + h1 is 1 for
    // every t, and h2 and h3 weight the two tangents.
    double t2 = t * t, t3 = t2 * t;
    h[0] = 1 - 3 * t2 + 2 * t3;
    h[1] = 3 * t2 - 2 * t3;
    h[2] = t3 - 2 * t2 + t;
    h[3] = t3 - t2;
}

double kglAnimBezier1D(const double P[4], double t)
{
    // Cubic Bezier in power form, evaluated by Horner's rule. At t = 1, a + b + c equals P3 − P0,
    // so the result is P3.
    double c = 3 * (P[1] - P[0]);
    double b = 3 * (P[2] - P[1]) - c;
    double a = P[3] - P[0] - c - b;
    return ((a * t + b) * t + c) * t + P[0];
}

double kglAnimBezierSolveT(const double P[4], double frame, double lo, double hi)
{
    // Bisection halves the interval each step; past this many steps it can shrink no further,
    // and a frame outside the curve's span would otherwise never meet the tolerance.
    const int kMaxSteps = 128;
    // Assumes the curve's time rises with t over [lo, hi]. It stops at the first midpoint within
    // 0.0001 frames; a frame beyond the span drives t toward lo or hi.
    double t = lo + (hi - lo) * 0.5;
    for (int i = 0; i < kMaxSteps; i++) {
        t = lo + (hi - lo) * 0.5;
        double time = kglAnimBezier1D(P, t);
        if (std::fabs(frame - time) <= 0.0001)
            break;
        if (frame < time)
            hi = t;
        else
            lo = t;
    }
    return t;
}

int kglAnimKey::Write(kglStream* stream) const
{
    kglChunk chunk(kChunkKey);
    // Each failed step stops the remaining writes and is reported once. The parameter count comes
    // from StoredParams, which Read also uses, so the two stay in step.
    int ok = chunk.BeginWrite(stream) && kglStreamWriteDouble(stream, value) &&
             kglStreamWriteDouble(stream, frame) && kglStreamWriteInt32(stream, type);
    for (int i = 0; ok && i < StoredParams(type); i++)
        ok = kglStreamWriteDouble(stream, p[i]);
    ok = ok && chunk.EndWrite(stream);
    if (!ok)
        kglFFErrorReport();
    return ok;
}

int kglAnimKey::Read(kglStream* stream)
{
    kglChunk chunk;
    if (!chunk.BeginRead(stream)) {
        kglFFErrorReport();
        return 0;
    }
    int ok = 1;
    // A chunk with another id is skipped whole and still counts as success. EndRead runs whenever
    // BeginRead succeeded.
    if (chunk.id == kChunkKey) {
        ok = kglStreamReadDouble(stream, &value) && kglStreamReadDouble(stream, &frame) &&
             kglStreamReadInt32(stream, &type);
        for (int i = 0; ok && i < StoredParams(type); i++)
            ok = kglStreamReadDouble(stream, &p[i]);
    }
    chunk.EndRead(stream);
    if (!ok)
        kglFFErrorReport();
    return ok;
}

// ---------------------------------------------------------------------------------------------

kglAnimKeyFrame::kglAnimKeyFrame(const char16_t* trackName, double value)
    : name(trackName), defaultValue(value)
{
}

kglAnimKeyFrame::kglAnimKeyFrame(const kglAnimKeyFrame& other)
    : beforeMode(other.beforeMode),
      afterMode(other.afterMode),
      name(other.name),
      defaultValue(other.defaultValue),
      defaultType(other.defaultType),
      easeMode(other.easeMode)
{
    // Deep copy: the ease track and every key are copied and relinked in the same order, and
    // keyCount is rebuilt by counting.
    if (other.easeTrack)
        easeTrack = new kglAnimKeyFrame(*other.easeTrack);
    kglAnimKey* last = nullptr;
    for (const kglAnimKey* k = other.firstKey; k; k = k->next) {
        kglAnimKey* copy = new kglAnimKey;
        copy->CopyFrom(*k);
        copy->prev = last;
        (last ? last->next : firstKey) = copy;
        last = copy;
        keyCount++;
    }
}

kglAnimKeyFrame::~kglAnimKeyFrame()
{
    delete easeTrack;
    DeleteKeys();
}

void kglAnimKeyFrame::DeleteKeys()
{
    // The ease track is left as it is.
    while (firstKey) {
        kglAnimKey* next = firstKey->next;
        delete firstKey;
        firstKey = next;
    }
    keyCount = 0;
}

int kglAnimKeyFrame::AddKey(int frame, double value, int type, double p0, double p1, double p2,
                            double p3)
{
    // Frames of 0 or below are refused. An existing key at the same frame is overwritten, because
    // InsertKey is called with replace 1.
    if (frame <= 0)
        return 0;
    kglAnimKey* key = new kglAnimKey;
    key->value = value;
    key->frame = frame;
    key->type = type;
    key->p[0] = p0;
    key->p[1] = p1;
    key->p[2] = p2;
    key->p[3] = p3;
    InsertKey(key, 1);
    return 1;
}

int kglAnimKeyFrame::AddKeyDefault(int frame, double value)
{
    return AddKey(frame, value, defaultType, 0, 0, 0, 0);
}

int kglAnimKeyFrame::RemoveKey(int frame)
{
    kglAnimKey* key = UnlinkKey(frame);
    delete key;
    return key != nullptr;
}

int kglAnimKeyFrame::MoveKey(int from, int to)
{
    // Returns 0 when no key is at from. Moving a key to its own frame meets no conflict, because
    // the key is unlinked first, and returns 1.
    kglAnimKey* key = UnlinkKey(from);
    if (!key)
        return 0;
    key->frame = to;
    for (kglAnimKey* k = firstKey; k; k = k->next) {
        if (k->frame == key->frame) {
            // The target is taken: the key goes back where it was rather than being lost.
            key->frame = from;
            InsertKey(key, 0);
            return 0;
        }
    }
    return InsertKey(key, 0);
}

int kglAnimKeyFrame::InsertKey(kglAnimKey* key, int replace)
{
    if (!key)
        return 0;
    // Keeps the list in ascending frame order with no two keys on one frame. The passed key is
    // either linked in or deleted, so the caller never keeps it.
    if (std::isnan(key->frame)) {  // only a damaged file holds one; it has no place in the order
        delete key;
        return 0;
    }
    key->next = key->prev = nullptr;
    if (!firstKey) {
        firstKey = key;
        keyCount = 1;
        return 1;
    }
    kglAnimKey* k = firstKey;
    // Stops at the first key whose frame is at or past the new one, or at the last key. With keys
    // 10, 20, 30: inserting 25 stops at 30 and goes before it; inserting 40 stops at 30 and goes
    // after it.
    while (k->next && key->frame > k->frame)
        k = k->next;
    // On an equal frame, replacing copies the values into the existing key so its links survive.
    // Without replace, 0 reports the frame as taken.
    if (key->frame == k->frame) {
        if (replace)
            k->CopyFrom(*key);
        delete key;
        return replace ? 1 : 0;
    }
    if (key->frame < k->frame) {
        key->next = k;
        key->prev = k->prev;
        (k->prev ? k->prev->next : firstKey) = key;
        k->prev = key;
    } else {
        key->next = k->next;
        key->prev = k;
        k->next = key;
    }
    keyCount++;
    return 1;
}

kglAnimKey* kglAnimKeyFrame::UnlinkKey(int frame)
{
    // Frames are compared exactly, as a double against the int. The detached key belongs to the
    // caller.
    for (kglAnimKey* k = firstKey; k; k = k->next) {
        if (k->frame != frame)
            continue;
        (k->prev ? k->prev->next : firstKey) = k->next;
        if (k->next)
            k->next->prev = k->prev;
        k->next = k->prev = nullptr;
        keyCount--;
        return k;
    }
    return nullptr;
}

void kglAnimKeyFrame::SetKeyType(int type)
{
    // Also becomes the type that AddKeyDefault gives to later keys.
    defaultType = type;
    for (kglAnimKey* k = firstKey; k; k = k->next)
        k->type = type;
}

void kglAnimKeyFrame::SetEaseMode(int mode)
{
    easeMode = mode;
    // Modes outside ANIM_EASE_OFF to ANIM_EASE_IN_OUT are stored but leave the ease track
    // unchanged.
    if (!easeTrack || mode < ANIM_EASE_OFF || mode > ANIM_EASE_IN_OUT)
        return;
    if (mode == ANIM_EASE_OFF) {
        easeTrack->SetKeyType(ANIM_KEY_LINEAR);
        return;
    }
    // Tension 1 at the end flattens the curve there: both ends flat eases every segment in and
    // out; a sloped end gives an ease-in curve, mirrored for the last segment.
    easeTrack->SetKeyType(ANIM_KEY_TCB);
    // The second key is the end key that CreateEaseTrack places at frame 100. ANIM_EASE_ALL gives
    // it tension 1; ANIM_EASE_IN_OUT gives it 0.
    if (kglAnimKey* second = easeTrack->firstKey ? easeTrack->firstKey->next : nullptr)
        second->p[0] = mode == ANIM_EASE_ALL ? 1.0 : 0.0;
}

void kglAnimKeyFrame::CreateEaseTrack()
{
    // The ease curve runs from value 0 at frame 1 to value 100 at frame 100, both keys TCB with
    // tension 1. Frame 0 can't be keyed because AddKey refuses it.
    easeMode = ANIM_EASE_OFF;
    delete easeTrack;
    easeTrack = new kglAnimKeyFrame(u"", 0.0);
    easeTrack->AddKey(1, 0.0, ANIM_KEY_TCB, 1.0, 0, 0, 0);
    easeTrack->AddKey(100, 100.0, ANIM_KEY_TCB, 1.0, 0, 0, 0);
}

int kglAnimKeyFrame::WrapFrame(int frame, int first, int last, int* cycle)
{
    // 64-bit, so that frames at the ends of the int range cannot overflow.
    int64_t len = int64_t(last) - first;
    // Floor-wraps the frame into [first, last), with cycle counting the spans moved. For first 10
    // and last 20: frame 25 gives 15 with cycle 1, and frame 5 gives 15 with cycle −1. A frame
    // equal to last gives first with cycle 1. A zero length returns first with cycle 0.
    int64_t q = 0, r = 0;
    if (len != 0) {
        int64_t d = int64_t(frame) - first;
        q = d / len;
        r = d % len;
        if (r != 0 && (r < 0) != (len < 0)) {  // floor division: frames before fold in from the top
            q--;
            r += len;
        }
    }
    if (cycle)
        *cycle = int(q);
    return int(first + r);
}

const kglAnimKey* kglAnimKeyFrame::LastKey() const
{
    // Walks the whole list, so it costs one step per key on every call.
    const kglAnimKey* k = firstKey;
    while (k && k->next)
        k = k->next;
    return k;
}

double kglAnimKeyFrame::Ease(const kglAnimKey* k0, const kglAnimKey* k1, double f) const
{
    if (!easeTrack)
        return f;
    // The segment fraction f runs from 0 to 1, while the ease track works in percent, so f is
    // scaled by 100 and the result scaled back.
    if (easeMode == ANIM_EASE_ALL)
        return easeTrack->Evaluate(100 * f) / 100;
    // ANIM_EASE_IN_OUT eases in the first segment and uses the mirrored curve on the last; middle
    // segments stay linear. Example: f 0.25 on the last segment gives (100 − ease(75)) / 100.
    if (easeMode == ANIM_EASE_IN_OUT) {
        if (k0 == firstKey)
            return easeTrack->Evaluate(100 * f) / 100;
        if (!k1->next)
            return (100 - easeTrack->Evaluate(100 * (1 - f))) / 100;
    }
    return f;
}

double kglAnimKeyFrame::Evaluate(double x) const
{
    // With no keys the track gives its default value; with one key, that key's value at every
    // frame.
    if (!firstKey)
        return defaultValue;
    if (!firstKey->next)
        return firstKey->value;

    const kglAnimKey* first = firstKey;
    const kglAnimKey* last = LastKey();
    double offset = 0;
    // The range mode that applies to x, or −1 when x lies within the key range.
    int outside = x < first->frame ? beforeMode : x > last->frame ? afterMode : -1;
    if (outside >= 0) {
        int cycle = 0;
        int from = TruncateFrame(first->frame), to = TruncateFrame(last->frame);
        switch (outside) {
            case ANIM_RANGE_ZERO: return 0.0;
            case ANIM_RANGE_HOLD: return x < first->frame ? first->value : last->value;
            case ANIM_RANGE_REPEAT: x = WrapFrame(TruncateFrame(x), from, to, nullptr); break;
            case ANIM_RANGE_PINGPONG:
                // An odd cycle reflects x across the range. With keys at 10 and 20, x 27 wraps to
                // 17 and then reflects to 13.
                x = WrapFrame(TruncateFrame(x), from, to, &cycle);
                if (cycle % 2 != 0)
                    x = first->frame + last->frame - x;
                break;
            case ANIM_RANGE_REPEAT_OFFSET:
                // Each cycle shifts the value by the range's full change. With keys at 10 (value
                // 0) and 20 (value 5), x 25 wraps to 15 with an offset of 5.
                x = WrapFrame(TruncateFrame(x), from, to, &cycle);
                offset = (last->value - first->value) * cycle;
                break;
            case ANIM_RANGE_LINEAR:
                // Extends the end segment's tangent, taken per frame by dividing by that segment's
                // length.
                if (x < first->frame) {
                    const kglAnimKey* second = first->next;
                    return first->value + (x - first->frame) * kglAnimKey::OutTangent(first, second) /
                                              (second->frame - first->frame);
                } else {
                    const kglAnimKey* before = last->prev;
                    return last->value + (x - last->frame) * kglAnimKey::InTangent(before, last) /
                                             (last->frame - before->frame);
                }
            default: break;  // unknown modes extrapolate the end segment
        }
    }

    const kglAnimKey* k0 = first;
    // Stops at the first key whose successor is at or past x, or at the second-to-last key, so k1
    // always exists. An x still outside the range therefore uses the end segment.
    while (k0->next->next && x > k0->next->frame)
        k0 = k0->next;
    const kglAnimKey* k1 = k0->next;
    if (x == k0->frame)
        return k0->value + offset;
    if (x == k1->frame)
        return k1->value + offset;

    double f = Ease(k0, k1, (x - k0->frame) / (k1->frame - k0->frame));
    // The interpolation follows the segment's end key. Bezier uses the raw x rather than the eased
    // f, step holds k0's value, and an unknown type gives 0.
    switch (k1->type) {
        case ANIM_KEY_TCB:
        case ANIM_KEY_HERMITE:
        case ANIM_KEY_HERMITE2: {
            double h[4];
            kglAnimHermiteBasis(f, h);
            return h[0] * k0->value + h[1] * k1->value + h[2] * kglAnimKey::OutTangent(k0, k1) +
                   h[3] * kglAnimKey::InTangent(k0, k1) + offset;
        }
        case ANIM_KEY_LINEAR: return k0->value + f * (k1->value - k0->value) + offset;
        case ANIM_KEY_STEP: return k0->value + offset;
        case ANIM_KEY_BEZIER: return kglAnimKey::BezierValue(k0, k1, x) + offset;
        default: return 0.0;
    }
}

int kglAnimKeyFrame::Write(kglStream* stream) const
{
    kglChunk chunk(kChunkTrack);
    // keyCount is written ahead of the keys themselves.
    int ok = chunk.BeginWrite(stream) && kglStreamWriteText(stream, name.GetBuffer(), 0) &&
             kglStreamWriteInt32(stream, keyCount) && kglStreamWriteDouble(stream, defaultValue) &&
             kglStreamWriteInt32(stream, defaultType) && kglStreamWriteInt32(stream, beforeMode) &&
             kglStreamWriteInt32(stream, afterMode) && kglStreamWriteInt32(stream, easeMode);
    if (!ok) {
        kglFFErrorReport();
        return 0;
    }
    // A key that fails is reported by its writer; the track goes on with the next.
    for (const kglAnimKey* k = firstKey; k; k = k->next)
        k->Write(stream);
    if (!chunk.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

int kglAnimKeyFrame::Read(kglStream* stream)
{
    kglChunk chunk;
    if (!chunk.BeginRead(stream)) {
        kglFFErrorReport();
        return 0;
    }
    // A chunk with another id is skipped and counts as success, leaving the track unchanged.
    if (chunk.id != kChunkTrack) {
        chunk.EndRead(stream);
        return 1;
    }
    // Read in place: the name of a standard track read back into it costs no allocation.
    int32_t count = 0;
    int ok = kglStreamReadString(stream, name, 0, 4);
    ok = ok && kglStreamReadInt32(stream, &count) && kglStreamReadDouble(stream, &defaultValue) &&
         kglStreamReadInt32(stream, &defaultType) && kglStreamReadInt32(stream, &beforeMode) &&
         kglStreamReadInt32(stream, &afterMode) && kglStreamReadInt32(stream, &easeMode);
    if (ok) {
        // Reshapes the ease track to match the mode just read.
        SetEaseMode(easeMode);
        // Every key has its own chunk, so a count beyond what the chunk holds ends with it.
        for (int32_t i = 0; i < count && !kglStreamAtLimit(stream); i++) {
            kglAnimKey* key = new kglAnimKey;
            key->Read(stream);
            // Inserted with replace, so duplicate frames in a file keep the later key's data and a
            // NaN frame is dropped. Keys already on the track are not cleared first.
            InsertKey(key, 1);
        }
    }
    chunk.EndRead(stream);
    if (!ok)
        kglFFErrorReport();
    return ok;
}
