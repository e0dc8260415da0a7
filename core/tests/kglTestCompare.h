// Vectors compared within a tolerance, for the foundation tests.
#pragma once

#include <gtest/gtest.h>

#include "core/kglVector.h"

inline void ExpectNear(const kglVector4& got, const kglVector4& want, const char* what,
                       double tol = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
    EXPECT_NEAR(got.w, want.w, tol) << what;
}
