// The light kind's data: the light as the current renderer sees it (type, position, target,
// cone, colour, intensity) and the size of its wire glyph; the glyph table shared by all lights,
// the glyph itself, and the lookup of a light parameter among a renderer's shader parameters.
#pragma once

#include <cstdint>

#include "core/kglString.h"
#include "core/kglVector.h"
#include "scene/draw/kglLights.h"

class kglLorix;
class kglRenderer;
class kglShaderInfo;
class kglShaderParam;

class kglLKLD_Light : public kglLightData {
public:
    kglLKLD_Light() { Init(); }

    // Type -1 at the origin aiming down -z, cone 180, white, intensity 1; the glyph size stays.
    virtual void Init();
    virtual int Copy(const kglLKLD_Light& other);
    virtual kglLKLD_Light& operator=(const kglLKLD_Light& other)
    {
        Copy(other);
        return *this;
    }
    virtual int32_t* TypePtr() { return &type; }
    virtual kglVector4* PositionPtr() { return &position; }
    virtual kglVector4* TargetPtr() { return &target; }
    virtual double* ConeAnglePtr() { return &coneAngle; }
    virtual kglVector4* ColourPtr() { return &colour; }
    virtual double* IntensityPtr() { return &intensity; }

    double glyphSize = 0;  // model units; 0 sizes the glyph on screen
};

// The shapes of the glyphs, filled once from the repeatable generator.
struct kglLightGlyphTable {
    kglVector4 directions[16];  // unit, for point lights
    kglVector4 rays[32];        // pairs: offset across the beam, then (0, 0, 1)
    kglVector4 circle[16];      // the unit circle in xy
    kglVector4 axis{0, 0, 1, 1};
};
const kglLightGlyphTable& kglGetLightGlyphTable();

// The glyph of size s as one primitive of separate lines, in the light's coordinates.
void kglDrawLightGlyph(kglLorix& display, double s, const kglLKLD_Light& light);

// The value of the named parameter: the shader's own, else the renderer's declaration of it.
// 0 for an empty name or one neither holds.
int kglLightFindParam(kglRenderer& renderer, kglShaderInfo& shader, const kglString& name, kglShaderParam& out);
