// The in-view toolbar: the camera label, the display buttons, the view buttons and their
// panels drawn over the scene, the toolbar's mouse handling, the zebra menu and the camera menu.
#include <algorithm>
#include <memory>

#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/calc/ViewEnvironmentImages.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglString.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndView3D.h"
#include "UI/WindowLib/wlPaint.h"
#include "kits/img/kglImage.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// The tool a toolbar button starts, the zebra menu's pictures, and the environment menu's
// item that opens the folder with its text.
constexpr int kBackgroundImageTool = 311;
// Both ids are loaded with LoadBitmap in ZebraMenu; when a load fails, that item falls back to a
// text label.
constexpr int kZebraBitmaps[2] = {784, 785};
// The environment images take ids 1 up to their count, so this id is kept apart from them and is
// tested before the range check on the choice.
constexpr UINT kEnvironmentFolderItem = 1000;
constexpr uint32_t kEnvironmentFolderText = 80;

// The button pictures, shared by all views: a strip of six square images per button (twelve for
// the zebra button: its second half for the vertical direction), in the states the sub-image
// index names. Entry 16, the label, has none.
struct ToolbarImages {
    // The strips are filled lazily by Images() and then kept for the life of the process; each
    // view's toolbar only points at them.
    kglImage image[kViewToolbarButtons];
};

// One square: a frame in the state's colour, filled when on; the zebra button's second half
// draws its stripes across.
void PaintSquare(kglImage& strip, int frame, int size, int subImage, bool vertical)
{
    // A frame is on when its index is a multiple of 4 and hot when its index mod 6 is 4 or 5. For
    // example, frame 4 is both on and hot, frame 5 is hot only, and frame 8 is on but not hot.
    const bool on = subImage % 4 == 0, hot = (subImage % 6) >= 4;
    const uint8_t edge = hot ? 255 : 200, fill = on ? 150 : 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = strip.GetPixelPtr(frame * size + x, y);
            const bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            // Stripes are bands 3 pixels wide, so 0-2 is a stripe, 3-5 is not, and 6-8 is again.
            // Vertical strips band along x, so their stripes run up and down.
            const bool stripe = ((vertical ? x : y) / 3) % 2 == 0;
            const uint8_t v = border ? edge : (on && stripe ? fill : 60);
            p[0] = p[1] = p[2] = v;
            // Off squares keep a half-clear inside with alpha 120, so the scene shows through
            // them; only the border and on squares are fully opaque.
            p[3] = border || on ? 255 : 120;
        }
}

// Only strips whose height is still zero get built, so the painting runs once per strip. The label
// entry is always skipped and keeps an empty image.
ToolbarImages& Images()
{
    static ToolbarImages images;
    for (int b = 0; b < kViewToolbarButtons; ++b) {
        kglImage& strip = images.image[b];
        if (b == kViewToolbarLabel || strip.height)
            continue;
        // The expand button uses 18-pixel squares and the others use 20. Button 2 gets twelve
        // frames because it is the zebra button with both directions.
        const int size = b == kViewToolbarExpand ? 18 : 20, frames = b == 2 ? 12 : 6;
        if (!strip.Set(size * frames, size, kglImage_RGBA))
            continue;
        // frameWidth tells DrawImage how wide one sub-image is, so the state index passed to it
        // picks a single square out of the strip.
        strip.frameWidth = size;
        for (int f = 0; f < frames; ++f)
            PaintSquare(strip, f, size, f, f >= 6);
    }
    return images;
}

