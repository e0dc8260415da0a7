// Polygon meshes from a kit tessellation run: the gathering receiver and the build from what it
// gathered.
#include <cstdarg>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyTess_Callback.h"

kglPolyTess_Callback::kglPolyTess_Callback(int mode) : nMode(mode)
{
    mshPoints.nGrow = mshParams.nGrow = mshIndices.nGrow = mshSizes.nGrow = 1024;
}

// Answers the output-type query with 1 for a nonzero mode and gathers each polygon call; every
// other code gets 0.
int32_t kglPolyTess_Callback::Proc(uint32_t code, ...)
{
    if (code == TESS_CB_OUTPUT_TYPE)
        return nMode != 0 ? 1 : 0;
    if (code != TESS_CB_POLYGON)
        return 0;
    va_list args;
    va_start(args, code);
    // The arguments must be read in order even where unused: a first value, the corner count, the
    // points, a second pointer, then the parameters.
    va_arg(args, uint32_t);
    const uint32_t n = va_arg(args, uint32_t);
    const double* points = va_arg(args, const double*);
    va_arg(args, const double*);
    const double* params = va_arg(args, const double*);
    va_end(args);
    AddPolygon(n, points, params);
    return 0;
}

// Each corner becomes its own point with the next index, so corners are never shared: two
// triangles from an empty collector give indices 0 to 5, sizes 3 and 3.
void kglPolyTess_Callback::AddPolygon(uint32_t n, const double* points, const double* params)
{
    if (!points || bFailed)
        return;
    for (uint32_t i = 0; i < n; ++i) {
        const double* p = points + 3 * i;
        // Without parameters the corner gets (0, 0).
        const kglVector2 uv = params ? kglVector2{params[2 * i], params[2 * i + 1]} : kglVector2{0, 0};
        if (!mshPoints.Append({p[0], p[1], p[2], 1.0}) || !mshParams.Append(uv) || !mshIndices.Append(nPoints)) {
            bFailed = true;
            return;
        }
        ++nPoints;
    }
    bFailed = !mshSizes.Append(n);
}

int kglLKLD_PolyMesh::BuildFromTessellation(kglTess_Executive* tessellator, int mode, const kglMatrix44* matrix)
{
    // Cleared first, so any failure below leaves the mesh empty.
    Clear();
    kglTessExecutiveData* data = tessellator ? tessellator->GetData() : nullptr;
    if (!data)
        return 0;
    // The collector dies with this call: the executive gets its former receiver back.
    kglTess_Callbacks* former = data->output;
    kglPolyTess_Callback collector(mode);
    tessellator->SetOutput(&collector);
    const int tessellated = tessellator->Tessellate();
    tessellator->SetOutput(former);
    // A failed append in the collector fails the build even when tessellation succeeded.
    if (!tessellated || collector.bFailed)
        return 0;
    return BuildFromPolygons(&collector.mshPoints, &collector.mshIndices, &collector.mshSizes,
                             &collector.mshParams, matrix);
}
