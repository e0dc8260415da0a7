// A solid-kernel session with the program's partition current, for the tests whose leaves carry
// solid-kernel bodies, two measures of a body and a bicubic sheet to hold.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/testing/pk_sheet_testing.h"
#include "scene/kglMain.h"

struct kglTestKernelSession {
    kglTestKernelSession()
    {
        PK_SESSION_frustrum_t f{};
        f.session_start = [](int* status) { *status = 0; };
        PK_SESSION_register_frustrum(&f);
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        EXPECT_EQ(PK_SESSION_start(&options), 0);
        PK_PARTITION_create_empty(&kglGetMain()->partition);
        PK_PARTITION_set_current(kglGetMain()->partition);
    }
    ~kglTestKernelSession()
    {
        PK_SESSION_stop();
        kglGetMain()->partition = 0;
    }
    kglTestKernelSession(const kglTestKernelSession&) = delete;
    kglTestKernelSession& operator=(const kglTestKernelSession&) = delete;

    static int Faces(int body)
    {
        int n = 0;
        EXPECT_EQ(PK_BODY_ask_faces(body, &n, nullptr), 0);
        return n;
    }
    static double Volume(int body)
    {
        double v = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(body, &v), 0);
        return v;
    }
    // The sheet of the bicubic S(u, v) = (x0 + u, v, z) over the unit square, z raised by bump
    // at the four inner control points (flat with bump 0); 0 when the kernel refuses it.
    static int BicubicSheet(double bump = 0, double x0 = 0)
    {
        const int body = pk_testing::BicubicSheet(bump, x0);
        EXPECT_NE(body, 0);
        return body;
    }
};
