// The window base: class registration per module, binding at WM_NCCREATE, paint routing, the
// base handler's control colours, the gradient and placement helpers.
#include "UI/WindowLib/tests/wlTestSupport.h"

#include <commctrl.h>
#include <algorithm>
#include <vector>

#include "UI/WindowLib/calc/wlGradientCalc.h"
#include "UI/WindowLib/wlWindow.h"
#include "core/tests/kglVtableSlot.h"

namespace {

// Style can be set before Create. DefProc logs every message it receives and counts WM_DESTROY
// through destroyed. OnPaint and OnPaintDone record 'p' and 'd' in order, with each painted
// rectangle.
class Probe : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"wlTestProbe"; }
    DWORD GetStyle() override { return style; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(msg);
        if (destroyed && msg == WM_DESTROY) ++*destroyed;
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    void OnPaint(HDC, const RECT* rect) override {
        paints.push_back(*rect);
        order.push_back('p');
    }
    void OnPaintDone() override { order.push_back('d'); }
    DWORD style = WS_OVERLAPPEDWINDOW;
    std::vector<UINT> seen;
    std::vector<RECT> paints;
    std::string order;
    int* destroyed = nullptr;
};

TEST(wlWindowClass, OperationsInTableOrder) {
    // Pins the order of wlWindow's virtual functions. Adding or reordering one moves these slot
    // numbers and fails here.
    EXPECT_EQ(kglVtableSlot(&wlWindow::WndProc), 0u);
    EXPECT_EQ(kglVtableSlot(&wlWindow::GetExStyle), 8u);
    EXPECT_EQ(kglVtableSlot(&wlWindow::OnPaintDone), 11u);
    // The destructor takes two entries (complete and deleting).
    EXPECT_EQ(kglVtableSlot(&wlWindow::Create), 14u);
    EXPECT_EQ(kglVtableSlot(&wlWindow::DefProc), 19u);
}

TEST(wlWindowClass, RegisteredOncePerModule) {
    Probe one, two;
    // A null module is refused with 0. A second object registering in the same module still gets
    // 1, even though the class already exists there.
    EXPECT_EQ(one.RegisterClass(nullptr), 0);
    EXPECT_EQ(one.RegisterClass(wlTestModule()), 1);
    WNDCLASSW wc;
    ASSERT_TRUE(GetClassInfoW(wlTestModule(), L"wlTestProbe", &wc));
    EXPECT_EQ(wc.lpfnWndProc, wlSharedWndProc);
    EXPECT_EQ(wc.style, UINT(CS_VREDRAW | CS_HREDRAW));
    EXPECT_EQ(two.RegisterClass(wlTestModule()), 1);

    HMODULE other = LoadLibraryW(L"wl_testres.dll.so");
    ASSERT_TRUE(other);
    // Classes are kept per module, so a freshly loaded module has none until RegisterClass runs
    // for it.
    EXPECT_FALSE(GetClassInfoW(other, L"wlTestProbe", &wc));
    EXPECT_EQ(two.RegisterClass(other), 1);
    EXPECT_TRUE(GetClassInfoW(other, L"wlTestProbe", &wc));
    // The class is unregistered before FreeLibrary so it does not outlive the module that holds
    // it.
    UnregisterClassW(L"wlTestProbe", other);
    FreeLibrary(other);
}

