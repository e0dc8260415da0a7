// Dimension layout: point-to-point, leader, radius and angle dimensions in the 2D space of the
// screen (pixels) or the page (device units).
#include "leaves/kglDimensionLayout.h"
#include "core/kglMatrix44.h"

#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHighlight.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "leaves/kglDimensionDraw.h"
#include "leaves/kglDimensionStyle.h"
#include "leaves/kglLKLD_Dimension.h"

namespace {

// 2D vectors of projected points (z and w left out of lengths and directions).
kglVector4 Flat(const kglVector4& v) { return {v.x, v.y, 0, 1}; }
kglVector4 Unit2(const kglVector4& v)
{
    kglVector4 u = Flat(v);
    u.Normalize();
    return u;
}
kglVector4 Turned(const kglVector4& u) { return {-u.y, u.x, 0, 1}; }

// What one dimension's drawing shares: the output, the style's lengths at its factor, the text
// placement and the highlight pass.
class Layout {
public:
    // The highlight is kept only on screen (null page) and dropped on pages. The members are set
    // in declaration order, and s comes before gap and arrow, so both can use it: on screen s is
    // 0.05, which makes gap 113.386 × 0.05 ≈ 5.67 and arrow 170.079 × 0.05 ≈ 8.50.
    Layout(kglDrawGDIInfo* page, const kglVector4* highlight)
        : page(page), highlight(page ? nullptr : highlight), style(kglDimStyle()), s(kglDimension_Factor(page)),
          gap(s * style.dTextGap), arrow(s * style.dArrowLength)
    {
        // Screen space is begun for this object's whole life. The destructor ends it, so every
        // early return in the Draw functions still closes the pair.
        if (!page)
            kglDimension_BeginScreenSpace();
    }
    ~Layout()
    {
        if (!page)
            kglDimension_EndScreenSpace();
    }
    // Copies are forbidden so that the begin and end of screen space each run once.
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    kglVector4 Project(const kglVector4& p)
    {
        kglVector4 out;
        // kglDimension_Project fills out and returns its address, and the result is copied out by
        // value.
        return *kglDimension_Project(&out, &p, page);
    }
    double TextWidth(const kglString& text) { return kglDimension_TextWidth(text, page); }
    // The room a text needs between the arrows: the fixed room, else its width, the arrow and
    // the gaps.
    double Room(double computed) const
    {
        // A negative dMinInsideLength means the computed room is used. A value of 0 gives a room
        // of 0, which is never more than a length, so the text then always stays inside.
        return style.dMinInsideLength >= 0 ? style.dMinInsideLength * s : computed;
    }
    // How far text placed outside moves off the line end.
    double OutsideOffset(double computed) const
    {
        // A negative dOutsideOffset means the computed offset is used, otherwise the style's fixed
        // offset at factor s.
        return style.dOutsideOffset >= 0 ? style.dOutsideOffset * s : computed;
    }
    kglVector4 Shifted(const kglVector4& start, const kglVector4& u) const
    {
        // Moves the text start along the line by dTextShiftAlong and across it by
        // dTextShiftAcross, both scaled by s; the default 0 shifts leave start unchanged.
        return start + u * (s * style.dTextShiftAlong) + Turned(u) * (s * style.dTextShiftAcross);
    }
    void Text(const kglString& text, const kglVector4& start, const kglVector4& direction)
    {
        kglDimension_DrawText(&text, start, &direction, s * style.dTextAngle, page);
    }
    // Draws, and once more in the highlight colour when there is one.
    template <class Draw>
    void Highlighted(Draw draw)
    {
        // The first pass always draws; the second draws again only when there is a highlight.
        draw();
        HighlightPass(draw);
    }
    template <class Draw>
    void HighlightPass(Draw draw)
    {
        // Pages never have a highlight (see the constructor), so on pages this pass draws nothing.
        if (!highlight)
            return;
        kglLorix& display = *kglGetLorix();
        kglVector4 saved;
        // The begin call keeps the current colour in saved, and the end call puts it back, so only
        // the draw in between uses the highlight colour.
        kglBeginHighlightDraw(display, saved, *highlight);
        draw();
        kglEndHighlightDraw(display, saved);
    }

