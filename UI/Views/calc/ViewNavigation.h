// Camera arithmetic of the 3D views: the steps of a mouse navigation drag, the wheel, the zoom
// box and the six-axis device, each acting on a camera's data record (eye, target, up, zoom).
#pragma once

#include "UI/WindowLib/calc/wlGeometry.h"
#include "core/kglVector.h"
#include "scene/kglCameraData.h"

// The navigation modes of the view toolbar's buttons 7 to 11.
enum ViewNavMode : int { ViewNavNone = 0, ViewNavOrbit = 1, ViewNavDolly = 2, ViewNavZoom = 3, ViewNavDollyZoom = 4, ViewNavPan = 5 };

// The camera as it was when the drag started (or after its last step).
struct ViewNavCopy {
    kglVector4 eye, up, side, target;
    double scale = 0;
};

// The copy of a camera; side = up x (eye - target).
ViewNavCopy ViewNavCopyOf(const kglCameraData& camera);

// The world axis a view mostly looks along (0 x, 1 y, 2 z) and the two others in increasing
// order; on ties the later axis wins.
int ViewDominantAxis(const kglVector4& direction);
void ViewPanAxes(int viewAxis, int& horizontal, int& vertical);

// The mode a right-button drag uses at this move, from the Ctrl and Shift keys.
int ViewRightDragMode(bool perspective, bool ctrl, bool shift);

// One drag step of the mode: (dx, dy) the move's motion in pixels, screen the screen size,
// client the view's client size. Writes the camera from the copy; false (nothing written) for a
// mode the camera kind does not have or a zoom of 0 or below where the step divides by it.
bool ViewNavigateStep(int mode, bool perspective, const ViewNavCopy& copy, double dx, double dy, int screenWidth,
                      int screenHeight, int clientWidth, int clientHeight, kglCameraData& camera);

// The wheel's factor for a delta in units of 120 per notch; 0 for a delta of 0 (nothing to do).
double ViewWheelFactor(int delta, bool reverse);
// One wheel step at the client point (x, y): the point under the cursor stays where it is.
// False when the factor is 0 or the zoom is 0 or below.
bool ViewWheelStep(bool perspective, double factor, int x, int y, int clientWidth, int clientHeight,
                   kglCameraData& camera);

// The end of a zoom box of a perspective camera: the box (client pixels) is turned to the view
// centre and the eye comes closer. False for a box of 8 pixels or less or a zoom of 0 or below.
bool ViewZoomBoxPerspective(const wlRect& box, int clientWidth, int clientHeight, kglCameraData& camera);
// The same for a parallel camera, given the box's corners a, b and the client centre c
// unprojected to the world.
void ViewZoomBoxParallel(const kglVector4& a, const kglVector4& b, const kglVector4& c, kglCameraData& camera);
// A zoom box is big enough to act on.
bool ViewZoomBoxActs(const wlRect& box);

// The six-axis device: translation t and rotation r as the frame hands them. The eye moves with
// its target; a perspective camera also turns about its target and stays upright.
void ViewNavigate6DParallel(const kglVector4& t, kglCameraData& camera);
void ViewNavigate6DPerspective(const kglVector4& t, const kglVector4& r, kglCameraData& camera);
