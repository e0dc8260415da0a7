// The adapter between the kit's polygon output and a kit tessellation receiver.
#pragma once

#include "kits/gs/IwTess.h"

class kglTess_Callbacks;

// Built on the stack for one run: passes each polygon on as TESS_CB_POLYGON, with texture
// coordinates normalised to the natural domain of the face's surface when the receiver wants
// them.
class My_PolygonOutput : public IwPolygonOutputCallback {
public:
    explicit My_PolygonOutput(kglTess_Callbacks* receiver) : receiver(receiver) {}
    void SetTextureCoords(bool on) { textureCoords = on; }

    // Kinds outside 0-4 and polygons without a receiver are not passed on. Answers 1000.
    IwStatus OutputPolygon(ULONG kind, ULONG n, const double* points, const double* normals,
                           const double* uv, const IwSurface* surface) override;
    // Takes the face's domain for the texture coordinates; a direction of no width keeps the
    // kit's coordinates. Answers 1000.
    IwStatus StartFace(IwFace* face) override;
    // The parameter domain texture coordinates are normalised to.
    void SetDomain(const IwExtent2d& domain);
    IwStatus EndFace(IwFace*) override { return IW_SUCCESS; }

private:
    kglTess_Callbacks* receiver;
    bool textureCoords = false;
    double uMin = 0, vMin = 0;
    double uScale = 1, vScale = 1;  // the reciprocals of the domain's width and height
};

// The kit's output type for a receiver's answer to TESS_CB_OUTPUT_TYPE: answers 0-4 give 1-5,
// any other 0.
int kglTessKitOutputType(int32_t answer);
