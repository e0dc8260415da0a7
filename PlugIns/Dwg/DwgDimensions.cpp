// The DIMENSION entities: linear and aligned, angular (three points and two lines), radius and
// diameter dimensions as dimension leaves; ordinate dimensions are read and make nothing.
#include "PlugIns/Dwg/DwgBuild.h"

#include "PlugIns/Dxf/DxfDimension.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

enum DimensionType { ORDINATE = 20, LINEAR = 21, ALIGNED = 22, ANGULAR_3POINT = 23, ANGULAR_2LINE = 24, RADIUS = 25 };

// The text is read straight into the shared record.
static_assert(sizeof(DxfDimension::text) == kDwgNameSize);

// The DXF dimension type each object type reads as (the diameter object type follows the radius).
int DxfTypeOf(int objectType)
{
    // Any object type other than the named ones maps to the diameter type.
    switch (objectType) {
    case ORDINATE:
        return DXF_DIMENSION_ORDINATE;
    case LINEAR:
        return DXF_DIMENSION_LINEAR;
    case ALIGNED:
        return DXF_DIMENSION_ALIGNED;
    case ANGULAR_3POINT:
        return DXF_DIMENSION_ANGULAR_3POINT;
    case ANGULAR_2LINE:
        return DXF_DIMENSION_ANGULAR;
    case RADIUS:
        return DXF_DIMENSION_RADIUS;
    default:
        return DXF_DIMENSION_DIAMETER;
    }
}

}  // namespace

int DwgReader::BuildDimension(kglGroup* group)
{
    // The object type picks the fields read after the common ones and the DXF type set later.
    const int type = objectType;
    DxfDimension d;
    uint64_t handle;
    int16_t colour, s;
    // The references name the slots of d.p that the fields land in; dropped takes the points read
    // only to move past them.
    kglVector4 dropped, &p10 = d.p[0], &p11 = d.p[1], &p13 = d.p[3], &p14 = d.p[4], &p15 = d.p[5], &p16 = d.p[6];
    double elevation, x, y, value;
    uint8_t flags;
    // The common part: a point read past, raw x and y that with the elevation become p11, a flag
    // byte, the text straight into d.text, and further values read past.
    if (!BeginEntity(group, &handle, &colour) || !ReadPoint(&dropped) || !ReadRawDouble(&x) || !ReadRawDouble(&y) ||
        !ReadBitDouble(&elevation) || !ReadRawChar(&flags) || !ReadText(d.text) || !ReadBitDouble(&value) ||
        !ReadBitDouble(&value) || !ReadPoint(&dropped) || !ReadBitDouble(&value))
        return 0;
    p11 = kglVector4(x, y, elevation, 1);
    // From 2000 on two shorts and two doubles more are read past.
    if (release >= 2000 && (!ReadBitShort(&s) || !ReadBitShort(&s) || !ReadBitDouble(&value) || !ReadBitDouble(&value)))
        return 0;
    // This raw pair is read past; only the two-line angular case reads a fresh pair, which goes
    // into p16.
    if (!ReadRawDouble(&x) || !ReadRawDouble(&y))
        return 0;
    bool ok;
    switch (type) {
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
        // The pair read in this case takes the common elevation as its z.
        p16 = kglVector4(x, y, elevation, 1);
        break;
    case RADIUS:
        ok = ReadPoint(&p10) && ReadPoint(&p15) && ReadBitDouble(&value);
        break;
    default:  // diameter
        ok = ReadPoint(&p15) && ReadPoint(&p10) && ReadBitDouble(&value);
        break;
    }
    // After the entity handles two more handles are skipped.
    if (!ok || !ReadEntityHandles() || !SkipHandles(2))
        return 0;
    // An ordinate dimension has no model object: read, it adds nothing.
    if (type == ORDINATE)
        return 1;
    // Every slot must be finite, including those the type leaves at their defaults.
    for (const kglVector4& p : d.p)
        if (!DwgFinite(p))
            return 0;
    // The record is normalized as its DXF type, and LeafKind then picks the kind of leaf; a leaf
    // without kernel data is dropped.
    d.type = DxfTypeOf(type);
    d.Normalize();
    kglLeaf* leaf = NewLeaf(d.LeafKind(), "DIMENSION");
    void* data = leaf ? reinterpret_cast<void*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data)
        return leaf ? DropLeaf(leaf) : 0;
    d.Fill(data);
    // The dimension leaf is added with colour -1 rather than the colour read.
    return AddLeaf(leaf, handle, -1, group);
}
