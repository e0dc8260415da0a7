// The 3D view window: creation, the paint pipeline from WM_PAINT to the buffer swap, the title,
// activation and the input flags.
#include "UI/Views/WndView3D.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/calc/ViewTitle.h"
#include "UI/WindowLib/wlPaint.h"
#include "core/kglDebug.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglInteractiveDraw.h"
#include "scene/draw/kglSnap.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// Text shown by a view without a camera.
constexpr uint32_t kEmptyViewText = 1326;

// A ViewHost that overrides nothing; it stands in when the application object is not a ViewHost.
class SpareViewHost final : public ViewHost {};

}  // namespace

ViewHost& GetViewHost()
{
    // One spare object for the whole process, shared by every caller that finds no real host.
    static SpareViewHost spare;
    auto* host = dynamic_cast<ViewHost*>(kglGetApplication());
    return host ? *host : spare;
}

HWND ViewHost::FrameWindow() { return HWND(kglGetApplication()->GetMainWindow()); }

View3DToolbar::View3DToolbar(WndView3D* owner) : owner(owner) {}

WndView3D::WndView3D(kglLorix& display, kglWorld& world) : display(display), world(world) {}

// The display is told to drop this view only when it was attached to it.
WndView3D::~WndView3D()
{
    if (attached)
        display.DetachView(this);
}

void WndView3D::CreateIn(HWND client)
{
    // camera is a reference into appView.viewObject, so this empties the view before the window
    // exists.
    camera = nullptr;
    CreateChild(client);
    // The window handle can only be recorded after CreateChild has made it.
    appView.window = uintptr_t(window);
    // Keeps the position and shrinks the window to 1 x 1 until the frame lays it out.
    SetWindowPos(window, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Activate();
}

void WndView3D::GetClientSize(unsigned& width, unsigned& height)
{
    RECT r = {0, 0, 0, 0};
    // With no window the size reported is 0 x 0.
    if (window)
        GetClientRect(window, &r);
    width = unsigned(r.right - r.left);
    height = unsigned(r.bottom - r.top);
}

void WndView3D::Present(const uint8_t* bgra, unsigned width, unsigned height)
{
    // With no device context the frame is dropped.
    if (!hdc)
        return;
    // Bottom-up rows, as the display object hands them.
    BITMAPINFO info = wlDibInfo(int(width), int(height), 32);
    // All height rows of the frame are copied to the client's top-left corner at 1:1.
    SetDIBitsToDevice(hdc, 0, 0, width, height, 0, 0, 0, height, bgra, &info, DIB_RGB_COLORS);
}

int WndView3D::CameraKind() const { return camera ? int(camera->SendKernel(LK_MSG_GET_KIND)) : 0; }

kglCameraData* WndView3D::CameraData() const
{
    return camera ? reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA)) : nullptr;
}

// -1 without a camera. lastLoggedMode starts at -2, so it never matches, and the first logged
// paint always writes a line.
int WndView3D::DisplayMode() const { return camera ? int(camera->SendKernel(LK_MSG_GET_DISPLAY_MODE)) : -1; }

void WndView3D::OnPaintDone()
{
    ViewHost& host = GetViewHost();
    RECT client;
    GetClientRect(window, &client);
    if (!camera) {
        host.paintingView = this;
        PaintEmpty(client);
    } else if (host.navigatingView && host.navigatingView != window) {
        return;  // another view's camera is being dragged: this one waits for the drag's end
    } else if (client.right > 0 && client.bottom > 0 && attached && display.SetCurrentView(this)) {
        host.paintingView = this;
        PaintScene(client);
    }
    // Each paint that is not skipped ends with redrawLevel 4 and no painting view.
    redrawLevel = 4;
    host.paintingView = nullptr;
}

