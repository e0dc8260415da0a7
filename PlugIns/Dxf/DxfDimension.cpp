// How a DIMENSION's definition points become the points, offsets and modes of the linear,
// angular and radial dimension leaves.
#include "PlugIns/Dxf/DxfDimension.h"

#include <cstring>

#include "core/kglLinePlane.h"
#include "core/kglString.h"
#include "leaves/kglLKLD_Dimension.h"

namespace {

// The parts of the dimension shown, the same for every dimension read.
constexpr int kViewMask = 195;

// Sets the text only when it is non-empty, so an empty string keeps the leaf's own text, but sets
// the view mask in both cases. One template body serves all three leaf types, which each provide
// SetText and ViewMaskPtr.
template <class Data>
void SetDimensionText(Data* data, const char* text)
{
    if (*text) {
        kglString s;
        s.SetAnsi(text);
        data->SetText(s, 1);
    }
    *data->ViewMaskPtr() = kViewMask;
}

// p13 and p14 are the measured points, and p10 lies on the dimension line. The offset is the
// distance from p10 to the line through p14 along p13 - p14, signed by the side p10 is on. For
// example, p14 (0,0), p13 (10,0) and p10 (5,3) give foot (5,0) and s = 3. The cross product's z is
// 5*0 - 3*10 = -30, so s becomes -3.
void FillLinear(kglLKLD_Dimension_PtPt* data, const DxfDimension& d)
{
    const kglVector4 &p10 = d.p[0], &p13 = d.p[3], &p14 = d.p[4];
    *data->Point1Ptr() = p13;
    *data->Point2Ptr() = p14;
    kglVector4 dir = p13 - p14, foot;
    kglProjectPointOnLine(&p14, &dir, &p10, &foot, nullptr);
    double s = kglLength3(p10 - foot);
    if (kglVec3Cross(p10 - p14, dir).z < 0)
        s = -s;
    // All four offsets take the same value. The mode is 3 for an aligned dimension. Otherwise it
    // is 0 when rotation is below 1 and 1 from there on, so rotation 0 gives 0 and rotation 90
    // gives 1.
    for (int i = 0; i < 4; i++)
        data->LineOffsetPtr()[i] = s;
    *data->ModePtr() = d.type == DXF_DIMENSION_ALIGNED ? 3 : d.rotation < 1 ? 0 : 1;
    *data->PlacementPtr() = 0;
}

// In the three-point form, p15 is the vertex and the radius is the distance from p10 to it.
// Otherwise the vertex is the closest point between the lines p14 to p13 and p15 to p10. The sign
// of each line parameter picks which end of that line becomes the arm point, and the radius is
// measured from p16.
void FillAngular(kglLKLD_Dimension_Angle* data, const DxfDimension& d)
{
    const kglVector4 &p10 = d.p[0], &p13 = d.p[3], &p14 = d.p[4], &p15 = d.p[5], &p16 = d.p[6];
    if (d.type == DXF_DIMENSION_ANGULAR_3POINT) {
        *data->Point1Ptr() = p14;
        *data->Point2Ptr() = p13;
        *data->VertexPtr() = p15;
        *data->RadiusPtr() = kglLength3(p10 - p15);
        *data->ArmsPtr() = 0;
        return;
    }
    kglVector4 d1 = p13 - p14, d2 = p10 - p15, vertex;
    double u = 0, v = 0;
    kglLineLineClosest(&p14, &d1, &p15, &d2, &u, &v, &vertex);
    *data->Point1Ptr() = u <= 0 ? p13 : p14;
    *data->Point2Ptr() = v <= 0 ? p10 : p15;
    *data->VertexPtr() = vertex;
    *data->RadiusPtr() = kglLength3(p16 - vertex);
    *data->ArmsPtr() = 1;
}

// LeafKind only sends types 3 and 4 here, so the else branch is the diameter type. Point2 lands
// halfway from p15 toward p11, for example p15 (0,0,0) and p11 (4,0,0) give (2,0,0). The centre is
// taken halfway between p10 and p15.
void FillRadial(kglLKLD_Dimension_Radius* data, const DxfDimension& d)
{
    const kglVector4 &p10 = d.p[0], &p11 = d.p[1], &p15 = d.p[5];
    *data->Point1Ptr() = p15;
    if (d.type == DXF_DIMENSION_RADIUS) {
        *data->Point2Ptr() = p11;
        *data->CenterPtr() = p10;
        *data->FlagsPtr() = 2;
    } else {
        kglVector4 u = p11 - p15;
        double length = u.Normalize();
        *data->Point2Ptr() = p15 + u * (length / 2);
        *data->CenterPtr() = (p10 + p15) * 0.5;
        *data->FlagsPtr() = 4;
    }
    *data->ModePtr() = 3;
}

}  // namespace

// A non-zero strcmp means the text differs from "<>", so it is cleared. 360 is added once, so -90
// becomes 270.
void DxfDimension::Normalize()
{
    if (std::strcmp(text, "<>"))
        text[0] = 0;
    if (rotation < 0)
        rotation += 360;
}

// The tests run in order. Types 3 and 4 reach the last line and give 13, while 6 and anything
// above give 0.
int DxfDimension::LeafKind() const
{
    // Types below 0 (a negative group 70) are taken as linear, as they always were.
    if (type <= DXF_DIMENSION_ALIGNED)
        return 11;
    if (type == DXF_DIMENSION_ANGULAR || type == DXF_DIMENSION_ANGULAR_3POINT)
        return 12;
    return type <= DXF_DIMENSION_RADIUS ? 13 : 0;
}

// data must point at the leaf data of the kind LeafKind returns. Kind 0 writes nothing. The text
// and view mask are set before the geometry.
void DxfDimension::Fill(void* data) const
{
    const int kind = LeafKind();
    if (kind == 11) {
        auto* linear = static_cast<kglLKLD_Dimension_PtPt*>(data);
        SetDimensionText(linear, text);
        FillLinear(linear, *this);
    } else if (kind == 12) {
        auto* angular = static_cast<kglLKLD_Dimension_Angle*>(data);
        SetDimensionText(angular, text);
        FillAngular(angular, *this);
    } else if (kind == 13) {
        auto* radial = static_cast<kglLKLD_Dimension_Radius*>(data);
        SetDimensionText(radial, text);
        FillRadial(radial, *this);
    }
}
