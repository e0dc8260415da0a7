// Runs a test body in a new process of the test program, so that the process-wide tables and
// counters it looks at (renderers, group names, plug-in registrations) start as a program's do.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// The body runs inside a death test of the threadsafe style, which starts the program again
// and runs only this test; the child exits 0 when the body failed no check.
template <class Body>
void kglInFreshProcess(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