void WndView3D::PaintEmpty(const RECT& client)
{
    FillRect(hdc, &client, HBRUSH(GetStockObject(DKGRAY_BRUSH)));
    // Uses the UI font when the application has one, otherwise the stock GUI font. The font, mode
    // and colour are put back in reverse order below.
    const HGDIOBJ oldFont = SelectObject(hdc, HFONT(kglGetApplication()->GetUIFont())
                                                  ? HGDIOBJ(kglGetApplication()->GetUIFont())
                                                  : GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(hdc, RGB(255, 255, 255));
    RECT r = client;
    DrawTextW(hdc, reinterpret_cast<const WCHAR*>(kglGetApplication()->LoadStringCopy(kEmptyViewText)), -1, &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
}

void WndView3D::PaintScene(const RECT& client)
{
    ViewHost& host = GetViewHost();
    const ViewSettings settings = host.Settings();
    kglApplication* app = kglGetApplication();
    // The caller ensures client.bottom > 0; an 800 x 600 client gives 1.333. A render height of 0
    // gives an image aspect of 1.0.
    world.drawState.viewAspect = double(client.right) / client.bottom;
    world.drawState.imageAspect = app->renderHeight ? double(app->renderWidth) / app->renderHeight : 1.0;
    const double start = kglTimerNow();
    const int mode = DisplayMode();
    const int kind = CameraKind();

    POINT cursor;
    const bool inside = host.CursorPos(&cursor) && ScreenToClient(window, &cursor) && PtInRect(&client, cursor);
    // The pre-highlight runs only for a cursor inside the client, with no tracking and no mouse
    // capture. Its box is 8 x 8 pixels around the cursor: (100, 50) gives (96, 46)-(104, 54).
    if (inside && !tracking && !GetCapture()) {
        const RECT box = {cursor.x - 4, cursor.y - 4, cursor.x + 4, cursor.y + 4};
        host.PreHighlight(this, box, 11, mode != 0);
    }
    // The cursor is saved around DrawScene and set again after it.
    const HCURSOR keptCursor = GetCursor();
    display.BeginScene();
    uint32_t& flags = *world.GetDisplayFlags();
    // The display flags belong to the world, so they are changed for this view only and restored
    // right after DrawScene. Otherwise the grid choices of one view would reach the others.
    const uint32_t savedFlags = flags;
    flags &= ~uint32_t(DRAW_PARALLEL_FLAT | DRAW_NO_GROUND_GRID);
    // Kind 5 is a parallel camera, kind 6 a perspective one.
    if (kind == 5 && !settings.gridInOrtho)
        flags |= DRAW_PARALLEL_FLAT;
    if (kind == 6 && !settings.gridInPersp)
        flags |= DRAW_NO_GROUND_GRID;
    if (host.surfacesOnly)
        flags |= DRAW_SURFACES_ONLY;
    world.DrawScene(camera, host.ActiveTool(), nullptr, 1, uintptr_t(hdc), &viewXform);
    flags = savedFlags;
    SetCursor(keptCursor);
    // Snap candidates are drawn only while a point or object is awaited and object-point snapping
    // is on.
    if ((GetToolInputHost().WaitingPointParam || app->pendingObject) && (world.snap.flags & SNAP_OBJECT_POINTS))
        DrawSnapPoints();
    if (app->pendingObject)
        DrawPlacementReference();
    if (dragMarksOn)
        DrawDragMarks();

    // The triad is built from viewXform as it was passed to DrawScene, after the scene is drawn.
    ComputeTriad(viewXform);
    BeginTriad();
    DrawTriad();
    EndTriad();
    // The picture is saved before the frame rate, overlays and toolbar are drawn, so it holds only
    // the scene and the triad.
    if (!tracking)
        display.SaveBuffer();
    if (host.demoPainting && host.demoView == window)
        DrawFrameRate(kglTimerNow() - start);
    if (inside && settings.preHighlighting)
        host.DrawOverlays(this);
    DrawToolbar();
    display.EndScene();
    // The swap's duration in ticks is kept in drawState.reserve.
    const uint32_t swapStart = kglTickCount();
    display.SwapBuffers();
    world.drawState.reserve = kglTickCount() - swapStart;

    const double elapsed = kglTimerNow() - start;
    // A line is written only when the display mode differs from the last one logged.
    if (settings.perfLog && mode != lastLoggedMode)
        LogRedraw(elapsed);
    // Once this view is painted, the active view is made current again.
    if (WndView3D* active = host.ActiveView(); active && active != this)
        display.SetCurrentView(active);
    // The rubber band is drawn in a scene and swap of its own, only when the display reports
    // QueryExtensionsDisabled(1).
    if (dragRectOn && display.QueryExtensionsDisabled(1)) {
        display.SetCurrentView(this);
        display.BeginScene();
        display.DrawDragRect(dragRect.left, dragRect.top, dragRect.right, dragRect.bottom);
        display.EndScene();
        display.SwapBuffers();
    }
}

// While a point is awaited: the candidates it may snap to, in the world's snap colour.
void WndView3D::DrawSnapPoints()
{
    const kglFastMesh<kglVector4>& points = world.snap.points;
    world.BeginHighlight(0);
    display.VertexColor(world.colors.color20);
    // One point primitive of exactly as many vertices as the snap mesh holds.
    display.BeginPrimitive(kglLX_Points, points.GetCount());
    for (const kglVector4& p : points)
        display.AddVertex3v(&p.x);
    display.EndPrimitive();
    world.EndHighlight();
}

// While a new object is being placed: its offset from the input reference as three lines along
// the work plane's axes, red, green and blue.
void WndView3D::DrawPlacementReference() { DrawAxisPath(GetToolInputHost().PointInputReference); }

void WndView3D::DrawAxisPath(const kglVector4& d)
{
    kglMatrix44 plane;
    if (kglModelingServer* server = kglGetApplication()->GetModelingServer())
        server->GetWorkPlane(&plane, 0);
    // The path is drawn in work-plane coordinates.
    display.MultMatrix(plane);
    // Lighting and depth test are turned off, so the lines show over the geometry.
    display.EnableService(kglLX_Lighting | kglLX_DepthTest, 0);
    // Six vertices make three segments. For d = (2, 3, 1): (0,0,0)-(2,0,0) red, (2,0,0)-(2,3,0)
    // green, (2,3,0)-(2,3,1) blue.
    display.BeginPrimitive(kglLX_Lines, 6);
    display.VertexColor3(1, 0, 0);
    display.AddVertex3(0, 0, 0);
    display.AddVertex3(float(d.x), 0, 0);
    display.VertexColor3(0, 1, 0);
    display.AddVertex3(float(d.x), 0, 0);
    display.AddVertex3(float(d.x), float(d.y), 0);
    display.VertexColor3(0, 0, 1);
    display.AddVertex3(float(d.x), float(d.y), 0);
    display.AddVertex3(float(d.x), float(d.y), float(d.z));
    display.EndPrimitive();
}

void WndView3D::DrawPointMarker(const kglVector4& local)
{
    // Nothing is drawn unless the view is attached, has a camera and becomes current.
    if (!attached || !camera || !display.SetCurrentView(this))
        return;
    display.BeginScene();
    world.DrawScene(camera, GetViewHost().ActiveTool(), nullptr, 1, uintptr_t(hdc), &viewXform);
    DrawAxisPath(local);
    display.FlushDrawing();
    display.EndScene();
    display.SwapBuffers();
}

// The rate as red text in the lower-left corner: rendered by GDI into a 1-bit bitmap whose rows
// are words, drawn with one bitmap call.
void WndView3D::DrawFrameRate(double elapsedMs)
{
    char text[64];
    // The small addend keeps a zero time from dividing by zero; 20 ms gives "50 frames/second".
    // The trailing spaces widen the bitmap.
    const int length = snprintf(text, sizeof text, "%.0f frames/second   ", 1000 / (elapsedMs + 0.0001));
    HDC dc = CreateCompatibleDC(hdc);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, length, &size);
    const int width = ViewFrameRateBitmapWidth(size.cx), height = size.cy;
    HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
    if (bitmap && width > 0 && height > 0) {
        const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        // Black background with white text, so set bits are the letters.
        PatBlt(dc, 0, 0, width, height, BLACKNESS);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        TextOutA(dc, 0, 0, text, length);
        // The bitmap is deselected before its bits are read.
        SelectObject(dc, oldBitmap);
        // Each row is width / 8 bytes, one bit per pixel.
        const size_t row = size_t(width) / 8;
        std::vector<uint8_t> bits(row * size_t(height));
        GetBitmapBits(bitmap, LONG(bits.size()), bits.data());
        // The row order is reversed. With height 13, rows 0 and 12 swap, then 1 and 11, and so on
        // to 5 and 7; row 6 stays.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(bits.begin() + top * row, bits.begin() + (top + 1) * row, bits.begin() + bottom * row);
        // With both matrices set to identity, (-1, -1) is the lower-left corner of the view.
        display.MatrixMode(kglLX_Projection);
        display.LoadIdentity();
        display.MatrixMode(kglLX_ModelView);
        display.LoadIdentity();
        display.VertexColor3(0.8f, 0, 0);
        display.DrawBitmap(-1, -1, unsigned(width), unsigned(height), bits.data(), 0, 0);
    }
    // The bitmap is freed even when its size was zero and nothing was drawn.
    if (bitmap)
        DeleteObject(bitmap);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
}

void WndView3D::LogRedraw(double elapsedMs)
{
    const int mode = DisplayMode();
    // The mode is logged by name when it has one, otherwise by number.
    if (const char16_t* name = ViewDisplayModeName(mode))
        kglPerfLogPrintf(u"Redraw %s: %f\n", name, elapsedMs);
    else
        kglPerfLogPrintf(u"Redraw Mode %d: %f\n", mode, elapsedMs);
    lastLoggedMode = mode;
}

// Static, so it can title any window for any camera. Missing camera data gives no environment path
// and no texture flag.
void WndView3D::UpdateTitle(HWND window, kglLeaf* camera)
{
    std::u16string title;
    if (!camera) {
        title = kglGetApplication()->LoadStringCopy(kEmptyViewText);
    } else {
        auto* data = reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
        const int mode = int(camera->SendKernel(LK_MSG_GET_DISPLAY_MODE));
        title = ViewTitleText(camera->name.GetBuffer(), data ? data->environmentPath.GetBuffer() : nullptr, mode,
                              data && data->environmentTexture);
    }
    SetWindowTextW(window, reinterpret_cast<const WCHAR*>(title.c_str()));
}

// WM_NCACTIVATE with TRUE draws the window as active.
void WndView3D::Activate() { SendMessageW(window, WM_NCACTIVATE, 1, 0); }

uint32_t WndView3D::GetInputState()
{
    ViewHost& host = GetViewHost();
    struct Key {
        int key;
        bool async;
        uint32_t bit;
    };
    // Shift and Ctrl are read asynchronously, the rest from the message-time key state.
    static constexpr Key keys[] = {
        {VK_LBUTTON, false, ViewInputLeft}, {VK_RBUTTON, false, ViewInputRight}, {VK_SHIFT, true, ViewInputShift},
        {VK_CONTROL, true, ViewInputCtrl},  {VK_MENU, false, ViewInputAlt},      {'Z', false, ViewInputZ},
        {'Y', false, ViewInputY},           {'X', false, ViewInputX},            {'E', false, ViewInputE},
    };
    uint32_t state = 0;
    for (const Key& k : keys)
        if ((k.async ? host.AsyncKeyState(k.key) : host.KeyState(k.key)) < 0)
            state |= k.bit;
    return state;
}
