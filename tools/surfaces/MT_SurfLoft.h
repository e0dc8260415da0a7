// The lofts: a surface swept along a path curve through section curves that each stand at a
// position along the path, turned by an angle about their own plane normal. The first version
// keeps a position and an angle per section; the later ones add flips, seams, caps, the joining
// of each section's pieces and the knot-reduced result with its unreduced copy.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "tools/surfaces/kglSurfaceListTool.h"

struct kglStream;

class MT_SurfLoft : public kglSurfaceListTool {
public:
    static constexpr uint32_t kToolId = 61;
    enum Param {
        SECTIONS, POSITION, PATH, SAMPLING, ANCHOR_PARAMETER, ANCHOR, ANGLE, FRAME, COMPATIBILITY, COMPATIBLE_TOL,
        OPTIONS, SEAM, SIMPLIFY, SIMPLIFY_TOL, PARAM_COUNT
    };
    // The first version's parameters end before the options.
    static constexpr int32_t kFirstParamCount = OPTIONS;

    MT_SurfLoft();

    kglMTParameter params[PARAM_COUNT];
    int32_t sampling[3] = {1, 0, 0};
    int32_t anchor[3] = {0, 1, 0};
    int32_t frame[2] = {0, 1};
    int32_t compatibility[3] = {0, 1, 0};
    const char16_t* samplingTexts[3];
    const char16_t* anchorTexts[3];
    const char16_t* frameTexts[2];
    const char16_t* compatibilityTexts[3];
    int32_t samplingStates[3] = {1, 1, 1}, anchorStates[3] = {1, 1, 1}, frameStates[2] = {1, 1},
            compatibilityStates[3] = {1, 1, 1};
    double position = 0, angle = 0, anchorParameter = 0.5, compatibleTolerance = 0.1;
    // Per section, kept at the list's length: positions along the path (0 to 1) and angles in
    // degrees.
    kglFastMesh<double> positions, angles;
    // The first version's feedback: the compatible profiles of every piece of the last recompute.
    std::vector<std::vector<kglNURBS>> compatibleProfiles;

protected:
    MT_SurfLoft(const kglSurfaceListToolClass& toolClass, int32_t paramCount);

    intptr_t Recompute(uint32_t message, int index) override;
    kglSurfaceListTool* Clone() const override { return new MT_SurfLoft; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    bool EntryInserted(uint32_t at) override;
    void EntryRemoved(uint32_t at) override;
    void FollowedDeleted() override;

    // The per-section lists at the list's length, the positions and angles filled in when they
    // fall short.
    virtual bool FitSectionLists();
    virtual void SelectSection();
    virtual void TakeSectionEdit(int index);
    virtual intptr_t Save(kglStream* stream) const;
    virtual intptr_t Load(kglStream* stream);
    // The surfaces into the emptied result leaf; false on any failure.
    bool Build(uint32_t message);
    // Ends every recompute: the first version passes the change on itself.
    virtual void Changed(uint32_t message);
    // The sweep options beyond the frame mode for a path closed or open.
    virtual int SweepOptions(bool closedPath) const;

    // The path leaf's curves joined into one path curve of order 3 at least in the result's
    // frame, with its curve steps; false without a usable path.
    bool BuildPath(uint32_t message, kglNURBS& path, bool& closed);
    // The list indices in sweeping order: by ascending position, equal positions in list order.
    std::vector<uint32_t> SweepOrder() const;
    // One surface per piece through the chains of one loop index (chains[i] of section i of the
    // sweep), appended to the result and to made. False when a list or a sweep fails.
    bool SweepPieces(kglSafeMesh<kglNURBS>* chains, uint32_t n, const double* sweptPositions,
                     const double* sweptAngles, const kglVector4* origins, kglNURBS& path, bool closed,
                     std::vector<kglLKLD_NurbsSurfDesc*>& made);
    // What the later versions add to the sweep: per list entry a flip and a seam, seams found
    // or given, the pieces of each section joined, every loop index lofted (the first version
    // lofts the first loops only) and seams found written back.
    virtual unsigned char SectionFlip(uint32_t at) const { return 0; }
    virtual double SectionSeam(uint32_t at) const { return 0; }
    virtual bool AutomaticSeams() const { return true; }
    virtual bool JoinsPieces() const { return false; }
    virtual uint32_t LoopsLofted(uint32_t fewestLoops) const { return fewestLoops > 0 ? 1 : 0; }
    virtual void SeamsFound(const double* seamsOfSections, const std::vector<uint32_t>& entryOfSection) {}
    // The surfaces of one loop index once swept, and all of them at the end.
    virtual void LoopSwept(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces) {}
    virtual void AllSwept(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces) {}
    // The knots of a swept surface reduced; a failed reduction keeps it.
    virtual void Simplify(kglLKLD_NurbsSurfDesc& surface) {}
    // The profiles of one piece once compatible and turned.
    virtual void ProfilesMade(const std::vector<kglNURBS>& profiles, uint32_t count);

private:
    void DrawProfiles();
};

class MT_SurfLoft_499 : public MT_SurfLoft {
public:
    static constexpr uint32_t kToolId = 210;
    enum Option { FLIP, CAP_START, CAP_END, MANUAL_SEAMS, JOIN, OPTION_COUNT };

