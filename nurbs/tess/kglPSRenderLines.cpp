// Solid-kernel render lines: graphical output into the display library and per-face hatch
// display lists.
#include "nurbs/tess/kglPSRenderLines.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tess/kglPSTess.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHandles.h"
#include "scene/kglWorld.h"

namespace {

// What the outermost begin found, put back by the matching end.
struct SavedKernelState {
    // Count of begin calls not yet ended; only the outermost begin and the last end touch the
    // kernel session.
    int depth = 0;
    // Session settings and callback set found at the outermost begin, restored by the last end.
    PK_SESSION_smp_o_t smp{};
    PK_SESSION_frustrum_t frustrum{};
};
// A single state shared by every begin and end.
SavedKernelState saved;

kglVector4 Point(const double* xyz) { return {xyz[0], xyz[1], xyz[2], 1.0}; }

// Kinds in the inclusive range from line to polyline; DrawSegment ignores any of them it has no
// case for.
bool IsDrawn(int kind) { return kind >= PK_GO_line_line && kind <= PK_GO_line_polyline; }

// Layouts read from g: a line is two points; a circle has its centre at 0, axis at 3, radius at 6,
// and as an arc its start at 7 and end at 10; an ellipse has its centre, two axes at 3 and 6, two
// numbers at 9 and 10, and arc ends at 11 and 14; a polyline is nGeometry points.
void DrawSegment(kglLorix& display, int kind, int nGeometry, const double* g)
{
    switch (kind) {
    case PK_GO_line_line:
        display.BeginPrimitive(kglLX_Lines, 0);
        display.AddVertex3v(g);
        display.AddVertex3v(g + 3);
        display.EndPrimitive();
        break;
    case PK_GO_line_circle_arc: {
        kglVector4 start = Point(g + 7), end = Point(g + 10);
        kglDrawCircleArc(display, g[6], &start, &end, Point(g), kglVector4(g[3], g[4], g[5], 0));
        break;
    }
    case PK_GO_line_circle:
        kglDrawCircleArc(display, g[6], nullptr, nullptr, Point(g), kglVector4(g[3], g[4], g[5], 0));
        break;
    case PK_GO_line_ellipse:
    case PK_GO_line_ellipse_arc: {
        kglVector4 a(g[3], g[4], g[5], 0), b(g[6], g[7], g[8], 0);
        kglVector4 start, end;
        const bool arc = kind == PK_GO_line_ellipse_arc;
        if (arc) {  // after the ellipse's eleven numbers
            start = Point(g + 11);
            end = Point(g + 14);
        }
        kglDrawEllipseArc(display, g[9], g[10], arc ? &end : nullptr, arc ? &start : nullptr, b, a, Point(g));
        break;
    }
    // Polyline points go in as floats, while the other kinds pass doubles.
    case PK_GO_line_polyline:
        display.BeginPrimitive(kglLX_LineStrip, unsigned(nGeometry));
        for (int i = 0; i < nGeometry; ++i)
            display.AddVertex3(float(g[3 * i]), float(g[3 * i + 1]), float(g[3 * i + 2]));
        display.EndPrimitive();
        break;
    }
}

PK_TOPOL_render_line_o_t HatchOptions(double chord, double spacingU, double spacingV)
{
    // Parametric hatching with no edges, at the given chord tolerance and spacings; the other
    // option values are passed as they stand.
    PK_TOPOL_render_line_o_t o{};
    o.o_t_version = 18;
    o.edges = PK_render_edges_no_c;
    std::copy_n((const PK_TOKEN_t[]){20120, 20140, 20160}, 3, o.tokens);
    o.hatching = PK_render_hatch_parametric_c;
    std::copy_n((const PK_TOKEN_t[]){20200, 20300, 20320, 20340, 20360, 20380, 20400, 20420, 20440, 20450, 20460}, 11,
                o.tokens_2);
    o.chord_tolerance = {PK_LOGICAL_true, chord};
    o.hatch_spacing_u = spacingU;
    o.hatch_spacing_v = spacingV;
    std::fill_n(o.limits, 5, -1e36);
    o.token_a = 21820;
    o.tokens_3[0] = 21871;
    o.tokens_3[1] = 22160;
    o.token_b = 20240;
    o.token_c = 20243;
    std::copy_n((const PK_TOKEN_t[]){23750, 20480, 20470, 25550}, 4, o.tokens_4);
    return o;
}

void HatchFace(kglLorix& display, kglWorld& world, int face)
{
    PK_UVBOX_t uv{{0, 0, 1, 1}};
    PK_FACE_find_uvbox(face, &uv);
    PK_BOX_t box;
    double size = 1.0;
    if (PK_TOPOL_find_box(face, &box) == PK_ERROR_no_errors)
        size = std::hypot(box.coord[3] - box.coord[0], box.coord[4] - box.coord[1], box.coord[5] - box.coord[2]);
    const double t = std::max(world.GetShadedTessInfo()->tolerance, 1e-5);
    const unsigned n = kglPSHatchIntervals(world);
    // The chord is a twentieth of size times tolerance: a diagonal of 20 and tolerance 0.01 give
    // 0.01. The spacing cuts each parameter range into n parts, so u from 0 to 1 with n = 4
    // hatches every 0.25.
    PK_TOPOL_render_line_o_t options = HatchOptions(std::max(size * t * 0.05, 1e-5), (uv.param[2] - uv.param[0]) / n,
                                                    (uv.param[3] - uv.param[1]) / n);
    // Output reaches the display only through the callbacks kglBeginPSRenderLines registers, going
    // into whatever list is open.
    PK_TOPOL_render_line(1, &face, nullptr, nullptr, &options);
}

}  // namespace

