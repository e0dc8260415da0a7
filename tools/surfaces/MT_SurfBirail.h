// The birails: one profile curve leaf swept along two rail curve leaves into one surface, the
// profile's two chosen points riding on the rails, with a section count chosen by one of four
// rules, knot reduction and caps at either end. The later version adds the exchange of the two
// profile points and refuses a curve that is already the other rail.
#pragma once

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "tools/surfaces/kglSurfaceTool.h"

class kglLKLD_NurbsCurve;
class kglNode;

class MT_SurfBirail : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 42;
    enum Param { PROFILE, RAIL1, RAIL2, KEPT_CHOICE, POINT1, POINT2, SECTION_RULE, PER_RAIL_POINT, SECTION_COUNT,
                 SECTION_TOLERANCE, OPTIONS, SIMPLIFY, SIMPLIFY_TOLERANCE, PARAM_COUNT };
    // Section count: per rail control point, a fixed count, five with the model tolerance as the
    // rails' tessellation tolerance, five with the section tolerance.
    enum SectionRule { PER_POINT_RULE, FIXED_RULE, MODEL_TOLERANCE_RULE, OWN_TOLERANCE_RULE, RULE_COUNT };
    enum Option { REVERSE_RAIL1, REVERSE_RAIL2, CAP_START, CAP_END, KEEP_HEIGHT, SWAP_POINTS, OPTION_COUNT };

    // A rail as last read: joined into one curve in world coordinates, its leaf's curve data and
    // whether that data is one periodic curve.
    struct Rail {
        kglNURBS curve;
        kglLKLD_NurbsCurve* data = nullptr;
        int closed = 0;
    };

    MT_SurfBirail();
    ~MT_SurfBirail() override;

    kglMTParameter params[PARAM_COUNT];
    int32_t keptChoice[2] = {1, 0};
    const char16_t* keptTexts[2];
    int32_t keptStates[2] = {1, 1};
    double fraction1 = 0.0, fraction2 = 1.0;
    // The profile points of the last recompute, in the result's coordinates.
    kglVector4 p1{0, 0, 0, 1}, p2{0, 0, 0, 1};
    int32_t sectionRule[RULE_COUNT] = {1, 0, 0, 0};
    const char16_t* ruleTexts[RULE_COUNT];
    int32_t ruleStates[RULE_COUNT] = {1, 1, 1, 1};
    int32_t perRailPoint = 1;
    int32_t sectionCount = 4;
    double sectionTolerance;
    int32_t options[OPTION_COUNT] = {};
    const char16_t* optionTexts[OPTION_COUNT];
    int32_t optionStates[OPTION_COUNT] = {1, 1, 1, 1, 1, 1};
    Rail rails[2];
    // Profile, rail 1 and rail 2 as the history knows them.
    kglNode* slots[3] = {};
    // The result surface before knot reduction, while the last recompute built one.
    kglLKLD_NurbsSurfDesc unreduced;
    bool hasUnreduced = false;
    int32_t simplify = 0;
    const char16_t* simplifyText;
    int32_t simplifyState = 1;
    double simplifyTolerance;
    // The reduction's tolerance while simplify is off.
    double defaultSimplifyTolerance;

    // What sets the later version apart.
    struct Version {
        const kglCurveToolClass& toolClass;
        int optionCount;
        bool outOfMenus;
        // The Birail flag of two rails that are not both closed.
        int openRailsFlag;
        bool simplifyLowerBound;
        bool refusesOtherRail;
        bool countsBeforeCompatible;
    };

protected:
    explicit MT_SurfBirail(const Version& version);

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    kglLeaf* CurveInput(int param) const;
    // Reads rail r anew from its leaf; Kept when the leaf has no curves (the recompute stops
    // there), Refused when joining fails.
    kglRebuild ReadRail(int r, kglLeaf& leaf);
    // A pick near the rail's end reverses it.
    void OrientRail(int r, const kglVector4& picked);
    kglRebuild Build();
    // The surface from the joined profile and the rails in the result's frame; false when the
    // birail fails.
    bool Sweep(kglLKLD_NurbsSurfDesc& surface, kglNURBS& profile, const kglMatrix44& toResult);
    uint32_t SectionCount(kglNURBS& r1, kglNURBS& r2);
    // The knot-reduction tolerance in force; the default stands in for one out of range.
    double ReduceTolerance() const;
    // The short path of a simplify change: the result reduced again, with progress events.
    void Resimplify();
    void ForgetResult();
    void InputDeleted(kglNode* node);

    const Version& version;
    // The rails' tessellation tolerance while a tolerance rule is chosen.
    double chordTolerance = 0;
};

class MT_SurfBirail_576 final : public MT_SurfBirail {
public:
    static constexpr uint32_t kToolId = 224;
    MT_SurfBirail_576();
};
