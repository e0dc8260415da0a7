// The tool bars built as windows: the modelling-tool bar from stand-in tools (sections, shared
// places, hidden tools, pictures, the Tools menu), the mode and snap bars from their rows, and
// rebuilds that give back every window, tool tip and GDI object they replace.
#include "UI/testing/wine_gtest.h"

#include "UI/App/AppToolbarBuild.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlToolbar.h"
#include "UI/testing/wine_handles.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Converts a wide text to UTF-8 in a zeroed 256-byte buffer; the -1 length includes the
// terminator.
std::string Narrow(const WCHAR* text)
{
    char buffer[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

// A window's text, read into a 256-character buffer, as UTF-8.
std::string WindowText(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return Narrow(text);
}

// The place of each window among its siblings.
std::vector<int> ChildOrder(std::initializer_list<HWND> windows)
{
    // Counts the siblings before each window by walking GW_HWNDPREV, so 0 means first among its
    // siblings; the result keeps the order of the windows given.
    std::vector<int> order;
    for (HWND window : windows) {
        int place = 0;
        for (HWND sibling = GetWindow(window, GW_HWNDPREV); sibling; sibling = GetWindow(sibling, GW_HWNDPREV))
            ++place;
        order.push_back(place);
    }
    return order;
}

// The text of a menu item picked by position, as UTF-8.
std::string MenuText(HMENU menu, UINT position)
{
    WCHAR text[256] = {};
    GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
    return Narrow(text);
}

// An 8 x 1 picture as a tool hands it: red on the left, its transparent green on the right.
struct RowPicture {
    // Bytes go blue, green, red per pixel: pixel 2 is bytes 6 to 8, set to 0, 0, 255 for red, and
    // pixel 5 to 0, 255, 0 for green.
    RowPicture()
    {
        for (int x = 0; x < 8; ++x) {
            row[3 * x + 1] = x < 4 ? 0 : 255;
            row[3 * x + 2] = x < 4 ? 255 : 0;
        }
    }
    // Width 8, height 1 and green as the transparent colour; the tool hands the address of the
    // whole struct as its picture.
    kglMTIconImage header{8, 1, RGB(0, 255, 0)};
    uint8_t row[24] = {};
};

// One tool to register: its group, name, optional sub-group, icon handle, picture address and
// whether it is hidden.
struct ToolSpec {
    const char16_t* group;
    const char16_t* name;
    const char16_t* subgroup;
    intptr_t icon;
    intptr_t picture;
    bool hidden;
};

class ToolbarBuildTest : public testing::Test {
protected:
    void SetUp() override
    {
        HINSTANCE module = GetModuleHandleW(nullptr);
        // The library's control classes and the common controls must be registered before any bar
        // is built.
        wlRegisterControls(module);
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 600, nullptr, nullptr, module, nullptr);
        context.parent = parent;
        context.module = module;
        context.notify = parent;
        // All bars share this tool tip window; ToolTips counts its tools to check that builds add
        // tips and rebuilds remove them.
        context.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                                          nullptr, module, nullptr);
        // Six popups with one item each; the tool bar build works on the popup at position 4,
        // which the second test reads.
        options.frameMenu = CreateMenu();
        for (const WCHAR* title : {L"File", L"Edit", L"View", L"Options", L"Tools", L"Help"}) {
            HMENU popup = CreatePopupMenu();
            AppendMenuW(popup, MF_STRING, 1, L"Item");
            AppendMenuW(options.frameMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), title);
        }
        options.menuTitle = L"Modelling tools";
        // A 7 x 50 red bitmap, unlike any image size, to test stretching.
        oddBitmap = CreateBitmap(7, 50, 1, 32, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, oddBitmap);
        RECT all = {0, 0, 7, 50};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        SelectObject(dc, old);
        DeleteDC(dc);
        // A brush handed as an icon, a handle that is no bitmap.
        notABitmap = CreateSolidBrush(RGB(0, 0, 0));
    }
    void TearDown() override
    {
        // Destroying the parent takes the bars' windows with it before their images are freed.
        DestroyWindow(parent);
        AppFreeBarImages(tools);
        AppFreeBarImages(mode);
        AppFreeBarImages(snap);
        DestroyMenu(options.frameMenu);
        // The registry is emptied here, before the stubs vector frees the tools it points to.
        kglToolRegistryFree();
        DeleteObject(oddBitmap);
        DeleteObject(notABitmap);
    }
    // The tools inserted into an otherwise empty registry, in order.
    void Register(std::initializer_list<ToolSpec> specs)
    {
        for (const ToolSpec& spec : specs) {
            // Tool ids are 9000 plus the tool's place; the answers map each message to what the
            // tool returns for it.
            auto tool = std::make_unique<kglTestTool>(9000 + int32_t(stubs.size()));
            tool->group = spec.group;
            tool->name = spec.name;
            tool->answers[MT_MSG_SUBGROUP] = reinterpret_cast<intptr_t>(spec.subgroup);
            tool->answers[MT_MSG_ICON] = spec.icon;
            tool->answers[MT_MSG_ICON_IMAGE] = spec.picture;
            tool->answers[MT_MSG_NO_MENU] = spec.hidden;
            kglToolRegistryInsert(tool.get());
            // The test keeps ownership; the registry gets only the raw pointer.
            stubs.push_back(std::move(tool));
        }
    }
    void RegisterSample()
    {
        // Tool places 0 to 5: place 2 is hidden, places 1 and 4 share the Arcs sub-group, 1
        // carries the red bitmap, 3 the brush and 5 the row picture.
        Register({{u"Curves", u"Line", nullptr, 0, 0, false},
                  {u"Curves", u"Arc 3P", u"Arcs", intptr_t(oddBitmap), 0, false},
                  {u"Curves", u"Hidden", nullptr, 0, 0, true},
                  {u"Surfaces", u"Plane", nullptr, intptr_t(notABitmap), 0, false},
                  {u"Curves", u"Arc C2P", u"Arcs", 0, 0, false},
                  {u"Surfaces", u"Picture", nullptr, 0, intptr_t(&picture), false}});
    }
    // The pixel of the image at (x, y), drawn transparently over blue.
    COLORREF ImagePixel(HIMAGELIST images, int index, int x, int y)
    {
        // Draws one image transparently over a 36 x 36 blue bitmap and reads one pixel, so
        // transparent parts read blue.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP target = CreateCompatibleBitmap(screen, 36, 36);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, target);
        RECT all = {0, 0, 36, 36};
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &all, blue);
        DeleteObject(blue);
        ImageList_Draw(images, index, dc, 0, 0, ILD_TRANSPARENT);
        // The pixel is read while the target is still selected, before it is deleted.
        const COLORREF pixel = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        return pixel;
    }
    // The number of tools the shared tool tip window holds.
    int ToolTips() const { return int(SendMessageW(context.tooltip, TTM_GETTOOLCOUNT, 0, 0)); }

    HWND parent = nullptr;
    AppBarContext context;
    AppToolBarOptions options;
    AppToolBar tools;
    AppCommandBar mode, snap;
    std::vector<std::unique_ptr<kglTestTool>> stubs;
    HBITMAP oddBitmap = nullptr;
    HBRUSH notABitmap = nullptr;
    RowPicture picture;
};

}  // namespace

