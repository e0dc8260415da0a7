// The essentials window: six video cells under a banner, a check box for the start, and the
// videos opened with the shell from the language folder.
#include "UI/App/WndEssentials.h"

#include <commctrl.h>
#include <shellapi.h>

#include "UI/App/App.h"
#include "UI/App/res/OrdalisResources.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"

namespace {

// The client area is 585 by 450; each video cell is 125 by 155, and its top 103 pixels hold the
// thumbnail.
constexpr int kCellWidth = 125, kCellHeight = 155, kThumbHeight = 103, kClientWidth = 585, kClientHeight = 450;
// Cells 0 to 2 sit in the row at 85 and cells 3 to 5 in the row at 245.
constexpr int kRowTops[2] = {85, 245};
constexpr int kCheckId = 100;
// Cell i uses kTextCellTitle + i and kTextCellInfo + i, so six consecutive texts follow each of
// those two.
constexpr uint32_t kTextTitle = 1599, kTextCellTitle = 1600, kTextCellInfo = 1606, kTextCheck = 1612,
                   kTextNoVideo = 1615, kTextVideoCaption = 1322;
// Indexed by cell number, in the same order as the thumbnails and texts.
const char16_t* const kVideos[6] = {
    u"Essentials Selection and Editing Modes.wmv", u"Essentials Views and Display Modes.wmv",
    u"Essentials Modeling Tools.wmv",             u"Essentials Browser.wmv",
    u"Essentials Transforms.wmv",                 u"Essentials Shading and Rendering.wmv"};

// What one open window holds; the window's user data points to it.
struct Essentials {
    // Six images cut from a single bitmap strip, one per cell.
    HIMAGELIST thumbnails = nullptr;
    HBITMAP banner = nullptr;
    HFONT bold = nullptr, underlined = nullptr, italic = nullptr;
    HWND check = nullptr;
};

// The negative height asks for a character height in pixels rather than a cell height.
HFONT SansSerif(int height, int weight, bool italic, bool underline)
{
    LOGFONTW font = {};
    font.lfHeight = -height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpyW(font.lfFaceName, L"Arial");
    return CreateFontIndirectW(&font);
}

RECT Cell(HWND hwnd, int i)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // The three cells share the spare width as gaps: with a 585 client, gap = (585 - 375) / 6 =
    // 35, so the cells start at 35, 230 and 425 and end 35 from the right edge.
    const int gap = (client.right - 3 * kCellWidth) / 6;
    const int left = gap + (i % 3) * (kCellWidth + 2 * gap), top = kRowTops[i / 3];
    return {left, top, left + kCellWidth, top + kCellHeight};
}

int CellAt(HWND hwnd, LPARAM lParam)
{
    // The coordinates are cast to short so that positions left of or above the client area stay
    // negative.
    const POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    for (int i = 0; i < 6; ++i) {
        const RECT r = Cell(hwnd, i);
        if (PtInRect(&r, p))
            return i;
    }
    return -1;
}

