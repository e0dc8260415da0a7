// The curve leaves a construction tool reads: the object parameters that pick them, the input
// slots that link the tool into each leaf's list of users so that the history recomputes it,
// and the line a picked curve stands for.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"

class kglLeaf;
class kglModelingServer;
class kglModelingTool;
class kglNode;
class kglMTParameter;

// The flag word of a curve picked at a point: asked for by the input loop, with the panel's own
// bit of object lists.
inline constexpr uint32_t kglPickedCurveInput = 0x44;

// An object parameter that takes curve leaves only, as the tool's input, with its flag word
// and the parameter whose prompt it shows (-1: its own).
void kglSetCurveParam(kglMTParameter& p, uint32_t labelText, uint32_t flags = MTP_FLAG_INPUT, int32_t promptLink = -1);

// What reading the line of a curve leaf found.
enum class kglCurveLine { Found, NoCurve, TooFewPoints };

// The line through the first two control points of the leaf's first curve, each moved by the
// offset the leaf keeps for it (w = 1).
kglCurveLine kglLeafCurveLine(kglLeaf* curve, kglVector4& l0, kglVector4& l1);

// One or two input slots, each fed by an object parameter. The tool's input array points at the
// slots; the tool leaves its leaves' lists of users when it goes.
class kglCurveInputs {
public:
    kglCurveInputs(kglModelingTool& tool, kglMTParameter* params, std::initializer_list<int> curveParams);
    ~kglCurveInputs();
    kglCurveInputs(const kglCurveInputs&) = delete;
    kglCurveInputs& operator=(const kglCurveInputs&) = delete;

    // Links again each slot fed by parameter index (every slot for -1): the tool leaves the old
    // leaf's users and joins the new one's. The tool's own result, or a leaf made from it, would
    // have the tool follow itself: it is refused, clearing the parameter. Answers one bit per
    // slot that took another leaf.
    unsigned Link(kglModelingServer& server, int index);
    // The leaf of the slot when it is a curve leaf, else null.
    kglLeaf* Curve(uint32_t slot) const;
    // The going leaf is walking its list of users: each slot and parameter that held it is let
    // go without touching it, and the tool is recomputed for that parameter.
    void Deleted(kglNode* node);

private:
    kglModelingTool& tool;
    kglMTParameter* params;
    int curveParam[2] = {-1, -1};
    uint32_t count;
    kglNode* nodes[2] = {nullptr, nullptr};
};
