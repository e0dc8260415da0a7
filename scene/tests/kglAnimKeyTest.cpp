// Key-frame tracks: key order and replacement, interpolation by key type, repetition outside the
// keys, easing and the frame wrap.
#include "scene/kglAnimKey.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> Frames(const kglAnimKeyFrame& track)
{
    std::vector<double> frames;
    for (const kglAnimKey* k = track.GetFirstKey(); k; k = k->next)
        frames.push_back(k->frame);
    return frames;
}

// Keys at 1 (value 0) and 11 (value 10), linear.
kglAnimKeyFrame LinearRamp()
{
    kglAnimKeyFrame track(u"t", 0);
    track.AddKey(1, 0.0, ANIM_KEY_LINEAR, 0, 0, 0, 0);
    track.AddKey(11, 10.0, ANIM_KEY_LINEAR, 0, 0, 0, 0);
    return track;
}

}  // namespace

TEST(AnimKeyFrame, KeysStaySortedAndReplaceAtTheSameFrame)
{
    kglAnimKeyFrame track(u"t", 0);
    EXPECT_EQ(track.AddKey(0, 1.0, ANIM_KEY_LINEAR, 0, 0, 0, 0), 0);
    EXPECT_EQ(track.AddKey(-3, 1.0, ANIM_KEY_LINEAR, 0, 0, 0, 0), 0);
    for (int f : {20, 5, 10, 30, 1})
        EXPECT_EQ(track.AddKeyDefault(f, f * 2.0), 1);
    EXPECT_EQ(Frames(track), (std::vector<double>{1, 5, 10, 20, 30}));
    EXPECT_EQ(track.GetKeyCount(), 5);

    // Replacing keeps the key in place and takes the new value and type.
    const kglAnimKey* ten = track.GetFirstKey()->next->next;
    EXPECT_EQ(track.AddKey(10, 99.0, ANIM_KEY_STEP, 0, 0, 0, 0), 1);
    EXPECT_EQ(track.GetFirstKey()->next->next, ten);
    EXPECT_EQ(ten->value, 99.0);
    EXPECT_EQ(ten->type, ANIM_KEY_STEP);
    EXPECT_EQ(track.GetKeyCount(), 5);

    EXPECT_EQ(track.RemoveKey(5), 1);
    EXPECT_EQ(track.RemoveKey(5), 0);
    EXPECT_EQ(Frames(track), (std::vector<double>{1, 10, 20, 30}));
    EXPECT_EQ(track.GetFirstKey()->next->prev, track.GetFirstKey());
}

TEST(AnimKeyFrame, MoveKeyNeverLosesAKey)
{
    kglAnimKeyFrame track(u"t", 0);
    track.AddKeyDefault(1, 1.0);
    track.AddKeyDefault(5, 5.0);
    EXPECT_EQ(track.MoveKey(5, 5), 1);  // onto itself: back where it was
    EXPECT_EQ(track.MoveKey(5, 3), 1);
    EXPECT_EQ(Frames(track), (std::vector<double>{1, 3}));
    EXPECT_EQ(track.MoveKey(7, 9), 0);
    // Onto an occupied frame: refused, and the moved key stays at its source.
    EXPECT_EQ(track.MoveKey(3, 1), 0);
    EXPECT_EQ(Frames(track), (std::vector<double>{1, 3}));
    EXPECT_EQ(track.GetFirstKey()->value, 1.0);
    EXPECT_EQ(track.GetFirstKey()->next->value, 5.0);
}

TEST(AnimKeyFrame, FewKeysIgnoreTheModes)
{
    kglAnimKeyFrame track(u"t", 4.5);
    track.beforeMode = ANIM_RANGE_ZERO;
    track.afterMode = ANIM_RANGE_LINEAR;
    for (double f : {-100.0, 0.0, 1.0, 50.0})
        EXPECT_EQ(track.Evaluate(f), 4.5);
    track.AddKeyDefault(10, 7.0);
    for (double f : {-100.0, 0.0, 10.0, 50.0})
        EXPECT_EQ(track.Evaluate(f), 7.0);
}

