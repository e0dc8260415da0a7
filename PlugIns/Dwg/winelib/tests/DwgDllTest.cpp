// The Dwg plug-in module loaded by path under Wine, as the program loads it from its plug-in
// folder and called through the program's own type of the entry: the version word, its own
// texts, dialog and version record, and its filter.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <string>

#include "scene/kglFileFilter.h"
#include "scene/kglPluginHost.h"

namespace {

std::string Narrow(const WCHAR* text)
{
    char out[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof(out), nullptr, nullptr);
    return out;
}

class DwgDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Joining L"" to the path literal makes the whole literal wide, as LoadLibraryW needs.
        module = LoadLibraryW(L"" ORDALIS_DWG_DLL);
        ASSERT_NE(module, nullptr);
        // GetProcAddress returns a generic function pointer; passing it through void* converts it
        // to the program's own entry type.
        proc = reinterpret_cast<kglPluginProcFn>(reinterpret_cast<void*>(GetProcAddress(module, "kglPluginProc")));
        ASSERT_NE(proc, nullptr);
    }
    HMODULE module = nullptr;
    kglPluginProcFn proc = nullptr;
};

TEST_F(DwgDll, AnswersTheVersionWordAndItsOwnTexts)
{
    // The version word from entry -3 must equal the text of string 50003 checked below, so the two
    // cannot drift apart.
    EXPECT_EQ(proc(-3, 0, 0), 234884993);
    const std::string about = Narrow(reinterpret_cast<const WCHAR*>(proc(2, 0, 0)));
    EXPECT_EQ(about.rfind("The DWG import filter, version 2014, build 3969.", 0), 0u) << about;
    WCHAR text[64] = {};
    // These four ids are IDS_PLUGIN_ABOUT through IDS_PLUGIN_VERSION_WORD, the texts every plug-in
    // carries.
    for (UINT id : {50000u, 50001u, 50002u, 50003u})
        EXPECT_GT(LoadStringW(module, id, text, 64), 0) << id;
    ASSERT_GT(LoadStringW(module, 50003, text, 64), 0);
    EXPECT_EQ(Narrow(text), "234884993");
    // 104 is IDD_DWG_IMPORT, the import dialog.
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(104), MAKEINTRESOURCEW(5)), nullptr);  // RT_DIALOG
}

TEST_F(DwgDll, OffersItsFilter)
{
    kglPluginList list;
    // Entry 3 fills the list and returns 0, and exactly one filter is expected.
    ASSERT_EQ(proc(3, reinterpret_cast<intptr_t>(&list), 0), 0);
    ASSERT_EQ(list.count, 1);
    auto* importer = static_cast<kglFileFilter*>(list.items[0]);
    EXPECT_EQ(importer->Do(FF_OP_FILTER_ID, 0, 0), 16u);
    EXPECT_EQ(Narrow(reinterpret_cast<const WCHAR*>(importer->Do(FF_OP_DESCRIPTION, 0, 0))), "AutoCAD Drawing (.dwg)");
    EXPECT_EQ(Narrow(reinterpret_cast<const WCHAR*>(importer->Do(FF_OP_EXTENSIONS, 0, 0))), "dwg");
}

TEST_F(DwgDll, CarriesItsVersionRecord)
{
    WCHAR path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
    DWORD handle = 0;
    // A size of zero means the module has no version resource at all.
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The low double word holds the third and fourth version parts as its high and low words, so
    // 3969 means a third part of 0 and build 3969, the build named in the about text.
    EXPECT_EQ(fixed->dwFileVersionLS, 3969u);
    WCHAR* value = nullptr;
    // The original file name is looked up under the 040904b0 block, so a module without that block
    // fails here.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\OriginalFilename",
                               reinterpret_cast<void**>(&value), &length));
    EXPECT_EQ(Narrow(value), "Dwg.dll");
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