// A picture drawn with GDI on a 32-bit DIB of that size, as an RGBA image with the alpha of
// the rule: the label's (dark is opaque, colours premultiplied) or the panels' (any colour is
// opaque).
template <class Paint>
bool GdiImage(int width, int height, bool labelAlpha, kglImage& out, Paint paint)
{
    // On an empty size, nothing is drawn and false is returned; callers check the image's height
    // before drawing it.
    if (width <= 0 || height <= 0 || !out.Set(width, height, kglImage_RGBA))
        return false;
    BITMAPINFO bi = wlDibInfo(width, height, 32);  // bottom-up, as the image keeps its rows
    HDC dc = CreateCompatibleDC(nullptr);
    uint8_t* bits = nullptr;
    // The DIB keeps its own pixel memory in bits, and the copy loop below reads it straight from
    // there.
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    if (!bitmap) {
        DeleteDC(dc);
        return false;
    }
    const HGDIOBJ old = SelectObject(dc, bitmap);
    paint(dc);
    // GDI may batch its drawing, so it is flushed before the pixels are read.
    GdiFlush();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = bits + (size_t(y) * width + x) * 4;
            uint8_t* d = out.GetPixelPtr(x, y);
            // DIB pixels are stored as blue, green, red, so they are swapped into the image's RGBA
            // order here.
            const uint8_t r = s[2], g = s[1], b = s[0];
            if (labelAlpha) {
                // Alpha is the inverse of the luminance. Pure black gives 255, fully opaque with
                // colour 0, while white comes out near 0, so the white ground around the text
                // vanishes.
                const int a = 255 - int(0.3 * r + 0.59 * g + 0.11 * b);
                d[0] = uint8_t(r * a / 255);
                d[1] = uint8_t(g * a / 255);
                d[2] = uint8_t(b * a / 255);
                d[3] = uint8_t(a);
            } else {
                d[0] = r;
                d[1] = g;
                d[2] = b;
                // Pure black becomes fully clear. The panels are painted on a black ground, so
                // only their coloured shapes are kept.
                d[3] = r || g || b ? 255 : 0;
            }
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}

// The gradient colours are fractions from 0 to 1 and are scaled to bytes. For example, 0.5 becomes
// 127, because the cast truncates.
COLORREF PanelColour(HWND window)
{
    double top[3], bottom[3];
    const int y = 0;
    wlGetGradientColors(window, &y, &y, top, bottom);
    return RGB(int(top[0] * 255), int(top[1] * 255), int(top[2] * 255));
}

bool InsideAny(wlPoint p, std::initializer_list<const wlRect*> rects)
{
    // Rects are tested in the order given, and the test stops at the first one that contains the
    // point.
    return std::any_of(rects.begin(), rects.end(), [&](const wlRect* r) { return r->Contains(p.x, p.y); });
}

}  // namespace

int View3DToolbar::GetButtonState(int button)
{
    // Without a camera, the mode fields keep ViewButtonFacts' defaults. Only the view's navigation
    // mode and this button's own flags are filled in.
    ViewButtonFacts facts;
    if (kglLeaf* camera = owner->camera) {
        facts.displayMode = int(camera->SendKernel(LK_MSG_GET_DISPLAY_MODE));
        facts.solidStyle = int(camera->SendKernel(LK_MSG_GET_DRAW_OPTION));
        facts.zebraDirection = int(camera->SendKernel(LK_MSG_GET_ZEBRA_DIR));
    }
    facts.navMode = owner->navMode;
    facts.marked = buttonOn[button];
    facts.hot = buttonHot[button];
    return ViewButtonSubImage(button, facts);
}

void View3DToolbar::DrawButton(int button, const wlRect& r, float opacity)
{
    // A null or empty image draws nothing. The button's state is passed as the sub-image, so one
    // strip serves all of its states.
    if (const kglImage* image = buttonImage[button]; image && image->height)
        owner->Display().DrawImage(float(r.left), float(r.bottom), *image, opacity, unsigned(GetButtonState(button)));
}

void View3DToolbar::PlaceInRow(int button, ViewToolbarCursor& at, float opacity)
{
    const kglImage* image = buttonImage[button];
    const int size = image ? image->height : 0;
    // Buttons are square, using the image height for both sides, and a missing image gives a
    // zero-size rect that no point falls inside. The rect is stored before drawing because
    // ButtonAt and ToolbarMouse hit-test with it afterwards.
    buttonRect[button] = ViewPlaceInRow(at, size, size);
    DrawButton(button, buttonRect[button], opacity);
}

void View3DToolbar::PlaceInColumn(int button, ViewToolbarCursor& at, float opacity)
{
    const kglImage* image = buttonImage[button];
    const int size = image ? image->height : 0;
    buttonRect[button] = ViewPlaceInColumn(at, size, size);
    DrawButton(button, buttonRect[button], opacity);
}

int View3DToolbar::ButtonAt(int x, int y) const
{
    // The loop does not stop at the first hit, so when rects overlap, the highest-numbered button
    // wins. It returns -1 when no rect contains the point.
    int found = -1;
    for (int b = 0; b < kViewToolbarButtons; ++b)
        if (buttonRect[b].Contains(x, y))
            found = b;
    return found;
}

