// MT_Decimator keeps a reduced copy of a picked polygon mesh in the history: the mesh is cut into
// triangles and handed to the kit once per input, and each new amount or method of reduction
// works on a copy of that prepared kit B-rep.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeafFilter.h"

class IwPolyBrep;
class kglLKLD_PolyMesh;
class kglModelingServer;

class MT_Decimator final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 110;
    enum { INPUT, INPUT_FACES, RESULT_FACES, REDUCTION, STORED_4, STORED_5, STORED_6, METHOD, STORED_8, PARAM_COUNT };

    MT_Decimator();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    int32_t inputFaces = 0;
    int32_t resultFaces = 0;
    double reduction = 0.0;  // percent of the triangles removed
    // Kept in the saved parameter list; the reduction reads none of them.
    double stored4 = 1.0, stored5 = 0.0, stored6 = 0.0, stored8 = 0.1;
    int32_t method[2] = {0, 1};  // measured, quadric
    // How often the kit B-rep of an input was prepared.
    uint32_t preparations = 0;

private:
    ~MT_Decimator();
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Changed(int index);
    // Takes the pick as the input when it changed; a pick that is no polygon mesh is refused.
    void TakePick(int index);
    // The result's mesh reduced from the input's by the prepared B-rep, made first when asked or
    // missing; a plain copy of the input when the kit fails.
    void Reduce(kglLKLD_PolyMesh& source, kglLKLD_PolyMesh& result, bool prepare);
    void ShowCounts(kglLKLD_PolyMesh* source, kglLKLD_PolyMesh* result);

    kglModelingServer* server = nullptr;
    kglNode* input = nullptr;
    std::unique_ptr<IwPolyBrep> prepared;
    const char16_t* methodTexts[2] = {};
    kglLeafFilter meshOnly = {0, 8, 0};
};