TEST(wlWindowBinding, BoundFromNcCreateToNcDestroy) {
    Probe p;
    // Both calls pass a null module and fail without a window.
    EXPECT_EQ(p.Create(nullptr, L"t", 0, 0, 100, 100, nullptr, nullptr), nullptr);
    EXPECT_EQ(p.CreateTopLevel(nullptr, L"t"), nullptr);
    HWND w = p.CreateTopLevel(wlTestModule(), L"t");
    ASSERT_TRUE(w);
    EXPECT_EQ(p.window, w);
    EXPECT_EQ(wlWindowFromHandle(w), &p);
    // WM_GETMINMAXINFO comes before WM_NCCREATE and is not seen.
    ASSERT_FALSE(p.seen.empty());
    EXPECT_EQ(p.seen[0], UINT(WM_NCCREATE));
    EXPECT_NE(std::find(p.seen.begin(), p.seen.end(), UINT(WM_CREATE)), p.seen.end());
    EXPECT_EQ(p.GetInstance(), wlTestModule());

    HWND button =
        CreateWindowW(L"button", L"b", WS_CHILD, 0, 0, 10, 10, w, nullptr, wlTestModule(), nullptr);
    // Only windows made through wlWindow map back to an object; a plain button and a null handle
    // give null.
    EXPECT_EQ(wlWindowFromHandle(button), nullptr);
    EXPECT_EQ(wlWindowFromHandle(nullptr), nullptr);

    Probe child;
    child.style = WS_CHILD;
    HWND c = child.CreateChild(w);
    ASSERT_TRUE(c);
    EXPECT_EQ(child.GetInstance(), wlTestModule());
    EXPECT_EQ(GetParent(c), w);
    // SetId returns the previous id of 0. The id is stored in full, including bits above 32.
    EXPECT_EQ(child.SetId(0x1234567890LL), 0);
    EXPECT_EQ(GetWindowLongPtrW(c, GWLP_ID), 0x1234567890LL);
    // SetStyle returns the previous style and applies the new one at once, so the window becomes
    // disabled.
    EXPECT_EQ(child.SetStyle(WS_CHILD | WS_DISABLED), LONG(WS_CHILD));
    EXPECT_FALSE(IsWindowEnabled(c));
    child.SetExStyle(WS_EX_TRANSPARENT);
    EXPECT_EQ(GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_TRANSPARENT, WS_EX_TRANSPARENT);

    Probe owned;
    owned.style = WS_POPUP;
    ASSERT_TRUE(owned.Create(w, nullptr, 0, 0, 10, 10, nullptr, nullptr));
    // A popup created with a parent window gets that window as its owner.
    EXPECT_EQ(owned.GetOwner(), w);

    DestroyWindow(w);
    // Destroying the top-level window also destroys its child, and both objects drop their
    // handles.
    EXPECT_EQ(p.window, nullptr);
    EXPECT_EQ(child.window, nullptr);
    // The object outlives its window and can make another.
    EXPECT_TRUE(p.CreateTopLevel(wlTestModule(), L"again"));
}

TEST(wlWindowBinding, DeletingTheObjectDestroysTheWindowWithBaseBehaviour) {
    int destroyed = 0;
    auto* p = new Probe;
    p->destroyed = &destroyed;
    HWND w = p->CreateTopLevel(wlTestModule(), L"t");
    ASSERT_TRUE(w);
    delete p;
    EXPECT_FALSE(IsWindow(w));
    // The window is destroyed by the base destructor, after the Probe part is gone, so
    // Probe::DefProc never sees WM_DESTROY.
    EXPECT_EQ(destroyed, 0);  // the derived handler is gone by then
}

TEST(wlWindowPaint, PrintClientAndPaintRouting) {
    Probe p;
    p.style = WS_POPUP;
    HWND w = p.Create(nullptr, nullptr, 10, 10, 120, 80, nullptr, wlTestModule());
    ASSERT_TRUE(w);
    wlTestDib dib(120, 80);
    // With PRF_CHECKVISIBLE, a hidden window does not paint, and without PRF_CLIENT nothing
    // paints. A print with both flags calls OnPaint once with the full 120 x 80 client rectangle,
    // and never calls OnPaintDone.
    SendMessageW(w, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT | PRF_CHECKVISIBLE);
    EXPECT_TRUE(p.paints.empty());  // hidden
    ShowWindow(w, SW_SHOWNA);
    p.paints.clear();
    p.order.clear();
    SendMessageW(w, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CHECKVISIBLE);
    EXPECT_TRUE(p.paints.empty());  // no PRF_CLIENT
    SendMessageW(w, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT | PRF_CHECKVISIBLE);
    ASSERT_EQ(p.paints.size(), 1u);
    EXPECT_EQ(p.paints[0].right, 120);
    EXPECT_EQ(p.paints[0].bottom, 80);
    EXPECT_EQ(p.order, "p");

    // Flushes the paint left by ShowWindow, so the next update covers only the invalidated 5..20
    // square.
    UpdateWindow(w);
    p.order.clear();
    RECT part = {5, 5, 20, 20};
    InvalidateRect(w, &part, FALSE);
    UpdateWindow(w);
    // A real paint calls OnPaint with the update rectangle and then OnPaintDone. WM_PAINT itself
    // never reaches DefProc.
    EXPECT_EQ(p.order, "pd");
    EXPECT_EQ(p.paints.back().right, 20);
    for (UINT m : p.seen) EXPECT_NE(m, UINT(WM_PAINT));
}

