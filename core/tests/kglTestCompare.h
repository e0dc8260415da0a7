// Comparisons shared by the foundation tests: vectors within a tolerance, bytes as hex text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/kglVector.h"

inline void ExpectNear(const kglVector4& got, const kglVector4& want, const char* what,
                       double tol = 1e-12) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
    EXPECT_NEAR(got.w, want.w, tol) << what;
}

// "70 6C 73 74 ...": the bytes as upper-case hex pairs separated by blanks.
inline std::string Hex(const std::string& bytes) {
    std::string out;
    char byte[4];
    for (unsigned char c : bytes) {
        std::snprintf(byte, sizeof byte, "%s%02X", out.empty() ? "" : " ", c);
        out += byte;
    }
    return out;
}
