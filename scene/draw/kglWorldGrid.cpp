// The world's construction grid on a plane: its four levels, finest last, each on its own
// raster offset plane so coarser lines stay on top.
#include "scene/kglWorld.h"

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglGrid.h"

void kglWorld::DrawPlaneGrid(kglLorix& display, const kglVector4& origin, const kglVector4& xAxis,
                             const kglVector4& yAxis, double x0, double y0, double x1, double y1)
{
    // The view transform and its volume in plane coordinates, read before the plane's frame
    // joins the display matrix.
    kglMatrix44 plane;
    plane.PlaceFrame(origin, xAxis, yAxis);
    kglLX_ViewXform xform;
    display.GetViewXform(xform);
    xform.combined.PreMultiply(plane);
    kglFrustum volume;
    volume.SetFromMatrix(xform.combined);

    display.PushMatrix();
    display.MultMatrix(plane);

    display.PushAndEnableService(kglLX_Lighting, 0);
    for (int level = kglSnap::kglGridLevels - 1; level >= 0; level--) {
        display.SetRasterOffsetPlane(level + 1);
        kglDrawGridRect(display, snap, level, x0, y0, x1, y1, volume, xform);
    }
    display.SetRasterOffsetPlane(0);
    display.PopService(kglLX_Lighting);
    display.PopMatrix();
}