    kglDrawGDIInfo* const page;
    const kglVector4* const highlight;
    const kglDimensionStyle& style;
    const double s, gap, arrow;
};

void DrawPointToPoint(kglLeaf* leaf, const kglLKLD_Dimension_PtPt& data, kglDrawGDIInfo* page,
                      const kglVector4* highlight)
{
    kglVector4 line1, line2;
    // Without line points nothing is drawn, and no Layout is made, so screen space is never begun.
    if (!kglDimension_GetLinePoints(leaf, leaf->GetWorld()->viewInfo, &line1, &line2))
        return;
    Layout out(page, highlight);
    // pA and pB are the measured points, where the extension lines start; p1 and p2 are the ends
    // of the dimension line.
    kglVector4 pA = out.Project(data.vPoint1), pB = out.Project(data.vPoint2);
    kglVector4 p1 = out.Project(line1), p2 = out.Project(line2);
    double len = kglLength3(Flat(p2 - p1));
    kglVector4 u = Unit2(p2 - p1);
    kglString text;
    data.GetText(text);
    double tw = out.TextWidth(text);
    // The order of the ends on screen picks the end the outside text goes to and which way the
    // text reads.
    bool leftToRight = p1.x <= p2.x;
    // On screen, with tw 40 the text needs about 8.50 + 40 + 5.67 ≈ 54.2 px, so a 50 px line puts
    // the text outside.
    bool outside = out.Room(out.arrow + tw + out.gap) > len;
    double e = 0;
    kglVector4 start;
    if (outside) {
        e = out.OutsideOffset(out.gap + tw);
        // Left to right, the text starts gap+tw before p1 and reads along u, so it ends gap before
        // p1. Otherwise it starts e past p2. The same e goes to the line drawing.
        start = leftToRight ? p1 - u * e : p2 + u * e;
    } else {
        // The text is centred: for len 100 and tw 40 it starts 30 along u and reads forward, or
        // starts 70 and reads back along -u.
        start = p1 + u * ((leftToRight ? len - tw : len + tw) / 2);
    }
    // Reading along -u when p2 is left of p1 keeps reading.x at 0 or above.
    kglVector4 reading = leftToRight ? u : -u;
    start = out.Shifted(start, u);
    // Kept as lambdas so the highlight pass repeats exactly these calls; the arrows and the text
    // are drawn once only.
    auto line = [&] { kglDimension_DrawLine(0, p1, p2, e, page); };
    auto extensions = [&] {
        kglDimension_DrawExtensionLines(pA, pB, p1, p2, out.s * out.style.dExtOvershoot, page);
    };
    line();
    kglDimension_DrawArrow(0, p1, p2, outside, page);
    extensions();
    out.Text(text, start, reading);
    out.HighlightPass([&] {
        line();
        extensions();
    });
}

// The text beside an anchor, reading along +x: after it when the line runs right, else before.
kglVector4 TextBeside(const kglVector4& anchor, const kglVector4& u, double gap, double tw)
{
    // For anchor.x 100, gap 5 and tw 40 the text starts at 105 when the line runs right, or at 55
    // otherwise, so it ends 5 before the anchor.
    return {u.x >= 0 ? anchor.x + gap : anchor.x - gap - tw, anchor.y, anchor.z, 1};
}

void DrawLeader(const kglLKLD_Dimension_Leader& data, kglDrawGDIInfo* page, const kglVector4* highlight)
{
    Layout out(page, highlight);
    kglVector4 pA = out.Project(data.vPoint1), pB = out.Project(data.vPoint2);
    kglVector4 u = Unit2(pB - pA);
    double tw = out.TextWidth(data.strText);
    // The offset always counts the text, because a leader's text always sits beside pB, reading
    // along +x.
    double e = out.OutsideOffset(out.gap + tw);
    kglVector4 start = out.Shifted(TextBeside(pB, u, out.gap, tw), u);
    out.Highlighted([&] { kglDimension_DrawLine(1, pA, pB, e, page); });
    // The arrow is drawn once, outside the highlight pass.
    kglDimension_DrawArrow(1, pA, pB, 0, page);
    out.Text(data.strText, start, {1, 0, 0, 1});
}

void DrawRadius(const kglLKLD_Dimension_Radius& data, kglDrawGDIInfo* page, const kglVector4* highlight)
{
    using R = kglLKLD_Dimension_Radius;
    Layout out(page, highlight);
    kglVector4 pA = out.Project(data.vPoint1), pB = out.Project(data.vPoint2), pC = out.Project(data.vCenter);
    const int32_t flags = data.nFlags;
    double len = kglLength3(Flat(pB - pA));
    kglVector4 u = Unit2(pB - pA);
    kglString text;
    data.GetText(text);
    double tw = out.TextWidth(text);
    // The same room test as for point to point, measured between pA and pB.
    bool outside = out.Room(out.arrow + tw + out.gap) > len;
    double e = 0;
    kglVector4 start, reading{1, 0, 0, 1};
    if (outside) {
        e = out.OutsideOffset(out.gap + tw);
        start = TextBeside(pB, u, out.gap, tw);
    } else if (u.x >= 0) {
        start = pB - u * tw;
        reading = u;
    } else {
        start = pB;
        reading = -u;
    }
    start = out.Shifted(start, u);

    const bool finite = !(flags & R::INFINITE);
    const bool throughCentre = finite && (flags & R::DIAMETER) && (flags & R::THROUGH_CENTRE);
    // pA mirrored through the centre: with pC (10,0) and pA (15,0) this gives (5,0), and w stays 2
    // − 1 = 1.
    kglVector4 opposite = pC * 2 - pA;
    kglVector4 fromCentre = Unit2(pA - pC);
    // This needs pB to run back from pA through the centre (cosine below -0.9999, within about
    // 0.8°) and to end past the far side, which holds when len is more than twice the radius on
    // screen.
    bool throughLayout = finite && (flags & R::DIAMETER) && !throughCentre &&
                         kglVec3Dot(fromCentre, u) < -0.9999 && len > 2 * kglLength3(Flat(pA - pC));
    if (throughLayout) {
        // A short stub beyond pA, away from the centre, one arrow length plus one gap long, so the
        // arrow there points inward.
        kglVector4 outward = pA + fromCentre * (out.s * (out.style.dArrowLength + out.style.dTextGap));
        out.Highlighted([&] { kglDimension_DrawLine(1, opposite, pB, e, page); });
        out.Highlighted([&] { kglDimension_DrawLine(1, pA, outward, 0, page); });
        kglDimension_DrawArrow(1, opposite, pB, 0, page);
        kglDimension_DrawArrow(1, pA, outward, 0, page);
    } else {
        out.Highlighted([&] { kglDimension_DrawLine(1, pA, pB, e, page); });
        // With throughCentre the arrow comes with the full diameter line drawn below.
        if (!throughCentre)
            kglDimension_DrawArrow(1, pA, pB, 0, page);
    }
    out.Text(text, start, reading);
    // A diameter gets a line across the whole circle with its arrow; a radius gets a plain line
    // from pA to the centre.
    if (finite && (flags & R::THROUGH_CENTRE)) {
        if (throughCentre) {
            out.Highlighted([&] { kglDimension_DrawLine(0, pA, opposite, 0, page); });
            kglDimension_DrawArrow(0, pA, opposite, 0, page);
        } else {
            out.Highlighted([&] { kglDimension_DrawLine(1, pA, pC, 0, page); });
        }
    }
    if (finite && (flags & R::CENTRE_MARK))
        out.Highlighted([&] { kglDimension_DrawCenterMark(pC, page); });
}

void DrawAngle(const kglLKLD_Dimension_Angle& data, kglDrawGDIInfo* page, const kglVector4* highlight)
{
    Layout out(page, highlight);
    const double radius = data.dRadius;
    kglVector4 u1 = data.vPoint1 - data.vVertex;
    u1.Normalize();
    kglVector4 pA = out.Project(data.vPoint1), pB = out.Project(data.vPoint2), pC = out.Project(data.vVertex);
    // pP1 is the projection of the point dRadius along the first arm. Its distance from pC on
    // screen becomes the arc radius rs.
    kglVector4 pP1 = out.Project(data.vVertex + u1 * radius);

    kglVector4 r = Flat(pP1 - pC);
    double rs = r.Normalize();
    // A negative radius turns r around and makes rs negative, so p2 = pC + e2·rs also lands
    // opposite the second arm.
    if (radius < 0) {
        r = -r;
        rs = -rs;
    }
    kglVector4 e2 = Unit2(pB - pC);
    // p2 is placed at the same screen distance rs along the second arm, so both arc ends lie on
    // one screen circle even when that arm is foreshortened.
    kglVector4 p2 = pC + e2 * rs;
    double chord = kglLength3(Flat(p2 - pP1));
    kglVector4 t1 = Turned(r), t2 = Turned(e2);
    kglString text;
    data.GetText(text);
    double tw = out.TextWidth(text);
    // The angle's text needs a gap on both sides, compared with the chord between the arc ends.
    bool outside = out.Room(2 * out.gap + tw + out.arrow) > chord;
    double eo = outside ? out.OutsideOffset(tw) : 0;

    double a1 = std::atan2(r.y, r.x) * kglRadToDeg, a2 = std::atan2(e2.y, e2.x) * kglRadToDeg;
    double startDeg = a1, endDeg = a2;
    bool swapped = false;
    // On screen both angles are mapped to 0–360 and ordered so that going up from startDeg to
    // endDeg spans at most 180°. For example, a1 100 and a2 10 swap to 10→100, while 200 and 10
    // stay 200→10.
    if (!page) {
        if (a1 < 0)
            a1 += 360;
        if (a2 < 0)
            a2 += 360;
        swapped = (a2 > a1 && a2 - a1 > 180) || (a2 < a1 && a1 - a2 < 180);
        startDeg = swapped ? a2 : a1;
        endDeg = swapped ? a1 : a2;
    }

    const double overshoot = out.s * out.style.dExtOvershoot;
    // Reset sets bArms to -1, so arms are drawn by default.
    if (data.bArms)
        out.Highlighted([&] {
            kglDimension_DrawLine(0, pC, pP1, overshoot, page);
            kglDimension_DrawLine(0, pC, p2, overshoot, page);
        });
    out.Highlighted([&] {
        kglDimension_DrawLine(0, pA, pP1, 0, page);
        kglDimension_DrawLine(0, pB, p2, 0, page);
    });
    // With a radius near zero no arc, arrows or text are drawn; only the lines above remain.
    if (std::fabs(radius) <= 1e-5)
        return;

    // side sets which way the arrows and outside tangents point. Inside, unswapped, with a
    // positive radius it becomes 1; outside under the same conditions it becomes -1.
    double side = outside ? 1 : -1;
    if (!swapped)
        side = -side;
    if (radius < 0)
        side = -side;
    const double along = out.s * (out.style.dArrowLength + out.style.dTextGap);
    kglVector4 start, reading;
    if (outside) {
        reading = r.y < 0 ? t1 : -t1;
        // The start is chosen so the text, of width tw reading along the chosen tangent, lies past
        // the arrow on the side set by side.
        double from = (side > 0) == (r.y < 0) ? along : along + tw;
        start = pP1 + t1 * (side * from);
        out.Highlighted([&] {
            kglDimension_DrawLine(1, pP1, pP1 + t1 * (side * (along + eo)), 0, page);
            kglDimension_DrawLine(1, p2, p2 - t2 * (side * along), 0, page);
        });
    } else {
        // Inside, the text is centred on the bisector at radius rs. When the arms are opposite, r
        // + e2 vanishes and the tangent t1 is used instead.
        kglVector4 m = Flat(r + e2);
        if (m.Normalize() < 1e-5)
            m = t1;
        kglVector4 c = Unit2(p2 - pP1);
        // c is flipped to point toward larger x, so the text reads left to right along the chord.
        if (p2.x < pP1.x)
            c = -c;
        reading = c;
        start = pC + m * rs - c * (tw / 2);
    }
    kglDimension_DrawArrow(1, pP1, pP1 + t1 * side, 0, page);
    kglDimension_DrawArrow(1, p2, p2 - t2 * side, 0, page);
    out.Text(text, start, reading);
    out.Highlighted([&] { kglDimension_DrawArc(pC, pP1, p2, startDeg, endDeg, rs, page); });
}

}  // namespace

void kglDimension_Draw(kglLeaf* leaf, kglDrawGDIInfo* page, const kglVector4* highlight)
{
    if (!leaf || !leaf->GetWorld())
        return;
    // The data's type is chosen by kindId: 11 point to point, 12 angle, 13 radius, 14 leader.
    void* data = reinterpret_cast<void*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return;
    switch (leaf->kindId) {
        case 11: DrawPointToPoint(leaf, *static_cast<kglLKLD_Dimension_PtPt*>(data), page, highlight); break;
        case 12: DrawAngle(*static_cast<kglLKLD_Dimension_Angle*>(data), page, highlight); break;
        case 13: DrawRadius(*static_cast<kglLKLD_Dimension_Radius*>(data), page, highlight); break;
        case 14: DrawLeader(*static_cast<kglLKLD_Dimension_Leader*>(data), page, highlight); break;
        default: break;
    }
}
