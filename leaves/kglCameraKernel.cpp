// The messages both camera kinds answer alike, lens and zoom, the view matrix, the scene box
// of the depth range and the environment texture.
#include "leaves/kglCameraKernel.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "kits/img/kglImage.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/kglDefaultName.h"

// With a 1920 by 1080 render and zoom 1 the width is not below the height, so the lens is 36 *
// 1080 / 1920 = 20.25; a portrait 1080 by 1920 render gives 36. A square render takes the second
// branch, where h / w is 1, so both branches agree there.
double kglCameraLensFromZoom(double zoom)
{
    const kglApplication* app = kglGetApplication();
    const double w = app->renderWidth, h = app->renderHeight;
    return w < h ? 36.0 * zoom : 36.0 * zoom * h / w;
}

// The exact inverse of kglCameraLensFromZoom for the same render size: 20.25 at 1920 by 1080 gives
// 20.25 * (1920 / 1080) / 36 = 1, the zoom it came from.
double kglCameraZoomFromLens(double lens)
{
    const kglApplication* app = kglGetApplication();
    const double w = app->renderWidth, h = app->renderHeight;
    return w < h ? lens / 36.0 : lens * (w / h) / 36.0;
}

kglMatrix44 kglCameraViewMatrix(const kglVector4& eye, const kglVector4& target, const kglVector4& up)
{
    // The frame looks along +z; turning z round makes the forward direction -z.
    kglMatrix44 m;
    m.LookAt(eye, target, up);
    m.Scale({1, 1, -1});
    // Inverting the eye's frame turns it into the world-to-view matrix; the z flip has to be
    // applied before inverting so the inverse carries it.
    m.InvertInPlace();
    return m;
}

kglMatrix44 kglCameraUpFrame(const kglVector4& eye, const kglVector4& target, const kglVector4& up)
{
    kglMatrix44 m;
    // The cross product is passed as it is, without being made unit length.
    m.PlaceFrame(eye, kglVec3Cross(up, target - eye), up);
    return m;
}

int kglWriteCameraPlacement(kglStream* s, const kglVector4& eye, const kglVector4& target, const kglVector4& up)
{
    // Eye, target and up are written in this fixed order, x, y and z each. The short-circuit stops
    // at the first failed write, so a partly written record still returns 0.
    for (const kglVector4* p : {&eye, &target, &up})
        if (!kglStreamWriteDouble(s, p->x) || !kglStreamWriteDouble(s, p->y) || !kglStreamWriteDouble(s, p->z))
            return 0;
    return 1;
}

int kglReadCameraPlacement(kglStream* s, kglVector4& eye, kglVector4& target, kglVector4& up)
{
    // Must read in the same order kglWriteCameraPlacement writes. On a failure the vectors read
    // before it are already overwritten.
    for (kglVector4* p : {&eye, &target, &up}) {
        if (!kglStreamReadDouble(s, &p->x) || !kglStreamReadDouble(s, &p->y) || !kglStreamReadDouble(s, &p->z))
            return 0;
        // w is not in the record; it is set to 1 for all three vectors, up included.
        p->w = 1;
    }
    return 1;
}

// Frees the environment texture through the display object while the kernel can still reach its
// handle.
kglCameraKernel::~kglCameraKernel()
{
    DropEnvironmentTexture();
}

intptr_t kglCameraKernel::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        // The kernel deletes itself; nothing may touch it after this message.
        case LK_MSG_RELEASE: delete this; return 0;
        case LK_MSG_CLONE: return kglMsgArg(Clone());
        // After the kind's own reset the texture is dropped and the path emptied. Both paths are
        // then empty and equal, so the next EnvironmentTexture returns the null handle without
        // reading a file.
        case LK_MSG_RESET:
            Reset();
            DropEnvironmentTexture();
            data.environmentPath.Empty();
            return 0;
        case LK_MSG_SAVE: return Save(reinterpret_cast<kglStream*>(a));
        case LK_MSG_LOAD: return Load(reinterpret_cast<kglStream*>(a), uint32_t(b));
        case LK_MSG_GET_SELECTED: return 1;
        case LK_MSG_RELEASE_SELECTED: return 1;
        case LK_MSG_GET_DATA: return kglMsgArg(&data);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_CAMERA;
        case LK_MSG_GET_KIND: return Kind();
        case LK_MSG_DEFAULT_NAME: return DefaultName();
        // Only the pointer is stored; neither this class nor its destructor deletes the leaf.
        case LK_MSG_SET_LEAF: leaf = reinterpret_cast<kglLeaf*>(a); return 0;
        case LK_MSG_INVALIDATE:
            if (leaf)
                leaf->leafFlags |= LEAF_FLAG_CHANGED;
            // Clamp runs even without a leaf; only the changed flag needs one.
            Clamp();
            return 0;
        case LK_MSG_SET_DISPLAY_MODE: displayMode = int32_t(a); return 0;
        case LK_MSG_GET_DISPLAY_MODE: return displayMode;
        case LK_MSG_GET_BKIMG: return kglMsgArg(&bkImage);
        case LK_MSG_SET_CLIP_BOX:
            // A null box pointer leaves the previous clip box in place.
            if (a)
                clipBox = *reinterpret_cast<const kglBBox*>(a);
            return 0;
        case LK_MSG_GET_VIEWER:
            // A null output pointer answers 0. Otherwise the view info is computed under the
            // leaf's current global matrix and the answer is 1.
            if (!a)
                return 0;
            *reinterpret_cast<kglWorldViewInfo*>(a) = ViewInfo(GlobalMatrix());
            return 1;
        case LK_MSG_FIT_BOX:
            if (a)
                Fit(*reinterpret_cast<const kglBBox*>(a));
            return 0;
        case LK_MSG_SET_DRAW_OPTION: drawOption = int32_t(a); return 0;
        case LK_MSG_GET_DRAW_OPTION: return drawOption;
        case LK_MSG_SET_ZEBRA_DIR: zebraDir = int32_t(a); return 0;
        case LK_MSG_GET_ZEBRA_DIR: return zebraDir;
        case LK_MSG_SETUP_CAMERA: return SetUp(uint32_t(a));
        // Every message not listed above goes to the base kernel's handling.
        default: return DefaultProc(message, a, b);
    }
}

