// A solid-kernel session with the program's partition current, for the tests whose leaves carry
// solid-kernel bodies, and two measures of a body.
#pragma once

#include <gtest/gtest.h>

#include "kits/pk/pk.h"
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
};
