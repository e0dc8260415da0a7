// The immediate array: an indexed triangle mesh copied into the display object's keeping.
#pragma once

#include <cstdint>
#include <vector>

// Indices are kept in 16 bits while every vertex can be named so.
struct kglLX_ImmediateArray {
    static constexpr uint32_t Max16BitVertices = 65536;

    uint32_t vertexCount = 0, indexCount = 0;
    std::vector<float> positions, normals;  // 3 floats a vertex; normals may be empty
    bool indices16 = false;
    std::vector<uint16_t> indices16Bit;
    std::vector<uint32_t> indices32Bit;
};
