// Polygons of the kit's tessellator passed on to a kit tessellation receiver.
#include "nurbs/tess/kglTessPolygonOutput.h"

#include <memory>
#include <new>

#include "nurbs/tess/kglTessExecutive.h"

namespace {

// Polygons up to this many vertices normalise their coordinates without allocating.
constexpr ULONG kStackVertices = 256;

// The reciprocal of a domain's extent, or 1 with origin 0 when it has no width, so the
// coordinates stay as the kit gave them instead of becoming infinite.
void Normaliser(double lo, double hi, double& origin, double& scale) {
    double width = hi - lo;
    bool usable = width > 0 && 1.0 / width < 1e300;
    origin = usable ? lo : 0.0;
    scale = usable ? 1.0 / width : 1.0;
}

}  // namespace

IwStatus My_PolygonOutput::StartFace(IwFace* face) {
    const IwSurface* surface = face ? face->GetSurface() : nullptr;
    if (textureCoords && surface) SetDomain(surface->GetNaturalUVDomain());
    return IW_SUCCESS;
}

void My_PolygonOutput::SetDomain(const IwExtent2d& domain) {
    Normaliser(domain.min.x, domain.max.x, uMin, uScale);
    Normaliser(domain.min.y, domain.max.y, vMin, vScale);
}

int kglTessKitOutputType(int32_t answer) {
    return answer >= 0 && answer <= 4 ? answer + 1 : 0;
}

IwStatus My_PolygonOutput::OutputPolygon(ULONG kind, ULONG n, const double* points,
                                         const double* normals, const double* uv,
                                         const IwSurface*) {
    if (!receiver || kind > 4) return IW_SUCCESS;
    const double* coords = uv;
    double onStack[2 * kStackVertices];
    std::unique_ptr<double[]> onHeap;
    if (textureCoords && uv) {
        double* out = onStack;
        if (n > kStackVertices) {
            onHeap.reset(new (std::nothrow) double[2 * size_t(n)]);
            if (!onHeap) return IW_SUCCESS;
            out = onHeap.get();
        }
        for (ULONG i = 0; i < n; i++) {
            out[2 * i] = (uv[2 * i] - uMin) * uScale;
            out[2 * i + 1] = (uv[2 * i + 1] - vMin) * vScale;
        }
        coords = out;
    }
    receiver->Proc(TESS_CB_POLYGON, uint32_t(kind), uint32_t(n), points, normals, coords);
    return IW_SUCCESS;
}
