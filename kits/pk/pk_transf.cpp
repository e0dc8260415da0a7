// Transforms made from a general matrix: the engine moves shapes only rigidly with an equal
// scale, so any other matrix is refused rather than applied in part.
#include <cmath>
#include <memory>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"

using namespace pk;

namespace {

// The 3 x 3 part's columns are mutually perpendicular and equally long, and not zero.
bool RigidWithEqualScale(const double (&m)[4][4])
{
    auto dot = [&](int a, int b) { return m[0][a] * m[0][b] + m[1][a] * m[1][b] + m[2][a] * m[2][b]; };
    const double s = dot(0, 0);
    const double tol = 1e-9 * s;
    return s > 1e-24 && std::abs(dot(1, 1) - s) <= tol && std::abs(dot(2, 2) - s) <= tol &&
           std::abs(dot(0, 1)) <= tol && std::abs(dot(0, 2)) <= tol && std::abs(dot(1, 2)) <= tol;
}

}  // namespace

PK_ERROR_code_t PK_TRANSF_create(const PK_TRANSF_sf_t* sf, PK_TRANSF_t* transf)
{
    const char* name = "PK_TRANSF_create";
    PK_ENTRY(name);
    if (!sf || !transf)
        return Fail(name, PK_ERROR_bad_value);
    *transf = 0;
    const auto& m = sf->matrix;
    for (const auto& row : m)
        for (double v : row)
            if (!std::isfinite(v))
                return Fail(name, PK_ERROR_bad_value);
    if (m[3][0] != 0 || m[3][1] != 0 || m[3][2] != 0 || m[3][3] != 1 || !RigidWithEqualScale(m))
        return Fail(name, PK_ERROR_bad_value);
    return Guard(name, PK_ERROR_bad_value, [&]() -> PK_ERROR_code_t {
        auto data = std::make_unique<TransfData>();
        data->trsf.SetValues(m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0],
                             m[2][1], m[2][2], m[2][3]);
        *transf = NewEntity(PK_CLASS_transf, std::move(data));
        return PK_ERROR_no_errors;
    });
}
