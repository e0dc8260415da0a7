// The 3D view fixture of the views' Wine tests: a frame that keeps its commands, an application
// that gives the desktop's answers the test sets, and views over a world in a host window.
#pragma once

#include "UI/testing/wine_gtest.h"
#include <string>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/tests/ViewsTestSupport.h"
#include "scene/history/kglModelingTool.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglMTMessage.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"

namespace view3dtest {

enum : int { kParallelCamera = 0, kPerspectiveCamera = 1 };

// The frame: it keeps the commands that reach it.
class ViewTestFrame : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"viewTestFrame"; }
    // A borderless popup.
    DWORD GetStyle() override { return WS_POPUP; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Every WM_COMMAND is kept with its wParam and lParam before the default handling runs.
        if (msg == WM_COMMAND)
            commands.push_back({wParam, lParam});
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> commands;
};

// The application with the desktop's answers set by the test.
class ViewTestApp final : public kglApplication, public ToolInputHost, public ViewHost {
public:
    // Registers itself as the global application for its lifetime and clears that on destruction.
    // Copying is deleted so no second object can clear the registration.
    ViewTestApp() { kglSetApplication(this); }
    ~ViewTestApp() { kglSetApplication(nullptr); }
    ViewTestApp(const ViewTestApp&) = delete;
    ViewTestApp& operator=(const ViewTestApp&) = delete;

    WndView3D* ActiveView() override { return ViewHost::ActiveView(); }
    const char16_t* LoadStringCopy(uint32_t id) override
    {
        // Two ids have texts; every other id gives an empty string, not null.
        return id == 1326 ? u"No camera" : id == 3001 ? u"Shaded" : u"";
    }
    HWND TooltipWindow() override { return tooltip; }
    ViewSettings Settings() override { return settings; }
    // A key set in keys reads as down through the high bit 0x8000. Looking up a key that was never
    // set adds it as false. The asynchronous state reads the same map.
    SHORT KeyState(int key) override { return keys[key] ? SHORT(0x8000) : 0; }
    SHORT AsyncKeyState(int key) override { return KeyState(key); }
    // The cursor is in screen pixels and starts at (-1000, -1000), far from any view.
    BOOL CursorPos(POINT* p) override
    {
        *p = cursor;
        return TRUE;
    }
    BOOL MoveCursor(int x, int y) override
    {
        cursor = {x, y};
        return TRUE;
    }
    SIZE ScreenSize() override { return screen; }
    UINT TrackMenu(HMENU menu, UINT, int, int, HWND) override
    {
        // Keeps the IDs of the menu's items, counts the menu, and notes which window holds the
        // capture while it is open. It then returns the choice the test set.
        menuItems.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            menuItems.push_back(GetMenuItemID(menu, i));
        ++menus;
        captureInMenu = GetCapture();
        return menuChoice;
    }
    HWND FrameWindow() override { return frame.window; }
    kglModelingTool* EditTool() override { return editTool; }
    kglModelingTool* ActiveTool() override { return activeTool; }
    void WriteCameraRecord(int code, WndView3D*) override { records.push_back(code); }
    void WriteViewEvent(int code, WndView3D*, uint32_t, POINT) override { records.push_back(code); }
    void SetModified() override { ++modified; }
    intptr_t SendToTool(uint32_t code, intptr_t a, intptr_t b) override
    {
        // Forwarded only while a tool is active; otherwise it returns 0.
        return activeTool ? activeTool->Send(code, a, b) : 0;
    }
    int SetPickedValue(int index, int value, int op, int flags, intptr_t extra) override
    {
        // A nonzero extra is read as a pointer to a kglVector4 and copied; a zero extra gives the
        // zero vector.
        picked.push_back({index, value, op, flags, extra ? *reinterpret_cast<const kglVector4*>(extra) : kglVector4{}});
        return pickedAnswer;
    }
    // The selection as the shell keeps it: flag 1 toggles, 0x80 adds, else the node alone.
    void SetCurrentNode(kglNode* node, int flags) override
    {
        currentCalls.push_back({node, flags});
        // Flags with bit 0x01, 0x40 or 0x80 keep the selection; any other flags first clear every
        // selected node. With flags 0, an unselected node becomes the only selection. With flags
        // 1, a selected node is removed.
        if (!(flags & 0x41) && !(flags & 0x80)) {
            for (uint32_t i = 0; i < selection.GetCount(); ++i)
                selection[i]->flags &= ~NODE_FLAG_SELECTED;
            selection.Clear();
        }
        // A null node only clears the selection when the flags allow it, and leaves currentNode as
        // it was.
        if (!node)
            return;
        const bool selected = node->flags & NODE_FLAG_SELECTED;
        // A selected node without bit 1 stays selected and is not appended a second time.
        if (selected && (flags & 1)) {
            node->flags &= ~NODE_FLAG_SELECTED;
            selection.FindAndRemove(node, 0);
        } else if (!selected) {
            node->flags |= NODE_FLAG_SELECTED;
            selection.Append(node);
        }
        currentNode = node;
    }
    void StartNextDefaultTool() override
    {
        // Counts the call, then runs the test's hook if one is set.
        ++defaultTools;
        if (onDefaultTool)
            onDefaultTool();
    }
    void EndTool() override { ++toolsEnded; }
    void StartEditTool() override { ++editToolStarts; }
    void ForgetToolFromHistory() override { ++historyForgotten; }
    void RefreshConsole() override { ++consoleRefreshes; }
    // Takes the first hit, or null when there are none.
    kglHitRecord* ChooseHit(kglHitRecord* hits, int count) override { return count > 0 ? hits : nullptr; }
    bool ParallelViewsLinked() override { return linked; }
    // A real pick of the world in the box while one is given; the hits stay until the next.
    void PreHighlight(WndView3D* view, const RECT& box, int flags, int) override
    {
        highlights.push_back(flags);
        // The flags are recorded even when no pick is made.
        if (!pickWorld || !view->camera)
            return;
        RECT c;
        GetClientRect(view->window, &c);
        // A box collapsed to a line or a point is widened to 1 pixel, and the pick is centred on
        // the box.
        const int w = std::max<int>(1, box.right - box.left), h = std::max<int>(1, box.bottom - box.top);
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        view->Display().SetCurrentView(view);
        hitWords.assign(4096, 0);
        // The pick's y is measured from the client area's bottom, so cy is flipped. hitWords is a
        // 4096-word buffer zeroed before each pick.
        const int n = pickWorld->Pick(view->camera, nullptr, cx, c.bottom - cy, w, h, hitWords.data(),
                                  uint32_t(hitWords.size()), 0, activeTool, &pickXform);
        hitRecords.clear();
        const uint32_t* at = hitWords.data();
        // Each hit takes 3 words plus as many as its first word says: after a hit whose first word
        // is 2, the next hit starts 5 words on.
        for (int i = 0; i < n; ++i) {
            hitRecords.emplace_back(at, view->Display());
            at += 3 + at[0];
        }
        // lastHits points into hitRecords and stays valid only until the next pick clears that
        // vector.
        lastHits = hitRecords.empty() ? nullptr : hitRecords.data();
        lastHitCount = int32_t(hitRecords.size());
        pickCentre[0] = cx;
        pickCentre[1] = cy;
    }

