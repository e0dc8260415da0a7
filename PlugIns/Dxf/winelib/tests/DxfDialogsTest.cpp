// The Dxf plug-in's option dialogs under Wine, shown by an import and an export as the host
// asks for them and driven by a timer inside their modal loops: how they open, how the controls
// follow each other, what OK refuses, and what the choices do to the import.
#include "UI/testing/wine_gtest.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/kglBBox.h"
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

#include <commctrl.h>

namespace {

// Handed to the plug-in with message -2 as its resolver; the two trailing ints are ignored and the
// service id goes straight to the host's table.
void* HostResolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

// Wine shows the Unix file system as drive Z:, so Win32 file calls need this prefix.
std::string Dos(const std::string& path) { return "Z:" + path; }

void MakeFolders(const std::string& path)
{
    // Starts at index 1 so the leading '/' makes no empty folder; each ancestor is created in
    // turn, and the last part only when path ends in '/'. Folders that already exist make
    // CreateDirectoryA fail, which is ignored.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        CreateDirectoryA(Dos(path.substr(0, slash)).c_str(), nullptr);
}

std::string Read(const std::string& file)
{
    // A file that cannot be opened gives an empty string, so a missing settings file compares
    // unequal to any expected text.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The steps a test takes inside a dialog's modal loop, one per timer tick; a dialog still open
// after the last step is cancelled, so no test can hang.
std::vector<std::function<void()>> steps;
// Index of the next step to run; tests compare it with the script length to prove every step ran.
size_t nextStep = 0;

// Runs on the thread timer set in SetUpTestSuite, which any message loop of this thread
// dispatches, including a dialog's modal loop and a message box's loop.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size()) {
        steps[nextStep++]();
        return;
    }
    // "#32770" is the standard dialog class; both option dialogs and their message boxes are
    // covered, so a refused OK cannot leave a box waiting.
    for (const wchar_t* caption : {L"Import DXF File", L"Export DXF File", L"Import", L"Export"})
        if (HWND window = FindWindowW(L"#32770", caption))
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
}

// Must be called before the import or export that opens the dialog, since the first tick may come
// as soon as the modal loop starts.
void Drive(std::vector<std::function<void()>> script)
{
    steps = std::move(script);
    nextStep = 0;
}

HWND Dialog(const wchar_t* caption) { return FindWindowW(L"#32770", caption); }
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)); }
void Click(HWND d, int id) { SendMessageW(GetDlgItem(d, id), BM_CLICK, 0, 0); }
// The selected index, or CB_ERR when nothing is selected.
LRESULT ListPosition(HWND d, int id) { return SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0); }
void Choose(HWND d, int id, int position)
{
    // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand to make the dialog
    // react as if the user had chosen.
    SendDlgItemMessageW(d, id, CB_SETCURSEL, position, 0);
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(d, id)));
}
std::string Text(HWND d, int id)
{
    // Texts longer than 63 characters come back cut off.
    char text[64] = {};
    GetDlgItemTextA(d, id, text, 64);
    return text;
}

// Ordered as the switches of the "Entity" key: with "Entity=1" only 1025 is checked, and after
// checking only 1020 and 1100 the key is saved as "01000000000001", so 1020 is second and 1100
// fourteenth.
const int kEntityBoxes[] = {1025, 1020, 1010, 1021, 1009, 1022, 1019, 1023, 1024, 1026, 1027, 1028, 1011, 1100};

class DxfDialogs : public ::testing::Test {
protected:
    // Runs once for the suite. The module is asked for its filters with message 3 and answers
    // exporter first, importer second. A failed ASSERT here only leaves this function, so later
    // tests then fail on null filters.
    static void SetUpTestSuite()
    {
        kglInitBuiltInLeafKernels();
        HMODULE dxf = LoadLibraryA(("Z:" + std::string(ORDALIS_DXF_DLL_PATH)).c_str());
        ASSERT_NE(dxf, nullptr);
        auto proc = reinterpret_cast<kglPluginProcFn>(reinterpret_cast<void*>(GetProcAddress(dxf, "kglPluginProc")));
        ASSERT_NE(proc, nullptr);
        proc(-2, reinterpret_cast<intptr_t>(&HostResolver), 0);
        kglPluginList filters;
        proc(3, reinterpret_cast<intptr_t>(&filters), 0);
        exporter = static_cast<kglFileFilter*>(filters.items[0]);
        importer = static_cast<kglFileFilter*>(filters.items[1]);
        // One 40 ms timer serves every test; with a null window its id is chosen by the system and
        // the callback is Tick.
        SetTimer(nullptr, 0, 40, Tick);
    }
    void SetUp() override
    {
        // Each test starts without "DXF.ini", so the dialogs open from their defaults unless the
        // test writes the file first.
        const std::string config = kglString(kglGetFolder(KGL_FOLDER_USER_CONFIG)).ToUtf8();
        MakeFolders(config);
        settings = config + "DXF.ini";
        DeleteFileA(Dos(settings).c_str());
    }
    void TearDown() override { DeleteFileA(Dos(settings).c_str()); }

