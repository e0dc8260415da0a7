// The demo rotation's camera turn and frame bookkeeping.
#include "UI/App/shell/kglDemoRotation.h"

#include "core/kglDebug.h"
#include "core/kglMatrix44.h"

void kglDemoTurnCamera(kglVector4& eye, kglVector4& up, const kglVector4& target, double degrees)
{
    kglMatrix44 rotation;
    rotation.RotateAxisDeg({0, 0, 1, 0}, degrees);
    // Points are row vectors and the transform added last acts first: to the origin, turn, back.
    kglMatrix44 aboutTarget;
    aboutTarget.Translate(target);
    aboutTarget.PreMultiply(rotation);
    aboutTarget.Translate({-target.x, -target.y, -target.z, 1});
    aboutTarget.TransformPointsInPlace(&eye, 1);
    rotation.TransformVectorsInPlace(&up, 1);
}

kglDemoRotation::kglDemoRotation(int32_t degreesPerSecond, bool benchmark, double startMs)
    : rate(degreesPerSecond), benchmark(benchmark), previousMs(startMs)
{
    if (benchmark)
        kglPerfLogPrintf(u"start FPS calculation\n");
}

double kglDemoRotation::FrameAngle(double nowMs)
{
    if (benchmark) {
        if (frames == kglDemoCountFrom) {
            kglPerfLogPrintf(u"start counting\n");
            countStartMs = nowMs;
        }
        return 360.0 / kglDemoBenchmarkFrames;
    }
    // One clock reading per frame, so the drawing's own time turns the camera too.
    const double angle = rate * (nowMs - previousMs) * 0.001;
    previousMs = nowMs;
    return angle;
}

void kglDemoRotation::LogResult(double nowMs) const
{
    const int32_t timed = kglDemoBenchmarkFrames - kglDemoCountFrom;
    const double elapsedMs = nowMs - countStartMs;
    kglPerfLogPrintf(u"Total time for %d frames is %f\n", timed, elapsedMs);
    kglPerfLogPrintf(u"FPS: %f\n", timed / (elapsedMs * 0.001));
}
