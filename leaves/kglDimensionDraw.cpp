// Dimension drawing helpers: screen space, projection, page objects, the point-to-point line
// placement and the 2D primitives on screen and on pages.
#include "leaves/kglDimensionDraw.h"

#include <climits>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSDrawCallback.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "leaves/kglDimensionStyle.h"
#include "leaves/kglLKLD_Dimension.h"

namespace {

// The leaf kind id that PtPtData accepts; leaves with any other id count as other kinds.
constexpr int32_t kPtPtKind = 11;

// The view transform BeginScreenSpace saved, for the projections until the next begin.
kglLX_ViewXform savedXform;

// Toward zero, held inside the int range (NaN gives 0): pages take whatever the mapping gives.
int ToInt(double v)
{
    // The negated test is also true for NaN, which matches neither sign and becomes 0: 3e9 gives
    // INT_MAX and -3e9 gives INT_MIN. Values in range truncate, so -2.7 gives -2. Through Round,
    // 2.5 gives 3 and -2.7 gives ToInt(-2.2) = -2.
    if (!(v > INT_MIN && v < INT_MAX))
        return v > 0 ? INT_MAX : v < 0 ? INT_MIN : 0;
    return int(v);
}

// Page coordinates are rounded by adding 0.5 and truncating toward zero.
int Round(double v) { return ToInt(v + 0.5); }

// d turned a quarter counter-clockwise in the xy plane, with z dropped: (1, 0) gives (0, 1).
kglVector4 Perpendicular(const kglVector4& d) { return {-d.y, d.x, 0, 1}; }

// The same point with z and w of the original.
kglVector4 Moved(const kglVector4& p, const kglVector4& by)
{
    // Only x, y and z of the offset are used.
    return {p.x + by.x, p.y + by.y, p.z + by.z, p.w};
}

void Vertex(kglLorix& display, const kglVector4& p) { display.AddVertex3(float(p.x), float(p.y), float(p.z)); }

void PageMove(kglDrawGDIInfo* page, const kglVector4& p) { page->canvas->MoveTo(Round(p.x), Round(p.y)); }
void PageLine(kglDrawGDIInfo* page, const kglVector4& p) { page->canvas->LineTo(Round(p.x), Round(p.y)); }

void PagePolyline(kglDrawGDIInfo* page, std::initializer_list<kglVector4> points)
{
    // The first point is read without a check, so the list must not be empty. The callers in this
    // file pass three or four points.
    const kglVector4* p = points.begin();
    PageMove(page, *p);
    for (++p; p != points.end(); ++p)
        PageLine(page, *p);
}

void ScreenPrimitive(kglLX_Primitives kind, std::initializer_list<kglVector4> points)
{
    kglLorix& display = *kglGetLorix();
    // The vertex count is announced before the vertices, so it must equal the number of points
    // added below.
    display.BeginPrimitive(kind, unsigned(points.size()));
    for (const kglVector4& p : points)
        Vertex(display, p);
    display.EndPrimitive();
}

// Separate segments: pairs of points.
void Segments(std::initializer_list<kglVector4> points, kglDrawGDIInfo* page)
{
    if (!page) {
        ScreenPrimitive(kglLX_Lines, points);
        return;
    }
    // Steps by two, so the list needs an even count. Each caller passes four points, for two
    // segments.
    for (const kglVector4* p = points.begin(); p != points.end(); p += 2) {
        PageMove(page, p[0]);
        PageLine(page, p[1]);
    }
}

// The dimension's font per display: a display made after the last one gets its own.
struct ScreenFont {
    kglLorix* display = nullptr;
    kglLX_Font* font = nullptr;
} screenFont;

// --- Point-to-point placement ----------------------------------------------------------------

double OffsetOfView(const double offsets[4], int viewKind)
{
    // View kind 2 picks offset 0, 1 picks 1, 0 picks 2, and any other kind picks 3.
    switch (viewKind) {
        case 2: return offsets[0];
        case 1: return offsets[1];
        case 0: return offsets[2];
        default: return offsets[3];
    }
}

// The normal of an aligned line in the view.
kglVector4 AlignedNormal(const kglVector4& u, const kglWorldViewInfo& view, int placement)
{
    const kglVector4 x{1, 0, 0, 1}, y{0, 1, 0, 1}, z{0, 0, 1, 1};
    kglVector4 n;
    // In views 0 to 2 the normal is crossed with the view direction, so the line is moved within
    // the view's plane. Otherwise placement 1 forces the choice about x, placement 0 forbids it,
    // and any other value takes it when the view direction's z exceeds its x or its y.
    if (view.nViewKind >= 0 && view.nViewKind <= 2) {
        n = kglVec3Cross(u, view.vDir);
    } else {
        bool aboutX = placement == 1 ||
                      (placement != 0 && (view.vDir.z > view.vDir.x || view.vDir.z > view.vDir.y));
        if (!aboutX)
            n = kglVec3Cross(z, u);
        else
            n = std::fabs(std::fabs(u.x) - 1) < 1e-5 ? kglVec3Cross(u, y) : kglVec3Cross(x, u);
    }
    n.Normalize();
    // Parallel factors give a zero-length cross product, which falls back to +x.
    if (kglVec3LengthSq(n) < 0.01)
        n = x;
    return n;
}

// The direction and line ends of the dimension in the view; 0 seen along the measured axis,
// 1 with nothing set for an unknown mode.
int LinePlacement(const kglLKLD_Dimension_PtPt& data, const kglWorldViewInfo& view, kglVector4& dir,
                  kglVector4& p1, kglVector4& p2)
{
    const int m = data.nMode, k = view.nViewKind;
    // A view of kinds 0 to 2 that equals the mode looks along the measured axis. The answer is 0
    // and the outputs are left untouched.
    if (k >= 0 && k <= 2 && k == m)
        return 0;
    const kglVector4& a = data.vPoint1;
    const kglVector4& b = data.vPoint2;
    const double* off = data.rgLineOffset;
    if (m < 0 || m > 3)
        return 1;
    // Mode 3 keeps the line parallel to a-b and moves it along the normal by the offset chosen for
    // this view kind.
    if (m == 3) {
        dir = AlignedNormal(kglUnitVector(b - a), view, data.nPlacement);
        double o = OffsetOfView(off, k);
        p1 = a + dir * o;
        p2 = b + dir * o;
        return 1;
    }
    // Modes 0 to 2 zero coordinate m of the difference. With mode 0, a = (0,0,0) and b = (3,4,0),
    // d becomes (0,4,0), l = 4 and the unit d = (0,1,0).
    kglVector4 d = b - a;
    (&d.x)[m] = 0;
    double l = d.Normalize();
    // When the points coincide in the remaining axes, the y component (mode 0) or the x component
    // is set to 1 so the direction is not null.
    if (l < 1e-5)
        (m == 0 ? d.y : d.x) = 1;
    if (k == 3) {
        dir = d;
        // Both ends land on the same position along d, moved by offset 3. In the example above
        // with off[3] = 1, a + d * 3 = (0,3,0) and b - d * 1 = (3,3,0).
        p1 = a + d * (l / 2 + off[3]);
        p2 = b + d * (off[3] - l / 2);
        return 1;
    }
    // The axis the line moves along and its offset, by mode: one choice for the view the mode
    // names (along z for x and y, along y for z), another for the rest.
    struct Move {
        int axis, offset;
    };
    static const int namedView[3] = {2, 2, 1};
    static const Move inNamedView[3] = {{1, 0}, {0, 0}, {0, 1}}, inOthers[3] = {{2, 1}, {2, 2}, {1, 2}};
    // Mode 0 in view 2 moves along y by off[0]; mode 0 in any other view moves along z by off[1].
    const Move& move = k == namedView[m] ? inNamedView[m] : inOthers[m];
    const int axis = move.axis;
    const double o = off[move.offset];
    dir = {0, 0, 0, 1};
    (&dir.x)[axis] = 1;
    p1 = a;
    p2 = b;
    (&p1.x)[axis] = (&p2.x)[axis] = (a.GetAt(axis) + b.GetAt(axis)) / 2 + o;
    return 1;
}

// The data of a point-to-point dimension leaf; sets *other for other kinds.
const kglLKLD_Dimension_PtPt* PtPtData(kglLeaf* leaf, bool* other)
{
    *other = false;
    if (!leaf)
        return nullptr;
    // A null leaf leaves other false, so callers answer 0. Another kind sets it, so callers answer
    // 1 without touching their outputs.
    if (leaf->kindId != kPtPtKind) {
        *other = true;
        return nullptr;
    }
    return reinterpret_cast<const kglLKLD_Dimension_PtPt*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

kglGdiObject MakePageFont(kglDrawGDIInfo* page, int escapement)
{
    kglLogFont font;
    page->FontDesc().ToLogFont(font);
    // Escapement and orientation get the same value, in the units the caller passes; DrawText
    // passes degrees times ten.
    font.lfEscapement = font.lfOrientation = escapement;
    return page->canvas->CreateFontIndirect(font);
}

}  // namespace

// --- Screen space and projection -------------------------------------------------------------

void kglDimension_BeginScreenSpace()
{
    kglLorix& display = *kglGetLorix();
    display.GetViewXform(savedXform);
    display.MatrixMode(kglLX_Projection);
    display.LoadIdentity();
    // The projection spans 0 to the saved width and 0 to the saved height with depth -1 to 1, and
    // the model view is reset, so drawn x and y are window pixels.
    display.SetOrtho(0, float(savedXform.width), 0, float(savedXform.height), -1, 1);
    display.MatrixMode(kglLX_ModelView);
    display.LoadIdentity();
}

// Puts back the transform saved by the last BeginScreenSpace; the two calls must be paired.
void kglDimension_EndScreenSpace() { kglGetLorix()->SetViewXform(savedXform); }

kglVector4* kglDimension_Project(kglVector4* out, const kglVector4* point, kglDrawGDIInfo* page)
{
    // A page maps through its own transform. The screen uses the transform saved at the last
    // begin, so screen projections belong between a begin and its end.
    if (page)
        page->TransformPoints(point, out, 1);
    else
        kglGetLorix()->Project(&savedXform, point, out, 1);
    return out;
}

void kglDimension_UnProject(kglVector4* out, const kglVector4* point, kglDrawGDIInfo* page)
{
    if (page)
        *out = *point;
    else
        kglGetLorix()->UnProject(&savedXform, point, out, 1);
}

// --- Page objects and fonts ------------------------------------------------------------------

uint32_t kglDimension_PageColour(const kglDrawGDIInfo& page)
{
    // Each value goes through ToInt and keeps its low byte: 255 stays 255, 256 gives 0 and -1
    // gives 255. Red is the low byte, green the next and blue the third, so (255, 128, 0) gives
    // 0x0080FF.
    auto byte = [](double v) { return uint32_t(ToInt(v)) & 0xFF; };
    return byte(page.lineColor.x) | byte(page.lineColor.y) << 8 | byte(page.lineColor.z) << 16;
}

kglGdiObject kglDimension_SelectBrush(kglDrawGDIInfo* page)
{
    if (!page)
        return 0;
    // The new brush is selected and the object it replaces is returned. Passing that to
    // kglDimension_RestoreGdiObject selects it back and deletes the brush made here.
    return page->canvas->SelectObject(page->canvas->CreateSolidBrush(kglDimension_PageColour(*page)));
}

kglGdiObject kglDimension_SelectPen(kglDrawGDIInfo* page)
{
    if (!page)
        return 0;
    return page->canvas->SelectObject(page->canvas->CreatePen(page->lineWidth, kglDimension_PageColour(*page)));
}

void kglDimension_RestoreGdiObject(kglGdiObject object, kglDrawGDIInfo* page)
{
    if (page)
        page->canvas->DeleteObject(page->canvas->SelectObject(object));
}

kglLX_Font* kglDimension_SelectFont(kglDrawGDIInfo* page)
{
    if (page)
        return nullptr;
    kglLorix& display = *kglGetLorix();
    // The font is made again when none exists or the display changed. A failed FontCreate leaves
    // it null, so the next call tries again.
    if (!screenFont.font || screenFont.display != &display) {
        screenFont.display = &display;
        screenFont.font = display.FontCreate(kglDimStyle().strFontFace.GetBuffer());
    }
    return screenFont.font ? display.SelectFont(screenFont.font) : nullptr;
}

void kglDimension_RestoreFont(kglLX_Font* font, kglDrawGDIInfo* page)
{
    // A null font, as pages and failed screen fonts return, has nothing to restore. On a page the
    // pointer is cast back to a canvas object.
    if (!font)
        return;
    if (page)
        page->canvas->SelectObject(kglGdiObject(font));
    else
        kglGetLorix()->SelectFont(font);
}

// --- Point-to-point geometry -----------------------------------------------------------------

int kglDimension_GetDirection(kglLeaf* leaf, const kglWorldViewInfo& view, kglVector4* direction)
{
    bool other;
    const kglLKLD_Dimension_PtPt* data = PtPtData(leaf, &other);
    kglVector4 p1, p2;
    // If a point-to-point leaf returns no data, other is false and the answer is 0.
    return data ? LinePlacement(*data, view, *direction, p1, p2) : other;
}

int kglDimension_GetLinePoints(kglLeaf* leaf, const kglWorldViewInfo& view, kglVector4* first, kglVector4* second)
{
    bool other;
    const kglLKLD_Dimension_PtPt* data = PtPtData(leaf, &other);
    return data ? kglDimension_LinePoints(*data, view, first, second) : other;
}

int kglDimension_LinePoints(const kglLKLD_Dimension_PtPt& data, const kglWorldViewInfo& view, kglVector4* first,
                            kglVector4* second)
{
    kglVector4 d;
    // The direction is computed along the way and discarded.
    return LinePlacement(data, view, d, *first, *second);
}

// --- Primitives ------------------------------------------------------------------------------

double kglDimension_Factor(const kglDrawGDIInfo* page) { return page ? kglDimPageFactor : kglDimScreenFactor; }

void kglDimension_DrawLine(int horizontal, const kglVector4& p, const kglVector4& q, double extension,
                           kglDrawGDIInfo* page)
{
    // A horizontal shoulder runs on from q by extension, toward q.x's side of p: p = (0,0), q =
    // (10,5) and extension 3 give (13,5), while start stays at p. Otherwise a non-zero extension
    // lengthens both ends along p→q.
    kglVector4 start = p, shoulder = q;
    if (horizontal) {
        kglVector4 d = kglUnitVector({q.x - p.x, 0, 0, 1});
        shoulder = Moved(q, d * extension);
    } else if (extension != 0) {
        kglVector4 d = kglUnitVector(q - p);
        start = Moved(p, d * -extension);
        shoulder = Moved(q, d * extension);
    }
    if (page)
        PagePolyline(page, {start, q, shoulder});
    else
        ScreenPrimitive(kglLX_LineStrip, {start, q, shoulder});
}

void kglDimension_DrawExtensionLines(const kglVector4& p1, const kglVector4& p2, const kglVector4& q1,
                                     const kglVector4& q2, double extension, kglDrawGDIInfo* page)
{
    kglVector4 e1 = q1, e2 = q2;
    if (extension != 0) {
        // Each line runs on along its own p→q direction.
        e1 = Moved(q1, kglUnitVector(q1 - p1) * extension);
        e2 = Moved(q2, kglUnitVector(q2 - p2) * extension);
    }
    Segments({p1, e1, p2, e2}, page);
}

namespace {

// One head at the tip with the two wings (offsets from the tip) as the page's arrow kind draws it.
void PageHead(kglDrawGDIInfo* page, int kind, const kglVector4& tip, const kglVector4& w1, const kglVector4& w2)
{
    kglVector4 q0 = Moved(tip, w1), q2 = Moved(tip, w2);
    // Kind 0 fills a polygon, kind 1 draws the closed outline back to q0, and the other kinds draw
    // an open V or stroke.
    if (kind == 0) {
        int points[6] = {Round(q0.x), Round(q0.y), Round(tip.x), Round(tip.y), Round(q2.x), Round(q2.y)};
        page->canvas->Polygon(points, 3);
    } else if (kind == 1) {
        PagePolyline(page, {q0, tip, q2, q0});
    } else {
        PagePolyline(page, {q0, tip, q2});
    }
}

void PageCircle(kglDrawGDIInfo* page, const kglVector4& centre, double radius)
{
    // The radius is rounded once for both uses, and a negative value is clamped to 0 for the
    // sweep. The pen is moved to the arc's point at angle 0 first.
    int r = Round(radius);
    page->canvas->MoveTo(Round(centre.x) + r, Round(centre.y));
    page->canvas->AngleArc(Round(centre.x), Round(centre.y), unsigned(r < 0 ? 0 : r), 0, 360);
}

}  // namespace

void kglDimension_DrawArrow(int single, const kglVector4& p1, const kglVector4& p2, int flip, kglDrawGDIInfo* page)
{
    const kglDimensionStyle& style = kglDimStyle();
    kglVector4 d = kglUnitVector(p2 - p1);
    kglVector4 n = Perpendicular(d);
    // The arrow length is the style's length times the page or screen factor, and the half width
    // is 0.3 of it.
    const double length = style.dArrowLength * kglDimension_Factor(page), width = 0.3 * length;
    // The screen always draws kind 0 as filled triangles; kinds outside 0 to 6 draw nothing.
    const int kind = page ? style.nArrowKind : 0;
    if (kind < 0 || kind > 6)
        return;
    // Circles occur only on pages, since the screen kind is always 0, so PageCircle always gets a
    // page. Kind 5 draws them with the arrow length as radius and kind 6 with half of it.
    if (kind >= 5) {
        double radius = kind == 5 ? length : length / 2;
        PageCircle(page, p1, radius);
        if (!single)
            PageCircle(page, p2, radius);
        return;
    }
    // The wings lie inside the segment: p1 = (0,0), p2 = (10,0) and length 1 give d = (1,0), n =
    // (0,1), w1 = (1, 0.3) and w2 = (1, -0.3).
    kglVector4 w1 = d * length + n * width, w2 = d * length - n * width;
    // Kind 3 gives a stroke through the tip, (-1,1) to (1,-1) at length 1; kind 4 gives the wings
    // (1,1) and (1,-1).
    if (kind == 3) {
        w1 = (n - d) * length;
        w2 = (d - n) * length;
    } else if (kind == 4) {
        w1 = (d + n) * length;
        w2 = (d - n) * length;
    }
    if (flip) {
        w1 = -w1;
        w2 = -w2;
    }
    if (page) {
        PageHead(page, kind, p1, w1, w2);
        // The head at p2 takes negated wings, so it points the opposite way to the head at p1.
        if (!single)
            PageHead(page, kind, p2, -w1, -w2);
        return;
    }
    // One triangle per tip, so six vertices draw both heads.
    if (single)
        ScreenPrimitive(kglLX_Triangles, {p1, Moved(p1, w1), Moved(p1, w2)});
    else
        ScreenPrimitive(kglLX_Triangles, {p1, Moved(p1, w1), Moved(p1, w2), p2, Moved(p2, -w1), Moved(p2, -w2)});
}

void kglDimension_DrawCenterMark(const kglVector4& point, kglDrawGDIInfo* page)
{
    // h is half the style's mark size scaled by the factor; the two segments form a cross through
    // the point.
    double h = kglDimStyle().dCenterMarkSize * 0.5 * kglDimension_Factor(page);
    Segments({Moved(point, {-h, 0, 0, 1}), Moved(point, {h, 0, 0, 1}), Moved(point, {0, -h, 0, 1}),
              Moved(point, {0, h, 0, 1})},
             page);
}

int kglDimension_DrawArc(const kglVector4& centre, const kglVector4& start, const kglVector4& end, double startDeg,
                         double endDeg, double radius, kglDrawGDIInfo* page)
{
    if (page) {
        kglPageCanvas& canvas = *page->canvas;
        int previous = canvas.GetArcDirection();
        // The arc direction follows the sign of the sweep, and the previous direction is restored
        // after the arc.
        canvas.SetArcDirection(endDeg > startDeg ? KGL_AD_CLOCKWISE : KGL_AD_COUNTERCLOCKWISE);
        canvas.Arc(Round(centre.x - radius), Round(centre.y - radius), Round(centre.x + radius),
                   Round(centre.y + radius), Round(start.x), Round(start.y), Round(end.x), Round(end.y));
        canvas.SetArcDirection(previous);
        return 1;
    }
    kglLorix& display = *kglGetLorix();
    kglNURBS_DrawCallback toDisplay;
    toDisplay.SetDisplay(&display);
    kglNURBS arc;
    arc.SetDrawCallback(&toDisplay);
    // The arc is built about the origin and moved to the centre in x and y, with z at 0. Push and
    // pop leave the model view as it was.
    display.PushMatrix();
    display.Translate(float(centre.x), float(centre.y), 0);
    // The arc must be set and prepared before it is drawn, and unprepared after.
    arc.SetArc(startDeg, endDeg, radius, 0, 0);
    arc.Prepare();
    arc.SetCurveSteps(10);
    arc.Draw();
    arc.Unprepare();
    display.PopMatrix();
    return 1;
}

int kglDimension_DrawText(const kglString* text, const kglVector4& base, const kglVector4* direction,
                          double angleDeg, kglDrawGDIInfo* page)
{
    if (!text)
        return 0;
    // Null text fails with 0; empty text succeeds with 1 and draws nothing.
    if (text->IsEmpty())
        return 1;
    kglVector4 r{1, 0, 0, 0};
    // The direction is used only when the style does not keep texts horizontal. w is set to 0
    // because these are directions.
    if (direction && !kglDimStyle().bTextHorizontal)
        r = {direction->x, direction->y, direction->z, 0};
    if (angleDeg != 0) {
        kglMatrix44 turn;
        turn.RotateXYZDeg({0, 0, angleDeg, 0});
        turn.TransformVectorsInPlace(&r, 1);
    }
    // r turned about z by -90 degrees as RotateXYZDeg turns it: the text's up.
    kglVector4 up{-r.y, r.x, 0, 0};
    if (!page)
        return kglGetLorix()->Text(base, r, up, text->GetBuffer(), text->GetLength()), 1;

    kglPageCanvas& canvas = *page->canvas;
    // The base line's angle in degrees times -10: r = (0,1) gives atan2 = 90 and an escapement of
    // -900.
    kglGdiObject font = MakePageFont(page, ToInt(std::atan2(r.y, r.x) * -kglRadToDeg * 10));
    if (!font)
        return 0;
    kglGdiObject previousFont = canvas.SelectObject(font);
    // Bottom alignment puts the base point at the text's bottom, and a transparent background
    // leaves what lies behind visible. Align, mode and font are all put back, and the font is
    // deleted once it is deselected.
    uint32_t previousAlign = canvas.SetTextAlign(KGL_TA_BOTTOM);
    int previousMode = canvas.SetBkMode(KGL_BK_TRANSPARENT);
    canvas.TextOut(Round(base.x), Round(base.y), text->GetBuffer(), int(text->GetLength()));
    canvas.SetTextAlign(previousAlign);
    canvas.SetBkMode(previousMode);
    canvas.SelectObject(previousFont);
    canvas.DeleteObject(font);
    return 1;
}

double kglDimension_TextWidth(const kglString& text, kglDrawGDIInfo* page)
{
    // On screen the width is measured with whatever font is selected at the time.
    if (!page)
        return kglGetLorix()->GetTextExtents(text.GetBuffer(), text.GetLength());
    kglPageCanvas& canvas = *page->canvas;
    kglGdiObject font = MakePageFont(page, 0);
    if (!font)
        return 0;
    kglGdiObject previous = canvas.SelectObject(font);
    int width = 0, height = 0;
    int ok = canvas.GetTextExtentPoint32(text.GetBuffer(), int(text.GetLength()), &width, &height);
    canvas.SelectObject(previous);
    canvas.DeleteObject(font);
    // A failed measurement gives 0.
    return ok ? width : 0;
}

double kglDimension_ArrowLengthFromSize(double size, int byKind)
{
    int kind = byKind ? kglDimStyle().nArrowKind : 0;
    // Kinds 0 to 2 span 0.6 of the length across the wings (twice the 0.3 half width), so size 3
    // gives length 5. For kind 4 the wings span twice the length, so size 4 gives 2. Unknown kinds
    // give 0.
    if (kind >= 0 && kind <= 2)
        return size / 0.6;
    if (kind >= 3 && kind <= 6)
        return size * 0.5;
    return 0;
}