    // The importer gets the root group and the UTF-16 path; the dialog is shown before the file is
    // opened, so a path that does not exist still reaches it.
    uintptr_t Import(const std::string& file)
    {
        kglString path;
        path.SetUtf8(file.c_str());
        return importer->Do(FF_OP_IMPORT, reinterpret_cast<uintptr_t>(world.GetRootGroup()),
                            reinterpret_cast<uintptr_t>(path.GetBuffer()));
    }

    static inline kglFileFilter* exporter = nullptr;
    static inline kglFileFilter* importer = nullptr;
    kglWorld world;
    std::string settings;
};

TEST_F(DxfDialogs, ImportDialogOpensFromTheSettingsAndItsControlsFollowEachOther)
{
    // Only the first switch is on, because the key ends after one character; DXFUnits=2 shows as
    // list position 7.
    std::ofstream(settings, std::ios::binary) << "[ImportDXF]\r\nEntity=1\r\nDXFUnits=2\r\n";
    Drive({
        [] {
            HWND d = Dialog(L"Import DXF File");
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(Checked(d, 1025));
            for (int id : kEntityBoxes)
                EXPECT_EQ(Checked(d, id), id == 1025) << id;
            EXPECT_EQ(ListPosition(d, 1071), 7);  // inches
            EXPECT_EQ(SendDlgItemMessageW(d, 1071, CB_GETCOUNT, 0, 0), 10);
            EXPECT_TRUE(Checked(d, 1078));
            EXPECT_EQ(Text(d, 1044), "1.0");
            EXPECT_EQ(Text(d, 1049), "0.01");
            EXPECT_TRUE(Enabled(d, 1044));
            EXPECT_FALSE(Enabled(d, 1048));
            EXPECT_FALSE(Enabled(d, 1049));
            Click(d, 1077);
            EXPECT_FALSE(Enabled(d, 1044));
            EXPECT_TRUE(Enabled(d, 1048));
            Click(d, 1082);
            EXPECT_TRUE(Enabled(d, 1049));
            Click(d, 1066);
            for (int id : kEntityBoxes)
                EXPECT_TRUE(Checked(d, id)) << id;
            Click(d, 1067);
            Click(d, 1100);  // the solids alone are not enough
            // With only 1100 checked, OK is refused and a message box appears; the next step runs
            // inside that box's own loop.
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        },
        [] {
            HWND box = Dialog(L"Import");
            ASSERT_NE(box, nullptr);
            char text[128] = {};
            // 0xFFFF is the id of a message box's text control.
            GetDlgItemTextA(box, 0xFFFF, text, 128);
            EXPECT_STREQ(text, "Select one Import Entity type at least.");
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
        [] {
            HWND d = Dialog(L"Import DXF File");
            ASSERT_NE(d, nullptr);  // still open
            Click(d, 1020);
            Choose(d, 1071, 3);  // metres
            // Saves the current choice to the settings file without closing the dialog.
            Click(d, 1069);      // saved, not yet taken
            Click(d, 1068);      // restored from what was saved
            EXPECT_TRUE(Checked(d, 1020));
            EXPECT_TRUE(Checked(d, 1100));
            EXPECT_FALSE(Checked(d, 1025));
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        },
    });
    // Cancel makes the import answer 0 without reading anything.
    EXPECT_EQ(Import("/nowhere/plan.dxf"), 0u);
    // All three steps ran, so no cancel came from Tick's fallback.
    EXPECT_EQ(nextStep, 3u);
    EXPECT_EQ(importer->Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));  // cancelled: nothing to report
    // The save from step three survives the cancel: 1020 and 1100 on, and list position 3 stored
    // as DXFUnits=1.
    EXPECT_EQ(Read(settings), "[ImportDXF]\r\nEntity=01000000000001\r\nDXFUnits=1\r\n");
}

