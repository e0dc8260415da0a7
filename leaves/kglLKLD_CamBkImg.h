// A camera's background image: a reference picture drawn behind the scene inside the camera's
// picture area, fixed to the view or attached to the model, with its placement, fit, offsets,
// scales, rotation and opacity, and the texture made from its file.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglString.h"

struct kglStream;

enum kglCamBkImgPlacement : int32_t { CAMBKIMG_FIXED_TO_VIEW = 0, CAMBKIMG_ATTACHED_TO_MODEL = 1 };
// 0 placed by offset and scale, 1 centred and scaled, 2 stretched over the whole area.
enum kglCamBkImgFit : int32_t { CAMBKIMG_FIT_OFFSET = 0, CAMBKIMG_FIT_CENTRED = 1, CAMBKIMG_FIT_STRETCHED = 2 };

class kglLKLD_CamBkImg {
public:
    kglLKLD_CamBkImg() { Init(); }
    // The texture is the image's own: a copy starts without one.
    kglLKLD_CamBkImg(const kglLKLD_CamBkImg&) = delete;
    kglLKLD_CamBkImg& operator=(const kglLKLD_CamBkImg&) = delete;
    virtual ~kglLKLD_CamBkImg();

    // Makes the texture from the file anew: relative names are taken from the textures folder.
    // A missing or unreadable file leaves no texture. Always 1.
    virtual int Update();

    // The defaults; the texture is left alone.
    void Init();
    // The fields as the camera records store them; 1, or 0 at the first failed write or read.
    // Reading leaves the fields read so far and does not touch the texture.
    int Write(kglStream* stream) const;
    int Read(kglStream* stream);

    bool Drawable(int32_t placementWanted) const
    {
        return texture && visible && placement == placementWanted;
    }

    kglString fileName;
    int32_t visible;
    int32_t setting1;  // kept and saved, not read
    int32_t placement;  // kglCamBkImgPlacement
    int32_t fit;        // kglCamBkImgFit
    // Fractions of the area fixed to the view, model units attached to the model.
    double xOffset, yOffset;
    double widthScale, heightScale;
    double rotation;  // degrees; the image turns by the negative angle about the view axis
    int32_t setting2;  // kept and saved, not read
    double opacity;
    kglLX_Texture texture = nullptr;
};
