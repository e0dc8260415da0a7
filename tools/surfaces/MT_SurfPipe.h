// The pipe: the curves of a profile leaf swept along the curves of a path leaf, one surface per
// profile curve and path piece, kept in one surface leaf. The path is first rebuilt into a
// control polygon dense enough for the result, each piece of a path chain hands its end
// direction on to the next so that the pieces meet with matching frames, and each surface is
// simplified by knot removal; caps may close the pipe's ends.
#pragma once

#include <memory>

#include "core/kglVector.h"
#include "tools/surfaces/kglSurfaceTool.h"

class kglLKLD_NurbsCurve;
class kglLKLD_NurbsCurveLoops;
class kglLKLD_NurbsSurf;
class kglNode;
class kglNURBS_Swung;
struct kglMatrix44;

class MT_SurfPipe final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 20;
    enum Param { PROFILE, PATH, KEPT, ANCHOR, REBUILD, SUBDIVISIONS, SAMPLES, TESSELLATION, OPTIONS, SIMPLIFY,
                 SIMPLIFY_TOLERANCE, PARAM_COUNT };
    // Where the profile meets the path: its start, its end, the centre of its box, the origin of
    // its leaf.
    enum Anchor { PROFILE_START, PROFILE_END, BOX_CENTRE, LEAF_ORIGIN, ANCHOR_COUNT };
    enum Option { REVERSE_NORMAL, CAP_START, CAP_END, OPTION_COUNT };
    static constexpr int kKeptCount = 3, kRebuildCount = 4;

    MT_SurfPipe();
    ~MT_SurfPipe() override;

    kglMTParameter params[PARAM_COUNT];
    // Parameter 2 has no effect on the result; it is kept and saved.
    int32_t kept[kKeptCount] = {1, 0, 0};
    const char16_t* keptTexts[kKeptCount];
    int32_t keptStates[kKeptCount] = {1, 1, 1};
    int32_t anchor[ANCHOR_COUNT] = {0, 0, 1, 0};
    const char16_t* anchorTexts[ANCHOR_COUNT];
    int32_t anchorStates[ANCHOR_COUNT] = {1, 1, 1, 1};
    // Refine knots, resample, tessellate with the model tolerance or with parameter 7.
    int32_t rebuild[kRebuildCount] = {1, 0, 0, 0};
    const char16_t* rebuildTexts[kRebuildCount];
    int32_t rebuildStates[kRebuildCount] = {1, 1, 1, 1};
    int32_t options[OPTION_COUNT] = {0, 0, 0};
    const char16_t* optionTexts[OPTION_COUNT];
    int32_t optionStates[OPTION_COUNT] = {1, 1, 1};
    double tessellation;
    int32_t subdivisions = 2;
    int32_t samples = 4;
    // The profile and the path, as the history knows them.
    kglNode* slots[2] = {};
    int32_t simplify = 0;
    const char16_t* simplifyText;
    int32_t simplifyState = 1;
    double simplifyTolerance;
    // The tolerance every surface is simplified with while the option is off: a tenth of the
    // model tolerance when the tool was made.
    const double defaultSimplifyTolerance;
    // Every result surface of the last recompute before its simplification.
    std::unique_ptr<kglLKLD_NurbsSurf> unsimplified;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SurfPipe; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    kglLeaf* Input(int param) const;
    // The choice's chosen item.
    static int Chosen(const int32_t* items, int count);
    // Only the parameter of the chosen path rebuild can be changed.
    void ShowRebuildParameters();
    double SimplifyTolerance() const;
    // The surfaces simplified again from their copies, with the world told of the progress.
    void SimplifyAgain();
    // Empties the result, and the copies with it.
    void EmptyResult();
    // The recompute's failure: the result emptied and the change passed on all the same.
    kglRebuild Fail();
    // The path's curves cleaned, carried by m, joined, rebuilt and walked into loops; false when
    // its chains cannot be merged or a curve cannot be rebuilt.
    bool PreparePath(kglLKLD_NurbsCurve& data, const kglMatrix44& m, kglLKLD_NurbsCurve& curves,
                     kglLKLD_NurbsCurveLoops& loops);

    // The sweep (MT_SurfPipeSweep.cpp): the profile, carried by m, along every loop of the
    // path; false when a surface cannot be made.
    bool SweepPath(kglLeaf& profile, const kglMatrix44& m, kglLKLD_NurbsCurve& path,
                   const kglLKLD_NurbsCurveLoops& loops);
    // One new surface of the record's profile along its path, kept as swept and simplified;
    // false when the leaf cannot make it.
    bool SweepPiece(kglNURBS_Swung& record, bool periodicPath, bool periodicProfile);
};