TEST(AnimKeyFrame, OutOfRangeModes)
{
    struct Case {
        int before, after;
        double frame, expected;
    };
    // With keys 1 -> 0 and 11 -> 10 the value at an inside frame f is f - 1.
    const Case cases[] = {
        {ANIM_RANGE_HOLD, ANIM_RANGE_HOLD, 0, 0},   {ANIM_RANGE_HOLD, ANIM_RANGE_HOLD, 40, 10},
        {ANIM_RANGE_ZERO, ANIM_RANGE_ZERO, 40, 0},  {ANIM_RANGE_HOLD, ANIM_RANGE_REPEAT, 12, 1},
        {ANIM_RANGE_HOLD, ANIM_RANGE_REPEAT, 21, 0}, {ANIM_RANGE_REPEAT, ANIM_RANGE_HOLD, 0, 9},
        {ANIM_RANGE_HOLD, ANIM_RANGE_PINGPONG, 12, 9}, {ANIM_RANGE_HOLD, ANIM_RANGE_PINGPONG, 22, 1},
        {ANIM_RANGE_PINGPONG, ANIM_RANGE_HOLD, 0, 1},  // cycle -1 mirrors
        {ANIM_RANGE_HOLD, ANIM_RANGE_REPEAT_OFFSET, 12, 11},
        {ANIM_RANGE_REPEAT_OFFSET, ANIM_RANGE_HOLD, 0, -1},
        {ANIM_RANGE_HOLD, ANIM_RANGE_REPEAT_OFFSET, 21, 20},  // the first key, two cycles on
        {ANIM_RANGE_LINEAR, ANIM_RANGE_LINEAR, 21, 20}, {ANIM_RANGE_LINEAR, ANIM_RANGE_LINEAR, -4, -5},
    };
    for (const Case& c : cases) {
        kglAnimKeyFrame track = LinearRamp();
        track.beforeMode = c.before;
        track.afterMode = c.after;
        EXPECT_DOUBLE_EQ(track.Evaluate(c.frame), c.expected)
            << "modes " << c.before << "/" << c.after << " frame " << c.frame;
    }
}

TEST(AnimKeyFrame, WrapFoldsIntoTheRangeWithFloorCycles)
{
    struct Case {
        int frame, first, last, result, cycle;
    };
    const Case cases[] = {
        {12, 1, 11, 2, 1}, {21, 1, 11, 1, 2}, {0, 1, 11, 10, -1}, {-9, 1, 11, 1, -1},
        {-10, 1, 11, 10, -2}, {5, 1, 11, 5, 0}, {7, 3, 3, 3, 0},  // an empty range
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 1},
    };
    for (const Case& c : cases) {
        int cycle = 99;
        EXPECT_EQ(kglAnimKeyFrame::WrapFrame(c.frame, c.first, c.last, &cycle), c.result) << c.frame;
        EXPECT_EQ(cycle, c.cycle) << c.frame;
    }
}

TEST(AnimKeyFrame, FramesThatTruncateTogetherMakeAnEmptyRepeat)
{
    kglAnimKeyFrame track(u"t", 0);
    auto* a = new kglAnimKey{nullptr, nullptr, 3.0, 1.2, ANIM_KEY_LINEAR};
    auto* b = new kglAnimKey{nullptr, nullptr, 8.0, 1.7, ANIM_KEY_LINEAR};
    track.InsertKey(a, 1);
    track.InsertKey(b, 1);
    track.afterMode = ANIM_RANGE_REPEAT;
    // Wrapped to frame 1, just before the first key at 1.2: the segment's line, extended back.
    EXPECT_NEAR(track.Evaluate(5), 3.0 - 0.2 / 0.5 * 5.0, 1e-12);
}

TEST(AnimKeyFrame, SegmentShapesByKeyType)
{
    // Keys 0 at 1, 10 at 11: the value halfway (frame 6) by the type of the key ending it.
    struct Case {
        int type;
        double p[4];
        double expected;
    };
    const Case cases[] = {
        {ANIM_KEY_LINEAR, {0, 0, 0, 0}, 5.0},
        {ANIM_KEY_STEP, {0, 0, 0, 0}, 0.0},
        {ANIM_KEY_TCB, {0, 0, 0, 0}, 5.0},  // tangents of a straight line
        {ANIM_KEY_TCB, {1, 0, 0, 0}, 6.25},  // full tension at the end: flat there
        {ANIM_KEY_HERMITE, {0, 0, 0, 0}, 6.25},  // no incoming tangent
        {ANIM_KEY_HERMITE2, {0, 0, 0, 0}, 6.25},
        {ANIM_KEY_HERMITE, {0, 20, 0, 0}, 3.75},  // arriving twice as steep
        {17, {0, 0, 0, 0}, 0.0},  // unknown types give 0
    };
    for (const Case& c : cases) {
        kglAnimKeyFrame track(u"t", 0);
        track.AddKey(1, 0.0, ANIM_KEY_LINEAR, 0, 0, 0, 0);
        track.AddKey(11, 10.0, c.type, c.p[0], c.p[1], c.p[2], c.p[3]);
        EXPECT_NEAR(track.Evaluate(6), c.expected, 1e-12) << "type " << c.type;
        EXPECT_EQ(track.Evaluate(11), 10.0) << "a key's own frame gives its value";
    }
}

TEST(AnimKeyFrame, StepHoldsUpToButNotIncludingTheNextKey)
{
    kglAnimKeyFrame track(u"t", 0);
    track.AddKey(1, 2.0, ANIM_KEY_STEP, 0, 0, 0, 0);
    track.AddKey(5, 7.0, ANIM_KEY_STEP, 0, 0, 0, 0);
    EXPECT_EQ(track.Evaluate(4.999), 2.0);
    EXPECT_EQ(track.Evaluate(5), 7.0);
}

