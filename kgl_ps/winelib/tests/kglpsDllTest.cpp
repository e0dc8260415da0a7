// The bridge's plug-in module loaded by name under Wine, as the program loads it.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

namespace {

// The program calls the entry as a native function, as the loader does.
using PluginProc = intptr_t (*)(int, intptr_t, intptr_t);

TEST(KglPsDll, LoadsByNameAndAnswersTheVersionWord)
{
    HMODULE module = LoadLibraryW(L"kgl_ps.dll.so");
    ASSERT_NE(module, nullptr);
    auto proc = reinterpret_cast<PluginProc>(reinterpret_cast<void*>(GetProcAddress(module, "kglPluginProc")));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc(-3, 0, 0), 0x0E000F81);
    EXPECT_EQ(proc(-7, 0, 0), 0);
    for (int message = 0; message <= 7; ++message)
        EXPECT_EQ(proc(message, 0, 0), 0) << message;
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
