// kglTexInverseMap: turns points of an object's geometry into texture coordinates (u, v) by the
// mapping a renderer describes in a kglRend_TexMapInfo. Plug-ins get one from the object
// factory and call its operations by position, so the order of the virtual operations and of
// the fields is fixed.
#pragma once

#include <cstdint>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"

class kglRend_TexMapInfo;

// The view a reflection mapping reflects from, laid out as the world's view record: a kind
// word at byte 4 (1 for a perspective view with an eye point), the eye at byte 8, the unit view
// direction at byte 40.
struct kglTexMapView {
    int32_t viewKind;
    int32_t hasEye;
    kglVector4 eye;
    kglVector4 direction;
};

// The mapping kinds.
enum kglTexMapKind : int32_t {
    TEXMAP_PLANAR = 0,
    TEXMAP_CYLINDRICAL = 1,
    TEXMAP_SPHERICAL = 2,
    TEXMAP_SURFACE = 3,  // the geometry supplies its own parameters; the map computes nothing
    TEXMAP_BOX = 4,
    TEXMAP_SPHERICAL_REFLECTION = 5,
    TEXMAP_CYLINDRICAL_REFLECTION = 6,
};

class kglTexInverseMap final {
public:
    // An identity frame and no view; the rest waits for Setup.
    kglTexInverseMap() = default;
    kglTexInverseMap(const kglTexInverseMap&) = default;
    kglTexInverseMap& operator=(const kglTexInverseMap&) = default;

    virtual void Delete();
    // Takes the record's kind, frame and scales and builds the world-to-frame matrix.
    virtual void Setup(const kglRend_TexMapInfo& info);
    // The (u, v) pairs of up to four points of one face, with the seam repaired so that the
    // face does not wrap around the texture; writes nothing where MapPoint writes nothing.
    virtual void MapPoints(const kglVector4* points, const kglVector4* normals, int count, double* uv);
    // The (u, v) of one point; the normal serves the reflection kinds only. Writes nothing for
    // kind 3, for the reflection kinds without a view and for unknown kinds.
    virtual void MapPoint(const kglVector4& p, const kglVector4& n, double* u, double* v);

    int32_t kind = TEXMAP_PLANAR;
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 up{0, 1, 0, 1};
    kglVector4 axis{0, 0, -1, 1};
    double su = 1, sv = 1;
    double invSu = 1, invSv = 1;
    double copied[3] = {0, 0, 0};  // the record's further values, kept for its readers
    kglMatrix44 frame;
    const kglTexMapView* view = nullptr;

private:
    // A mapped point; degenerate when its u had no direction to come from.
    struct Mapped {
        double u, v;
        bool degenerate;
    };
    // False when the kind writes nothing.
    bool Map(const kglVector4& p, const kglVector4& n, Mapped* out) const;
    Mapped Cylindrical(const kglVector4& q) const;
    Mapped Spherical(const kglVector4& q) const;
    bool Reflected(const kglVector4& p, const kglVector4& n, kglVector4* r) const;
    // Kind 4 on a face: one world plane for all its points, chosen by its normal.
    void MapBoxFace(const kglVector4* points, int count, double* uv) const;
    void RepairSeam(Mapped* m, int count) const;
};
