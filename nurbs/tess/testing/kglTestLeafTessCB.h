// A receiver of the leaf tessellation for tests: it logs the calls of the stream and can be
// told to stop at one of them.
#pragma once

#include <vector>

#include "nurbs/tess/kglLeafTess.h"

struct kglTestLeafTessCB final : kglLeafTessCB {
    int32_t Begin() override { return Log('B'); }
    int32_t End() override { return Log('E'); }
    int32_t Vertex(const kglLeafTess_VertexData* vertex) override
    {
        vertices.push_back(*vertex);
        return Log('V');
    }
    int32_t Primitive(const kglFastMesh<kglLeafTess_VertexData>* records) override
    {
        primitives.emplace_back(records->begin(), records->end());
        return Log('P');
    }
    int32_t Polygon(const kglFastMesh<uint32_t>* numbers) override
    {
        polygons.emplace_back(numbers->begin(), numbers->end());
        return Log('G');
    }

    std::vector<char> calls;  // 'B', 'E', 'V', 'P' (primitive), 'G' (polygon)
    std::vector<kglLeafTess_VertexData> vertices;
    std::vector<std::vector<kglLeafTess_VertexData>> primitives;
    std::vector<std::vector<uint32_t>> polygons;
    char stopAt = 0;  // the call that answers 0

private:
    int32_t Log(char call)
    {
        calls.push_back(call);
        return stopAt == call ? 0 : 1;
    }
};
