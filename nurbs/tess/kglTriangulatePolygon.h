// Triangulation of one polygon of leaf vertex records through the display library's polygon
// tessellator: triangles come back as triples of the records' index fields.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTess.h"
#include "core/kglFastMesh.h"

struct kglLeafTess_VertexData;

// Collects the tessellator's batches (triangles, strips, fans) as triangles of index fields
// into the caller's list, which it empties first. Made on the stack for one polygon.
class LX_TessCallback final : public kglLX_TessCallback {
public:
    explicit LX_TessCallback(kglSafeMesh<kglFastMesh<uint32_t>>* triangles);

    void Begin(kglLX_Primitives kind) override;
    void Vertex(void* data) override;  // a kglLeafTess_VertexData
    void End() override;

    int GetStatus() const { return status; }

private:
    // Appends count triangles, the k-th made by corners(k) into its three slots.
    template <class Corners>
    void AppendTriangles(uint32_t count, Corners corners);

    kglSafeMesh<kglFastMesh<uint32_t>>* target;
    kglLX_Primitives kind = kglLX_Triangles;
    kglFastMesh<uint32_t> batch;
    int32_t status = 1;
};

// The polygon of the records, in order, into triangles of their index fields (appended to the
// emptied list). 1 on success; 0 without a display object or tessellator, or when the
// tessellator refused a vertex or the list could not grow. A polygon that cannot be cut
// without new vertices gives no triangles and still answers 1.
int kglTriangulatePolygon(const kglFastMesh<kglLeafTess_VertexData>& records,
                          kglSafeMesh<kglFastMesh<uint32_t>>& triangles);