void WndView3D::DrawToolbar()
{
    // Without a camera, nothing is drawn, and the rects from the last draw are left as they were.
    if (!camera)
        return;
    ToolbarImages& images = Images();
    for (int b = 0; b < kViewToolbarButtons; ++b)
        if (!toolbar.buttonImage[b] && b != kViewToolbarLabel)
            toolbar.buttonImage[b] = &images.image[b];
    RECT c;
    GetClientRect(window, &c);
    const wlRect client{c.left, c.top, c.right, c.bottom};
    display.MatrixMode(kglLX_Projection);
    display.LoadIdentity();
    // Passing the client bottom as the ortho bottom and top as top makes one unit one pixel with y
    // growing downward, so the rects below can be used in window coordinates.
    display.SetOrtho(float(c.left), float(c.right), float(c.bottom), float(c.top), -1, 1);
    display.MatrixMode(kglLX_ModelView);
    display.LoadIdentity();
    // Depth test and lighting are switched off so the overlay draws flat on top of the scene.
    display.EnableService(kglLX_DepthTest | kglLX_Lighting, 0);

    // The label: the camera's name in bold, dark on a clear ground.
    HDC screen = ::GetDC(nullptr);
    HFONT ui = HFONT(kglGetApplication()->GetUIFont());
    LOGFONTW lf = {};
    // The application's UI font is used when one is set, otherwise the stock GUI font; only its
    // weight is changed to bold.
    GetObjectW(ui ? HGDIOBJ(ui) : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&lf);
    const HGDIOBJ oldFont = SelectObject(screen, bold);
    const WCHAR* name = reinterpret_cast<const WCHAR*>(camera->name.GetBuffer());
    SIZE text = {};
    // The text is measured on the screen DC with the bold font, so the label rect fits the same
    // text TextOutW draws below.
    GetTextExtentPoint32W(screen, name, lstrlenW(name), &text);
    SelectObject(screen, oldFont);
    ::ReleaseDC(nullptr, screen);
    const wlRect label = ViewToolbarLabelRect(client, text.cx, text.cy);
    toolbar.buttonRect[kViewToolbarLabel] = label;
    kglImage labelImage;
    GdiImage(label.Width(), label.Height(), true, labelImage, [&](HDC dc) {
        PatBlt(dc, 0, 0, label.Width(), label.Height(), WHITENESS);
        SelectObject(dc, bold);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, 3, 3, name, lstrlenW(name));
    });
    // The bold font is only deleted here, after the GdiImage lambda has selected it into its own
    // DC to draw the name.
    DeleteObject(bold);

    // Button 0 sets the size of the row, button 12 the size of the column, and button 14 and the
    // expand button give extra heights. All of these come from the shared strips filled above.
    const kglImage* row = toolbar.buttonImage[0];
    const kglImage* column = toolbar.buttonImage[12];
    // A camera kind of 6 is treated as perspective. That choice picks the column's button set and
    // affects the layout.
    const bool perspective = CameraKind() == 6;
    const ViewToolbarAreas areas = ViewLayoutToolbar(client, label, row->frameWidth, row->height,
                                                     column->frameWidth, column->height,
                                                     toolbar.buttonImage[14]->height,
                                                     toolbar.buttonImage[kViewToolbarExpand]->height,
                                                     toolbar.buttonOn[kViewToolbarExpand], perspective);
    modeBarRect = areas.modeBar;
    navBarRect = areas.navBar;
    titleStripRect = areas.titleStrip;
    // The default position lies outside every toolbar rect, so a failed cursor query counts as not
    // hot.
    POINT cursor = {-100, -100};
    if (GetViewHost().CursorPos(&cursor))
        ScreenToClient(window, &cursor);
    // toolbarHot is refreshed on every draw, and ToolbarMouse compares it against the current hit
    // test to decide whether to redraw.
    toolbarHot = InsideAny({cursor.x, cursor.y}, {&titleStripRect, &label, &modeBarRect, &navBarRect});
    const ViewToolbarOpacity opacity = ViewToolbarOpacityOf(GetViewHost().ActiveView() == this, toolbarHot);

    // The panels are drawn first, then the label, then the buttons, so that each layer sits on top
    // of the one before it.
    DrawToolbarPanels(client, label, opacity.panels);
    if (labelImage.height)
        display.DrawImage(float(label.left), float(label.bottom), labelImage, opacity.buttons, 0);

    ViewToolbarCursor at = ViewToolbarColumnStart(client);
    for (int b : kViewToolbarColumnTop)
        toolbar.PlaceInColumn(b, at, opacity.buttons);
    if (!toolbar.buttonOn[kViewToolbarExpand])
        at.x += kViewToolbarCollapsedShift;
    if (perspective)
        for (int b : kViewToolbarColumnPerspective)
            toolbar.PlaceInColumn(b, at, opacity.buttons);
    else
        for (int b : kViewToolbarColumnParallel)
            toolbar.PlaceInColumn(b, at, opacity.buttons);
    at = ViewToolbarRowStart(client);
    for (int b : kViewToolbarRowRight)
        toolbar.PlaceInRow(b, at, opacity.buttons);
    // The row cursor moves 8 pixels left before the left group, which leaves a gap between the two
    // groups.
    at.x -= 8;
    for (int b : kViewToolbarRowLeft)
        toolbar.PlaceInRow(b, at, opacity.buttons);

    // Only the active view gets a two-line frame: a dark outer loop and a lighter loop one pixel
    // inside it.
    if (GetViewHost().ActiveView() == this) {
        display.EnableService(kglLX_Blend, 0);
        const float l = float(c.left), t = float(c.top), r = float(c.right), b = float(c.bottom);
        display.VertexColor3(0.1f, 0.1f, 0.1f);
        display.BeginPrimitive(kglLX_LineLoop, 4);
        display.AddVertex2(l, t + 1);
        display.AddVertex2(r - 1, t);
        display.AddVertex2(r - 1, b);
        display.AddVertex2(l, b);
        display.EndPrimitive();
        display.VertexColor3(0.33f, 0.33f, 0.33f);
        display.BeginPrimitive(kglLX_LineLoop, 4);
        display.AddVertex2(l + 1, t + 2);
        display.AddVertex2(r - 2, t + 2);
        display.AddVertex2(r - 2, b - 1);
        display.AddVertex2(l + 1, b - 1);
        display.EndPrimitive();
    }
}