TEST_F(ToolbarBuildTest, EveryShownToolGetsAButtonInItsGroupsSection)
{
    RegisterSample();
    context.imageSize = 36;
    AppBuildToolBar(tools, context, options);
    ASSERT_NE(tools.window, nullptr);
    EXPECT_EQ(GetParent(tools.window), parent);
    wlDockedBar sections[2];
    // wlXtbGetSection fills one section per group and returns 1; index 2 returns 0, so Curves and
    // Surfaces are the only sections, in order of first use.
    for (int s = 0; s < 2; ++s)
        ASSERT_EQ(SendMessageW(tools.window, wlXtbGetSection, s, reinterpret_cast<LPARAM>(&sections[s])), 1);
    EXPECT_EQ(SendMessageW(tools.window, wlXtbGetSection, 2, reinterpret_cast<LPARAM>(&sections[0])), 0);
    EXPECT_EQ(WindowText(sections[0].bar), "Curves");
    EXPECT_EQ(WindowText(sections[1].bar), "Surfaces");

    // The places of the shown tools, skipping hidden place 2, and the section of each: places 0, 1
    // and 4 in Curves, 3 and 5 in Surfaces.
    const int indices[] = {0, 1, 3, 4, 5};
    const HWND bars[] = {sections[0].bar, sections[0].bar, sections[1].bar, sections[0].bar, sections[1].bar};
    ASSERT_EQ(tools.toolButtons.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        HWND button = tools.toolButtons[k];
        EXPECT_EQ(tools.toolButtonTools[k], indices[k]);
        // The control id is 11000 plus the tool's place, so 11002 of the hidden tool is never
        // used.
        EXPECT_EQ(GetDlgCtrlID(button), 11000 + indices[k]);
        EXPECT_EQ(GetParent(button), bars[k]);
        // A button's text names its picture by the button's order, "~I0" to "~I4".
        EXPECT_EQ(WindowText(button), "~I" + std::to_string(k));
        RECT r;
        GetWindowRect(button, &r);
        // Buttons are 4 pixels larger than the 36-pixel images.
        EXPECT_EQ(r.right - r.left, 40);
        EXPECT_EQ(r.bottom - r.top, 40);
    }
    // The hidden tool has neither a button nor a menu item.
    EXPECT_EQ(GetDlgItem(sections[0].bar, 11002), nullptr);
    EXPECT_EQ(GetMenuState(options.frameMenu, 11002, MF_BYCOMMAND), UINT(-1));
    // One tip for each of the five buttons.
    EXPECT_EQ(ToolTips(), 5);
}

