// A draw callback that keeps what a kglNURBS emits: primitives with their vertices, the normal
// and texture coordinates given before each vertex, and the order of the calls.
#pragma once

#include <string>
#include <vector>

#include "core/kglVector.h"
#include "nurbs/kglNURBSDrawCallback.h"

class kglNURBSRecordingCallback final : public kglNURBS_IDrawCallback {
public:
    struct Primitive {
        int kind = -1;
        std::vector<kglVector4> vertices;
        std::vector<kglVector4> normals;     // the normal last given before each vertex
        std::vector<kglVector2> texCoords;   // the same for texture coordinates
        std::string calls;                   // N normal, T texture coordinates, V vertex
    };

    int BeginPrimitive(int kind) override {
        primitives.push_back({});
        primitives.back().kind = kind;
        return 1;
    }
    int Vertex(const double* xyz) override {
        Primitive& p = primitives.back();
        p.vertices.push_back({xyz[0], xyz[1], xyz[2], 1});
        p.normals.push_back(normal);
        p.texCoords.push_back(tex);
        p.calls += 'V';
        return 1;
    }
    int TexCoords(const kglVector2& uv) override { return TexCoords2(float(uv.x), float(uv.y)); }
    int TexCoords2(float s, float t) override {
        tex = {s, t};
        primitives.back().calls += 'T';
        return 1;
    }
    int Normal(const kglVector4& n) override {
        normal = n;
        primitives.back().calls += 'N';
        return 1;
    }
    int EndPrimitive() override {
        ended++;
        return 1;
    }

    std::vector<Primitive> primitives;
    int ended = 0;

private:
    kglVector4 normal{0, 0, 0, 0};
    kglVector2 tex{0, 0};
};