    MT_SurfLoft_499();

    int32_t options[OPTION_COUNT] = {0, 0, 0, 0, 1};
    const char16_t* optionTexts[OPTION_COUNT];
    int32_t optionStates[OPTION_COUNT] = {1, 1, 1, 1, 1};
    double seam = 0;
    int32_t simplify = 0;
    const char16_t* simplifyText;
    int32_t simplifyState = 1;
    // The model tolerance when the tool was made, and a tenth of it for the reduction every
    // result goes through.
    double simplifyTolerance, defaultSimplifyTolerance;
    // Per section, kept at the list's length: flips and seams.
    kglFastMesh<unsigned char> flips;
    kglFastMesh<double> seams;
    // The surfaces of the last recompute before their knots were reduced.
    std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>> unreduced;
    uint32_t surfacesMade = 0;

protected:
    MT_SurfLoft_499(const kglSurfaceListToolClass& toolClass, bool lowerToleranceBound);

    intptr_t Recompute(uint32_t message, int index) override;
    kglSurfaceListTool* Clone() const override { return new MT_SurfLoft_499; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    bool EntryInserted(uint32_t at) override;
    void EntryRemoved(uint32_t at) override;
    bool FitSectionLists() override;
    void SelectSection() override;
    void TakeSectionEdit(int index) override;
    intptr_t Save(kglStream* stream) const override;
    intptr_t Load(kglStream* stream) override;
    void Changed(uint32_t message) override;
    int SweepOptions(bool closedPath) const override { return closedPath ? 1 : 0; }
    unsigned char SectionFlip(uint32_t at) const override { return at < flips.GetCount() ? flips[at] : 0; }
    double SectionSeam(uint32_t at) const override { return at < seams.GetCount() ? seams[at] : 0; }
    bool AutomaticSeams() const override { return !options[MANUAL_SEAMS]; }
    bool JoinsPieces() const override { return options[JOIN] != 0; }
    uint32_t LoopsLofted(uint32_t fewestLoops) const override { return fewestLoops; }
    void SeamsFound(const double* seamsOfSections, const std::vector<uint32_t>& entryOfSection) override;
    void LoopSwept(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces) override;
    void AllSwept(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces) override;
    void Simplify(kglLKLD_NurbsSurfDesc& surface) override;
    void ProfilesMade(const std::vector<kglNURBS>& profiles, uint32_t count) override {}
    // Caps at the path's start and end from the valid surfaces given.
    void Cap(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces);
    // Whether the caps close each loop index's surfaces as they are made, or all at the end.
    virtual bool CapsPerLoop() const { return true; }

private:
    // The result's surfaces reduced again from their unreduced copies, with progress.
    void Resimplify();
    void DrawSeams();
};

class MT_SurfLoft_576 final : public MT_SurfLoft_499 {
public:
    static constexpr uint32_t kToolId = 223;

    MT_SurfLoft_576();

protected:
    kglSurfaceListTool* Clone() const override { return new MT_SurfLoft_576; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    int SweepOptions(bool closedPath) const override { return closedPath ? 1 : 0x20; }
    bool CapsPerLoop() const override { return false; }
};
