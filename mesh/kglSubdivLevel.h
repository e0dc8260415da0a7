// One level of the polygon mesh's subdivision held on flat arrays: what a pass reads of the
// records, numbered, taken either from the linked records or from the quads of the level before,
// linked as the polygon builder would link them, so that no records are made between levels.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLKLD_PolyMesh;

constexpr uint32_t kglSubdivNone = 0xFFFFFFFF;

// One step of a face's walk round its corners: the edge left, the edge next in the walk and the
// corner between them (none when they share no vertex).
struct kglSubdivCorner {
    uint32_t edge, next, vert;
};

class kglSubdivLevel {
public:
    // The level as the records stand; false when memory runs out.
    bool FromRecords(kglLKLD_PolyMesh& mesh);
    // The level the builder would make of the quads (four point indices each); false when it
    // would not make it plainly: points not finite, a corner repeated in a quad, a side that
    // a third face takes or that two faces walk the same way.
    bool FromQuads(const kglFastMesh<kglVector4>& points, const kglFastMesh<unsigned int>& quads);
    // The edge between two vertices; none without one. Only on a level made from quads.
    uint32_t FindEdge(uint32_t a, uint32_t b) const;

    uint32_t VertCount() const { return pos.GetCount(); }
    uint32_t EdgeCount() const { return head.GetCount(); }
    uint32_t FaceCount() const { return center.GetCount(); }
    bool BothFaces(uint32_t e) const { return left[e] != kglSubdivNone && right[e] != kglSubdivNone; }
    uint32_t OtherVert(uint32_t e, uint32_t v) const { return v == head[e] ? tail[e] : head[e]; }

    // Vertices: position, border mark, incident edges in ring order, and for the vertices off
    // the border the faces their walk meets, ending in none where the walk breaks.
    kglFastMesh<kglVector4> pos;
    kglFastMesh<unsigned char> vertBorder;
    kglFastMesh<uint32_t> linkStart, links;
    kglFastMesh<uint32_t> walkStart, walk;
    // Edges: ends, faces (none when missing), crease weight and border mark.
    kglFastMesh<uint32_t> head, tail, left, right;
    kglFastMesh<double> weight;
    kglFastMesh<unsigned char> edgeBorder;
    // Faces: centre, sides not on the border, and the walk round the corners.
    kglFastMesh<kglVector4> center;
    kglFastMesh<uint32_t> interior;
    kglFastMesh<uint32_t> cornerStart;
    kglFastMesh<kglSubdivCorner> corners;

private:
    bool Reset(uint32_t verts, uint32_t edges, uint32_t faces);
    bool LinkQuads(const kglFastMesh<unsigned int>& quads);
    bool ListLinks();
    bool WalkQuadVertices(const kglFastMesh<unsigned int>& quads);
    uint32_t& Slot(uint32_t a, uint32_t b);

    kglFastMesh<uint32_t> sides;      // four per quad, side k from corner k to corner k + 1
    kglFastMesh<uint64_t> edgeKeys;   // open addressing on the vertex pair, 0 empty
    kglFastMesh<uint32_t> edgeSlots;
};
