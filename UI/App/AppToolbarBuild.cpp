// Building the tool bars' windows, buttons, tool tips, pictures and the Tools menu.
#include "UI/App/AppToolbarBuild.h"

#include <cstdlib>
#include <cstring>

#include "UI/WindowLib/calc/wlControlCalc.h"
#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlPaint.h"
#include "UI/WindowLib/wlToolbar.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglTextTable.h"

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr int kToolsMenuPosition = 4;
constexpr WORD kPinCursor = 644;
// The mode and snap bars lay their rows out and size their height to them.
constexpr DWORD kCommandBarStyle = WS_CHILD | WS_VISIBLE | 3;
// A tool's own picture larger than this is no picture.
constexpr int kMaxPictureSide = 1024;

const WCHAR* Wide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

BOOL CALLBACK ForgetTooltip(HWND window, LPARAM tooltip)
{
    WCHAR name[16];
    if (GetClassNameW(window, name, 16) && !lstrcmpW(name, L"WL_Button")) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.hwnd = GetParent(window);
        tool.uId = reinterpret_cast<UINT_PTR>(window);
        SendMessageW(HWND(tooltip), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return TRUE;
}

// A new bar window in the old one's place among its siblings, the parent laid out again, and an
// image list with room for the images. The old bar's buttons leave the tooltip control before
// their window goes, and its images after.
void ReplaceBar(AppBar& bar, const AppBarContext& context, const WCHAR* className, DWORD style, size_t images)
{
    HWND before = bar.window ? GetWindow(bar.window, GW_HWNDPREV) : nullptr;
    if (bar.window) {
        if (context.tooltip)
            EnumChildWindows(bar.window, ForgetTooltip, LPARAM(context.tooltip));
        DestroyWindow(bar.window);
    }
    AppFreeBarImages(bar);
    bar.window = CreateWindowExW(0, className, L"", style, 0, 0, 1, 1, context.parent, nullptr, context.module, nullptr);
    SetWindowPos(bar.window, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT client = {};
    GetClientRect(context.parent, &client);
    SendMessageW(context.parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    bar.images = ImageList_Create(context.imageSize, context.imageSize, ILC_COLORDDB | ILC_MASK, int(images), 1);
}

// Stretches pictures side by side onto one strip of the screen's kind, as wide as all of them,
// with the mask of each picture's transparent colour beside it, and hands the strip to an image
// list in one piece: the list's own masking makes device contexts for every picture added, each
// a round of calls to the server under Wine.
class PictureStrip {
public:
    PictureStrip(int width, int height)
        : screen(GetDC(nullptr)), target(CreateCompatibleDC(screen)), masks(CreateCompatibleDC(screen)),
          from(CreateCompatibleDC(screen)), strip(CreateCompatibleBitmap(screen, width, height)),
          mask(CreateBitmap(width, height, 1, 1, nullptr)), stripWidth(width), stripHeight(height)
    {
        oldTarget = SelectObject(target, strip);
        oldMasks = SelectObject(masks, mask);
        SetStretchBltMode(target, GetDeviceCaps(screen, BITSPIXEL) >= 24 ? HALFTONE : COLORONCOLOR);
        SetBrushOrgEx(target, 0, 0, nullptr);
        SetTextColor(target, RGB(0, 0, 0));
    }
    ~PictureStrip()
    {
        SelectObject(target, oldTarget);
        SelectObject(masks, oldMasks);
        DeleteObject(strip);
        DeleteObject(mask);
        DeleteDC(from);
        DeleteDC(masks);
        DeleteDC(target);
        ReleaseDC(nullptr, screen);
    }
    PictureStrip(const PictureStrip&) = delete;
    PictureStrip& operator=(const PictureStrip&) = delete;

    // The source stretched to the next width of the strip (white without a usable source), its
    // transparent colour masked and blackened as the list's own masking would.
    void Add(HBITMAP source, int width, COLORREF transparent)
    {
        if (used + width > stripWidth)
            return;
        PatBlt(target, used, 0, width, stripHeight, WHITENESS);
        BITMAP info = {};
        if (source && GetObjectW(source, sizeof info, &info) == sizeof info && info.bmWidth > 0 && info.bmHeight > 0) {
            HGDIOBJ oldFrom = SelectObject(from, source);
            StretchBlt(target, used, 0, width, stripHeight, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            SelectObject(from, oldFrom);
        }
        SetBkColor(target, transparent == CLR_DEFAULT ? GetPixel(target, used, 0) : transparent);
        BitBlt(masks, used, 0, width, stripHeight, target, used, 0, SRCCOPY);
        SetBkColor(target, RGB(255, 255, 255));
        BitBlt(target, used, 0, width, stripHeight, masks, used, 0, 0x220326);  // keeps what the mask does not
        used += width;
    }
    // The filled strip, as images of the list's size, appended to the list.
    void AddTo(HIMAGELIST list)
    {
        if (!used || used != stripWidth)
            return;
        SelectObject(target, oldTarget);
        SelectObject(masks, oldMasks);
        ImageList_Add(list, strip, mask);
        SelectObject(target, strip);
        SelectObject(masks, mask);
    }

private:
    HDC screen, target, masks, from;
    HBITMAP strip, mask;
    HGDIOBJ oldTarget = nullptr, oldMasks = nullptr;
    int stripWidth, stripHeight;
    int used = 0;
};

// A tool's own 24-bit picture as a bitmap; null when its size is none a picture can have.
HBITMAP PictureBitmap(const kglMTIconImage& picture)
{
    const int64_t width = picture.width, height = std::llabs(int64_t(picture.height));
    if (width <= 0 || width > kMaxPictureSide || height == 0 || height > kMaxPictureSide)
        return nullptr;
    BITMAPINFO info = wlDibInfo(picture.width, picture.height, 24);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap)
        memcpy(bits, &picture + 1, size_t((width * 3 + 3) & ~3) * size_t(height));
    return bitmap;
}

// A tool's picture: its own 24-bit one with its transparent colour, else its bitmap with grey
// transparent, else a white one.
void AddToolImage(PictureStrip& pictures, int index, int size)
{
    const auto* picture = reinterpret_cast<const kglMTIconImage*>(kglToolRegistrySend(index, MT_MSG_ICON_IMAGE));
    if (HBITMAP bitmap = picture ? PictureBitmap(*picture) : nullptr) {
        pictures.Add(bitmap, size, picture->transparentColor);
        DeleteObject(bitmap);
        return;
    }
    pictures.Add(reinterpret_cast<HBITMAP>(kglToolRegistrySend(index, MT_MSG_ICON)), size, kGrey);
}

// Where a bar's layout puts its items, so that each button is made in its place: the layout that
// runs for every item added then leaves the earlier ones where they are.
class FlowPlaces {
public:
    // The place of the next item.
    wlRect Next(HWND bar, const wlFlowItem& item)
    {
        items.push_back(item);
        RECT client = {};
        GetClientRect(bar, &client);
        std::vector<wlRect> rects;
        std::vector<bool> visible;
        wlFlowLayout(items, client.right, rects, visible);
        return rects.back();
    }

private:
    std::vector<wlFlowItem> items;
};

HWND CreateButton(HWND bar, FlowPlaces& places, const AppBarContext& context, UINT id, DWORD kind, int size,
                  int imageIndex, bool hidden)
{
    WCHAR title[16];
    wsprintfW(title, L"~I%d", imageIndex);
    const wlRect at = places.Next(bar, {false, hidden, size, size});
    // Made hidden: the bar's layout shows it in the same placing that raises it; one shown at its
    // making under a bar that is not drawn costs several more server calls under Wine.
    return CreateWindowExW(0, L"WL_Button", title, WS_CHILD | kind, at.left, at.top, size, size, bar,
                           reinterpret_cast<HMENU>(UINT_PTR(id)), context.module, nullptr);
}

// The button's image record, its item on the bar and its tool tip.
void PlaceButton(HWND bar, HWND button, const AppBarContext& context, HIMAGELIST images, int size, wlButtonImage& image)
{
    image.imageList = images;
    image.notify = context.notify;
    image.tooltip = context.tooltip;
    SendMessageW(button, wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
    wlToolbarButton item;
    item.window = button;
    item.rect = wlRect(0, 0, size, size);
    SendMessageW(bar, wlTbAddButton, 0, reinterpret_cast<LPARAM>(&item));
    if (!context.tooltip)
        return;
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    // No subclass: the button relays its mouse messages to the tooltip control itself.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = bar;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = const_cast<WCHAR*>(image.tooltipText);
    SendMessageW(context.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void SetUpToolBarWindow(HWND window, const AppBarContext& context, const AppToolBarOptions& options)
{
    SendMessageW(window, wlXtbPinCursor, WPARAM(options.pinCursor), 0);
    if (options.font)
        SendMessageW(window, WM_SETFONT, WPARAM(options.font), FALSE);
    wlXToolbarColors colours;
    SendMessageW(window, wlXtbGetColors, 0, reinterpret_cast<LPARAM>(&colours));
    colours.cursor = LoadCursorW(context.module, MAKEINTRESOURCEW(kPinCursor));
    SendMessageW(window, wlXtbSetColors, 0, reinterpret_cast<LPARAM>(&colours));
}

// A group's section at the end of the tool bar and its sub-menu at the end of the Tools menu.
AppToolGroupBar AddSection(const AppToolBar& bar, const std::u16string& group, const AppBarContext& context,
                           HMENU toolsMenu)
{
    AppToolGroupBar section;
    section.menu = CreatePopupMenu();
    AppendMenuW(toolsMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(section.menu), Wide(group.c_str()));
    // Opened once its buttons are in: a bar that fits its height to its rows at every button
    // added would resize itself for each.
    section.bar = CreateWindowExW(0, L"WL_Toolbar", Wide(group.c_str()), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                  bar.window, nullptr, context.module, nullptr);
    wlDockedBar docked;
    docked.bar = section.bar;
    SendMessageW(bar.window, wlXtbAddSection, 0, reinterpret_cast<LPARAM>(&docked));
    return section;
}

// The rows' buttons, each showing the image of the list given for its row.
void BuildCommandBar(AppCommandBar& bar, const AppBarContext& context, const kglBarRow* rows, const int* images,
                     size_t count)
{
    bar.buttons.clear();
    FlowPlaces places;
    const int size = context.imageSize + 6;
    for (size_t r = 0; r < count; ++r) {
        const kglBarRow& row = rows[r];
        if (row.IsGap()) {
            places.Next(bar.window, {true, false, 0, 0});
            wlToolbarButton gap;
            gap.rect = wlRect(0, 0, 8, 4);
            SendMessageW(bar.window, wlTbAddButton, 0, reinterpret_cast<LPARAM>(&gap));
            bar.buttons.push_back(nullptr);
            continue;
        }
        HWND button = CreateButton(bar.window, places, context, row.command, row.kind, size, images[r], false);
        wlButtonImage image;
        image.checked = row.pressed;
        image.tooltipText = Wide(kglLoadString(row.tipText));
        PlaceButton(bar.window, button, context, bar.images, size, image);
        bar.buttons.push_back(button);
    }
    SendMessageW(bar.window, wlTbLayOut, 0, 0);
}

}  // namespace

HWND AppCommandBar::Button(UINT command) const
{
    for (HWND button : buttons)
        if (button && UINT(GetDlgCtrlID(button)) == command)
            return button;
    return nullptr;
}

void AppBuildToolBar(AppToolBar& bar, const AppBarContext& context, const AppToolBarOptions& options)
{
    // The old buttons point to the old plan's texts until they have gone.
    kglToolbarPlan plan = kglPlanToolbar();
    ReplaceBar(bar, context, L"WL_XToolbar", WS_CHILD | WS_VISIBLE, plan.entries.size());
    SetUpToolBarWindow(bar.window, context, options);
    // Not drawn while it fills: each button's creation, picture and placement would otherwise
    // invalidate and expose it on its own; the whole bar is drawn once at the end.
    SendMessageW(bar.window, WM_SETREDRAW, FALSE, 0);
    bar.plan = std::move(plan);
    DeleteMenu(options.frameMenu, kToolsMenuPosition, MF_BYPOSITION);
    HMENU toolsMenu = CreatePopupMenu();
    // Every section comes first, while the stack is short to lay out; the buttons fill them.
    bar.toolbars.clear();
    for (const std::u16string& group : bar.plan.groups)
        bar.toolbars.push_back(AddSection(bar, group, context, toolsMenu));
    bar.toolButtons.clear();
    bar.toolButtonTools.clear();
    std::vector<HMENU> subgroupMenus(bar.plan.subgroups.size(), nullptr);
    std::vector<FlowPlaces> places(bar.plan.groups.size());
    PictureStrip pictures(context.imageSize * int(bar.plan.entries.size()), context.imageSize);
    const int size = context.imageSize + 4;
    for (size_t k = 0; k < bar.plan.entries.size(); ++k) {
        const kglToolEntry& entry = bar.plan.entries[k];
        const AppToolGroupBar& section = bar.toolbars[size_t(entry.group)];
        const UINT command = KGL_TOOL_COMMAND_FIRST + UINT(entry.index);
        const bool member = entry.subgroup >= 0 && bar.plan.subgroups[size_t(entry.subgroup)].head != int32_t(k);
        // Every entry adds one picture: the list holds k images once the strip is in.
        HWND button = CreateButton(section.bar, places[size_t(entry.group)], context, command, wlBtnPush, size,
                                   int(k), member);
        wlButtonImage image;
        image.tooltipText = Wide(entry.tooltip.c_str());
        HMENU menu = section.menu;
        if (entry.subgroup >= 0) {
            // The sub-group's first tool heads it: it holds the members, itself first, and is the
            // one its place shows; its sub-menu holds them all.
            const kglToolSubgroup& subgroup = bar.plan.subgroups[size_t(entry.subgroup)];
            HMENU& subMenu = subgroupMenus[size_t(entry.subgroup)];
            const bool head = subgroup.head == int32_t(k);
            if (head) {
                subMenu = CreatePopupMenu();
                AppendMenuW(section.menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(subMenu),
                            Wide(subgroup.name.c_str()));
            }
            image.groupHead = head ? button : bar.toolButtons[size_t(subgroup.head)];
            image.shown = head;
            SendMessageW(image.groupHead, wlBtnAddMember, WPARAM(button), 0);
            menu = subMenu;
        }
        PlaceButton(section.bar, button, context, bar.images, size, image);
        AddToolImage(pictures, entry.index, context.imageSize);
        AppendMenuW(menu, MF_STRING, command, Wide(entry.name.c_str()));
        bar.toolButtons.push_back(button);
        bar.toolButtonTools.push_back(entry.index);
    }
    pictures.AddTo(bar.images);
    if (!InsertMenuW(options.frameMenu, kToolsMenuPosition, MF_BYPOSITION | MF_POPUP | MF_STRING,
                     reinterpret_cast<UINT_PTR>(toolsMenu), options.menuTitle))
        DestroyMenu(toolsMenu);
    for (const AppToolGroupBar& section : bar.toolbars)
        SetWindowLongW(section.bar, GWL_STYLE, GetWindowLongW(section.bar, GWL_STYLE) | wlTbOpen);
    if (context.notify)
        DrawMenuBar(context.notify);
    SendMessageW(bar.window, WM_SETREDRAW, TRUE, 0);
    RECT client = {};
    GetClientRect(bar.window, &client);
    SendMessageW(bar.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    RedrawWindow(bar.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void AppBuildModeBar(AppCommandBar& bar, const AppBarContext& context)
{
    ReplaceBar(bar, context, L"WL_Toolbar", kCommandBarStyle, kglModeBarRowCount);
    int images[kglModeBarRowCount] = {};
    int count = 0;
    for (int r = 0; r < kglModeBarRowCount; ++r)
        if (!kglModeBarRows[r].IsGap())
            images[r] = count++;
    PictureStrip pictures(context.imageSize * count, context.imageSize);
    for (int r = 0; r < kglModeBarRowCount; ++r) {
        if (kglModeBarRows[r].IsGap())
            continue;
        HBITMAP bitmap = LoadBitmapW(context.module, MAKEINTRESOURCEW(kglModeBarRows[r].image));
        pictures.Add(bitmap, context.imageSize, kGrey);
        if (bitmap)
            DeleteObject(bitmap);
    }
    pictures.AddTo(bar.images);
    BuildCommandBar(bar, context, kglModeBarRows, images, kglModeBarRowCount);
}

void AppBuildSnapBar(AppCommandBar& bar, const AppBarContext& context)
{
    ReplaceBar(bar, context, L"WL_Toolbar", kCommandBarStyle, kglSnapBarRowCount);
    HBITMAP strip = LoadBitmapW(context.module, MAKEINTRESOURCEW(kglSnapStripBitmap));
    PictureStrip pictures(context.imageSize * kglSnapBarRowCount, context.imageSize);
    pictures.Add(strip, context.imageSize * kglSnapBarRowCount, kGrey);
    pictures.AddTo(bar.images);
    if (strip)
        DeleteObject(strip);
    int images[kglSnapBarRowCount];
    for (int r = 0; r < kglSnapBarRowCount; ++r)
        images[r] = kglSnapBarRows[r].image;
    BuildCommandBar(bar, context, kglSnapBarRows, images, kglSnapBarRowCount);
}

void AppShowSnapState(const AppCommandBar& bar, const kglSnapButtonState& state)
{
    for (HWND button : bar.buttons)
        if (button)
            SendMessageW(button, wlBtnSetChecked, kglSnapButtonPressed(UINT16(GetDlgCtrlID(button)), state), 0);
}

void AppFreeBarImages(AppBar& bar)
{
    if (bar.images)
        ImageList_Destroy(bar.images);
    bar.images = nullptr;
}
