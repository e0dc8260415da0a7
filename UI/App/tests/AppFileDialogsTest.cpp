// The save dialog's hook under Wine: the typed name follows the chosen file type, keeping an
// extension no type of the dialog knows.
#include "UI/testing/wine_gtest.h"

#include "UI/App/AppFileDialogs.h"

#include <string>
#include <vector>

#include "scene/kglFileFilter.h"

namespace {

struct ExportFilter final : kglFileFilter {
    const char16_t* extensions;
    explicit ExportFilter(const char16_t* e) : extensions(e) {}
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t) override
    {
        return code == FF_OP_EXTENSIONS && object ? uintptr_t(extensions) : 0;
    }
};

// A stand-in for the explorer dialog: its file name box and the hook's child window.
class SaveDialog {
public:
    SaveDialog()
    {
        dialog = CreateWindowExW(0, L"static", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExW(0, L"edit", L"", WS_CHILD, 0, 0, 200, 20, dialog, HMENU(INT_PTR(1148)), nullptr, nullptr);
        hook = CreateWindowExW(0, L"static", L"", WS_CHILD, 0, 0, 1, 1, dialog, nullptr, nullptr, nullptr);
    }
    ~SaveDialog() { DestroyWindow(dialog); }

    // The name after the user typed it and then chose type `type` (1-based) or pressed OK.
    std::string Choose(const char* typed, DWORD type, UINT code = CDN_TYPECHANGE)
    {
        SetDlgItemTextA(dialog, 1148, typed);
        record.nFilterIndex = type;
        OFNOTIFYW notify = {};
        notify.hdr.code = code;
        notify.lpOFN = &record;
        EXPECT_EQ(AppSaveAsHook(hook, WM_NOTIFY, 0, LPARAM(&notify)), 0u);
        char text[256] = {};
        GetDlgItemTextA(dialog, 1148, text, 256);
        return text;
    }

    HWND dialog, hook;
    OPENFILENAMEW record = {};
};

}  // namespace

TEST(AppFileDialogs, TheSaveAsNameFollowsTheChosenType)
{
    static ExportFilter native(u"ord\0"), parts(u"x_t\0xmt_txt\0");
    const int first = kglFileFilterCount();
    ASSERT_TRUE(kglFileFilterRegister(&native));
    ASSERT_TRUE(kglFileFilterRegister(&parts));
    std::vector<int> types = {first, first + 1};

    SaveDialog save;
    save.record.lCustData = LPARAM(&types);
    EXPECT_EQ(save.Choose("part.ord", 2), "part.x_t");
    EXPECT_EQ(save.Choose("part.abc", 2), "part.abc.x_t");
    EXPECT_EQ(save.Choose("C:\\models\\part.x_t", 1), "C:\\models\\part.ord");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(save.record.lpstrDefExt)), u"ord");

    WCHAR file[64] = {}, title[16] = {};
    save.record.lpstrFile = file;
    save.record.nMaxFile = 64;
    save.record.lpstrFileTitle = title;
    save.record.nMaxFileTitle = 16;
    EXPECT_EQ(save.Choose("C:\\models\\wheel", 2, CDN_FILEOK), "C:\\models\\wheel.x_t");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(file)), u"C:\\models\\wheel.x_t");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title)), u"wheel.x_t");
    // On OK the dialog has put the full path of a name typed without its folder in the record:
    // that path is the one that follows the type.
    lstrcpynW(file, L"C:\\models\\gear.ord", 64);
    save.Choose("gear.ord", 2, CDN_FILEOK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(file)), u"C:\\models\\gear.x_t");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title)), u"gear.x_t");

    // Other notifications are not the hook's.
    OFNOTIFYW other = {};
    other.hdr.code = CDN_SELCHANGE;
    other.lpOFN = &save.record;
    EXPECT_EQ(AppSaveAsHook(save.hook, WM_NOTIFY, 0, LPARAM(&other)), 1u);
}
