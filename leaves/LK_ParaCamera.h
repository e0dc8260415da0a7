// The parallel camera kind: a leaf a view looks through orthographically, with the extent of
// the visible region, its world, home and previous view frames, the snapping grid it draws,
// and its record in the model file.
#pragma once

#include "leaves/kglCameraKernel.h"

// One placement of a parallel view.
struct kglParaCameraFrame {
    kglVector4 eye{0, 0, 1, 1};
    kglVector4 target{0, 0, 0, 1};
    kglVector4 up{0, 1, 0, 1};
    double extent = 1.0;
};

class LK_ParaCamera final : public kglCameraKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    // The current placement in world coordinates (rewritten by every set-up), the placement
    // stored in the file, and the world frame as it was when the home view was last restored.
    kglParaCameraFrame worldFrame, homeFrame, previousFrame;

protected:
    int32_t Kind() const override { return kglParaCameraKind; }
    const char* NameFormat() const override { return "Parallel #%d"; }
    kglCameraKernel* Clone() const override;
    void Reset() override;
    void Clamp() override;
    int Save(kglStream* stream) override;
    int Load(kglStream* stream, uint32_t version) override;
    int SetUp(uint32_t flags) override;
    kglWorldViewInfo ViewInfo(const kglMatrix44& global) override;
    void Fit(const kglBBox& box) override;

private:
    kglParaCameraFrame WorldFrame(const kglMatrix44& global) const;
    void HomeView(int store);
    int ReadRecord(kglStream* stream, uint32_t build);
};
