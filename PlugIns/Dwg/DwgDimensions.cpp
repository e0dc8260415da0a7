// The DIMENSION entities: linear and aligned, angular (three points and two lines), radius and
// diameter dimensions as dimension leaves; ordinate dimensions are read and make nothing.
#include "PlugIns/Dwg/DwgBuild.h"

#include <cstring>

#include "core/kglLinePlane.h"
#include "core/kglString.h"
#include "leaves/kglLKLD_Dimension.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

enum DimensionType { ORDINATE = 20, LINEAR = 21, ALIGNED = 22, ANGULAR_3POINT = 23, ANGULAR_2LINE = 24, RADIUS = 25 };

// The definition points 10 to 16 (the 11-point is the text midpoint), the text and rotation.
struct Dimension {
    kglVector4 p[7];
    char text[kDwgNameSize] = "";
    double rotation = 0;
    int type = 0;
};

constexpr int kOptionWord = 195;

template <class Data>
void SetText(Data* data, const char* text)
{
    if (*text) {
        kglString s;
        s.SetAnsi(text);
        data->SetText(s, 1);
    }
    *data->ViewMaskPtr() = kOptionWord;
}

void FillLinear(kglLKLD_Dimension_PtPt* data, const Dimension& d)
{
    const kglVector4 &p10 = d.p[0], &p13 = d.p[3], &p14 = d.p[4];
    *data->Point1Ptr() = p13;
    *data->Point2Ptr() = p14;
    kglVector4 dir = p13 - p14, foot;
    kglProjectPointOnLine(&p14, &dir, &p10, &foot, nullptr);
    double s = kglLength3(p10 - foot);
    if (kglVec3Cross(p10 - p14, dir).z < 0)
        s = -s;
    for (int i = 0; i < 4; i++)
        data->LineOffsetPtr()[i] = s;
    *data->ModePtr() = d.type == ALIGNED ? 3 : d.rotation < 1 ? 0 : 1;
    *data->PlacementPtr() = 0;
}

void FillAngular(kglLKLD_Dimension_Angle* data, const Dimension& d)
{
    const kglVector4 &p10 = d.p[0], &p13 = d.p[3], &p14 = d.p[4], &p15 = d.p[5], &p16 = d.p[6];
    if (d.type == ANGULAR_3POINT) {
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

void FillRadial(kglLKLD_Dimension_Radius* data, const Dimension& d)
{
    const kglVector4 &p10 = d.p[0], &p11 = d.p[1], &p15 = d.p[5];
    *data->Point1Ptr() = p15;
    if (d.type == RADIUS) {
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

int DwgReader::BuildDimension(kglGroup* group)
{
    Dimension d;
    d.type = objectType;
    for (kglVector4& p : d.p)
        p = kglVector4(0, 0, 0, 1);
    uint64_t handle;
    int16_t colour, s;
    kglVector4 dropped, &p10 = d.p[0], &p11 = d.p[1], &p13 = d.p[3], &p14 = d.p[4], &p15 = d.p[5], &p16 = d.p[6];
    double elevation, x, y, value;
    uint8_t flags;
    if (!BeginEntity(group, &handle, &colour) || !ReadPoint(&dropped) || !ReadRawDouble(&x) || !ReadRawDouble(&y) ||
        !ReadBitDouble(&elevation) || !ReadRawChar(&flags) || !ReadText(d.text) || !ReadBitDouble(&value) ||
        !ReadBitDouble(&value) || !ReadPoint(&dropped) || !ReadBitDouble(&value))
        return 0;
    p11 = kglVector4(x, y, elevation, 1);
    if (release >= 2000 && (!ReadBitShort(&s) || !ReadBitShort(&s) || !ReadBitDouble(&value) || !ReadBitDouble(&value)))
        return 0;
    if (!ReadRawDouble(&x) || !ReadRawDouble(&y))
        return 0;
    bool ok;
    switch (d.type) {
    case ORDINATE:
        ok = ReadPoint(&p10) && ReadPoint(&p13) && ReadPoint(&p14) && ReadRawChar(&flags);
        break;
    case LINEAR:
        ok = ReadPoint(&p13) && ReadPoint(&p14) && ReadPoint(&p10) && ReadBitDouble(&value) &&
             ReadBitDouble(&d.rotation);
        break;
    case ALIGNED:
        ok = ReadPoint(&p13) && ReadPoint(&p14) && ReadPoint(&p10) && ReadBitDouble(&value);
        break;
    case ANGULAR_3POINT:
        ok = ReadPoint(&p10) && ReadPoint(&p13) && ReadPoint(&p14) && ReadPoint(&p15);
        break;
    case ANGULAR_2LINE:
        ok = ReadRawDouble(&x) && ReadRawDouble(&y) && ReadPoint(&p13) && ReadPoint(&p14) && ReadPoint(&p15) &&
             ReadPoint(&p10);
        p16 = kglVector4(x, y, elevation, 1);
        break;
    case RADIUS:
        ok = ReadPoint(&p10) && ReadPoint(&p15) && ReadBitDouble(&value);
        break;
    default:  // diameter
        ok = ReadPoint(&p15) && ReadPoint(&p10) && ReadBitDouble(&value);
        break;
    }
    if (!ok || !ReadEntityHandles() || !SkipHandles(2))
        return 0;
    // An ordinate dimension has no model object: read, it adds nothing.
    if (d.type == ORDINATE)
        return 1;
    for (const kglVector4& p : d.p)
        if (!DwgFinite(p))
            return 0;
    if (std::strcmp(d.text, "<>"))
        d.text[0] = 0;
    if (d.rotation < 0)
        d.rotation += 360;
    const int kind = d.type <= ALIGNED ? 11 : d.type <= ANGULAR_2LINE ? 12 : 13;
    kglLeaf* leaf = NewLeaf(kind, "DIMENSION");
    void* data = leaf ? reinterpret_cast<void*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data)
        return leaf ? DropLeaf(leaf) : 0;
    if (kind == 11) {
        auto* linear = static_cast<kglLKLD_Dimension_PtPt*>(data);
        SetText(linear, d.text);
        FillLinear(linear, d);
    } else if (kind == 12) {
        auto* angular = static_cast<kglLKLD_Dimension_Angle*>(data);
        SetText(angular, d.text);
        FillAngular(angular, d);
    } else {
        auto* radial = static_cast<kglLKLD_Dimension_Radius*>(data);
        SetText(radial, d.text);
        FillRadial(radial, d);
    }
    return AddLeaf(leaf, handle, -1, group);
}