    struct Picked {
        int index, value, op, flags;
        kglVector4 point;
    };
    std::vector<Picked> picked;
    // The value SetPickedValue returns.
    int pickedAnswer = 0;
    int defaultTools = 0;
    std::function<void()> onDefaultTool;  // what the started default tool does on the page
    int toolsEnded = 0;
    int editToolStarts = 0;
    int historyForgotten = 0;
    int consoleRefreshes = 0;
    std::vector<std::pair<kglNode*, int>> currentCalls;
    std::vector<int> highlights;
    kglWorld* pickWorld = nullptr;  // picks while set
    std::vector<uint32_t> hitWords;
    std::vector<kglHitRecord> hitRecords;

    ViewSettings settings;
    std::map<int, bool> keys;
    POINT cursor = {-1000, -1000};
    HWND tooltip = nullptr;
    // A 1600 x 800 screen.
    SIZE screen = {1600, 800};
    UINT menuChoice = 0;
    int menus = 0;
    std::vector<UINT> menuItems;
    HWND captureInMenu = nullptr;
    ViewTestFrame frame;
    kglModelingTool* editTool = nullptr;
    kglModelingTool* activeTool = nullptr;
    std::vector<int> records;
    int modified = 0;
    bool linked = false;  // the parallel views follow one another
};

