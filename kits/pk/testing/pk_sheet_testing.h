// Test-only: a bicubic sheet over the unit square, flat or with its four inner control points
// raised, for the kit's and the NURBS layers' tests of faceting, embedding and picking.
#pragma once

#include <vector>

#include "kits/pk/pk.h"

namespace pk_testing {

// The sheet body over [x0, x0 + 1] x [0, 1] with the inner points at height bump; 0 when the
// kernel refuses it.
inline int BicubicSheet(double bump = 0, double x0 = 0)
{
    std::vector<double> net;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            net.insert(net.end(), {x0 + i / 3.0, j / 3.0, (i % 3 && j % 3) ? bump : 0});
    int mult[2] = {4, 4};
    double knots[2] = {0, 1};
    PK_BSURF_sf_t sf{3, 3, 4, 4, 3, PK_LOGICAL_false, net.data(), PK_BSURF_form_unset_c, 2, 2, mult, mult,
                     knots, knots, PK_knot_unset_c, PK_knot_unset_c, 0, 0, 0, 0, PK_self_intersect_unset_c};
    int surf = 0, body = 0;
    if (PK_BSURF_create(&sf, &surf) != PK_ERROR_no_errors)
        return 0;
    if (PK_SURF_make_sheet_body(surf, {{0, 0, 1, 1}}, &body) != PK_ERROR_no_errors) {
        PK_ENTITY_delete(1, &surf);
        return 0;
    }
    return body;
}

}  // namespace pk_testing
