// The entry of every native test program: a test that crashes leaves a crash report like the
// program would, then GoogleTest runs the tests.
#include <gtest/gtest.h>

#include "core/kglCrashReport.h"

int main(int argc, char** argv) {
    kglCrashHandlerInstallAtStart();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