class wlControlColours : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
        // ICC_BAR_CLASSES registers the trackbar class used below.
        InitCommonControlsEx(&icc);
        frame.style = WS_POPUP | WS_VISIBLE;
        ASSERT_TRUE(frame.Create(nullptr, nullptr, 0, 0, 400, 300, nullptr, wlTestModule()));
    }
    HWND Child(const WCHAR* cls, DWORD style, int y) {
        return CreateWindowW(cls, L"", WS_CHILD | WS_VISIBLE | style, 0, y, 100, 20, frame.window,
                             nullptr, wlTestModule(), nullptr);
    }
    LRESULT Colour(UINT msg, HWND control, wlTestDib& dib) {
        return SendMessageW(frame.window, msg, WPARAM(dib.dc), LPARAM(control));
    }
    Probe frame;
};

// For a check box and a read-only edit, the frame fills the control's DC with its gradient slice,
// sets transparent text background and returns NULL_BRUSH. A radio button and a static label get
// NULL_BRUSH with nothing drawn, and a trackbar gets some other brush.
TEST_F(wlControlColours, CheckBoxAndEditGetTheGradientOthersOnlyANullBrush) {
    const LRESULT nullBrush = LRESULT(GetStockObject(NULL_BRUSH));
    wlTestDib dib(100, 20, 0x123456);
    EXPECT_EQ(Colour(WM_CTLCOLORBTN, Child(L"button", BS_AUTOCHECKBOX, 0), dib), nullBrush);
    EXPECT_EQ(GetBkMode(dib.dc), TRANSPARENT);
    uint32_t top = dib.At(0, 0);
    EXPECT_NEAR(wlTestDib::Red(top), 251, 1);
    EXPECT_NEAR(wlTestDib::Green(top), 253, 1);
    EXPECT_NEAR(wlTestDib::Blue(top), 252, 1);

    wlTestDib radio(100, 20, 0x123456);
    EXPECT_EQ(Colour(WM_CTLCOLORBTN, Child(L"button", BS_AUTORADIOBUTTON, 40), radio), nullBrush);
    EXPECT_EQ(radio.Count(0x123456), 100 * 20);
    EXPECT_EQ(GetBkMode(radio.dc), TRANSPARENT);

    wlTestDib label(100, 20, 0x123456);
    EXPECT_EQ(Colour(WM_CTLCOLORSTATIC, Child(L"static", 0, 60), label), nullBrush);
    EXPECT_EQ(label.Count(0x123456), 100 * 20);

    // An edit lower down gets its own slice: darker than the top.
    wlTestDib edit(100, 20, 0x123456);
    EXPECT_EQ(Colour(WM_CTLCOLORSTATIC, Child(L"edit", ES_READONLY, 150), edit), nullBrush);
    // The edit sits 150 pixels down, so its slice starts well below the top red of 251.
    EXPECT_LT(wlTestDib::Red(edit.At(0, 0)), 251 - 40);

    wlTestDib track(100, 20, 0x123456);
    EXPECT_NE(Colour(WM_CTLCOLORSTATIC, Child(TRACKBAR_CLASSW, 0, 200), track), nullBrush);
}

