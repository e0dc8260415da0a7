// The resource module and the program's own resources under Wine: the English module's texts,
// menus and accelerators, the missing module, the program's icon, cursors and bitmaps.
#include "UI/testing/wine_gtest.h"

#include "UI/App/AppResources.h"

#include "UI/App/res/OrdalisResources.h"
#include "UI/App/shell/testing/AppFolders.h"
#include "scene/kglTextTable.h"

namespace {

// Converts a UTF-16 text to UTF-8 for comparison with literals.
std::string Utf8(const char16_t* text) { return kglString(text).ToUtf8(); }

// The program installed with the English module that the build made.
class ResourceModuleTest : public testing::Test {
protected:
    // Each test puts the built English module in the resources folder's en subfolder, where
    // AppLoadResourceModule looks for it.
    void SetUp() override {
        AppFolders::Copy(ORDALIS_DROVANE_DIR "en/Drovane.dll.so",
                         AppFolders::Folder(KGL_FOLDER_RESOURCES) + "en/Drovane.dll.so");
    }
    AppFolders folders;
    LanguageResources resources;
};

}  // namespace

TEST_F(ResourceModuleTest, TheEnglishModuleAnswersTextsMenusAndAccelerators) {
    // Loading returns the module handle and makes its texts the ones kglLoadString answers.
    HMODULE module = AppLoadResourceModule(resources);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(resources.GetLanguageCode().ToUtf8(), "en");
    EXPECT_EQ(Utf8(kglLoadString(1322)), "Ordalis");
    // EXPECT_EQ compares the two pointers here, so the same id must give back the same stored text
    // on each call.
    EXPECT_EQ(kglLoadString(1322), kglLoadString(1322));
    // An id the module lacks reads as an empty text.
    EXPECT_EQ(Utf8(kglLoadString(9999)), "");
    // Each of these ids must have a text.
    for (int id : {1519, 9518, 9519, 9520, 9521}) EXPECT_NE(Utf8(kglLoadString(id)), "") << id;
    // The refusal of a tool start in animation mode is formatted with the key that leaves it.
    EXPECT_NE(Utf8(kglLoadString(1593)).find("%s"), std::string::npos);

    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(601));
    ASSERT_NE(menu, nullptr);
    // Sub-menu 0 is File: its last item must be command 40002 with a separator just before it.
    HMENU file = GetSubMenu(menu, 0);
    int count = GetMenuItemCount(file);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(file, count - 1), 40002u);
    MENUITEMINFOW separator = {};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(file, count - 2, TRUE, &separator));
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
    WCHAR tools[32] = {};
    // Position 4 of the bar is read by position and must be the Tools title with its mnemonic.
    GetMenuStringW(menu, 4, tools, 32, MF_BYPOSITION);
    EXPECT_EQ(Utf8(reinterpret_cast<const char16_t*>(tools)), "&Tools");
    DestroyMenu(menu);
    for (int id : {709, 710}) {
        HMENU other = LoadMenuW(module, MAKEINTRESOURCEW(id));
        EXPECT_NE(other, nullptr) << id;
        DestroyMenu(other);
    }
    // Each accelerator table must load from the module.
    for (int id : {621, 668, 698, 704, 705}) EXPECT_NE(LoadAcceleratorsW(module, MAKEINTRESOURCEW(id)), nullptr) << id;
}

// With no module in the folder the load gives null, and a file at the module's name that is no
// library gives null too.
TEST(ResourceModule, NoModuleGivesAClearFailure) {
    AppFolders folders;
    LanguageResources resources;
    EXPECT_EQ(AppLoadResourceModule(resources), nullptr);
    AppFolders::Put(AppFolders::Folder(KGL_FOLDER_RESOURCES) + "en/Drovane.dll", "not a library");
    EXPECT_EQ(AppLoadResourceModule(resources), nullptr);
}

TEST(ProgramResources, IconCursorsAndImageListBitmapsAreInTheProgram) {
    // The icon, cursors and bitmaps come from the program's own module, not from the resource
    // module.
    HINSTANCE program = GetModuleHandleW(nullptr);
    EXPECT_NE(LoadIconW(program, MAKEINTRESOURCEW(IDI_ORDALIS)), nullptr);
    for (int id : {IDC_APP_SELECT, IDC_APP_PICK, IDC_APP_ADD, IDC_APP_STOP, IDC_VIEW_PLACE, IDC_PANEL_ARROW,
                   IDC_DROP_COPY, IDC_DROP_MOVE, IDC_NO_DROP})
        EXPECT_NE(LoadCursorW(program, MAKEINTRESOURCEW(id)), nullptr) << id;

    // Installs the loaders that kglLoadBitmap uses, so it finds bitmaps in the program.
    AppInstallBitmapLoaders(program);
    // Each case pairs an id with its expected size; strip widths are written as picture width
    // times count, e.g. 16 * 66 = 1056.
    struct Case {
        int id, width, height;
    } cases[] = {{IDB_BROWSER_IMAGES, 16 * 66, 15}, {IDB_MATERIAL_EDITOR_IMAGES, 17 * 8, 17},
                 {IDB_SMALL_IMAGES, 16 * 16, 16},   {IDB_MATERIAL_EDITOR_PLAIN, 16 * 8, 16},
                 {IDB_ESSENTIALS_THUMBNAILS, 750, 103}, {IDB_ESSENTIALS_BANNER, 585, 76}};
    for (const Case& c : cases) {
        HBITMAP bitmap = kglLoadBitmap(MAKEINTRESOURCEW(c.id));
        ASSERT_NE(bitmap, nullptr) << c.id;
        BITMAP info;
        // GetObjectW fills the BITMAP with the loaded width and height.
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, c.width) << c.id;
        EXPECT_EQ(info.bmHeight, c.height) << c.id;
        DeleteObject(bitmap);
    }
    // An unknown tool name gives a zero handle.
    EXPECT_EQ(kglLoadToolBitmap("icoNoSuchTool"), 0u);
}
