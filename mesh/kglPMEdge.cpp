// The winged-edge edge and link: copies, neighbour queries, the three ways of turning an edge
// round, and the smooth classification by the angle between its faces.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "mesh/kglLKLD_PM_Records.h"

// Builds a link to the edge whose copy WEdge::CopyFrom recorded in the source edge's uTag. The
// edges must therefore be copied before any face or vertex copies its links. A link with no edge
// gives no copy and returns 0.
int kglLKLD_PM_WLink::CloneForCopy(kglLKLD_PM_WLink** out)
{
    *out = pEdge ? new (std::nothrow) kglLKLD_PM_WLink(reinterpret_cast<kglLKLD_PM_WEdge*>(pEdge->uTag)) : nullptr;
    return *out ? 1 : 0;
}

int kglLKLD_PM_WEdge::CopyFrom(kglLKLD_PM_WEdge* src)
{
    if (!src)
        return 0;
    // The wing, face and vertex pointers are copied unchanged, so they still name the source's
    // objects.
    pHeadLeftWing = src->pHeadLeftWing;
    pHeadRightWing = src->pHeadRightWing;
    pTailLeftWing = src->pTailLeftWing;
    pTailRightWing = src->pTailRightWing;
    pLeftFace = src->pLeftFace;
    pRightFace = src->pRightFace;
    pHeadVert = src->pHeadVert;
    pTailVert = src->pTailVert;
    nFlags = src->nFlags;
    dWeight = src->dWeight;
    // Records this copy in the source edge, so CloneForCopy can map links to it.
    src->uTag = reinterpret_cast<uintptr_t>(this);
    return 1;
}

int kglLKLD_PM_WEdge::Clone(kglLKLD_PM_WEdge** out)
{
    *out = new (std::nothrow) kglLKLD_PM_WEdge;
    return *out ? (*out)->CopyFrom(this) : 0;
}

kglLKLD_PM_WVert* kglLKLD_PM_WEdge::CommonVert(kglLKLD_PM_WEdge* edge)
{
    if (!edge)
        return nullptr;
    // The head is tried first, so two edges that share both ends report the head.
    if (pHeadVert == edge->pHeadVert || pHeadVert == edge->pTailVert)
        return pHeadVert;
    if (pTailVert == edge->pHeadVert || pTailVert == edge->pTailVert)
        return pTailVert;
    return nullptr;
}

kglLKLD_PM_WFace* kglLKLD_PM_WEdge::CommonFace(kglLKLD_PM_WEdge* edge)
{
    if (!edge)
        return nullptr;
    // Two border edges that both lack a left face match on the null pointer, so a shared missing
    // face also yields null.
    if (pLeftFace == edge->pLeftFace || pLeftFace == edge->pRightFace)
        return pLeftFace;
    if (pRightFace == edge->pLeftFace || pRightFace == edge->pRightFace)
        return pRightFace;
    return nullptr;
}

// Flips the edge to the other side while keeping its ends: each wing moves to the other side at
// the same end.
void kglLKLD_PM_WEdge::SwapSides()
{
    std::swap(pLeftFace, pRightFace);
    std::swap(pHeadLeftWing, pHeadRightWing);
    std::swap(pTailLeftWing, pTailRightWing);
}

// Keeps the sides and swaps the ends, so each wing moves to the other end on the same side.
void kglLKLD_PM_WEdge::SwapEnds()
{
    std::swap(pHeadVert, pTailVert);
    std::swap(pHeadLeftWing, pTailLeftWing);
    std::swap(pHeadRightWing, pTailRightWing);
}

// Swaps both sides and ends. The wing at the old head on the old left is then at the new tail on
// the new right, hence the crossed swaps.
void kglLKLD_PM_WEdge::Reverse()
{
    std::swap(pLeftFace, pRightFace);
    std::swap(pHeadVert, pTailVert);
    std::swap(pHeadLeftWing, pTailRightWing);
    std::swap(pHeadRightWing, pTailLeftWing);
}

int kglLKLD_PM_WEdge::ClearWingsAt(kglLKLD_PM_WVert* vert)
{
    // Any vertex other than the head, even one not on this edge, clears the tail wings. It always
    // returns 0.
    if (vert == pHeadVert)
        pHeadLeftWing = pHeadRightWing = nullptr;
    else
        pTailLeftWing = pTailRightWing = nullptr;
    return 0;
}

kglLKLD_PM_WEdge* kglLKLD_PM_WEdge::WingAt(const kglLKLD_PM_WFace* face, const kglLKLD_PM_WVert* vert) const
{
    // A face that is not the left one is treated as the right one, and a vertex that is not the
    // head as the tail.
    const bool head = vert == pHeadVert;
    if (face == pLeftFace)
        return head ? pHeadLeftWing : pTailLeftWing;
    return head ? pHeadRightWing : pTailRightWing;
}

void kglLKLD_PM_WEdge::ClassifySmooth(double angle)
{
    // An edge missing a face is a border whatever its mark says: it has no angle to measure.
    if ((nFlags & PM_EDGE_BORDER) || !HasBothFaces()) {
        nFlags &= ~PM_EDGE_SMOOTH;
        return;
    }
    // A negative angle marks every two-faced edge smooth without measuring it.
    if (angle < 0) {
        nFlags |= PM_EDGE_SMOOTH;
        return;
    }
    kglVector4 left, right;
    pLeftFace->GetNormal(&left);
    pRightFace->GetNormal(&right);
    // Rounding may carry the cosine of coplanar faces past 1, where arccos has no value.
    const double a = std::acos(std::clamp(kglVec3Dot(left, right), -1.0, 1.0));
    if (a < angle) {
        nFlags |= PM_EDGE_SMOOTH;
        return;
    }
    // A hard edge marks both ends sharp. Nothing here clears a sharp mark.
    nFlags &= ~PM_EDGE_SMOOTH;
    if (pHeadVert)
        pHeadVert->nFlags |= PM_VERT_SHARP;
    if (pTailVert)
        pTailVert->nFlags |= PM_VERT_SHARP;
}
