// WndView3D: a 3D view of the modelling window. It shows the world through one camera leaf,
// rendered offscreen by the display object; the finished frame comes back through the present
// target and is copied to the window with SetDIBitsToDevice. Over the scene it draws its
// toolbar and axis triad, and it moves its camera under the mouse, the wheel and the 3D mouse.
#pragma once

#include "KGL_Lorix/kglLorixTypes.h"
#include "KGL_Lorix/kglPresentTarget.h"
#include "UI/Views/calc/ViewNavigation.h"
#include "UI/Views/calc/ViewPickRay.h"
#include "UI/Views/calc/ViewPointDrag.h"
#include "UI/Views/calc/ViewToolbarLayout.h"
#include "UI/Views/calc/ViewTriad.h"
#include "UI/WindowLib/wlWindow.h"
#include "core/kglVector.h"
#include "scene/kglApplication.h"

class WndParam;
class kglHitRecord;
class kglImage;
class kglLorix;
class kglWorld;
class kglNode;
class WndView3D;
struct kglCameraData;

// Commands a view sends to the main frame, and the first of its camera menu's.
enum : UINT {
    kViewCmdZoomSelection = 40100,
    kViewCmdFinishInput = 40121,
    kViewCmdZoomAll = 40141,
    kViewCmdEditCamera = 40297,
    kViewCmdRightClick = 50003,
    kViewCmdEditObject = 50004,
    kViewCmdEditSubObject = 50005,
    kViewCmdToolBase = 11000,
    kViewCameraMenuFirst = 12000,
    kViewCameraMenuLast = 12999,
    // Sent by the application when Alt goes down or up: the pre-highlight is done again.
    kViewMsgRepick = 1124,
};

// The in-view toolbar: the button rectangles, images and marks of one view.
class View3DToolbar {
public:
    explicit View3DToolbar(WndView3D* owner);

    // The sub-image the button shows now.
    int GetButtonState(int button);
    // Lay out and draw one button; the running position moves on.
    void PlaceInRow(int button, ViewToolbarCursor& at, float opacity);
    void PlaceInColumn(int button, ViewToolbarCursor& at, float opacity);
    // The button containing the client point, the last of several; -1 none.
    int ButtonAt(int x, int y) const;

    wlRect buttonRect[kViewToolbarButtons] = {};
    kglImage* buttonImage[kViewToolbarButtons] = {};
    uint8_t buttonOn[kViewToolbarButtons] = {};
    uint8_t buttonHot[kViewToolbarButtons] = {};
    int hotButton = -1;
    WndView3D* owner;

private:
    void DrawButton(int button, const wlRect& r, float opacity);
};

// The drag record handed to a tool at the end of a point drag.
struct kglDragInfo {
    int32_t x = 0, y = 0;
    kglVector4* dragVector = nullptr;
    kglVector4 start{0, 0, 0, 1};
    kglLX_ViewXform viewXform;
};

class WndView3D : public wlWindow, public kglPresentTarget {
public:
    WndView3D(kglLorix& display, kglWorld& world);
    ~WndView3D() override;