void WndView3D::DrawToolbarPanels(const wlRect& client, const wlRect& label, float opacity)
{
    // The corner height is twice the gap between the mode bar's bottom and the label's bottom. For
    // example, a mode bar bottom of 30 and a label bottom of 20 give 20.
    const int corner = 2 * (modeBarRect.bottom - label.bottom);
    HBRUSH brush = CreateSolidBrush(PanelColour(window));
    kglImage panel;
    GdiImage(client.Width(), modeBarRect.bottom, false, panel, [&](HDC dc) {
        PatBlt(dc, 0, 0, client.Width(), modeBarRect.bottom, BLACKNESS);
        SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
        const RECT labelRect = {0, 0, label.Width(), label.Height()};
        // The label's area is filled with the panel colour so the clear-ground label text sits on
        // the panel rather than on the scene.
        FillRect(dc, &labelRect, brush);
        // The rounded rect starts corner pixels above the image and reaches 16 pixels past the
        // right edge. Only its lower-left corner is rounded inside the picture, so the bar looks
        // attached to the top and right.
        RoundRect(dc, modeBarRect.left, -corner, modeBarRect.right + 16, modeBarRect.bottom, 16, corner);
    });
    if (panel.height)
        display.DrawImage(float(client.left), float(modeBarRect.bottom), panel, opacity, 0);
    // The same panel image is reused: Set is called again at the nav bar's size, replacing the
    // mode bar picture, which has already been drawn.
    GdiImage(navBarRect.Width(), navBarRect.Height(), false, panel, [&](HDC dc) {
        PatBlt(dc, 0, 0, navBarRect.Width(), navBarRect.Height(), BLACKNESS);
        SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
        RoundRect(dc, 0, -corner, navBarRect.Width() + 16, navBarRect.Height(), 16, corner);
    });
    if (panel.height)
        display.DrawImage(float(navBarRect.left), float(navBarRect.bottom), panel, opacity, 0);
    // The title strip with its dotted grip only appears while the pointer is over the toolbar.
    if (toolbarHot) {
        GdiImage(titleStripRect.Width(), titleStripRect.Height(), false, panel, [&](HDC dc) {
            const RECT all = {0, 0, titleStripRect.Width(), titleStripRect.Height()};
            FillRect(dc, &all, brush);
            // Gray 2 x 2 dots are laid every 6 pixels, starting 4 pixels in and 7 pixels down, and
            // stopping one pixel short of the bottom.
            for (int x = 4; x < all.right; x += 6)
                for (int y = 7; y < all.bottom - 1; y += 6) {
                    const RECT dot = {x, y, x + 2, y + 2};
                    FillRect(dc, &dot, HBRUSH(GetStockObject(GRAY_BRUSH)));
                }
        });
        if (panel.height)
            display.DrawImage(float(titleStripRect.left), float(titleStripRect.bottom - 1), panel, opacity, 0);
    }
    // The brush is created and deleted on each call and is used only inside the three lambdas
    // above.
    DeleteObject(brush);
}

