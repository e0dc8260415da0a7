// The coplanarity test of two surfaces from their flatness and the corners of their nets.
#include "nurbs/kglPlanarSurfaces.h"

#include <cmath>

#include "nurbs/kglNSurface.h"
#include "scene/kglMain.h"

using namespace gwNLib;

namespace {

constexpr double kMinDirection = 1e-7;
constexpr double kNormalSlack = 1e-7;

bool Flat(kglNSurface* s, short* flat)
{
    return U_issurf(s, kglGetMain()->GetTolerance(), flat, nullptr) == NL_OK;
}

// The first of two corner-to-corner directions longer than kMinDirection.
bool EdgeDirection(const point& a0, const point& a1, const point& b0, const point& b1, vector* d)
{
    *d = G_vecdif(&a1, &a0);
    if (G_vecmag(d) > kMinDirection)
        return true;
    *d = G_vecdif(&b1, &b0);
    return G_vecmag(d) > kMinDirection;
}

// The unit normal of the net's corners (row 0 and row n, column 0 and column m) and its first
// corner.
bool CornerNormal(const kglNSurface* s, vector* normal, point* origin)
{
    const int32_t n = s->net->n, m = s->net->m;
    hpoint** Pw = s->net->Pw;
    const point p00 = A_euclid(&Pw[0][0]), p0m = A_euclid(&Pw[0][m]);
    const point pn0 = A_euclid(&Pw[n][0]), pnm = A_euclid(&Pw[n][m]);
    vector d1, d2;
    if (!EdgeDirection(p00, p0m, pn0, pnm, &d1) || !EdgeDirection(p00, pn0, p0m, pnm, &d2))
        return false;
    *normal = G_veccro(&d1, &d2);
    *origin = p00;
    return G_vecnor(normal) == NL_OK;
}

}  // namespace

int kglPlanarSurfacesCoincide(kglNSurface* a, kglNSurface* b, double tolerance, uint32_t* coincide)
{
    *coincide = 0;
    short flatA = 0, flatB = 0;
    if (!Flat(a, &flatA) || !Flat(b, &flatB))
        return 0;
    if (!flatA || !flatB)
        return 1;
    vector na, nb;
    point oa, ob;
    if (!CornerNormal(a, &na, &oa) || !CornerNormal(b, &nb, &ob))
        return 0;
    if (std::fabs(na.x - nb.x) > kNormalSlack || std::fabs(na.y - nb.y) > kNormalSlack ||
        std::fabs(na.z - nb.z) > kNormalSlack)
        return 1;
    const plane planeB{ob, nb};
    double distance;
    if (G_disppl(&planeB, &oa, &distance) != NL_OK)
        return 0;
    if (tolerance > distance)
        *coincide = 1;
    return 1;
}