// The gradient runs over the top-level window's 300-pixel client height, from red 251 down to 153.
// The child's y = 0 lies at frame y = 100: 251 - 100 * 98 / 300 ≈ 218.3. Its y = 250 lies at 350,
// past the bottom, so it is clamped to 153. A popup uses its owner's gradient, and a window with
// no client height gets the top colour.
TEST_F(wlControlColours, GradientHeightsAreTheTopLevelWindows) {
    Probe child;
    child.style = WS_CHILD | WS_VISIBLE;
    ASSERT_TRUE(child.Create(frame.window, nullptr, 0, 100, 50, 300, nullptr, nullptr));
    int y1 = 0, y2 = 250;
    double c1[3], c2[3];
    wlGetGradientColors(child.window, &y1, &y2, c1, c2);
    EXPECT_NEAR(c1[0], (251 + 100 * (153 - 251) / 300.0) / 255, 1e-9);
    EXPECT_NEAR(c2[0], 153 / 255.0, 1e-9);  // below the frame's client area: clamped

    // A popup's gradient is its owner's.
    Probe popup;
    popup.style = WS_POPUP;
    ASSERT_TRUE(popup.Create(frame.window, nullptr, 0, 150, 50, 50, nullptr, nullptr));
    y1 = 0;
    wlGetGradientColors(popup.window, &y1, &y1, c1, c2);
    EXPECT_NEAR(c1[0], (251 + 150 * (153 - 251) / 300.0) / 255, 1e-9);

    // A window without client height has the top colour.
    Probe flat;
    flat.style = WS_POPUP;
    ASSERT_TRUE(flat.Create(nullptr, nullptr, 0, 0, 50, 0, nullptr, wlTestModule()));
    y2 = 10;
    wlGetGradientColors(flat.window, &y1, &y2, c1, c2);
    EXPECT_DOUBLE_EQ(c2[0], 251 / 255.0);

    wlTestDib dib(50, 300);
    wlFillGradient(frame.window, dib.dc, nullptr);
    EXPECT_NEAR(wlTestDib::Red(dib.At(10, 0)), 251, 1);
    EXPECT_NEAR(wlTestDib::Red(dib.At(10, 299)), 153, 1);
    // Halfway down, blue lies midway between the top value of 252 and the bottom value of 206.
    EXPECT_NEAR(wlTestDib::Blue(dib.At(10, 150)), (252 + 206) / 2, 2);
}

TEST_F(wlControlColours, Placement) {
    HWND c = Child(L"static", 0, 0);
    // Takes left, top, right and bottom in parent client coordinates.
    wlSetWindowRect(c, wlRect(10, 20, 60, 45));
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, frame.window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 45);
    EXPECT_TRUE(wlSetWindowPosLTRB(c, 1, 2, 3, 4));
    GetWindowRect(c, &r);
    // wlSetWindowPosLTRB also takes right and bottom, so 1..3 gives a width of 2.
    EXPECT_EQ(r.right - r.left, 2);
}

TEST_F(wlControlColours, OriginExtentAndZOrderEachChangeOnlyTheirPart) {
    HWND a = Child(L"static", 0, 0), b = Child(L"static", 0, 0);
    wlSetWindowRect(a, wlRect(10, 20, 60, 45));
    // Moving the origin keeps the 50 x 25 size, and changing the extent keeps the origin.
    EXPECT_TRUE(wlSetWindowOrigin(a, 30, 40));
    EXPECT_EQ(wlGetWindowRect(a, frame.window), wlRect(30, 40, 80, 65));
    EXPECT_TRUE(wlSetWindowExtent(a, 7, 9));
    EXPECT_EQ(wlGetWindowRect(a, frame.window), wlRect(30, 40, 37, 49));

    // Puts a directly below b in z-order. Swapping the pair reverses it and leaves the rectangle
    // untouched.
    EXPECT_TRUE(wlSetWindowAfter(a, b));
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_TRUE(wlSetWindowAfter(b, a));
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(wlGetWindowRect(a, frame.window), wlRect(30, 40, 37, 49));

    wlTestDib dib(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = wlSelectObject(dib.dc, pen);
    EXPECT_EQ(GetCurrentObject(dib.dc, OBJ_PEN), pen);
    // Returns the previously selected object, the same way SelectObject does.
    EXPECT_EQ(wlSelectObject(dib.dc, old), pen);
    DeleteObject(pen);
}

}  // namespace
