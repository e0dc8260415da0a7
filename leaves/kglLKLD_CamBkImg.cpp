// The background image's defaults, its texture and its fields in the camera records.
#include "leaves/kglLKLD_CamBkImg.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "kits/img/kglImage.h"
#include "scene/draw/kglDrawHooks.h"

kglLKLD_CamBkImg::~kglLKLD_CamBkImg()
{
    // The texture is released only while a display exists.
    if (texture)
        if (kglLorix* display = kglGetLorix())
            display->DeleteTexture(texture);
}

// Init leaves texture alone, so a texture made earlier survives Init.
void kglLKLD_CamBkImg::Init()
{
    fileName.Empty();
    visible = 1;
    setting1 = 0;
    placement = CAMBKIMG_ATTACHED_TO_MODEL;
    fit = CAMBKIMG_FIT_OFFSET;
    xOffset = yOffset = 0;
    widthScale = heightScale = 10.0;
    rotation = 0;
    setting2 = 1;
    opacity = 1.0;
}

int kglLKLD_CamBkImg::Update()
{
    kglLorix* display = kglGetLorix();
    // The old texture is released first, so Update never keeps two textures. Without a display the
    // handle is only cleared.
    if (texture && display)
        display->DeleteTexture(texture);
    texture = nullptr;
    if (fileName.IsEmpty() || !display)
        return 1;
    const char16_t* path = kglMakeAbsolutePath(fileName.GetBuffer(), kglGetFolder(KGL_FOLDER_TEXTURES));
    kglImage image;
    // A failed read leaves texture null, and the result is still 1.
    if (kglImageRead(image, kglNativePath(path).c_str(), 0xFFFFFFFF))
        texture = display->CreateTexture(image, 0, 1);
    return 1;
}

int kglLKLD_CamBkImg::Write(kglStream* s) const
{
    // && stops at the first failed write. Read takes the same fields in the same order, so the two
    // must change together.
    return kglStreamWriteString(s, fileName, 0) && kglStreamWriteInt32(s, visible) &&
           kglStreamWriteInt32(s, setting1) && kglStreamWriteInt32(s, placement) && kglStreamWriteInt32(s, fit) &&
           kglStreamWriteDouble(s, xOffset) && kglStreamWriteDouble(s, yOffset) &&
           kglStreamWriteDouble(s, widthScale) && kglStreamWriteDouble(s, heightScale) &&
           kglStreamWriteDouble(s, rotation) && kglStreamWriteInt32(s, setting2) && kglStreamWriteDouble(s, opacity);
}

int kglLKLD_CamBkImg::Read(kglStream* s)
{
    return kglStreamReadString(s, fileName, 0) && kglStreamReadInt32(s, &visible) &&
           kglStreamReadInt32(s, &setting1) && kglStreamReadInt32(s, &placement) && kglStreamReadInt32(s, &fit) &&
           kglStreamReadDouble(s, &xOffset) && kglStreamReadDouble(s, &yOffset) &&
           kglStreamReadDouble(s, &widthScale) && kglStreamReadDouble(s, &heightScale) &&
           kglStreamReadDouble(s, &rotation) && kglStreamReadInt32(s, &setting2) && kglStreamReadDouble(s, &opacity);
}
