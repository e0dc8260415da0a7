// The Dwg plug-in's import dialog and release warning under Wine, shown by imports as the host
// asks for them and driven by a timer inside their modal loops: how the dialog opens, what OK
// refuses, Save and Restore, and the warning for a release the reader does not read.
#include "UI/testing/wine_gtest.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PlugIns/Dwg/testing/DwgTestWriter.h"
#include "core/kglFolders.h"
#include "core/kglString.h"
#include "scene/kglFileFilter.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglPluginHost.h"
#include "scene/kglWorld.h"

// Last: its min and max macros would break the standard headers above.
#include <windows.h>

namespace {

void* HostResolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

// The steps a test takes inside a modal loop, one per timer tick; a window still open after the
// last step is cancelled, so no test can hang.
std::vector<std::function<void()>> steps;
size_t nextStep = 0;

HWND Window(const wchar_t* caption) { return FindWindowW(L"#32770", caption); }

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size()) {
        steps[nextStep++]();
        return;
    }
    for (const wchar_t* caption : {L"Import DWG File", L"Import", L"Ordalis"})
        if (HWND window = Window(caption))
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
}

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Click(HWND d, int id) { SendMessageW(GetDlgItem(d, id), BM_CLICK, 0, 0); }

const int kEntityBoxes[] = {1025, 1020, 1010, 1021, 1009, 1022, 1019, 1023, 1024, 1026, 1027, 1028, 1011};

class DwgDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kglInitBuiltInLeafKernels();
        HMODULE dwg = LoadLibraryA(("Z:" + std::string(ORDALIS_DWG_DLL_PATH)).c_str());
        ASSERT_NE(dwg, nullptr);
        auto proc = reinterpret_cast<kglPluginProcFn>(reinterpret_cast<void*>(GetProcAddress(dwg, "kglPluginProc")));
        ASSERT_NE(proc, nullptr);
        proc(-2, reinterpret_cast<intptr_t>(&HostResolver), 0);
        kglPluginList filters;
        proc(3, reinterpret_cast<intptr_t>(&filters), 0);
        importer = static_cast<kglFileFilter*>(filters.items[0]);
        SetTimer(nullptr, 0, 40, Tick);
    }
    void SetUp() override
    {
        const std::string config = kglString(kglGetFolder(KGL_FOLDER_USER_CONFIG)).ToUtf8();
        for (size_t slash = config.find('/', 1); slash != std::string::npos; slash = config.find('/', slash + 1))
            CreateDirectoryA(("Z:" + config.substr(0, slash)).c_str(), nullptr);
        settings = config + "DWG.ini";
        DeleteFileA(("Z:" + settings).c_str());
    }
    void TearDown() override { DeleteFileA(("Z:" + settings).c_str()); }

    uintptr_t Import(const std::string& file, std::vector<std::function<void()>> script)
    {
        steps = std::move(script);
        nextStep = 0;
        kglString path;
        path.SetUtf8(file.c_str());
        return importer->Do(FF_OP_IMPORT, reinterpret_cast<uintptr_t>(world.GetRootGroup()),
                            reinterpret_cast<uintptr_t>(path.GetBuffer()));
    }
    // A drawing of the version text in the test's temporary folder.
    std::string Drawing(const char* version)
    {
        const std::string path = std::string(ORDALIS_DWG_TEST_TMP) + "/dialog-" + version + ".dwg";
        DwgTestWriter w(version);
        w.AddBlockHeader("*Model_Space");
        w.AddLine({w.AddLayer("0")}, {0, 0, 0}, {1, 0, 0});
        std::ofstream(path, std::ios::binary) << w.File();
        return path;
    }

    static inline kglFileFilter* importer = nullptr;
    kglWorld world;
    std::string settings;
};

TEST_F(DwgDialogs, ImportDialogOpensFromTheSettingsRefusesNoEntityAndSaves)
{
    std::ofstream(settings, std::ios::binary) << "[ImportDWG]\r\nEntity=1\r\n";
    const uintptr_t result = Import("/nowhere/plan.dwg", {
        [] {
            HWND d = Window(L"Import DWG File");
            ASSERT_NE(d, nullptr);
            for (int id : kEntityBoxes)
                EXPECT_EQ(Checked(d, id), id == 1025) << id;
            EXPECT_EQ(GetDlgItem(d, 1071), nullptr);  // no units list
            EXPECT_EQ(GetDlgItem(d, 1100), nullptr);  // no solids box
            Click(d, 1067);
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        },
        [] {
            HWND box = Window(L"Import");
            ASSERT_NE(box, nullptr);
            char text[128] = {};
            GetDlgItemTextA(box, 0xFFFF, text, 128);
            EXPECT_STREQ(text, "Select one Import Entity type at least.");
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
        [] {
            HWND d = Window(L"Import DWG File");
            ASSERT_NE(d, nullptr);  // still open
            Click(d, 1020);
            Click(d, 1069);  // saved
            Click(d, 1066);
            Click(d, 1068);  // restored from what was saved
            for (int id : kEntityBoxes)
                EXPECT_EQ(Checked(d, id), id == 1020) << id;
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        },
    });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(nextStep, 3u);
    EXPECT_EQ(importer->Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));
    std::ifstream in(settings, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Entity=0100000000000"), std::string::npos) << text;
}

TEST_F(DwgDialogs, AReleaseNotReadIsWarnedInABoxOfItsOwn)
{
    const uintptr_t result = Import(Drawing("AC1018"), {
        [] { PostMessageW(Window(L"Import DWG File"), WM_COMMAND, IDOK, 0); },
        [] {
            HWND box = Window(L"Ordalis");
            ASSERT_NE(box, nullptr);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(nextStep, 2u);
    EXPECT_EQ(importer->Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));

    EXPECT_EQ(Import(Drawing("AC1015"), {[] { PostMessageW(Window(L"Import DWG File"), WM_COMMAND, IDOK, 0); }}), 1u);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