    UINT GetClassStyle() override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC; }
    HCURSOR GetClassCursor() override { return nullptr; }
    INT_PTR GetClassBrush() override { return 0; }
    const WCHAR* GetClassName() override { return L"View3D"; }
    DWORD GetStyle() override { return 0x46010000; }
    DWORD GetExStyle() override { return WS_EX_STATICEDGE; }
    void OnPaintDone() override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    void GetClientSize(unsigned& width, unsigned& height) override;
    void Present(const uint8_t* bgra, unsigned width, unsigned height) override;

    // Created by the frame: a child of the model client window, 1 x 1 until laid out.
    void CreateIn(HWND client);
    static void UpdateTitle(HWND window, kglLeaf* camera);
    void Activate();
    uint32_t GetInputState();
    // The six-axis device's translation and rotation.
    void Navigate6D(const kglVector4& translation, const kglVector4& rotation);
    // Draws the scene at once with the path of a work-plane point from the work plane's origin
    // over it, as a digitizer arm moves the point; the next paint draws the view as usual.
    void DrawPointMarker(const kglVector4& local);

    // The toolbar.
    void DrawToolbar();
    bool ToolbarMouse(UINT msg, WPARAM wParam, LPARAM lParam);
    void ZebraMenu();
    void EnvironmentMenu();
    // The axis triad.
    void ComputeTriad(const kglLX_ViewXform& xform);
    void BeginTriad();
    void EndTriad();
    void DrawTriad();
    void BuildPlaneQuad(int axis, kglVector2 corners[4]);
    void DrawPlaneOutline(const kglVector2 corners[4]);
    void DrawPlaneFill(const kglVector2 corners[4], float alpha);
    // One frame of the triad's hover feedback over the saved picture: the lock sign (-2) or the
    // plane of an axis at the fade's alphas (0-2), or none (-1), with the toolbar.
    void DrawTriadHover(int hot, ViewTriadFade fade);
    void DrawLockSign();

    // Mouse input: the pick ray of a client point, the hits of the last pick handed to their
    // receiver (nonzero when taken; band 1 at the end of a rubber band), the object under a
    // point for object snapping (flip 1: y counted from the bottom), and a marker colour of the
    // settings (key "MarkerColor" or "CrossColor").
    void BuildPickRay(kglPickRay& ray, HWND hwnd, int x, int y, kglLeaf* camera);
    // The view transform of this view's camera, the display left with this view current.
    kglLX_ViewXform CameraXform();
    int HandleClickHits(uint32_t flags, int band);
    kglNode* FindHoverNode(wlPoint p, int flip);
    kglNode* UpdateHoverNode(wlPoint p);
    static kglVector4 LoadMarkerColor(const char16_t* key, int snapped);

    // The camera's kind (5 parallel, 6 perspective, 0 none) and data record.
    int CameraKind() const;
    kglCameraData* CameraData() const;
    int DisplayMode() const;
    kglLorix& Display() { return display; }

    View3DToolbar toolbar{this};
    wlRect modeBarRect = {}, navBarRect = {}, titleStripRect = {};
    uint8_t toolbarHot = 0;
    uint8_t leaveTracking = 0;
    uint8_t toolbarDown = 0;
    int triadAxis = 0;
    wlPoint hoverPoint = {};
    int ignoreMoves = 0;
    int clickConsumed = 0;
    int handleGrabbed = 0;
    int defaultToolStarted = 0;
    int altSelect = 0;
    int startEditTool = 0;
    kglNode* hoverNode = nullptr;
    int dragRectOn = 0;
    int bandToolOwned = 0;
    wlPoint bandCorner = {};
    wlRect dragRect = {};
    int zoomBoxOn = 0;
    int clickPending = 0, clickParam = 0, clickItem = 0;
    kglNode* clickNode = nullptr;
    kglCameraData* cameraData = nullptr;
    kglDragInfo dragInfo;
    kglVector4 triadPoint[4] = {};
    double triadLen2[3] = {};
    kglVector2 triadEnd2D[3] = {};
    wlPoint triadPixels[4] = {};
    kglLX_ViewXform triadXform;
    wlRect triadRect = {}, triadInnerRect = {};
    int triadHot = -1;
    kglVector4 dragVector = {}, dragDir = {};
    int navMode = 0;
    int navigating = 0;
    POINT navCursorScreen = {};
    ViewNavCopy nav;  // eye, up, side, target and scale at the start of the drag
    wlPoint lastPoint = {};
    int dragMoved = 0;
    int hideCursor = 0;
    int tracking = 0;
    int freeAxis = 0;
    ViewDragDepth dragDepth;
    // The last step of a running point drag, shown by the paint until the release.
    ViewDragResult dragMarks;
    int dragMarksOn = 0;
    // The camera leaf shown, null for an empty view; the list entry the shell knows it by.
    kglAppView appView;
    kglLeaf*& camera = appView.viewObject;
    HDC hdc = nullptr;
    kglLX_ViewXform viewXform;
    wlWindow* follower = nullptr;
    int redrawLevel = 0;
    // The 3D mouse's last motion (three translations, three rotations), for the control program.
    double motion[6] = {};