void WndView3D::RedrawToolbarOnly()
{
    display.SetCurrentView(this);
    display.BeginScene();
    // The stored buffer is restored and the toolbar is drawn over it, so a hover change repaints
    // the overlay without the view's full drawing path.
    display.RestoreBuffer(0);
    DrawToolbar();
    display.EndScene();
    display.SwapBuffers();
}

bool WndView3D::ToolbarMouse(UINT msg, WPARAM wParam, LPARAM lParam)
{
    wlPoint p = {-100, -100};
    // WM_MOUSELEAVE and WM_TIMER carry no position, so the point stays outside every rect.
    if (msg != WM_MOUSELEAVE && msg != WM_TIMER)
        wlPointFromLParam(lParam, &p);
    const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
    const bool release = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
    if (!press && !release && msg != WM_MOUSEMOVE && msg != WM_LBUTTONDBLCLK && msg != WM_MOUSELEAVE &&
        msg != WM_TIMER)
        return false;
    // Only timer 2 belongs to the toolbar. It is the hold timer set when the zebra or environment
    // button is pressed.
    if (msg == WM_TIMER && wParam != 2)
        return false;
    // The hold timer stops on release, on leave, and when the pointer moves off the hot button. A
    // timer that still fires therefore means the button was held for 500 ms.
    if (msg == WM_TIMER || msg == WM_MOUSELEAVE || release ||
        (msg == WM_MOUSEMOVE && (toolbar.hotButton == -1 || !toolbar.buttonRect[toolbar.hotButton].Contains(p.x, p.y))))
        KillTimer(window, 2);
    if (msg == WM_TIMER) {
        if (toolbar.hotButton == 2)
            ZebraMenu();
        else if (toolbar.hotButton == 3)
            EnvironmentMenu();
        return true;
    }
    // While the window holds the capture, mouse messages are left to the normal handling.
    if (GetCapture() == window)
        return false;
    const wlRect& label = toolbar.buttonRect[kViewToolbarLabel];
    const bool inside = InsideAny(p, {&label, &titleStripRect, &modeBarRect, &navBarRect});
    if (press)
        toolbarDown = inside;
    if (msg == WM_MOUSEMOVE && (wParam & (MK_LBUTTON | MK_RBUTTON))) {
        // During a drag, only the hot flags of buttons 7 to 11 are cleared, and the move is passed
        // on.
        std::fill(toolbar.buttonHot + 7, toolbar.buttonHot + 12, 0);
        return false;
    }
    if (release)
        return toolbarDown;

    bool changed = false;
    // The hot button is reset on every message and set again from the hit test, so it ends as the
    // last button containing the point.
    toolbar.hotButton = -1;
    if (inside) {
        for (int b = 0; b < kViewToolbarButtons; ++b) {
            const uint8_t hot = toolbar.buttonRect[b].Contains(p.x, p.y);
            changed |= hot != toolbar.buttonHot[b];
            toolbar.buttonHot[b] = hot;
            if (hot)
                toolbar.hotButton = b;
        }
    } else if (toolbarHot || msg == WM_MOUSELEAVE) {
        // On leaving, any hot flag that was set counts as a change, so the highlight is cleared on
        // screen.
        changed = std::any_of(toolbar.buttonHot, toolbar.buttonHot + kViewToolbarButtons, [](uint8_t h) { return h; });
        std::fill(toolbar.buttonHot, toolbar.buttonHot + kViewToolbarButtons, 0);
    }
    if (msg == WM_MOUSEMOVE || msg == WM_MOUSELEAVE) {
        // A redraw happens only when the pointer enters or leaves the toolbar, or when a hot flag
        // changes; otherwise moves cost nothing.
        if ((toolbarHot != inside || changed) && camera)
            RedrawToolbarOnly();
        if (msg == WM_MOUSELEAVE)
            return false;
        if (toolbar.hotButton != -1) {
            // ignoreMoves swallows exactly one move, then resets. The tooltip timer restarts only
            // when the point differs from the stored hover point.
            if (ignoreMoves) {
                ignoreMoves = 0;
            } else if (!(p == hoverPoint)) {
                RestartTooltipTimer(p);
            }
        }
        // Moves over the toolbar are reported as handled, so the view does not also act on them.
        return toolbarHot;
    }
    // Presses and double clicks reach ToolbarPress. They count as handled when a button acted or
    // when the pointer is over the toolbar.
    return ToolbarPress(msg, p) || toolbarHot;
}

