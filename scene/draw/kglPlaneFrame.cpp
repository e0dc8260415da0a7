// The construction plane's frame and its extent around the scene.
#include "scene/draw/kglPlaneFrame.h"

void kglPlaneFrame::Set(const kglMatrix44* matrix, const kglBBox& sceneBox, bool useMatrix)
{
    kglVector4 points[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    if (useMatrix && matrix) matrix->TransformPointsInPlace(points, 3);
    origin = points[0];
    xAxis = points[1] - points[0];
    yAxis = points[2] - points[0];
    // The differences leave w at 0, so it is set back to 1 to match the header's defaults for the
    // axes.
    xAxis.w = yAxis.w = 1;

    box = sceneBox;
    box.AddPoint(origin);
    // The diagonal is taken after the origin joins the box, so an origin far from the scene widens
    // the plane's square.
    size = box.GetDiagonal();
    // The square's four corners at size times the axis sums; for example, size 10 with unit axes
    // in x and y gives (10,10), (-10,10), (-10,-10) and (10,-10). Each corner is a copy, so
    // scaling it changes no member.
    const kglVector4 corners[4] = {xAxis + yAxis, yAxis - xAxis, -xAxis - yAxis, xAxis - yAxis};
    for (kglVector4 corner : corners) {
        corner = corner * size;
        corner.w = 1;
        box.AddPoint(corner);
    }
}