private:
    // Paint steps.
    void PaintEmpty(const RECT& client);
    void PaintScene(const RECT& client);
    void DrawSnapPoints();
    void DrawPlacementReference();
    // The path of a work-plane point from the origin along the work plane's axes.
    void DrawAxisPath(const kglVector4& d);
    // The running point drag's path, marker and crosshair.
    void DrawDragMarks();
    void DrawFrameRate(double elapsedMs);
    void LogRedraw(double elapsedMs);
    // Toolbar steps.
    void DrawToolbarPanels(const wlRect& client, const wlRect& label, float opacity);
    void RedrawToolbarOnly();
    bool ToolbarPress(UINT msg, wlPoint p);
    void SetCameraMode(int message, int value, bool displayMode);
    // Navigation.
    void StartNavigation(int mode, bool rightPress);
    void NavigateMove(wlPoint p, WPARAM flags);
    void EndNavigation();
    // At a release: the world's drag flag goes; true when the display mode drawn during the
    // drag was not the one it started with, which is put back.
    bool EndWorldNavigation();
    void OnRightDown(WPARAM wParam, LPARAM lParam);
    void OnWheel(WPARAM wParam, LPARAM lParam);
    void ZoomBoxMove(wlPoint p);
    void ZoomBoxEnd();
    // Repaints now, with the world's interactive drawing while a drag runs.
    void RepaintNow(bool interactive);
    void AfterCameraChange();
    // Window messages.
    void OnCreate();
    void OnNcActivate(WPARAM wParam);
    void OnNcLeftDown(WPARAM wParam, LPARAM lParam);
    void OnKey(WPARAM key, int state);
    // Mouse input (WndView3DInput.cpp, WndView3DClick.cpp).
    void OnLeftDown(uint32_t flags, wlPoint p);
    void OnMove(uint32_t flags, wlPoint p, bool redispatched);
    void OnRelease(UINT msg, uint32_t flags, wlPoint p);
    void OnDoubleClick(uint32_t flags);
    void OnRepick();
    // The axis triad under the hovering cursor of a perspective view: the lock sign or an axis
    // is highlighted (triadHot) for a click to choose the plane the drags keep to.
    void TrackTriad(wlPoint p);
    // The hover feedback over the saved picture (restored with the flags), when the option is on.
    void RedrawHoverFeedback(uint32_t restore);
    // The tooltip: hidden while the cursor moves, its timer restarted where the cursor rests;
    // when it fires over a hot toolbar button, the button's text shows below the cursor.
    void HideTooltip();
    void RestartTooltipTimer(wlPoint p);
    void OnTooltipTimer();
    void Redispatch(uint32_t flags, wlPoint p);
    void SendRay(uint32_t code, wlPoint p);
    void StartBand(bool askTool);
    void MoveBand(wlPoint p);
    void EndBand(uint32_t flags);
    void DragStep(uint32_t flags, wlPoint p);
    // The press that gives a waiting point control its point, and the release that commits it.
    void PressPointInput(WndParam& control, uint32_t flags, wlPoint p);
    void CommitPointInput(WndParam& control);
    // A single input that the press itself ended, as one undo step with the input of its
    // linked parameter begun again.
    void EndPressInput(WndParam& control);
    // The parameter a finished input links to (-1 none) is emptied and asked again.
    void RestartLinkedInput(int32_t linked);
    int ClickObject(const kglHitRecord& hit, uint32_t flags);
    int ClickHandle(const kglHitRecord& hit, int op);
    int ClickNothing(uint32_t flags);
    int FeedObjectControl(WndParam& control);
    int BandSelect(uint32_t flags);
    void MakeActiveViewCurrent();
    // The world point under a client point at a depth (0 near, 1 far).
    kglVector4 Unproject(const kglLX_ViewXform& xform, double x, double y, double depth);
    // The camera's eye and target through its global matrix.
    void CameraLine(kglVector4& eye, kglVector4& target);

    // The camera menu at a window point; false when nothing was chosen.
    bool CameraMenu(wlPoint p);
    bool OnMouse(UINT msg, WPARAM wParam, LPARAM lParam);

    kglLorix& display;
    kglWorld& world;
    HDC paintDC = nullptr;
    int attached = 0;
    int lastLoggedMode = -2;
    // The drag's screen size and its summed motion since the right press.
    SIZE screen = {};
    wlPoint summed = {};
};
