// The perspective camera kind: a leaf a view looks through with a zoom (and the lens it gives
// at the render size), the frame drawn around its picture, and its record in the model file.
#pragma once

#include "leaves/kglCameraDecorations.h"
#include "leaves/kglCameraKernel.h"

// The frame pattern and colour of section "Camera Frame" of the settings file.
kglCameraFrameStyle kglReadCameraFrameStyle();

class LK_PerspCamera final : public kglCameraKernel {
public:
    // The prototype's settings; cameras made for leaves read their frame style.
    LK_PerspCamera();
    explicit LK_PerspCamera(const kglCameraFrameStyle& frameStyle);

    kglCameraFrameStyle frameStyle;

protected:
    int32_t Kind() const override { return kglPerspCameraKind; }
    const char* NameFormat() const override { return "Camera #%d"; }
    kglCameraKernel* Clone() const override;
    void Reset() override;
    void Clamp() override;
    int Save(kglStream* stream) override;
    int Load(kglStream* stream, uint32_t version) override;
    int SetUp(uint32_t flags) override;
    kglWorldViewInfo ViewInfo(const kglMatrix44& global) override;
    void Fit(const kglBBox& box) override;

private:
    // The overrides of the background image's defaults.
    void PlaceBkImageInView();
};
