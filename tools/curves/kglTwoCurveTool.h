// What the tools that touch two picked curves share: the two curve leaves they depend on with a
// pick point near each, the chains of both picks read into the result leaf's frame, the
// result's curves appended one by one, and the inputs cut at their touching places and hidden
// while the result replaces them.
#pragma once

#include "core/kglVector.h"
#include "tools/curves/kglCurveTool.h"

class IwBSplineCurve;
class kglNCurve;
struct kglNearestChain;

// How reading the two picked chains went.
enum class kglTwoPicks {
    Found,
    NoFirst,   // no first curve leaf
    NoData,    // the first leaf has no curve data
    NoSecond,  // no second curve leaf
    Failed,    // a curve or the kit failed, or the second leaf has no curve data
};

class kglTwoCurveTool : public kglCurveTool {
public:
    // The parameters both tools open with: the first leaf, the pick on it, the second leaf and
    // the pick on that.
    enum PickParam { FIRST, P_PICK, SECOND, Q_PICK };

    kglVector4 p{0, 0, 0, 1}, q{0, 0, 0, 1};
    int32_t sides[2] = {};  // turn the kept part of the first, the second curve
    // The two curve leaves the tool reads (its input array), in the order of parameters 0 and 2.
    kglNode* slots[2] = {};

protected:
    kglTwoCurveTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount);
    ~kglTwoCurveTool() override = default;

    bool HandlePosition(int param, int item, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    // The copy of the input matrix and the deletion of an input leaf; the rest as the frame.
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // The texts of a curve-leaf parameter and of its pick: labels, then the pick's prompt.
    struct PickTexts {
        uint32_t curve, pick, prompt;
    };
    // The first four parameters: each curve leaf, its prompt the pick's, and its pick.
    void SetPickParams(const PickTexts& first, const PickTexts& second, uint32_t pickFlags);
    // The two side switches, disabled until trimming is on.
    void SetSidesParam(kglMTParameter& p, uint32_t labelText);
    // The start of a rebuild for a change of parameter index (-1 all): the leaves of parameters
    // 0 and 2 go into the slots as index asks, the inputs are shown again (so none stays
    // hidden behind a result that no longer replaces it), the result's matrix becomes the
    // first leaf's and both picks move onto their chains, read in that frame. periodic tells
    // whether a leaf holds a periodic curve.
    kglTwoPicks ReadPicks(int index, kglNearestChain& a, kglNearestChain& b, bool periodic[2]);
    // Hides (on) or shows the inputs; hidden ones are reported as changed by the tool.
    void SetConsumed(bool on);
    // The side switches can be changed only while trimming.
    void EnableSides(kglMTParameter& sidesParam, int index, bool trim);
    // Appends the curve to the result leaf; false, with nothing added, when it cannot.
    bool Append(kglNCurve& curve);
    bool AppendKit(const IwBSplineCurve& curve);
    // The result continues with each chain's part on the kept side of where the connecting
    // curve touches it (touchPiece, touchParam), then that leaf's other chains, and the inputs
    // are hidden; false when a piece cannot be added.
    bool Trim(const kglNearestChain& a, const kglNearestChain& b, const IwBSplineCurve& connecting);

    // Where the connecting curve touches each chain.
    int touchPiece[2] = {};
    double touchParam[2] = {};

private:
    void TakeInputs(int index);
    // The parameter's leaf goes into the slot, the tool moving between the leaves' users (once
    // per slot, so a leaf picked twice lists it twice).
    void TakeInput(kglMTParameter& param, kglNode*& slot);
    kglLeaf* CurveLeaf(int slot) const;
    bool AppendKept(const kglNearestChain& chain, int piece, double param, bool before);

    kglMTParameter* inputParams;
};
