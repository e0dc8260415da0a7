// What the parallel and the perspective camera kinds share: the messages both answer the same
// way, the per-view display settings, the background image, the environment texture, the box
// the depth range must cover, and the view matrix of an eye, a target and an up direction.
#pragma once

#include <cstdint>

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "core/kglString.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorldViewInfo.h"
#include "leaves/kglLKLD_CamBkImg.h"

class kglLeaf;
class kglWorld;
struct kglStream;

inline constexpr int32_t kglParaCameraKind = 5;
inline constexpr int32_t kglPerspCameraKind = 6;

// Builds before kglFirstEnvironmentBuild end camera records after the background image;
// builds up to kglLastViewModeBuild stored one view mode for display mode and draw option.
inline constexpr uint32_t kglFirstEnvironmentBuild = 812;
inline constexpr uint32_t kglLastViewModeBuild = 2017;

// Eye, target and up as nine doubles; w is 1 and not stored. 1, or 0 at the first failure.
int kglWriteCameraPlacement(kglStream* stream, const kglVector4& eye, const kglVector4& target, const kglVector4& up);
int kglReadCameraPlacement(kglStream* stream, kglVector4& eye, kglVector4& target, kglVector4& up);

// The unit vector along v; a null vector stays as it is.
inline kglVector4 kglCameraUnit(kglVector4 v)
{
    v.Normalize();
    return v;
}

// The lens of a perspective camera from its zoom and the render size, and back.
double kglCameraLensFromZoom(double zoom);
double kglCameraZoomFromLens(double lens);

// The world-to-view matrix of a camera at the eye looking at the target: the view's right
// direction is x, its up direction y, and it looks along -z.
kglMatrix44 kglCameraViewMatrix(const kglVector4& eye, const kglVector4& target, const kglVector4& up);
// The frame at the eye whose x axis is up x (target - eye) and whose y axis is up made
// perpendicular to it.
kglMatrix44 kglCameraUpFrame(const kglVector4& eye, const kglVector4& target, const kglVector4& up);

class kglCameraKernel : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    kglCameraData data;
    kglLKLD_CamBkImg bkImage;
    kglLeaf* leaf = nullptr;
    int32_t displayMode = 0;
    int32_t drawOption = 0;
    int32_t zebraDir = 0;
    kglBBox clipBox;  // added to the scene box when the depth range is chosen

protected:
    kglCameraKernel() = default;
    // Deletes both textures through the display object.
    virtual ~kglCameraKernel();

    virtual int32_t Kind() const = 0;
    virtual const char* NameFormat() const = 0;
    virtual kglCameraKernel* Clone() const = 0;
    virtual void Reset() = 0;
    virtual void Clamp() = 0;
    virtual int Save(kglStream* stream) = 0;
    virtual int Load(kglStream* stream, uint32_t version) = 0;
    virtual int SetUp(uint32_t flags) = 0;
    virtual kglWorldViewInfo ViewInfo(const kglMatrix44& global) = 0;
    virtual void Fit(const kglBBox& box) = 0;

    // The leaf's global matrix with its animated part; the identity without a leaf.
    kglMatrix44 GlobalMatrix() const;
    // The camera's eye, target and up direction under the matrix.
    struct Placement {
        kglVector4 eye, target, up;
    };
    Placement PlacementUnder(const kglMatrix44& m) const;
    kglWorld* World() const;
    // The world's scene box with the extent its drawing adds and the extra clip box.
    kglBBox SceneBox(kglWorld& world, kglBBox box) const;
    // The environment texture of the current path, made again when the path changed.
    kglLX_Texture EnvironmentTexture();
    void DropEnvironmentTexture();
    // The path, the display mode, draw option and zebra direction ending both records.
    int WriteTail(kglStream* stream);
    int ReadEnvironment(kglStream* stream);
    // The background image read over its defaults, its texture made anew.
    int ReadBkImage(kglStream* stream);

private:
    intptr_t DefaultName();
    kglString texturePath;  // what the environment texture was made from
};
