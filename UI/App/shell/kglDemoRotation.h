// The demo view rotation's arithmetic: a camera turned about the world's vertical axis through
// its target, and the frames of one run, the angle each turns by and, in benchmark mode, the
// fixed count of frames and the frame rate written to the performance log.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

inline constexpr int32_t kglDemoBenchmarkFrames = 300;
inline constexpr int32_t kglDemoCountFrom = 50;  // benchmark frames before it are not timed

// Turns the eye about the z axis through the target by degrees (counter-clockwise seen from
// above); the up vector turns with it.
void kglDemoTurnCamera(kglVector4& eye, kglVector4& up, const kglVector4& target, double degrees);

class kglDemoRotation {
public:
    // A run started at startMs turning degreesPerSecond, or a benchmark of a whole turn in 300
    // frames; the benchmark logs its start.
    kglDemoRotation(int32_t degreesPerSecond, bool benchmark, double startMs);

    // Whether another frame is drawn: a benchmark stops after its 300 frames.
    bool MoreFrames() const { return !benchmark || frames < kglDemoBenchmarkFrames; }
    // The angle in degrees of the frame drawn at nowMs: the rate over the time since the
    // previous frame, or the benchmark's fixed step (whose timing starts at frame 50).
    double FrameAngle(double nowMs);
    void FrameDrawn() { ++frames; }
    // The benchmark's time and frame rate since frame 50, logged at nowMs.
    void LogResult(double nowMs) const;
    int32_t Frames() const { return frames; }
    bool Benchmark() const { return benchmark; }

private:
    int32_t rate;
    bool benchmark;
    double previousMs;
    double countStartMs = 0;
    int32_t frames = 0;
};
