// What the ellipse tools share: points and angles on the ellipse and the angle handles.
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_Ellipse.h"

// Gets the point at angle degrees on the ellipse with semi-axis a along x and b along y, then maps
// it through frame; angle 90, for instance, gives (0, b, 0) before the frame.
kglVector4 kglEllipseTool::OnEllipse(double angle) const
{
    kglVector4 p{a * std::cos(angle * kglDegToRad), b * std::sin(angle * kglDegToRad), 0, 1};
    frame.TransformPointsInPlace(&p, 1);
    return p;
}

// Inverts OnEllipse: scaling x by b/a turns the ellipse into a circle of radius b, whose plane
// angle is the ellipse angle.
double kglEllipseTool::HandleAngle(const kglVector4& handle, double keep) const
{
    const kglVector4 p = kglInFrame(handle, frame);
    return kglPlaneAngle(b / a * p.x, p.y, keep);
}

void kglEllipseTool::FollowHandles(int index, int startParam, int endParam, bool endWraps)
{
    if (index == startParam)
        start = HandleAngle(startHandle, start);
    else if (index == endParam) {
        end = HandleAngle(endHandle, end);
        // With endWraps, an end at 0 or below gains 360, so -90 becomes 270.
        if (endWraps && end <= 0)
            end += 360;
    }
    startHandle = OnEllipse(start);
    endHandle = OnEllipse(end);
    RefreshPage();
}

void kglEllipseTool::DrawAngleLines(kglLorix& d, kglWorld& world, const kglVector4& m, int startParam,
                                    int endParam, const double (&shares)[4]) const
{
    // Negated tests also skip NaN axes.
    if (!(a > 1e-7) || !(b > 1e-7))
        return;
    const kglVector4 toStart = startHandle - m, toEnd = endHandle - m;
    world.BeginHighlight(4);
    kglDrawHandleLine(d, startParam, m + toStart * shares[0], m + toStart * shares[1]);
    kglDrawHandleLine(d, endParam, m + toEnd * shares[2], m + toEnd * shares[3]);
    world.EndHighlight();
}