// Steps of a press or double click on the toolbar; true when a button or a menu acted.
bool WndView3D::ToolbarPress(UINT msg, wlPoint p)
{
    ViewHost& host = GetViewHost();
    // Any press first makes this view the active one, so the commands below act on it.
    if (host.ActiveView() != this)
        Activate();
    host.SendToTool(72, 0, 0);
    RECT client;
    GetClientRect(window, &client);
    // Buttons pushed out of the client area by the collapsed column cannot be pressed.
    const int hit = PtInRect(&client, {p.x, p.y}) ? toolbar.ButtonAt(p.x, p.y) : -1;
    if (msg == WM_LBUTTONDOWN && hit == kViewToolbarExpand) {
        // Only the left button toggles the expand state, and the whole window is invalidated so
        // the column is laid out again.
        toolbar.buttonOn[kViewToolbarExpand] ^= 1;
        InvalidateRect(window, nullptr, FALSE);
        return true;
    }
    const bool perspective = CameraKind() == 6;
    if (camera && hit == 12 && perspective) {
        SendMessageW(host.FrameWindow(), WM_COMMAND, kViewCmdEditCamera, 0);
        return true;
    }
    // A nonzero mode means the hit button starts a navigation. A right-button press starts it with
    // the flag set to true.
    if (const int mode = camera ? ViewNavModeOfButton(hit, perspective) : 0) {
        StartNavigation(mode, msg == WM_RBUTTONDOWN);
        return true;
    }
    // While a navigation mode is active, the remaining buttons are ignored and the press is passed
    // on.
    if (navMode)
        return false;
    // With no camera, any press that gets this far opens the camera menu, whatever was hit.
    if (hit == kViewToolbarLabel || !camera) {
        CameraMenu(p);
        return true;
    }
    if (titleStripRect.Contains(p.x, p.y)) {
        // A single click on the title strip is swallowed. A double click toggles between maximized
        // and restored.
        if (msg == WM_LBUTTONDBLCLK) {
            dragMoved = 0;
            DefWindowProcW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0);
        }
        return true;
    }
    const kglCameraData* data = CameraData();
    switch (hit) {
        case 0:
        // Buttons 0 and 1 set the display mode to their own index.
        case 1: SetCameraMode(LK_MSG_SET_DISPLAY_MODE, hit, true); return true;
        case 2:
            if (msg == WM_RBUTTONDOWN) {
                ZebraMenu();
                return true;
            }
            SetCameraMode(LK_MSG_SET_DISPLAY_MODE, 2, true);
            // A left press sets zebra mode and starts the 500 ms hold timer. If the button is
            // still held when it fires, ToolbarMouse opens the zebra menu.
            SetTimer(window, 2, 500, nullptr);
            return true;
        case 3:
            // With no environment texture yet, even a left press opens the menu, since there is no
            // image to show.
            if (msg == WM_RBUTTONDOWN || !data || !data->environmentTexture) {
                EnvironmentMenu();
                return true;
            }
            SetCameraMode(LK_MSG_SET_DISPLAY_MODE, 3, true);
            SetTimer(window, 2, 500, nullptr);
            return true;
        case 4:
        case 5:
        // Buttons 4, 5 and 6 map to draw options 0, 1 and 3. For example, button 5 gives 5 - 4 =
        // 1, while button 6 is mapped to 3 directly.
        case 6: SetCameraMode(LK_MSG_SET_DRAW_OPTION, hit == 6 ? 3 : hit - 4, false); return true;
        case 14:
        case 15:
            SendMessageW(host.FrameWindow(), WM_COMMAND, hit == 14 ? kViewCmdZoomAll : kViewCmdZoomSelection, 0);
            host.SetModified();
            return true;
        case 13:
            // When the tool is not registered, nothing is sent, but the press still counts as
            // handled.
            if (const int index = kglToolRegistryIndexOf(kBackgroundImageTool); index >= 0)
                SendMessageW(host.FrameWindow(), WM_COMMAND, kViewCmdToolBase + index, 0);
            return true;
        default: return false;
    }
}