// One buffer serves both kinds; the caller copies the name before the next request.
intptr_t kglCameraKernel::DefaultName()
{
    static char16_t name[64];
    // The formatter gets the buffer's length of 64 as its limit.
    return kglMsgArg(kglFormatDefaultName(leaf, Kind(), NameFormat(), name, 64));
}

kglMatrix44 kglCameraKernel::GlobalMatrix() const
{
    kglMatrix44 m;
    if (leaf)
        leaf->GetGlobalMatrix(&m, 1);
    return m;
}

kglCameraKernel::Placement kglCameraKernel::PlacementUnder(const kglMatrix44& m) const
{
    // Eye and target are transformed as points and up as a vector. The leaf's translation
    // therefore moves the camera without tilting its up direction.
    Placement p{data.eye, data.target, data.up};
    m.TransformPointsInPlace(&p.eye, 1);
    m.TransformPointsInPlace(&p.target, 1);
    m.TransformVectorsInPlace(&p.up, 1);
    return p;
}

kglWorld* kglCameraKernel::World() const
{
    return leaf ? leaf->GetWorld() : nullptr;
}

kglBBox kglCameraKernel::SceneBox(kglWorld& world, kglBBox box) const
{
    kglBBox extent;
    // The box comes in by value as the caller's starting box. The scene extent and the clip box
    // are each added only when they are not empty.
    if (!world.GetSceneExtent(extent).IsEmpty())
        box.Union(extent);
    if (!clipBox.IsEmpty())
        box.Union(clipBox);
    return box;
}

kglLX_Texture kglCameraKernel::EnvironmentTexture()
{
    // Acts as a one-entry cache keyed by path. If reading the image fails, texturePath still takes
    // the new path, so the same path is not read again and the null handle is returned until the
    // path changes.
    if (data.environmentPath == texturePath)
        return data.environmentTexture;
    DropEnvironmentTexture();
    texturePath = data.environmentPath;
    kglLorix* display = kglGetLorix();
    kglImage image;
    if (display && !texturePath.IsEmpty() && image.ReadImage(kglNativePath(texturePath).c_str(), 0) &&
        image.width && image.height)
        data.environmentTexture = display->CreateTexture(image, 0, 0);
    return data.environmentTexture;
}

void kglCameraKernel::DropEnvironmentTexture()
{
    // The handle is deleted only when a display exists. Either way it is cleared, and texturePath
    // is emptied so a non-empty path differs from it and is loaded on the next request.
    if (data.environmentTexture)
        if (kglLorix* display = kglGetLorix())
            display->DeleteTexture(data.environmentTexture);
    data.environmentTexture = nullptr;
    texturePath.Empty();
}

int kglCameraKernel::WriteTail(kglStream* s)
{
    // The order of these four fields is the record layout readers must follow; the write stops at
    // the first failure.
    return kglStreamWriteString(s, data.environmentPath, 0) && kglStreamWriteInt32(s, displayMode) &&
           kglStreamWriteInt32(s, drawOption) && kglStreamWriteInt32(s, zebraDir);
}

int kglCameraKernel::ReadEnvironment(kglStream* s)
{
    if (!kglStreamReadString(s, data.environmentPath, 0))
        return 0;
    // Dropping first empties texturePath. The texture is therefore read again from the file even
    // when the stored path equals the old one.
    DropEnvironmentTexture();
    EnvironmentTexture();
    return 1;
}

int kglCameraKernel::ReadBkImage(kglStream* s)
{
    // Resetting first lets fields the stored record lacks keep their defaults. On a failed read
    // the image is left without its Update.
    bkImage.Init();
    if (!bkImage.Read(s))
        return 0;
    bkImage.Update();
    return 1;
}