class View3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leaf kinds are registered, and the engine opened and installed, before any view or
        // camera is made.
        kglInitTestLeafKinds();
        ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
        kglSetLorix(&lorix);
        app.frame.CreateTopLevel(wlTestModule(), L"frame");
        host.CreateTopLevel(wlTestModule(), L"views");
        // Wide enough for two 640-pixel views side by side.
        SetWindowPos(host.window, nullptr, 0, 0, 1400, 600, SWP_NOZORDER);
        view = AddView(640, 480);
    }
    void TearDown() override
    {
        // The views go first because each was built on the engine, which is then uninstalled and
        // closed.
        views.clear();
        kglSetLorix(nullptr);
        lorix.Close();
    }

    // A view whose client area is width x height at the host's top left.
    WndView3D* AddView(int width, int height, int x = 0)
    {
        views.push_back(std::make_unique<WndView3D>(lorix, world));
        WndView3D* v = views.back().get();
        v->CreateIn(host.window);
        app.views.Append(&v->appView);
        RECT frameRect = {0, 0, width, height};
        // AdjustWindowRectEx grows the rectangle by the window frame, so the client area comes out
        // exactly width x height. SWP_NOACTIVATE leaves activation where it is.
        AdjustWindowRectEx(&frameRect, v->GetStyle(), FALSE, v->GetExStyle());
        SetWindowPos(v->window, nullptr, x, 0, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top,
                     SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        return v;
    }
    kglLeaf* AddCamera(int index, kglVector4 eye, kglVector4 up, double zoom)
    {
        kglLeaf* leaf = kglNewLeafByIndex(index);
        // The leaf is added to the world's root before its camera data is set and before it is
        // listed with the application.
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
        kglCameraData& d = Data(leaf);
        d.eye = eye;
        d.target = {0, 0, 0};
        d.up = up;
        d.zoom = zoom;
        app.cameras.Append(leaf);
        return leaf;
    }
    static kglCameraData& Data(kglLeaf* leaf)
    {
        // The pointer the kernel returns for LK_MSG_GET_DATA is read as camera data, so this is
        // meant only for camera leaves.
        return *reinterpret_cast<kglCameraData*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    static kglTestKernel& Kernel(kglLeaf* leaf) { return *static_cast<kglTestKernel*>(leaf->kernel); }
    void Show(WndView3D* v, kglLeaf* camera)
    {
        v->camera = camera;
        // UpdateWindow paints at once, so pixels can be read straight afterwards.
        Repaint(v);
    }
    static void Repaint(WndView3D* v)
    {
        InvalidateRect(v->window, nullptr, FALSE);
        UpdateWindow(v->window);
    }
    // Reads from the view's own device context.
    static COLORREF Pixel(WndView3D* v, int x, int y) { return GetPixel(v->hdc, x, y); }
    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
    // The cursor where the test puts the mouse, in screen pixels.
    void PointAt(WndView3D* v, int x, int y)
    {
        POINT p = {x, y};
        // The application's cursor is in screen pixels, so the client position is converted.
        ClientToScreen(v->window, &p);
        app.cursor = p;
    }
    static wlPoint Centre(const wlRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // A right-button drag by (dx, dy) in one move, with the keys held.
    void RightDrag(WndView3D* v, int x, int y, int dx, int dy, std::initializer_list<int> held = {})
    {
        // The keys are set before the messages because the view reads them through KeyState while
        // handling them. The right button reads as up before WM_RBUTTONUP arrives.
        for (int k : held)
            app.keys[k] = true;
        app.keys[VK_RBUTTON] = true;
        PointAt(v, x, y);
        SendMessageW(v->window, WM_RBUTTONDOWN, MK_RBUTTON, At(x, y));
        PointAt(v, x + dx, y + dy);
        SendMessageW(v->window, WM_MOUSEMOVE, MK_RBUTTON, At(x + dx, y + dy));
        app.keys[VK_RBUTTON] = false;
        SendMessageW(v->window, WM_RBUTTONUP, 0, At(x + dx, y + dy));
        // The move Windows makes once the cursor is back where the drag left it.
        SendMessageW(v->window, WM_MOUSEMOVE, 0, At(x + dx, y + dy));
        for (int k : held)
            app.keys[k] = false;
    }
    void Wheel(WndView3D* v, int x, int y, int delta)
    {
        POINT p = {x, y};
        ClientToScreen(v->window, &p);
        // As Windows sends it, the wheel message carries screen coordinates and the delta in the
        // high word of wParam.
        SendMessageW(v->window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(p.x, p.y));
    }

    ViewTestApp app;
    kglLorix lorix;
    kglWorld world;
    ViewsTestHost host;
    std::vector<std::unique_ptr<WndView3D>> views;
    WndView3D* view = nullptr;
};

inline void ExpectNear(const kglVector4& expected, const kglVector4& actual)
{
    // Within 1e-9 on x, y and z; w is not compared.
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
    EXPECT_NEAR(expected.z, actual.z, 1e-9);
}


}  // namespace view3dtest