TEST_F(ToolbarBuildTest, ToolsOfOneSubgroupShareOnePlaceWhosePopUpHoldsBoth)
{
    RegisterSample();
    context.imageSize = 36;
    AppBuildToolBar(tools, context, options);
    // Buttons 1 and 3 are the tools at places 1 and 4, both of the Arcs sub-group.
    HWND arc3p = tools.toolButtons[1], arcC2p = tools.toolButtons[3];
    EXPECT_TRUE(IsWindowVisible(arc3p));
    // Only the first member of the sub-group is visible; the other names it as the shown member.
    EXPECT_FALSE(IsWindowVisible(arcC2p));
    EXPECT_EQ(HWND(SendMessageW(arcC2p, wlBtnGetShownMember, 0, 0)), arc3p);
    wlButtonImage image;
    SendMessageW(arcC2p, wlBtnGetImage, 0, reinterpret_cast<LPARAM>(&image));
    EXPECT_EQ(image.groupHead, arc3p);
    // The shown member is the first, index 0.
    EXPECT_EQ(image.shown, 0);

    // Opening the group gives a popup window with one button per member.
    HWND popup = HWND(SendMessageW(arc3p, wlBtnOpenGroup, 0, 0));
    ASSERT_NE(popup, nullptr);
    HWND first = GetWindow(popup, GW_CHILD);
    ASSERT_NE(first, nullptr);
    std::vector<int> ids;
    for (HWND child = first; child; child = GetWindow(child, GW_HWNDNEXT))
        ids.push_back(GetDlgCtrlID(child));
    // Sorted, since only the set of ids is checked, not their order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{11001, 11004}));
    DestroyWindow(popup);

    // The Tools menu: the groups, the sub-group's menu inside its group's, the tools in order.
    ASSERT_EQ(GetMenuItemCount(options.frameMenu), 6);
    // The Tools title at position 4 becomes the menu title of the options, Help stays last and the
    // count stays 6.
    EXPECT_EQ(MenuText(options.frameMenu, 4), "Modelling tools");
    EXPECT_EQ(MenuText(options.frameMenu, 5), "Help");
    HMENU toolsMenu = GetSubMenu(options.frameMenu, 4);
    // One menu per group; Curves holds Line and then the Arcs sub-menu, and the hidden tool has no
    // item.
    ASSERT_EQ(GetMenuItemCount(toolsMenu), 2);
    EXPECT_EQ(MenuText(toolsMenu, 0), "Curves");
    HMENU curves = GetSubMenu(toolsMenu, 0);
    ASSERT_EQ(GetMenuItemCount(curves), 2);
    EXPECT_EQ(GetMenuItemID(curves, 0), 11000u);
    EXPECT_EQ(MenuText(curves, 1), "Arcs");
    HMENU arcs = GetSubMenu(curves, 1);
    ASSERT_EQ(GetMenuItemCount(arcs), 2);
    EXPECT_EQ(MenuText(arcs, 0), "Arc 3P");
    // The Arcs menu holds its tools in registry order, 11001 and then 11004.
    EXPECT_EQ(GetMenuItemID(arcs, 1), 11004u);
}

