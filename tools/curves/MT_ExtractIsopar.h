// The isoparametric curve tool: each press of its button makes a new curve leaf from the line
// of constant v or constant u at a fraction of the current surface's parameter range, cut to
// the pieces inside the surface's trims. It keeps no link to the surface and makes no history.
#pragma once

#include "nurbs/kglNURBS.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLeaf;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsSurfDesc;
class kglModelingServer;
class kglNCurve;
class kglNSurface;

class MT_ExtractIsopar final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 91;
    enum Param { EXTRACT, DIRECTION, FRACTION, PARAM_COUNT };

    MT_ExtractIsopar();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    int32_t direction[2] = {1, 0};  // the line of constant v, or of constant u
    double fraction = 0;
    kglModelingServer* server = nullptr;
    kglLeaf* surfaceLeaf = nullptr;
    // The curve leaf the last extraction made.
    kglLeaf* newLeaf = nullptr;

private:
    ~MT_ExtractIsopar() = default;

    intptr_t Attach(kglModelingServer* attachServer);
    // The first surface of the leaf marked current, else the first; null when it has none.
    kglLKLD_NurbsSurfDesc* Surface(int* index) const;
    bool SetSurface(kglNSurface& surface) const;
    intptr_t Extract();
    // The pieces of the line in the surface's parameter plane that lie inside its trims.
    bool ExtractTrimmed(kglNSurface& surface, const kglLKLD_NurbsCurve& trims, double line[2][2]);
    // A new description of the new leaf holding the curve; false when it cannot be written.
    bool AppendCurve(kglNCurve& curve);
    void Draw();

    kglNURBS preview;
};
