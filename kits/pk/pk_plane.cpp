// Planes: the least-squares plane of a point set and the plane's standard form.
#include <cmath>

#include <Geom_Plane.hxx>
#include <gp_Ax3.hxx>
#include <math_Jacobi.hxx>
#include <math_Matrix.hxx>

#include "kits/pk/pk_occt.h"

using namespace pk;

namespace {

// The smallest spread of the points around their centroid along the normal, relative to the
// largest spread: below it the points lie on a line (or a point) and fix no plane.
constexpr double kLineLike = 1e-20;

}  // namespace

PK_ERROR_code_t PK_VECTOR_make_lsq_plane(int n_vectors, const PK_VECTOR_t* vectors,
                                         const PK_VECTOR_make_lsq_plane_o_t* options, PK_PLANE_t* plane)
{
    const char* name = "PK_VECTOR_make_lsq_plane";
    PK_ENTRY(name);
    if (!plane)
        return Fail(name, PK_ERROR_bad_value);
    *plane = 0;
    if (!vectors || n_vectors < 3 || (options && options->o_t_version != 1))
        return Fail(name, PK_ERROR_bad_value);
    gp_XYZ centre(0, 0, 0);
    for (int i = 0; i < n_vectors; i++) {
        const double* c = vectors[i].coord;
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
            return Fail(name, PK_ERROR_bad_value);
        centre += gp_XYZ(c[0], c[1], c[2]);
    }
    centre /= n_vectors;
    math_Matrix spread(1, 3, 1, 3, 0.0);
    for (int i = 0; i < n_vectors; i++) {
        const gp_XYZ d = gp_XYZ(vectors[i].coord[0], vectors[i].coord[1], vectors[i].coord[2]) - centre;
        for (int r = 1; r <= 3; r++)
            for (int c = 1; c <= 3; c++)
                spread(r, c) += d.Coord(r) * d.Coord(c);
    }
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        math_Jacobi eigen(spread);
        if (!eigen.IsDone())
            return Fail(name, PK_ERROR_geometry_failed);
        // The normal runs along the least spread; the plane needs two others that are not zero.
        int least = 1, most = 1;
        for (int i = 2; i <= 3; i++) {
            if (eigen.Value(i) < eigen.Value(least))
                least = i;
            if (eigen.Value(i) > eigen.Value(most))
                most = i;
        }
        const int middle = 6 - least - most;
        if (least == most || !(eigen.Value(middle) > kLineLike * eigen.Value(most)))
            return Fail(name, PK_ERROR_bad_value);
        math_Vector normal(1, 3), across(1, 3);
        eigen.Vector(least, normal);
        eigen.Vector(most, across);
        const gp_Ax3 frame(gp_Pnt(centre), gp_Dir(normal(1), normal(2), normal(3)),
                           gp_Dir(across(1), across(2), across(3)));
        auto data = std::make_unique<SurfData>();
        data->surf = new Geom_Plane(frame);
        *plane = NewEntity(PK_CLASS_plane, std::move(data));
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_PLANE_ask(PK_PLANE_t plane, PK_PLANE_sf_t* sf)
{
    const char* name = "PK_PLANE_ask";
    PK_ENTRY(name);
    auto* s = FindData<SurfData>(plane, PK_CLASS_plane);
    auto p = s ? Handle(Geom_Plane)::DownCast(s->surf) : Handle(Geom_Plane)();
    if (p.IsNull() || !sf)
        return Fail(name, PK_ERROR_wrong_class, plane);
    const gp_Ax3& frame = p->Position();
    const gp_Pnt& o = frame.Location();
    const gp_Dir& n = frame.Direction();
    const gp_Dir& x = frame.XDirection();
    *sf = {{{{o.X(), o.Y(), o.Z()}}, {{n.X(), n.Y(), n.Z()}}, {{x.X(), x.Y(), x.Z()}}}};
    return PK_ERROR_no_errors;
}
