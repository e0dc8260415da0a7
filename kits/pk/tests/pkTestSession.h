// The session the kit's tests run in, started before each test and stopped after it, and the
// blocks and topology lists the tests ask of it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kits/pk/pk.h"

namespace pk_testing {

inline void NoStatus(int* status) { *status = 0; }

class PkTestSession : public ::testing::Test {
protected:
    // Fixtures that watch frustrum calls of their own (files, graphics) add their entries here.
    virtual void AddEntries(PK_SESSION_frustrum_t&) {}

    void SetUp() override
    {
        PK_SESSION_frustrum_t f{};
        f.session_start = NoStatus;
        AddEntries(f);
        ASSERT_EQ(PK_SESSION_register_frustrum(&f), 0);
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        ASSERT_EQ(PK_SESSION_start(&options), 0);
    }
    void TearDown() override { PK_SESSION_stop(); }

    static int Block(double x, double y, double z, double cx = 0, double cy = 0, double cz = 0)
    {
        PK_VECTOR_t corner{{cx, cy, cz}};
        int body = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(x, y, z, &corner, &body), 0);
        return body;
    }
    // The number of faults the body check (geometry included) finds.
    static int Faults(int body)
    {
        PK_BODY_check_o_t check{};
        check.o_t_version = 4;
        check.max_faults = 10;
        check.geom = PK_check_geom_yes_c;
        int n = -1;
        PK_check_fault_t* faults = nullptr;
        EXPECT_EQ(PK_BODY_check(body, &check, &n, &faults), 0);
        PK_MEMORY_free(faults);
        return n;
    }
    // What an ask call of the owner lists, e.g. List(PK_BODY_ask_faces, body).
    template <class Ask>
    static std::vector<int> List(Ask ask, int owner)
    {
        int n = 0;
        int* items = nullptr;
        EXPECT_EQ(ask(owner, &n, &items), 0);
        std::vector<int> out(items, items + n);
        PK_MEMORY_free(items);
        return out;
    }
};

}  // namespace pk_testing