void WndView3D::SetCameraMode(int message, int value, bool displayMode)
{
    ViewHost& host = GetViewHost();
    // The value goes to the camera first; the record, the modified mark and the repaint then
    // follow it.
    camera->SendKernel(uint32_t(message), value);
    host.WriteCameraRecord(22, this);
    host.SetModified();
    // Resetting redrawLevel before invalidating makes the next paint start from level 0.
    redrawLevel = 0;
    InvalidateRect(window, nullptr, FALSE);
    // The title is only refreshed for display-mode changes, not for draw options.
    if (displayMode)
        UpdateTitle(window, camera);
}

void WndView3D::ZebraMenu()
{
    if (!camera)
        return;
    // The items get ids 1 and 2, so choice - 1 is the zebra direction, 0 or 1.
    HMENU menu = CreatePopupMenu();
    HBITMAP bitmaps[2];
    for (int i = 0; i < 2; ++i) {
        bitmaps[i] = LoadBitmap(kZebraBitmaps[i]);
        if (bitmaps[i])
            AppendMenuW(menu, MF_BITMAP, UINT_PTR(i + 1), reinterpret_cast<const WCHAR*>(bitmaps[i]));
        else
            AppendMenuW(menu, MF_STRING, UINT_PTR(i + 1), i ? L"|||" : L"===");
    }
    RECT w;
    GetWindowRect(window, &w);
    const wlRect& r = toolbar.buttonRect[2];
    // The menu opens right-aligned at the button's lower-right corner. The button's client rect is
    // offset by the window's screen position.
    const UINT choice = GetViewHost().TrackMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN,
                                                w.left + r.right, w.top + r.bottom, window);
    DestroyMenu(menu);
    for (HBITMAP b : bitmaps)
        if (b)
            DeleteObject(b);
    // A return of 0 means the menu was dismissed, and the camera is left unchanged.
    if (choice != 1 && choice != 2)
        return;
    camera->SendKernel(LK_MSG_SET_ZEBRA_DIR, choice - 1);
    // Choosing a direction also switches the display to zebra mode.
    SetCameraMode(LK_MSG_SET_DISPLAY_MODE, 2, true);
}