TEST_F(ToolbarBuildTest, EveryToolGetsAPictureOfTheImageSize)
{
    RegisterSample();
    context.imageSize = 36;
    AppBuildToolBar(tools, context, options);
    // One picture per button, each as large as the image size.
    ASSERT_EQ(ImageList_GetImageCount(tools.images), 5);
    int w = 0, h = 0;
    ImageList_GetIconSize(tools.images, &w, &h);
    EXPECT_EQ(w, 36);
    EXPECT_EQ(h, 36);
    // Without a bitmap, and with a handle that is no bitmap: white.
    EXPECT_EQ(ImagePixel(tools.images, 0, 18, 18), RGB(255, 255, 255));
    EXPECT_EQ(ImagePixel(tools.images, 2, 18, 18), RGB(255, 255, 255));
    // A bitmap of another size is stretched over the whole picture.
    EXPECT_EQ(ImagePixel(tools.images, 1, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(ImagePixel(tools.images, 1, 34, 34), RGB(255, 0, 0));
    // The tool's own picture shows the background where its transparent colour is.
    EXPECT_EQ(ImagePixel(tools.images, 4, 4, 18), RGB(255, 0, 0));
    EXPECT_EQ(ImagePixel(tools.images, 4, 31, 18), RGB(0, 0, 255));

    // A rebuild at 18 gives 18-pixel pictures and buttons 22 wide, again image plus 4.
    context.imageSize = 18;
    AppBuildToolBar(tools, context, options);
    ImageList_GetIconSize(tools.images, &w, &h);
    EXPECT_EQ(w, 18);
    RECT r;
    GetWindowRect(tools.toolButtons[0], &r);
    EXPECT_EQ(r.right - r.left, 22);
}

TEST_F(ToolbarBuildTest, APictureOfNoSizeGivesTheWhitePicture)
{
    // One header claims a width of 100000 for an 8-pixel row, the other a height of 0; both must
    // give a white picture.
    RowPicture huge;
    huge.header.width = 100000;
    RowPicture empty;
    empty.header.height = 0;
    Register({{u"Curves", u"Huge", nullptr, 0, intptr_t(&huge), false},
              {u"Curves", u"Empty", nullptr, 0, intptr_t(&empty), false}});
    context.imageSize = 36;
    AppBuildToolBar(tools, context, options);
    ASSERT_EQ(ImageList_GetImageCount(tools.images), 2);
    EXPECT_EQ(ImagePixel(tools.images, 0, 18, 18), RGB(255, 255, 255));
    EXPECT_EQ(ImagePixel(tools.images, 1, 18, 18), RGB(255, 255, 255));
}

TEST_F(ToolbarBuildTest, TheModeBarsRowsBecomeButtonsOfTheirKindWithTheirPressedState)
{
    // Mode bar buttons for 24-pixel images come out 30 wide.
    context.imageSize = 24;
    AppBuildModeBar(mode, context);
    ASSERT_EQ(mode.buttons.size(), size_t(kglModeBarRowCount));
    int images = 0;
    for (int r = 0; r < kglModeBarRowCount; ++r) {
        const kglBarRow& row = kglModeBarRows[r];
        HWND button = mode.buttons[size_t(r)];
        // A gap row has a null entry, so buttons stay aligned with rows by index.
        if (row.IsGap()) {
            EXPECT_EQ(button, nullptr) << r;
            continue;
        }
        ASSERT_NE(button, nullptr) << r;
        EXPECT_EQ(GetDlgCtrlID(button), row.command);
        // The style's low two bits carry the row's kind.
        EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & 3, row.kind) << row.command;
        EXPECT_EQ(SendMessageW(button, wlBtnGetChecked, 0, 0), row.pressed) << row.command;
        // Pictures are numbered over the non-gap rows only.
        EXPECT_EQ(WindowText(button), "~I" + std::to_string(images++));
        RECT box;
        GetWindowRect(button, &box);
        EXPECT_EQ(box.right - box.left, 30);
    }
    // Twelve pictures; Button looks up by command, 40269 being entry 11, and gives null for an
    // unknown command.
    EXPECT_EQ(ImageList_GetImageCount(mode.images), 12);
    EXPECT_EQ(mode.Button(40269), mode.buttons[11]);
    EXPECT_EQ(mode.Button(12345), nullptr);
    EXPECT_EQ(ToolTips(), 12);
}

TEST_F(ToolbarBuildTest, SnapButtonsShowTheirStripsImagesAndTheSnapState)
{
    // Snap bar with 12-pixel images and one picture per row.
    context.imageSize = 12;
    AppBuildSnapBar(snap, context);
    EXPECT_EQ(ImageList_GetImageCount(snap.images), kglSnapBarRowCount);
    EXPECT_EQ(WindowText(snap.Button(40136)), "~I5");
    // The commands of the pressed snap buttons, in bar order.
    auto pressed = [&] {
        std::vector<int> commands;
        for (HWND button : snap.buttons)
            if (SendMessageW(button, wlBtnGetChecked, 0, 0))
                commands.push_back(GetDlgCtrlID(button));
        return commands;
    };
    // Grid snapping off: no grid button is pressed, whichever grid is active.
    AppShowSnapState(snap, {0x4, 1, false, false});
    // With these states only 40137, and then only 40132 and 40174, are pressed.
    EXPECT_EQ(pressed(), (std::vector<int>{40137}));
    AppShowSnapState(snap, {0x1, 1, true, false});
    EXPECT_EQ(pressed(), (std::vector<int>{40132, 40174}));
}

TEST_F(ToolbarBuildTest, RebuildsGiveBackEveryWindowToolTipImageListAndMenuTheyReplace)
{
    RegisterSample();
    context.imageSize = 36;
    // Rebuilds all three bars with the same context and options.
    auto buildAll = [&] {
        AppBuildToolBar(tools, context, options);
        AppBuildModeBar(mode, context);
        AppBuildSnapBar(snap, context);
    };
    buildAll();
    // Counts after the first build form the baseline: the parent's descendant windows, tips and
    // GDI objects.
    const int windows = WineDescendantCount(parent), tips = ToolTips(), gdi = WineGdiObjectCount();
    const std::vector<int> order = ChildOrder({tools.window, mode.window, snap.window});
    // Five tool buttons, twelve mode buttons and fourteen snap buttons, one tip each.
    EXPECT_EQ(tips, 5 + 12 + 14);
    // Ten more rebuilds must leave every count unchanged, so each build frees what it replaces.
    for (int i = 0; i < 10; ++i)
        buildAll();
    EXPECT_EQ(WineDescendantCount(parent), windows);
    EXPECT_EQ(ToolTips(), tips);
    EXPECT_EQ(WineGdiObjectCount(), gdi);
    // Still six items: the Tools menu is replaced, not appended.
    EXPECT_EQ(GetMenuItemCount(options.frameMenu), 6);
    // Each bar keeps its place among the parent's children.
    EXPECT_EQ(ChildOrder({tools.window, mode.window, snap.window}), order);
}
