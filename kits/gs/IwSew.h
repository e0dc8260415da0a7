// Sewing of kit B-reps: the faces of a B-rep joined along edges that lie within a tolerance of
// each other, the faces and edges keeping their objects.
#pragma once

#include "kits/gs/IwBrep.h"

// Asked by a sewing while it runs; the default never stops it.
class IwSewCallBack {
public:
    virtual ~IwSewCallBack() = default;
    // True stops the sewing; DoSewing then answers IW_ERR_CANCELLED and the B-rep is unchanged.
    virtual bool Cancelled() { return false; }
};

constexpr IwStatus IW_ERR_CANCELLED = 1030;

class IwSew {
public:
    // The switches, in order: analyse faces and drop those too small to keep; cut edges where a
    // shorter neighbour ends; allow more than two faces on an edge; make edges same-parameter;
    // sew free edges that touch no other edge; use each edge's own tolerance; count the free
    // edges left. The constructor sets the first two, the rest start as 0, 0, 0, 1, 0.
    enum Switch {
        ANALYSE_FACES, CUT_EDGES, NON_MANIFOLD, SAME_PARAMETER, FLOATING_EDGES,
        LOCAL_TOLERANCES, COUNT_FREE_EDGES, SWITCH_COUNT,
    };

    IwSew(IwSewCallBack& callback, double tolerance, int analyseFaces, int cutEdges);
    void SetSwitch(Switch s, int value) { switches[s] = value; }

    // Sews the B-rep's faces. vertices and edges (null: all) are part of the calling form and
    // must be null. sewnCount receives the number of edges joined, freeCount the number of edges
    // left with one face (with COUNT_FREE_EDGES, else 0), largestGap the largest tolerance an
    // edge took to join, largestVertexGap the largest vertex tolerance of the result. An engine
    // failure leaves the B-rep as it was.
    IwStatus DoSewing(IwBrep& brep, const IwTA<IwObject*>* vertices, const IwTA<IwEdge*>* edges,
                      ULONG& sewnCount, ULONG& freeCount, double& largestGap,
                      double& largestVertexGap);

private:
    IwSewCallBack& callback;
    double tolerance;
    int switches[SWITCH_COUNT] = {0, 0, 0, 0, 0, 1, 0};
};