namespace {

// A menu item's picture: the thumbnail and, beside it, the name on the menu's colour.
HBITMAP EnvironmentItem(HDC dc, const ViewEnvironmentImage& image)
{
    const kglImage& thumb = *image.thumbnail;
    const WCHAR* name = reinterpret_cast<const WCHAR*>(image.name.c_str());
    SIZE text = {};
    GetTextExtentPoint32W(dc, name, lstrlenW(name), &text);
    // The bitmap is the thumbnail plus an 8-pixel gap plus the text, and as tall as the taller of
    // the two. For example, a 32 x 32 thumbnail with 60 x 13 text gives 100 x 32.
    const int width = thumb.width + text.cx + 8, height = std::max(int(thumb.height), int(text.cy));
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all = {0, 0, width, height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    BITMAPINFO bi = wlDibInfo(thumb.width, thumb.height, 24);
    // Only 3-byte thumbnails are blitted; any other format leaves the menu colour in their place.
    if (thumb.BytesPerPixel() == 3)
        StretchDIBits(dc, 0, 0, thumb.width, thumb.height, 0, 0, thumb.width, thumb.height, thumb.pixels, &bi,
                      DIB_RGB_COLORS, SRCCOPY);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SetBkMode(dc, TRANSPARENT);
    // The text is centred vertically using the DC font's height.
    TextOutW(dc, thumb.width + 8, (height - metrics.tmHeight) / 2, name, lstrlenW(name));
    // The bitmap is selected back out before returning, so it can be used as a menu picture. The
    // caller owns it and must delete it.
    SelectObject(dc, old);
    return bitmap;
}

// The folder as Windows names it, ending in a backslash, as camera paths are kept.
std::u16string WindowsFolder(const char16_t* folder)
{
    // The folder is converted from a host path to a Windows name. When the conversion fails, the
    // given folder is kept unchanged.
    WCHAR* dos = wine_get_dos_file_name(kglUtf16ToUtf8(folder).c_str());
    std::u16string path = dos ? reinterpret_cast<const char16_t*>(dos) : folder;
    HeapFree(GetProcessHeap(), 0, dos);
    // A trailing backslash is added only when missing. For example, "C:\env" becomes "C:\env\",
    // and an empty path stays empty.
    if (!path.empty() && path.back() != u'\\')
        path += u'\\';
    return path;
}

}  // namespace

void WndView3D::EnvironmentMenu()
{
    ViewHost& host = GetViewHost();
    kglCameraData* data = CameraData();
    if (!data)
        return;
    if (host.ActiveView() != this)
        Activate();
    const char16_t* folder = kglGetFolder(KGL_FOLDER_ENVMAPS);
    // The item ids are the image index plus 1, so choice - 1 below picks the image.
    const std::vector<ViewEnvironmentImage> images = ViewScanEnvironmentImages(folder);
    HMENU menu = CreatePopupMenu();
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    std::vector<HBITMAP> bitmaps;
    for (size_t i = 0; i < images.size(); ++i) {
        bitmaps.push_back(EnvironmentItem(dc, images[i]));
        AppendMenuW(menu, MF_BITMAP, UINT_PTR(i + 1), reinterpret_cast<const WCHAR*>(bitmaps.back()));
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kEnvironmentFolderItem,
                reinterpret_cast<const WCHAR*>(kglGetApplication()->LoadStringCopy(kEnvironmentFolderText)));
    RECT w;
    GetWindowRect(window, &w);
    const wlRect& r = toolbar.buttonRect[3];
    const UINT choice = host.TrackMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN, w.left + r.right,
                                       w.top + r.bottom, window);
    DestroyMenu(menu);
    for (HBITMAP b : bitmaps)
        DeleteObject(b);
    if (choice == kEnvironmentFolderItem) {
        kglExploreFolder(folder);
        return;
    }
    // A return of 0, meaning dismissed, or any id outside the images is ignored.
    if (choice < 1 || choice > images.size())
        return;
    // An image that cannot be read leaves the camera without a texture: its title shows that.
    if (data->environmentTexture)
        display.DeleteTexture(data->environmentTexture);
    data->environmentTexture = nullptr;
    // The stored path uses the Windows folder name, while the file is read through the folder as
    // given.
    data->environmentPath = (WindowsFolder(folder) + images[choice - 1].fileName).c_str();
    kglImage image;
    if (image.ReadImage(kglUtf16ToUtf8(std::u16string(folder) + images[choice - 1].fileName).c_str(), 0))
        data->environmentTexture = display.CreateTexture(image, 0, 0);
    // Environment mode is set even when the read failed.
    SetCameraMode(LK_MSG_SET_DISPLAY_MODE, 3, true);
}

bool WndView3D::CameraMenu(wlPoint p)
{
    ViewHost& host = GetViewHost();
    const kglFastMesh<kglLeaf*>& cameras = kglGetApplication()->cameras;
    HMENU menu = CreatePopupMenu();
    // Each camera's command id is its index added to kViewCameraMenuFirst.
    for (uint32_t i = 0; i < cameras.GetCount(); ++i)
        AppendMenuW(menu, MF_STRING, kViewCameraMenuFirst + i, reinterpret_cast<const WCHAR*>(cameras[i]->name.GetBuffer()));
    RECT w;
    GetWindowRect(window, &w);
    // The menu view is set only while the menu is tracked, then cleared again.
    host.SetMenuView(this);
    const UINT choice = host.TrackMenu(menu, TPM_CENTERALIGN | TPM_NONOTIFY | TPM_RETURNCMD, w.left + p.x,
                                       w.top + p.y + 4, window);
    host.SetMenuView(nullptr);
    DestroyMenu(menu);
    if (!choice)
        return false;
    // The chosen id goes to this window's own WM_COMMAND handler. The return is false when the
    // menu was dismissed.
    SendMessageW(window, WM_COMMAND, choice, 0);
    return true;
}
