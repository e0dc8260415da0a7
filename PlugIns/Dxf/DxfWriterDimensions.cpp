// Dimensions: DIMENSION entities (LEADER and MTEXT for leaders) that 2000 files let the
// reading program draw, and for older versions the same drawings made of LINE, ARC, SOLID
// arrowheads and TEXT.
#include <cmath>
#include <cstdio>

#include "PlugIns/Dxf/DxfExportOptions.h"
#include "PlugIns/Dxf/DxfWriter.h"
#include "core/kglString.h"
#include "leaves/kglDimensionDraw.h"
#include "leaves/kglLKLD_Dimension.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorldViewInfo.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
constexpr int kPointToPoint = 11, kAngular = 12, kRadius = 13, kLeader = 14;
// The radius dimension's flag word of the diameter form.
constexpr int kDiameterForm = 4;

kglVector4 Point(double x, double y, double z)
{
    return kglVector4(x, y, z, 1);
}

kglVector4 Unit(const kglVector4& v)
{
    const double length = kglLength3(v);
    // A zero vector gives the origin instead of dividing by zero.
    return length > 0 ? Point(v.x / length, v.y / length, v.z / length) : Point(0, 0, 0);
}

kglVector4 Scaled(const kglVector4& v, double f)
{
    return Point(v.x * f, v.y * f, v.z * f);
}
kglVector4 Sum(const kglVector4& a, const kglVector4& b)
{
    return Point(a.x + b.x, a.y + b.y, a.z + b.z);
}
kglVector4 Difference(const kglVector4& a, const kglVector4& b)
{
    return Point(a.x - b.x, a.y - b.y, a.z - b.z);
}
bool Same(const kglVector4& a, const kglVector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Finite(std::initializer_list<kglVector4> points)
{
    for (const kglVector4& p : points)
        if (!DxfFinite(p))
            return false;
    return true;
}

// The direction angle of v in the XY plane, 0 to 360 degrees.
double DirectionAngle(const kglVector4& v)
{
    // The angle is measured from +x, with the length taken over x, y and z and the cosine clamped
    // against rounding. A negative y mirrors it, so (0, -1, 0) gives 90, then 270.
    const double q = v.x / kglLength3(v);
    double a = q > 1 ? 0 : q < -1 ? kPi : std::acos(q);
    if (v.y < 0)
        a = 2 * kPi - a;
    return a * kDegrees;
}

kglVector4 RotatedZ(const kglVector4& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Point(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

std::string Format(const char* format, double value)
{
    // 352 bytes hold "%.2lf" of the largest finite double: 309 digits, a sign, the point and two
    // decimals.
    char text[352];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// A text of the model as one value line: line breaks would start pairs of their own.
std::string ValueText(const kglString& text)
{
    std::string out = text.ToUtf8();
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

template <class Data>
bool CustomText(Data* data, std::string* out)
{
    // Without the custom flag, the caller keeps its own measured text.
    if (!*data->CustomTextPtr())
        return false;
    kglString text;
    data->GetText(text);
    *out = ValueText(text);
    return true;
}

// The view the measuring lines are laid out in, from the "Reference view" choice.
kglWorldViewInfo ReferenceView()
{
    static const int modes[4] = {3, 2, 1, 0};
    static const kglVector4 directions[4] = {{0, 0, -1, 1}, {0, 0, -1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    // A choice outside 0 to 3 falls back to 1; choices 0 and 1 look along the same direction.
    const int choice =
        dxfExportOptions.referenceView < 0 || dxfExportOptions.referenceView > 3 ? 1 : dxfExportOptions.referenceView;
    kglWorldViewInfo view;
    view.nViewKind = modes[choice];
    view.vEye = Point(0, 0, 0);
    view.vDir = directions[choice];
    return view;
}

}  // namespace

int DxfWriter::WriteLine(const kglVector4& start, const kglVector4& end, const std::string& layer, const char* colour)
{
    WriteEntityStart("LINE", layer, colour, "AcDbLine");
    WritePoint(10, start);
    WritePoint(11, end);
    return EntityDone();
}

int DxfWriter::WriteArc(const kglVector4& centre, double radius, double startAngle, double endAngle,
                        const std::string& layer, const char* colour)
{
    WriteEntityStart("ARC", layer, colour, "AcDbCircle");
    WritePoint(10, centre);
    WriteReal(40, radius);
    // The arc marker, which sits between the radius and the angles, is left out of R12 files.
    if (Modern())
        WritePair(100, "AcDbArc");
    WriteReal(50, startAngle);
    WriteReal(51, endAngle);
    return EntityDone();
}

int DxfWriter::WriteArrow(const kglVector4& corner1, const kglVector4& corner2, const kglVector4& tip,
                          const std::string& layer, const char* colour)
{
    WriteEntityStart("SOLID", layer, colour, "AcDbTrace");
    WritePoint(10, corner1);
    WritePoint(11, corner2);
    // The third and fourth corners both sit at the tip, so the SOLID is a triangle.
    WritePoint(12, tip);
    WritePoint(13, tip);
    return EntityDone();
}

int DxfWriter::WriteDimensionLine(const kglVector4& a, const kglVector4& b, int bothArrows, const std::string& layer,
                                  const char* colour, int* outside)
{
    const double d = kglLength3(Difference(b, a));
    // Coincident ends write nothing and count as success.
    if (d == 0)
        return 1;
    const double s = arrowSize;
    const kglVector4 u = Scaled(Difference(b, a), 1 / d);
    // The arrows go outside when the line is too short to hold them: with arrowSize 1 and two
    // arrows, a length of 2 puts both outside, their bases 1 beyond each end.
    const bool out = d < (bothArrows ? 2.5 * s : s);
    if (outside)
        *outside = out;
    const kglVector4 ba = out ? Difference(a, Scaled(u, s)) : Sum(a, Scaled(u, s));
    const kglVector4 bb = out ? Sum(b, Scaled(u, s)) : Difference(b, Scaled(u, s));
    // p is half the arrowhead's base width, s / 6, at right angles to the line in the XY plane.
    const kglVector4 p = Scaled(Point(-u.y, u.x, 0), s / 6);
    // When the arrows are outside, the line spans the two ends. When they are inside, it stops at
    // the arrow bases, or with one arrow it runs from a to the base near b.
    int ok = WriteLine(out ? a : bothArrows ? ba : a, out ? b : bb, layer, colour);
    ok &= WriteArrow(Difference(bb, p), Sum(bb, p), b, layer, colour);
    if (bothArrows)
        ok &= WriteArrow(Difference(ba, p), Sum(ba, p), a, layer, colour);
    return ok;
}

int DxfWriter::WriteAngularArc(const kglVector4& c, kglVector4 p1, kglVector4 p2, const std::string& layer,
                               const char* colour, double* sweep)
{
    double r = kglLength3(Difference(p1, c));
    double a1 = r == 0 ? 0 : DirectionAngle(Difference(p1, c));
    if (r == 0)
        r = 1.0;
    double a2 = Same(p2, c) ? 90 : DirectionAngle(Difference(p2, c));
    // h is the counterclockwise sweep from a1 to a2. Above 180 the ends swap so the arc takes the
    // short way: a1 10 and a2 350 give 340, swapped to run 350 to 10 with h 20.
    double h = a2 - a1;
    if (h < 0)
        h += 360;
    if (h > 180) {
        std::swap(p1, p2);
        std::swap(a1, a2);
        h = 360 - h;
    }
    if (sweep)
        *sweep = h;
    if (h == 0)
        return 1;
    // alpha is the arrow length as an angle at radius r. arrowSize 1 at radius 10 gives 0.1
    // radian, so o is about 5.73 degrees, and sweeps under about 14.3 degrees put the arrows
    // outside.
    const double s = arrowSize, alpha = s / r, o = alpha * kDegrees;
    const bool outside = h < 2.5 * o;
    // The arrow bases turn inward from each end, or outward when the arrows are outside; the arc
    // is trimmed by o at both ends only when the arrows are inside.
    const kglVector4 q1 = Sum(c, RotatedZ(Difference(p1, c), outside ? -alpha : alpha));
    const kglVector4 q2 = Sum(c, RotatedZ(Difference(p2, c), outside ? alpha : -alpha));
    int ok = WriteArc(c, r, outside ? a1 : a1 + o, outside ? a2 : a2 - o, layer, colour);
    // n1 and n2 run along the radius at each base, half the base width long, so each arrowhead's
    // base lies across the arc.
    const kglVector4 n1 = Scaled(Unit(Difference(q1, c)), s / 6), n2 = Scaled(Unit(Difference(q2, c)), s / 6);
    ok &= WriteArrow(Difference(q1, n1), Sum(q1, n1), p1, layer, colour);
    ok &= WriteArrow(Difference(q2, n2), Sum(q2, n2), p2, layer, colour);
    return ok;
}

int DxfWriter::WriteText(const kglVector4& position, const kglVector4& direction, const std::string& text,
                         const std::string& layer, const char* colour, int alignment)
{
    const kglVector4 u = kglLength3(direction) > 0 ? Unit(direction) : Point(1, 0, 0);
    // The text is lifted by textOffset at right angles to its direction, always towards +y.
    kglVector4 n = Scaled(Point(-u.y, u.x, 0), textOffset);
    if (n.y < 0)
        n = Scaled(n, -1);
    const kglVector4 base = Sum(position, n);
    // Text pointing left is turned half a turn so it never reads upside down: (-1, 0) gives
    // rotation 0, and (0, -1) gives -90.
    double a = std::acos(u.x > 1 ? 1 : u.x < -1 ? -1 : u.x);
    if (u.x < 0)
        a -= kPi;
    const double rotation = (u.y < 0 ? -a : a) * kDegrees;
    WriteEntityStart("TEXT", layer, colour, "AcDbText");
    WritePoint(10, base);
    WriteReal(40, textHeight);
    WritePair(1, text);
    if (rotation != 0)
        WriteReal(50, rotation);
    // Alignment 0 centres the text (72 = 1), 1 left-aligns it (0), and any other value
    // right-aligns it (2). Only centred text takes its base as the second point.
    WritePair(72, alignment == 0 ? "1" : alignment == 1 ? "0" : "2");
    WritePoint(11, alignment == 0 ? base : Sum(base, direction));
    if (Modern())
        WritePair(100, "AcDbText");
    return EntityDone();
}

void DxfWriter::WriteDimensionStart(const std::string& layer)
{
    WritePair(0, "DIMENSION");
    WritePair(5, NextHandle());
    WritePair(100, "AcDbEntity");
    WritePair(8, layer);
    // The DIMENSION takes the palette index nearest (0.5, 0, 0.5), whatever colour its leaf has.
    WritePair(62, DxfColorString(Point(0.5, 0, 0.5)));
    WritePair(100, "AcDbDimension");
}

void DxfWriter::WritePointToPoint(kglLeaf* leaf, kglLKLD_Dimension_PtPt* data, const std::string& layer,
                                  const char* colour)
{
    // p1 and p2 are the measured points; l1 and l2 are the ends of the dimension line as laid out
    // in the reference view.
    const kglVector4 p1 = *data->Point1Ptr(), p2 = *data->Point2Ptr();
    kglVector4 l1, l2;
    // Measured along the reference view's axis, the dimension has no line in that view.
    if (!Finite({p1, p2}) || !kglDimension_GetLinePoints(leaf, ReferenceView(), &l1, &l2) || !Finite({l1, l2}))
        return;
    const kglVector4 m = Scaled(Sum(l1, l2), 0.5);
    std::string text;
    const bool custom = CustomText(data, &text);
    if (!custom)
        text = Format("%.2lf", kglLength3(Difference(l2, l1)));
    const int mode = *data->ModePtr();
    if (version == DXF_2000) {
        WriteDimensionStart(layer);
        WritePoint(10, l2);
        WritePoint(11, m);
        // The type is 1 (aligned) for mode 3 and 0 (rotated) otherwise, each with bit 32 added; 71
        // = 5 centres the text on its point.
        WritePair(70, mode == 3 ? "33" : "32");
        if (custom)
            WritePair(1, text);
        WritePair(71, "5");
        WritePair(100, "AcDbAlignedDimension");
        WritePoint(13, p1);
        WritePoint(14, p2);
        // Modes 1 and 2 turn the rotated dimension by 90 degrees; the aligned mode 3 gets no
        // rotated subclass marker.
        if (mode == 1 || mode == 2)
            WritePair(50, "90");
        if (mode != 3)
            WritePair(100, "AcDbRotatedDimension");
        return;
    }
    const kglVector4 d = Unit(Difference(l2, l1));
    // e points from the measured point to the line, or lies at right angles to the line in XY when
    // the two coincide. Each extension line ends 0.5 past the dimension line.
    const kglVector4 e = Same(l1, p1) ? Unit(kglVec3Cross(d, Point(0, 0, 1))) : Unit(Difference(l1, p1));
    WriteLine(p1, Sum(l1, Scaled(e, 0.5)), layer, colour);
    WriteLine(p2, Sum(l2, Scaled(e, 0.5)), layer, colour);
    int outside = 0;
    WriteDimensionLine(l1, l2, 1, layer, colour, &outside);
    kglVector4 at = m;
    // With the arrows outside, a 15-unit line runs back from l1, and the text moves to 7.5 before
    // l1.
    if (outside) {
        WriteLine(Difference(l1, Scaled(d, 15)), l1, layer, colour);
        at = Difference(l1, Scaled(d, 7.5));
    }
    WriteText(at, d, text, layer, colour, 0);
}

void DxfWriter::WriteAngular(kglLKLD_Dimension_Angle* data, const std::string& layer, const char* colour)
{
    const kglVector4 pa = *data->Point1Ptr(), pb = *data->Point2Ptr(), c = *data->VertexPtr();
    const double w = *data->RadiusPtr();
    const bool twoLine = *data->ArmsPtr() & 1;
    const kglVector4 a = Unit(Difference(pa, c)), b = Unit(Difference(pb, c));
    // a1 and b1 lie on the arms at radius w, and k lies on the bisector at that radius.
    const kglVector4 a1 = Sum(c, Scaled(a, w)), b1 = Sum(c, Scaled(b, w)), k = Sum(c, Scaled(Unit(Sum(a, b)), w));
    if (!Finite({pa, pb, c, a1, b1, k}))
        return;
    std::string text;
    const bool custom = CustomText(data, &text);
    if (version == DXF_2000) {
        WriteDimensionStart(layer);
        // The type is 2 (two lines) or 5 (three points), each plus 32. The two-line form is given
        // by the lines c to a1 and c to k, with b1 as its arc point.
        WritePoint(10, twoLine ? b1 : k);
        WritePoint(11, k);
        WritePair(70, twoLine ? "34" : "37");
        if (custom)
            WritePair(1, text);
        WritePair(71, "5");
        WritePair(100, twoLine ? "AcDb2LineAngularDimension" : "AcDb3PointAngularDimension");
        if (twoLine) {
            WritePoint(13, c);
            WritePoint(14, a1);
            WritePoint(15, c);
            WritePoint(16, k);
        } else {
            WritePoint(15, c);
            WritePoint(13, a1);
            WritePoint(14, b1);
        }
        return;
    }
    // Older versions draw each arm from half the radius out to the arc.
    WriteLine(Scaled(Sum(c, a1), 0.5), a1, layer, colour);
    WriteLine(Scaled(Sum(c, b1), 0.5), b1, layer, colour);
    double sweep = 0;
    WriteAngularArc(c, a1, b1, layer, colour, &sweep);
    if (!custom) {
        // Halves go down: only a fraction above 0.5 rounds up.
        const double whole = std::floor(sweep);
        char degrees[32];
        // The degree sign is written as the \U+00b0 escape; a sweep of 45.5 gives 45, and 45.6
        // gives 46.
        std::snprintf(degrees, sizeof(degrees), "%d\\U+00b0", int(sweep - whole > 0.5 ? whole + 1 : whole));
        text = degrees;
    }
    WriteText(k, Difference(b1, a1), text, layer, colour, 0);
}

void DxfWriter::WriteRadius(kglLKLD_Dimension_Radius* data, const std::string& layer, const char* colour)
{
    const kglVector4 r = *data->Point1Ptr(), t = *data->Point2Ptr(), e = *data->CenterPtr();
    if (!Finite({r, t, e}))
        return;
    const bool diameter = *data->FlagsPtr() == kDiameterForm;
    std::string text;
    const bool custom = CustomText(data, &text);
    if (version == DXF_2000) {
        WriteDimensionStart(layer);
        WritePoint(10, e);
        WritePoint(11, t);
        // The type is 3 (diameter) or 4 (radius), each plus 32; 15 holds the rim point r.
        WritePair(70, diameter ? "35" : "36");
        if (custom)
            WritePair(1, text);
        WritePair(71, "6");
        WritePair(100, diameter ? "AcDbDiametricDimension" : "AcDbRadialDimension");
        WritePoint(15, r);
        WritePair(40, "0.0");
        return;
    }
    // For a diameter, the centre o is the midpoint of e and r; for a radius, e itself is the
    // centre.
    const kglVector4 o = diameter ? Scaled(Sum(e, r), 0.5) : e;
    const double rho = kglLength3(Difference(o, r));
    // When the text sits at or beyond the circle, an extra line is drawn from the centre (radius)
    // or across the circle (diameter).
    const bool outside = kglLength3(Difference(o, t)) >= rho;
    WriteDimensionLine(t, r, 0, layer, colour);
    if (diameter && outside) {
        WriteLine(e, r, layer, colour);
        // The second arrow's line starts 2 units beyond e, away from the centre, so its arrow
        // points in at e.
        WriteDimensionLine(Sum(e, Scaled(Unit(Difference(e, o)), 2)), e, 0, layer, colour);
    } else if (outside) {
        WriteLine(o, r, layer, colour);
    }
    if (!custom)
        text = diameter ? "\\U+2205" + Format("%.2lf", 2 * rho) : "R" + Format("%.2lf", rho);
    // Text to the right of the rim point (r.x < t.x) is passed alignment 2 and written
    // right-aligned; otherwise it is left-aligned.
    WriteText(t, Unit(Difference(r, o)), text, layer, colour, r.x < t.x ? 2 : 1);
}

void DxfWriter::WriteLeader(kglLKLD_Dimension_Leader* data, const std::string& layer, const char* colour)
{
    const kglVector4 a = *data->Point1Ptr(), b = *data->Point2Ptr();
    if (!Finite({a, b}))
        return;
    const std::string text = ValueText(*data->TextPtr());
    // Later versions get a two-vertex LEADER (73 = 0, 76 = 2) and an MTEXT at b, attached middle
    // left (71 = 4) and running left to right (72 = 1).
    if (Modern()) {
        WritePair(0, "LEADER");
        WritePair(5, NextHandle());
        WritePair(100, "AcDbEntity");
        WritePair(8, layer);
        WritePair(62, colour);
        WritePair(100, "AcDbLeader");
        WritePair(3, "standard");
        WritePair(73, "0");
        WritePair(76, "2");
        WritePoint(10, a);
        WritePoint(10, b);
        WriteEntityStart("MTEXT", layer, DxfColorString(Point(0.5, 0, 0.5)), "AcDbMText");
        WritePoint(10, b);
        WritePair(71, "4");
        WritePair(72, "1");
        WritePair(1, text);
        return;
    }
    // R12 gets a line from b with its arrow at a, a stub of length textOffset ending at b, and
    // text at b.
    WriteDimensionLine(b, a, 0, layer, colour);
    WriteLine(Difference(b, Point(textOffset, 0, 0)), b, layer, colour);
    // When b is below a, the text drops by 2 textOffset + textHeight, 1.4 with the defaults, so
    // after WriteText's lift of 0.2 its top sits 0.2 under b.
    const kglVector4 at = b.y < a.y ? Difference(b, Point(0, 2 * textOffset + textHeight, 0)) : b;
    WriteText(at, Point(1, 0, 0), text, layer, colour, 0);
}

int DxfWriter::WriteDimension(kglLeaf* leaf)
{
    if (!leaf)
        return 0;
    const int kind = *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
    void* data = reinterpret_cast<void*>(leaf->SendKernel(LK_MSG_GET_DATA));
    // A leaf without data writes nothing and still returns 1.
    if (!data)
        return 1;
    const std::string layer = EntityLayer(leaf), colour = LeafColour(leaf);
    switch (kind) {
        case kPointToPoint:
            WritePointToPoint(leaf, static_cast<kglLKLD_Dimension_PtPt*>(data), layer, colour.c_str());
            break;
        case kAngular: WriteAngular(static_cast<kglLKLD_Dimension_Angle*>(data), layer, colour.c_str()); break;
        case kRadius: WriteRadius(static_cast<kglLKLD_Dimension_Radius*>(data), layer, colour.c_str()); break;
        case kLeader: WriteLeader(static_cast<kglLKLD_Dimension_Leader*>(data), layer, colour.c_str()); break;
        default: break;
    }
    // Unknown kinds are skipped, and 1 is returned whatever the writes did.
    return 1;
}
