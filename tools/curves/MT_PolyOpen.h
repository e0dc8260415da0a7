// The open polyline tool: builds an order-2 curve vertex by vertex straight inside a curve leaf
// and hands the leaf to the control-point curve tool for later edits. It keeps nothing in the
// history; its vertices are the control points of the leaf's first curve.
#pragma once

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "tools/curves/kglPointEditing.h"

class kglLeaf;
class kglLKLD_NurbsCurveDesc;
class kglModelingServer;

class MT_PolyOpen final : public kglModelingTool, private kglPointEditing {
public:
    static constexpr uint32_t kToolId = 21;
    enum Param { POINTS, PARAM_COUNT };

    MT_PolyOpen();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglModelingServer* server = nullptr;
    kglLeaf* leaf = nullptr;
    kglLKLD_NurbsCurveDesc* desc = nullptr;

private:
    ~MT_PolyOpen() = default;

    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    // The clamped knots of whole numbers that put vertex j at parameter j, then the change down
    // the history.
    intptr_t Changed(uint32_t message);
    void Draw();

    int PointParam() const override { return POINTS; }
    uint32_t EntryCount() const override;
    bool Marked(uint32_t entry) const override;
    void SetMark(uint32_t entry, bool mark) override;
    bool InsertPoint(uint32_t at) override;
    void DeletePoint(uint32_t entry) override;
    void DeleteMarked() override;
    kglVector4* MovablePoint(uint32_t entry) override;
};
