// What the rotate and scale tools share beyond the transform base: the point of a drag line or
// plane under the mouse with snapping, the view direction in the reference frame, a world
// transform carried into a node's own space, and a parameter's control switched on or off.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "scene/kglTextTable.h"

class kglMTParameter;
class kglModelingTool;
class kglModelingServer;
class kglTransformTool;
struct kglPickRay;

// The panel's flag of the point parameters that hold reference-frame coordinates.
constexpr uint32_t kglFramePointFlag = 0x80;
// The axis labels, drawn in the label colour.
inline const char* const kglAxisLabelTexts[3] = {"x", "y", "z"};
inline const kglVector4 kglLabelColour{0, 0, 0, 1};

// The option texts of a choice, by resource id.
template <int N>
void kglLoadTextIds(const char16_t* (&texts)[N], const uint32_t (&ids)[N])
{
    for (int i = 0; i < N; i++)
        texts[i] = kglLoadString(ids[i]);
}

inline bool kglIsFinitePoint(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The point under the mouse in the tool's reference frame: the snapping candidate near the
// cursor when there is one; else the point of the line (through base along direction) closest
// to the ray, or the ray's crossing of the plane (through base with the direction as normal),
// snapped to the grid. False when the ray runs parallel to the plane.
bool kglFramePointUnderMouse(kglTransformTool& tool, const kglPickRay& ray, const kglVector4& base,
                             const kglVector4& direction, bool alongLine, kglVector4& point);

// The unit direction towards the viewer (right x up of the server's view frame), in the
// tool's reference frame.
kglVector4 kglViewDirectionInFrame(kglTransformTool& tool);

// The world transform expressed in the space of a node whose global matrix (and its inverse)
// are given: global, then the transform, then back.
kglMatrix44 kglInNodeSpace(const kglMatrix44& world, const kglMatrix44& global, const kglMatrix44& globalInverse);

// The world transform in the space of one node after another; nodes placed alike in a row (most
// often at the identity) share one product.
class kglNodeSpaces {
public:
    explicit kglNodeSpaces(const kglMatrix44& world) : world(world) {}
    const kglMatrix44& In(const kglMatrix44& global, const kglMatrix44& globalInverse);

private:
    kglMatrix44 world, lastGlobal, change;
    bool made = false;
};

// Flag 0x10 of the record and the page's control follow enabled.
void kglEnableToolParam(kglModelingServer& server, kglModelingTool* tool, kglMTParameter& param, int index,
                        bool enabled);