void OnCreate(HWND hwnd, Essentials& e)
{
    App& app = *theApp;
    // The frame's panels stay disabled until OnDestroy enables them again.
    app.EnablePanels(app.frame.window, 0);
    // The image list starts with room for six images and does not grow.
    e.thumbnails = ImageList_Create(kCellWidth, kThumbHeight, ILC_COLOR24, 6, 0);
    if (HBITMAP strip = LoadBitmapW(app.instance, MAKEINTRESOURCEW(IDB_ESSENTIALS_THUMBNAILS))) {
        // The strip is cut into images 125 pixels wide; the list keeps its own copy, so the bitmap
        // is deleted afterwards.
        ImageList_Add(e.thumbnails, strip, nullptr);
        DeleteObject(strip);
    }
    e.banner = LoadBitmapW(app.instance, MAKEINTRESOURCEW(IDB_ESSENTIALS_BANNER));
    e.bold = SansSerif(14, FW_BOLD, false, false);
    e.underlined = SansSerif(14, FW_BOLD, false, true);
    e.italic = SansSerif(12, FW_NORMAL, true, false);

    RECT r = {0, 0, kClientWidth, kClientHeight};
    // Grows the 585 by 450 client rectangle to the outer window size for the window's own styles,
    // then centres it on the screen.
    AdjustWindowRectEx(&r, DWORD(GetWindowLongW(hwnd, GWL_STYLE)), FALSE, DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    e.check = CreateWindowExW(0, L"button", AppText(kTextCheck), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 16, 420, 200, 16,
                              hwnd, HMENU(INT_PTR(kCheckId)), app.instance, nullptr);
    SendMessageW(e.check, WM_SETFONT, WPARAM(e.bold), 0);
    // The check box mirrors the NoLoadEssentials entry in the settings folder, which OnDestroy
    // writes back.
    const int noLoad = kglGetPrivateProfileInt(u"Misc", u"NoLoadEssentials", 0, kglGetFolder(KGL_FOLDER_SETTINGS));
    SendMessageW(e.check, BM_SETCHECK, noLoad ? BST_CHECKED : BST_UNCHECKED, 0);
}

void OnPaint(HWND hwnd, Essentials& e)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (HDC source = CreateCompatibleDC(dc)) {
        HGDIOBJ old = SelectObject(source, e.banner);
        // The banner fills the top 76 pixels across the full client width.
        BitBlt(dc, 0, 0, kClientWidth, 76, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 6; ++i) {
        const RECT cell = Cell(hwnd, i);
        ImageList_Draw(e.thumbnails, i, dc, cell.left, cell.top, ILD_NORMAL);
        // The title and info texts overhang the cell by 8 pixels on each side; the title takes the
        // 28 pixels from 2 below the thumbnail.
        RECT title = {cell.left - 8, cell.top + kThumbHeight + 2, cell.right + 8, cell.top + kThumbHeight + 30};
        HGDIOBJ old = SelectObject(dc, e.bold);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        DrawTextW(dc, AppText(kTextCellTitle + i), -1, &title, DT_CENTER | DT_WORDBREAK);
        RECT info = {cell.left - 8, title.bottom, cell.right + 8, cell.bottom};
        SelectObject(dc, e.italic);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextW(dc, AppText(kTextCellInfo + i), -1, &info, DT_CENTER | DT_WORDBREAK);
        SelectObject(dc, old);
    }
    RECT client, below;
    GetClientRect(hwnd, &client);
    // Fills everything below the second row of cells, behind the check box, with the button face
    // colour.
    below = {0, kRowTops[1] + kCellHeight, client.right, client.bottom};
    FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(hwnd, &ps);
}

void OpenVideo(HWND hwnd, int i)
{
    kglString path;
    // The result of the lookup is not checked; whatever path it leaves is used.
    theApp->languages.FileExists((kglString(u"Essentials/") + kVideos[i]).GetBuffer(), false, path);
    const kglString dos = AppShellPath(path);
    const WCHAR* file = reinterpret_cast<const WCHAR*>(dos.GetBuffer());
    // ShellExecuteW returns a value above 32 on success; anything else reports the missing video
    // with its path.
    if (INT_PTR(ShellExecuteW(hwnd, L"open", file, nullptr, nullptr, SW_SHOWNORMAL)) > 32)
        return;
    const std::u16string text = kglFormatWide(theApp->LoadStringCopy(kTextNoVideo), dos.GetBuffer());
    theApp->MessageBox(text.c_str(), theApp->LoadStringCopy(kTextVideoCaption), MB_ICONWARNING);
}

void OnDestroy(Essentials& e)
{
    // The check box state is saved before its window goes away with this one.
    const bool checked = SendMessageW(e.check, BM_GETCHECK, 0, 0) == BST_CHECKED;
    kglWritePrivateProfileString(u"Misc", u"NoLoadEssentials", checked ? u"1" : u"0", kglGetFolder(KGL_FOLDER_SETTINGS));
    ImageList_Destroy(e.thumbnails);
    for (HGDIOBJ object : {HGDIOBJ(e.banner), HGDIOBJ(e.bold), HGDIOBJ(e.underlined), HGDIOBJ(e.italic)})
        if (object)
            DeleteObject(object);
    theApp->EnablePanels(theApp->frame.window, 1);
}

LRESULT CALLBACK EssentialsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_CREATE stores the per-window state; messages before that fall through to
    // DefWindowProcW.
    auto* e = reinterpret_cast<Essentials*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_CREATE:
        e = new Essentials;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(e));
        OnCreate(hwnd, *e);
        return 0;
    case WM_PAINT:
        OnPaint(hwnd, *e);
        return 0;
    case WM_MOUSEMOVE:
        // The hand cursor shows over any video cell, the arrow elsewhere.
        SetCursor(LoadCursorW(nullptr, CellAt(hwnd, lParam) >= 0 ? IDC_HAND : IDC_ARROW));
        return 0;
    case WM_LBUTTONDOWN:
        if (int cell = CellAt(hwnd, lParam); cell >= 0)
            OpenVideo(hwnd, cell);
        return 0;
    case WM_DESTROY:
        if (e) {
            OnDestroy(*e);
            delete e;
            // The user data is cleared, so a message after destruction finds no state to use.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND WndEssentials::Open(HWND frame)
{
    HINSTANCE instance = theApp->instance;
    WNDCLASSW cls = {};
    // The class is registered only once per instance; later calls reuse it.
    if (!GetClassInfoW(instance, L"QM_Essentials", &cls)) {
        cls.lpfnWndProc = EssentialsProc;
        cls.hInstance = instance;
        cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(601));
        cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        cls.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        cls.lpszClassName = L"QM_Essentials";
        RegisterClassW(&cls);
    }
    // The size given here is replaced in OnCreate by the outer size for the client area, centred
    // on the screen.
    return CreateWindowExW(0, L"QM_Essentials", AppText(kTextTitle), 0x96C80000, CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth,
                           kClientHeight, frame, nullptr, instance, nullptr);
}
