// The kit tessellation executive: one kit body, the tessellation parameters and a view, run
// through the kit's tessellator with the view-based drivers, the polygons streamed to a
// receiver through the codes of kglTessCallbackCode.
#pragma once

#include <cstdint>

#include "nurbs/tess/kglTessView.h"

class IwBrep;
class kglLeaf;
class kglLKLD_NurbsSurf;
class kglLKLD_NurbsSurfDesc;

enum kglTessParameter : uint32_t {
    TESS_PARAM_CHORD_HEIGHT = 0,     // largest distance from the geometry, model units
    TESS_PARAM_ANGLE = 1,            // largest turn of a segment or patch, degrees
    TESS_PARAM_MIN_SEGMENTS = 2,     // least segments per curve (truncated)
    TESS_PARAM_MAX_EDGE = 3,         // longest edge, model units
    TESS_PARAM_MIN_EDGE = 4,         // shortest edge below which patches stop splitting
    TESS_PARAM_MAX_ASPECT = 5,       // largest aspect ratio of a patch
    TESS_PARAM_MIN_RATIO = 6,        // smallest piece of a parameter range, as a fraction
    TESS_PARAM_PIXEL_TOLERANCE = 7,  // largest screen deviation in pixels
    TESS_PARAM_RESERVED = 8,         // handed to the drivers, read by neither
    TESS_PARAM_COUNT = 9,
};

// The receiver's protocol: questions 1, 5, 2 and 6 are asked before 3 is sent, then the
// polygons (0), then 4. A receiver answers 0 to codes it does not handle.
enum kglTessCallbackCode : uint32_t {
    TESS_CB_POLYGON = 0,            // kind, count, points, normals, texture coordinates
    TESS_CB_MIN_FAN_TRIANGLES = 1,  // least triangles the kit may put into one fan
    TESS_CB_NORMALS = 2,            // nonzero when normals are wanted
    TESS_CB_BEGIN = 3,
    TESS_CB_END = 4,
    TESS_CB_OUTPUT_TYPE = 5,        // 0-4; the kit receives the answer plus one
    TESS_CB_TEXTURE_COORDS = 6,     // nonzero for coordinates normalised to the face's domain
};

// TESS_CB_POLYGON's arguments: uint32_t kind (0-4), uint32_t count, const double* points (three
// per vertex), const double* normals (three per vertex, null when not wanted), const double*
// texture coordinates (two per vertex).
class kglTess_Callbacks {
public:
    virtual int32_t Proc(uint32_t code, ...) = 0;

protected:
    ~kglTess_Callbacks() = default;
};

struct kglTessExecutiveData {
    IwBrep* body = nullptr;
    int32_t ownsBody = 0;
    uint8_t inPlace = 0;  // option 0: tessellate the body itself instead of a copy
    kglTess_Callbacks* output = nullptr;
    kglTessView view;
    double parameters[TESS_PARAM_COUNT] = {0, 0, 0, 0, 0, 0, 0.001, 0, 0};
};

class kglTess_Executive {
public:
    kglTess_Executive();
    virtual ~kglTess_Executive();
    kglTess_Executive(const kglTess_Executive&) = delete;
    kglTess_Executive& operator=(const kglTess_Executive&) = delete;

    virtual void Reset();
    // Destroys and frees the executive.
    virtual void Release();
    // A body of the data's surfaces (or of the one description) built with tolerance t and
    // sewn within s; 1, or 0 when no body could be made.
    virtual int AddSurfaces(kglLKLD_NurbsSurf* data, double t, double s);
    virtual int AddSurface(kglLKLD_NurbsSurfDesc* desc, double t, double s);
    // Only option 0 (tessellate in place) is stored.
    virtual void SetOption(int32_t index, uint8_t value);
    virtual void SetOutput(kglTess_Callbacks* output);
    virtual void SetViewMatrices(const kglMatrix44& modelView, const kglMatrix44& projection);
    virtual void SetViewport(uint32_t width, uint32_t height);
    // An index above 8 is ignored.
    virtual void SetParameter(uint32_t index, double value);
    // 1 when the kit tessellated the body (and the receiver, when set, got its polygons).
    virtual int Tessellate();
    // The leaf's sewn kit body, built while the model tolerance is t; 1, or 0 when the leaf
    // gave none.
    virtual int SetBodyFromLeaf(kglLeaf* leaf, double t, double s);

    // The state record; null only when memory ran out.
    kglTessExecutiveData* GetData() const { return data; }

private:
    kglTessExecutiveData* data;

    void ReleaseBody();
    int TakeBody(IwBrep* body);
};

// A new executive in the reset state, for the object factory.
kglTess_Executive* kglNewTessExecutive();
