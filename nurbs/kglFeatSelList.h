// Selection lists: the faces or edges of one surface leaf that a modelling tool offers to pick,
// one label and one selection mark per entry (the string list), plus what the views need to draw
// each entry under its index as pick name. Nothing of a list is saved; labels are never parsed.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglStringList.h"
#include "core/kglVector.h"
#include "kits/gs/IwKit.h"

class IwBrep;
class IwFace;
class kglLeaf;
class kglLorix;
class kglModelingServer;

class kglFeatSelList : public kglStringList {
public:
    // Clears the labels, then the entries' geometry.
    virtual void Reset();
    virtual void ClearItems() = 0;
    // Appends the entries of a NURBS surface leaf (kind 1) without clearing first: 1, also for a
    // null leaf and when stopped early; 0 for a leaf of another kind.
    virtual int AddFromLeaf(kglLeaf* leaf) = 0;
    // Draws the entries over the surfaces, unselected then selected in the world's two overlay
    // colours, each under its index as pick name; the answer of the closing depth-offset pop.
    virtual int Draw(kglModelingServer* server) = 0;
};

// The edges of a surface leaf: trim edges of trimmed descriptions, the u=0, u=1, v=0 and v=1
// boundaries of the others (directions in which the surface is periodic have none).
class kglEdgeSelList : public kglFeatSelList {
public:
    struct CurveData {
        kglFastMesh<kglVector4> points;
        kglFastMesh<double> knots;
        int32_t order = 0;
        int32_t periodic = 0;
    };

    ~kglEdgeSelList() override;
    void ClearItems() override;
    int AddFromLeaf(kglLeaf* leaf) override;
    int Draw(kglModelingServer* server) override;

    // Entry i's curve at index i.
    kglPtrMesh<CurveData*> curves;

private:
    // 0 when the record could not be stored (it is deleted); 1 appended, and labelled unless the
    // label could not be stored, in which case the record is removed again and -1 answered.
    int AppendEntry(CurveData* curve, const char16_t* label);
    void DrawEntry(kglLorix& display, uint32_t i);
};

// Faces drawn as polylines: the polylines of face j follow those of faces 0 to j-1, the points of
// polyline k those of polylines 0 to k-1.
class kglFaceSelList : public kglFeatSelList {
public:
    ~kglFaceSelList() override;
    void ClearItems() override;
    int Draw(kglModelingServer* server) override;

    int32_t faceCount = 0;
    uint32_t pointsPerPolyline = 64;
    kglFastMesh<uint32_t> polylinesPerFace;
    kglFastMesh<uint32_t> pointsPerPolylineList;
    kglFastMesh<kglVector4> points;
};

// The faces of a B-rep that the surface leaf's kind builds, labelled by their B-rep index, each
// drawn as its iso-curves and boundary; the list owns the B-rep from one filling to the next.
class kglFaceSelListBrepSpp : public kglFaceSelList {
public:
    ~kglFaceSelListBrepSpp() override;
    void ClearItems() override;
    int AddFromLeaf(kglLeaf* leaf) override;
    // Valid while the list keeps its B-rep.
    IwTA<IwFace*>* GetFaces() { return &faces; }

    IwBrep* brep = nullptr;
    IwTA<IwFace*> faces;

private:
    int AddFace(IwFace* face, int index);
};

// The edge list of the solid-kernel patch and loft tools, with the kernel edges they pick.
class PSSurfacingEdgeList : public kglEdgeSelList {
public:
    ~PSSurfacingEdgeList() override;
    void ClearItems() override;

    kglFastMesh<int32_t> pkEdges;
};