TEST_F(DxfDialogs, ImportDialogSizeScalesTheDrawing)
{
    const std::string file = kglString(kglGetFolder(KGL_FOLDER_USER_CONFIG)).ToUtf8() + "line.dxf";
    // One LINE from (0,0,0) to (10,5,0), so its largest extent is 10.
    std::ofstream(file, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n0\nENDSEC\n0\nEOF\n";
    Drive({
        [] {
            HWND d = Dialog(L"Import DXF File");
            ASSERT_NE(d, nullptr);
            Click(d, 1077);
            // Size mode with 20 makes the factor 20 / 10 = 2, so the 10 by 5 line becomes 20 by
            // 10.
            SetDlgItemTextA(d, 1048, "20");
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        },
    });
    ASSERT_EQ(Import(file), 1u);
    kglGroup* root = world.GetRootGroup();
    // The import adds its group as the root's last child.
    auto* group = reinterpret_cast<kglNode*>(root->Send(NODE_MSG_GET_CHILD, root->Send(NODE_MSG_CHILD_COUNT) - 1));
    kglBBox box;
    world.GetNodeBoundingBox(group, NODE_BOX_KERNEL, &box);
    EXPECT_NEAR(box.vMax.x - box.vMin.x, 20, 1e-6);
    EXPECT_NEAR(box.vMax.y - box.vMin.y, 10, 1e-6);
    DeleteFileA(Dos(file).c_str());
}

TEST_F(DxfDialogs, ExportDialogKeepsVersionAndCurveFormsConsistent)
{
    Drive({
        [] {
            HWND d = Dialog(L"Export DXF File");
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(Checked(d, 1056));
            EXPECT_TRUE(Enabled(d, 1076));
            EXPECT_FALSE(Enabled(d, 1077));  // welding off
            EXPECT_TRUE(Checked(d, 1098));   // fast tessellation
            EXPECT_EQ(Text(d, 1079), "0.01000");
            EXPECT_TRUE(Checked(d, 1078));   // curves as splines
            EXPECT_FALSE(Enabled(d, 1082));
            EXPECT_EQ(ListPosition(d, 1092), 0);  // Autocad 2000
            EXPECT_EQ(ListPosition(d, 1093), 1);
            EXPECT_TRUE(Enabled(d, 1093));
            // UDM_GETPOS puts the position in the low word and an error flag in the high word.
            EXPECT_EQ(SendDlgItemMessageW(d, 1090, UDM_GETPOS, 0, 0) & 0xFFFF, 15);
            Choose(d, 1093, 2);
            // Choosing position 3 unchecks and disables 1078, checks 1080, and puts 1093 back to
            // position 1, disabled; step back to 0 and both come back enabled.
            Choose(d, 1092, 3);  // R12 writes no splines and no reference views
            EXPECT_FALSE(Enabled(d, 1078));
            EXPECT_FALSE(Checked(d, 1078));
            EXPECT_TRUE(Checked(d, 1080));
            EXPECT_TRUE(Enabled(d, 1082));
            EXPECT_EQ(ListPosition(d, 1093), 1);
            EXPECT_FALSE(Enabled(d, 1093));
            Choose(d, 1092, 0);
            EXPECT_TRUE(Enabled(d, 1078));
            EXPECT_TRUE(Enabled(d, 1093));
            Click(d, 1060);
            EXPECT_FALSE(Enabled(d, 1093));
            Click(d, 1057);
            EXPECT_FALSE(Enabled(d, 1079));
            EXPECT_FALSE(Enabled(d, 1099));
            Click(d, 1058);
            EXPECT_FALSE(Enabled(d, 1080));
            EXPECT_FALSE(Enabled(d, 1082));
            // The last of the export's entity switches turned off, so OK is refused in the next
            // step.
            Click(d, 1056);
            EXPECT_FALSE(Enabled(d, 1076));
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        },
        [] {
            HWND box = Dialog(L"Export");
            ASSERT_NE(box, nullptr);
            char text[128] = {};
            GetDlgItemTextA(box, 0xFFFF, text, 128);
            EXPECT_STREQ(text, "Select one Export Entity type at least.");
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        },
        [] {
            HWND d = Dialog(L"Export DXF File");
            ASSERT_NE(d, nullptr);
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        },
    });
    // The exporter is handed the world; cancelling gives 0 and leaves no error text.
    EXPECT_EQ(exporter->Do(FF_OP_EXPORT, reinterpret_cast<uintptr_t>(&world), 0), 0u);
    EXPECT_EQ(nextStep, 3u);
    EXPECT_EQ(exporter->Do(FF_OP_ERROR_TEXT, 0, 0), uintptr_t(-1));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