TEST(AnimKeyFrame, TangentsOfTcbMatchLinearAndTensionFlattens)
{
    kglAnimKey p{nullptr, nullptr, 0, 1}, k{nullptr, nullptr, 4, 5}, n{nullptr, nullptr, 10, 9};
    p.next = &k;
    k.prev = &p;
    k.next = &n;
    n.prev = &k;
    p.type = k.type = n.type = ANIM_KEY_LINEAR;
    double linearOut = kglAnimKey::OutTangent(&k, &n), linearIn = kglAnimKey::InTangent(&p, &k);
    p.type = k.type = n.type = ANIM_KEY_TCB;
    EXPECT_DOUBLE_EQ(kglAnimKey::OutTangent(&k, &n), linearOut);
    EXPECT_DOUBLE_EQ(kglAnimKey::InTangent(&p, &k), linearIn);
    k.p[0] = 1;  // tension
    EXPECT_EQ(kglAnimKey::OutTangent(&k, &n), 0.0);
    EXPECT_EQ(kglAnimKey::InTangent(&p, &k), 0.0);
}

TEST(AnimKeyFrame, BezierHandlesOnTheChordGiveAStraightLine)
{
    kglAnimKeyFrame track(u"t", 0);
    // Handles a third along the chord from 1 -> 0 to 10 -> 9.
    track.AddKey(1, 0.0, ANIM_KEY_BEZIER, 3.0, 0, 1.0, 3.0);
    track.AddKey(10, 9.0, ANIM_KEY_BEZIER, -3.0, -3.0, 1.0, 1.0);
    for (double f : {2.0, 4.5, 7.25, 9.5})
        EXPECT_NEAR(track.Evaluate(f), f - 1, 1e-3) << f;
}

TEST(AnimKeyFrame, BezierSolveEndsForFramesOffTheCurve)
{
    const double times[4] = {0, 1, 2, 3};
    double t = kglAnimBezierSolveT(times, 50.0, 0.0, 1.0);
    EXPECT_GT(t, 0.999);
    EXPECT_NEAR(kglAnimBezierSolveT(times, 1.5, 0.0, 1.0), 0.5, 1e-4);
}

TEST(AnimKeyFrame, EaseModes)
{
    // Two linear keys; the ease track reshapes the fraction inside the segment.
    auto valueAt = [](int mode, double frame) {
        kglAnimKeyFrame track(u"t", 0);
        track.CreateEaseTrack();
        track.AddKey(1, 0.0, ANIM_KEY_LINEAR, 0, 0, 0, 0);
        track.AddKey(101, 100.0, ANIM_KEY_LINEAR, 0, 0, 0, 0);
        track.SetEaseMode(mode);
        return track.Evaluate(frame);
    };
    EXPECT_DOUBLE_EQ(valueAt(ANIM_EASE_OFF, 11), 10.0);
    // Every segment eased at both ends: slow start, slow end, symmetric.
    EXPECT_LT(valueAt(ANIM_EASE_ALL, 11), 10.0);
    EXPECT_GT(valueAt(ANIM_EASE_ALL, 91), 90.0);
    // One segment from the first to the last key is eased in only: slow start, fast end.
    EXPECT_LT(valueAt(ANIM_EASE_IN_OUT, 11), 10.0);
    EXPECT_LT(valueAt(ANIM_EASE_IN_OUT, 91), 90.0);
    EXPECT_EQ(valueAt(ANIM_EASE_IN_OUT, 101), 100.0);
}

TEST(AnimKeyFrame, CopyIsDeepAndKeepsEverything)
{
    kglAnimKeyFrame track(u"Rotation\\Z", 3.0);
    track.CreateEaseTrack();
    track.SetEaseMode(ANIM_EASE_ALL);
    track.afterMode = ANIM_RANGE_PINGPONG;
    track.AddKey(2, 1.0, ANIM_KEY_TCB, 0.5, 0.25, -0.5, 0);
    track.AddKey(8, 4.0, ANIM_KEY_BEZIER, 1, 2, 3, 4);
    kglAnimKeyFrame copy(track);
    track.RemoveKey(2);
    EXPECT_EQ(kglString(copy.GetName()), kglString(u"Rotation\\Z"));
    EXPECT_EQ(copy.GetKeyCount(), 2);
    EXPECT_EQ(Frames(copy), (std::vector<double>{2, 8}));
    EXPECT_EQ(copy.GetFirstKey()->p[2], -0.5);
    EXPECT_EQ(copy.GetDefaultValue(), 3.0);
    EXPECT_EQ(copy.afterMode, ANIM_RANGE_PINGPONG);
    EXPECT_EQ(copy.GetEaseMode(), ANIM_EASE_ALL);
    ASSERT_NE(copy.GetEaseTrack(), nullptr);
    EXPECT_NE(copy.GetEaseTrack(), track.GetEaseTrack());
}