void kglBeginPSRenderLines()
{
    // Nested begins only count up; the settings saved by the first begin are kept.
    if (saved.depth++ > 0)
        return;
    PK_SESSION_ask_smp(&saved.smp);
    PK_SESSION_smp_o_t drawing{1, PK_SESSION_smp_on_c, 1, PK_LOGICAL_false};
    PK_SESSION_set_smp(&drawing);
    PK_SESSION_ask_frustrum(&saved.frustrum);
    // Starting from the saved set keeps every other callback and replaces only the three segment
    // ones.
    PK_SESSION_frustrum_t ours = saved.frustrum;
    ours.graphics[PK_FRU_go_segment] = reinterpret_cast<PK_FRU_other_f_t>(&kglGOSegment);
    ours.graphics[PK_FRU_go_open_segment] = reinterpret_cast<PK_FRU_other_f_t>(&kglGOOpenSegment);
    ours.graphics[PK_FRU_go_close_segment] = reinterpret_cast<PK_FRU_other_f_t>(&kglGOCloseSegment);
    PK_SESSION_register_frustrum(&ours);
}

void kglEndPSRenderLines()
{
    // An end without a begin is ignored, and only the end matching the outermost begin restores
    // the session.
    if (saved.depth == 0 || --saved.depth > 0)
        return;
    PK_SESSION_smp_o_t restore = saved.smp;
    restore.o_t_version = 1;
    PK_SESSION_set_smp(&restore);
    PK_SESSION_register_frustrum(&saved.frustrum);
}

void kglGOSegment(const int* segmentType, const int*, const int*, const int* nGeometry, const double* geometry,
                  const int* nLineTypes, const int* lineTypes, int* failure)
{
    *failure = 0;
    // failure is cleared first, so every segment reports success whether drawn or not. These
    // hierarchical types have no geometry of their own.
    switch (*segmentType) {
    case 2016: case 2018: case 2022: case 2023: case 2025:  // hierarchical: nothing of their own
        return;
    }
    kglLorix* display = kglGetLorix();
    // The line kind is the second line-type word, so at least two words are needed.
    if (!display || !lineTypes || !nLineTypes || *nLineTypes < 2 || !geometry || !nGeometry || *nGeometry < 0)
        return;
    const int kind = lineTypes[1];
    if (IsDrawn(kind))
        DrawSegment(*display, kind, *nGeometry, geometry);
}

// Open and close do nothing but report success.
void kglGOOpenSegment(const int*, const int*, const int*, const int*, const double*, const int*, const int*,
                      int* failure)
{
    *failure = 0;
}

void kglGOCloseSegment(const int*, const int*, const int*, const int*, const double*, const int*, const int*,
                       int* failure)
{
    *failure = 0;
}

unsigned kglPSHatchIntervals(const kglWorld& world)
{
    // A step count of 0 falls back to 4 intervals, which keeps HatchFace's spacing division
    // defined.
    const unsigned n = const_cast<kglWorld&>(world).GetWireframeTessInfo()->StepCount(4);
    return n ? n : 4;
}

void kglPSBuildHatchLists(kglWorld& world, kglLKLD_NurbsSurf& data)
{
    kglLorix* display = kglGetLorix();
    if (!display)
        return;
    const double scale = world.FromUnits(1.0);
    // The render-line callbacks stay registered while hatching and are restored after the last
    // face.
    kglBeginPSRenderLines();
    // Starts at the number of hatch lists already made, so only faces appended since then by
    // BuildShadedLists get one, and mshFaceWireLists stays parallel to mshPKFaces.
    for (uint32_t i = data.mshFaceWireLists.GetCount(); i < data.mshPKFaces.GetCount(); ++i) {
        kglLX_DisplayList* list = display->CreateDisplayList(0);
        // A face without a list keeps its place, so the per-face lists stay parallel.
        data.mshFaceWireLists.Append(list);
        if (!list)
            continue;
        HatchFace(*display, world, data.mshPKFaces[i]);
        display->EndDisplayList();
        // The kernel draws in its own units, so the finished list is scaled to world units to
        // match the shaded points.
        display->ScaleDisplayList(list, scale, scale, scale);
    }
    kglEndPSRenderLines();
}
