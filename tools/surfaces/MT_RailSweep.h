// The rail sweeps: profiles swept along rails by the geometry kit's sweepers into one surface
// leaf, or skinned through when no rail is given. The whole behaviour lives here; the two tools
// answer what differs (their parameter tables, names and rails) through the virtual operations.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "tools/surfaces/MT_AdvancedSurfacing.h"

class kglLKLD_NurbsSurf;
class kglLeaf;
struct kglLeafFilter;

class MT_RailSweep : public MT_AdvancedSurfacing {
public:
    // The parameters every rail sweep has, by the logical number the shared code uses.
    enum Logical {
        PROFILES, RAILS, ROTATION, DIRECTION, POINT1, POINT2, BLEND_DEGREE, INTERPOLATION, RAIL_STEPS,
        SWEEP_TOLERANCE, RAIL_USAGE, LOGICAL_COUNT
    };
    // The rail options GetRailOptions fills: rotation type, usage and morph type of rails 1 and 2.
    struct RailOptions {
        int rotation1 = 0, rotation2 = 0, usage1 = 1, usage2 = 1, morph1 = 0, morph2 = 0;
    };

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;

    // The table index of a logical parameter; -1 for -1, -1000 for a number the tool lacks.
    virtual int ParamIndex(int logical) const = 0;
    virtual kglMTParameter* GetParams() = 0;
    virtual int32_t ParamCount() const = 0;
    virtual const char16_t* GetNameText() const = 0;
    virtual uintptr_t GetIcon() const = 0;
    virtual MT_RailSweep* Clone() const = 0;
    virtual uint32_t GetToolId() const = 0;
    virtual void PrepareInputs() = 0;
    virtual void PrepareAttach() {}
    virtual int InsertRailItem(int index) { return 1; }
    virtual int RemoveRailItem(int index) { return 1; }
    virtual void ClearRailParam() {}
    virtual int UsesFixedDirection() const { return rotationType[2]; }
    virtual void UpdateParamStates(uint32_t railCount);
    virtual int Sweep(kglLKLD_NurbsSurfDesc* surface, kglNURBS* profileCurves, uint32_t profileCount,
                      kglNURBS* railCurves, uint32_t railCount) = 0;
    virtual void GetRailOptions(RailOptions& options) const;
    // A rotation-type choice as the kit's value: choice 0 Frenet, 1 corrected Frenet, 2 fixed.
    static int KitRotation(int choice);

    int SkinSections(kglLKLD_NurbsSurfDesc* surface, kglNURBS* sections, uint32_t count) override;
    // The sweep through the kit's sweepers; 1 with the description untouched when there is
    // nothing to sweep.
    int BuildRailSweep(kglLKLD_NurbsSurfDesc* surface, kglNURBS* profileCurves, uint32_t profileCount,
                       kglNURBS* railCurves, uint32_t railCount);
    // Each closed profile started where it meets the first rail; 0 for a degenerate first rail
    // or a kit failure.
    static int SeatProfilesOnRail(kglNURBS* profileCurves, uint32_t count, kglNURBS& firstRail);
    // The rails read as the profiles are.
    int ConvertRailLeaves(kglNURBS* out, kglNode* const* leaves, uint32_t count, const kglMatrix44& m)
    {
        return ConvertCurveLeaves(out, leaves, count, m);
    }

    kglLKLD_NurbsSurf* data = nullptr;
    // The profile list (logical 0), the inputs the history follows (profiles, then rails) and
    // the rail list.
    kglFastMesh<kglNode*> profiles, inputs, rails;
    int32_t uniformScaling = 1;
    int32_t rotationalSweep = 0;
    // The values behind the shared parameters.
    int32_t rotationType[3] = {0, 1, 0};
    int32_t direction[4] = {0, 0, 1, 0};
    kglVector4 point1{0, 0, 0, 1}, point2{0, 0, 1, 1};
    int32_t blendDegree[3] = {0, 0, 1};
    int32_t interpolation[3] = {1, 0, 0};
    int32_t railSteps = 10;
    double sweepTolerance = 0.1;
    int32_t railUsage[3] = {0, 1, 0};
    // What the last sweep built its sweepers with: the tolerance, the direction vector and
    // whether the n-rail sweeper swept.
    double builtTolerance = 0;
    kglVector4 builtDirection{0, 0, 1, 1};
    bool builtByNRail = false;

protected:
    MT_RailSweep();
    ~MT_RailSweep() override;

    // The shared records of the table filled through ParamIndex: the profiles and the
    // direction, blend, interpolation, steps and tolerance records.
    void InitParameters(kglMTParameter* params);
    // Greys (or enables) the record at the logical number's table index.
    void SetLogicalState(int logical, bool on);
    void SetIndexState(int index, bool on);

    const char16_t* rotationTexts[3];
    const char16_t* directionTexts[4];
    const char16_t* blendTexts[3];
    const char16_t* interpolationTexts[3];
    const char16_t* usageTexts[3];
    int32_t enabled[4] = {1, 1, 1, 1};

private:
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Recompute();
    // While the page runs the tool: the line between the direction points and the points as
    // handles, when the sweep takes its direction from them.
    void DrawFeedback();
    void SyncInputs();
    // The profiles then the rails as the inputs; an input leaf lists the tool among its users once.
    void TakeInputs();
    void PlaceResult();
    intptr_t InsertItem(int index);
    intptr_t RemoveItem(int index);
    void InputDeleted(kglNode* node);
    void DropInputs();
};

// The kinds the profile and rail parameters take: NURBS curves.
extern kglLeafFilter kglRailSweepCurveKinds[1];

// The index of the first 1 of a choice's values.
int kglChosen(const int32_t* values, int count);
