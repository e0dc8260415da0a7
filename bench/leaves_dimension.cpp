// 10,000 dimension leaves (2,500 of each kind) drawn onto a page through kglDimension_Draw,
// beside the anchor: the same canvas operations, captured once, sent to the canvas directly.
// Times are the thread's processor time. The ratio is what the layout (projection, text measuring, placement) costs over the drawing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "leaves/kglDimensionLayout.h"
#include "leaves/kglLKLD_Dimension.h"

namespace {

// The kind of leaf i is 11 + i % 4, so the four kinds take turns, and i % 100 and i / 100 lay the
// leaves on a 100 x 100 grid spaced 3000 apart.
constexpr unsigned Dimensions = 10000;

// Answers like GDI and keeps a checksum, so that no call can be left out.
class SinkCanvas : public kglPageCanvas {
public:
    int MoveTo(int x, int y) override { return Sum(x + y); }
    int LineTo(int x, int y) override { return Sum(x - y); }
    // Sum returns 1 whatever it is given, so every handle these create or select comes back as 2,
    // a nonzero value.
    kglGdiObject CreatePen(int width, uint32_t colour) override { return Sum(width + int(colour)) + 1; }
    kglGdiObject CreateSolidBrush(uint32_t colour) override { return Sum(int(colour)) + 1; }
    kglGdiObject CreateFontIndirect(const kglLogFont& font) override { return Sum(font.lfEscapement) + 1; }
    kglGdiObject SelectObject(kglGdiObject object) override { return Sum(int(object)) + 1; }
    int DeleteObject(kglGdiObject object) override { return Sum(int(object)); }
    // Reads points[0], so a polygon must bring at least one point.
    int Polygon(const int* points, int n) override { return Sum(points[0] + n); }
    int Arc(int left, int top, int, int, int, int, int, int) override { return Sum(left + top); }
    int AngleArc(int x, int y, unsigned radius, float, float) override { return Sum(x + y + int(radius)); }
    int SetArcDirection(int direction) override { return Sum(direction); }
    int GetArcDirection() override { return 1; }
    uint32_t SetTextAlign(uint32_t align) override { return uint32_t(Sum(int(align))); }
    int SetBkMode(int mode) override { return Sum(mode); }
    int TextOut(int x, int y, const char16_t* text, int length) override { return Sum(x + y + text[0] + length); }
    // Gives fixed metrics, 60 wide per character and 120 high, so the layout sees the same extents
    // on every run; the leader's "Note" measures 240 x 120.
    int GetTextExtentPoint32(const char16_t*, int length, int* width, int* height) override
    {
        *width = 60 * length;
        *height = 120;
        return Sum(length);
    }
    int GetDeviceCaps(int) override { return 96; }

    // Adds into an unsigned total, so a checksum that grows past its range wraps rather than
    // overflowing; returns 1 as a nonzero success.
    int Sum(int v)
    {
        checksum += unsigned(v);
        return 1;
    }
    unsigned checksum = 0;
};

// Captures the operations for the anchor, which replays them.
class CaptureCanvas final : public SinkCanvas {
public:
    // GetArcDirection and GetDeviceCaps are not overridden below, so they keep SinkCanvas's
    // answers and are never recorded.
    enum Op { Move, Line, Pen, Brush, Font, Select, Delete, Poly, ArcOp, Angle, Direction, Align, Mode, Text, Extent };
    struct Call {
        // a and b hold up to two scalar arguments; points holds the rest: polygon coordinates, the
        // arc's eight ints, the radius or the text length.
        Call(Op op, int a = 0, int b = 0, std::vector<int> points = {}) : op(op), a(a), b(b), points(std::move(points)) {}
        Op op;
        int a, b;
        std::vector<int> points;
    };
    int MoveTo(int x, int y) override { return Add({Move, x, y}); }
    int LineTo(int x, int y) override { return Add({Line, x, y}); }
    kglGdiObject CreatePen(int width, uint32_t colour) override { return kglGdiObject(Add({Pen, width, int(colour)})); }
    kglGdiObject CreateSolidBrush(uint32_t colour) override { return kglGdiObject(Add({Brush, int(colour)})); }
    kglGdiObject CreateFontIndirect(const kglLogFont& font) override { return kglGdiObject(Add({Font, font.lfEscapement})); }
    kglGdiObject SelectObject(kglGdiObject object) override { return kglGdiObject(Add({Select, int(object)})); }
    int DeleteObject(kglGdiObject object) override { return Add({Delete, int(object)}); }
    // n points arrive as x, y pairs, hence 2 * n ints copied.
    int Polygon(const int* points, int n) override { return Add({Poly, n, 0, std::vector<int>(points, points + 2 * n)}); }
    int Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override
    {
        return Add({ArcOp, 0, 0, {left, top, right, bottom, x1, y1, x2, y2}});
    }
    // The two angles are not kept; the replay sends 0 and 360.
    int AngleArc(int x, int y, unsigned radius, float, float) override { return Add({Angle, x, y, {int(radius)}}); }
    int SetArcDirection(int direction) override { return Add({Direction, direction}); }
    uint32_t SetTextAlign(uint32_t align) override { return uint32_t(Add({Align, int(align)})); }
    int SetBkMode(int mode) override { return Add({Mode, mode}); }
    // Only the length of the text is kept, not its characters.
    int TextOut(int x, int y, const char16_t*, int length) override { return Add({Text, x, y, {length}}); }
    int GetTextExtentPoint32(const char16_t* text, int length, int* width, int* height) override
    {
        // Records the call, then answers with SinkCanvas's fixed metrics so the layout during
        // capture places text as it will in the timed draw.
        Add({Extent, length});
        return SinkCanvas::GetTextExtentPoint32(text, length, width, height);
    }

    // Every captured call returns 1, so any handle the leaves receive during capture is 1.
    int Add(Call call)
    {
        calls.push_back(std::move(call));
        return 1;
    }
    std::vector<Call> calls;
};

// Sends the calls back in recorded order with their recorded arguments, one canvas call per
// captured call.
void Replay(const std::vector<CaptureCanvas::Call>& calls, SinkCanvas& canvas)
{
    // Captured calls keep only text lengths, so both text cases take their characters from this
    // one string.
    static const char16_t text[] = u"L 000.00";
    for (const CaptureCanvas::Call& c : calls) {
        switch (c.op) {
            case CaptureCanvas::Move: canvas.MoveTo(c.a, c.b); break;
            case CaptureCanvas::Line: canvas.LineTo(c.a, c.b); break;
            case CaptureCanvas::Pen: canvas.CreatePen(c.a, uint32_t(c.b)); break;
            case CaptureCanvas::Brush: canvas.CreateSolidBrush(uint32_t(c.a)); break;
            case CaptureCanvas::Font: {
                kglLogFont font{};
                font.lfEscapement = c.a;
                canvas.CreateFontIndirect(font);
                break;
            }
            case CaptureCanvas::Select: canvas.SelectObject(kglGdiObject(c.a)); break;
            case CaptureCanvas::Delete: canvas.DeleteObject(kglGdiObject(c.a)); break;
            case CaptureCanvas::Poly: canvas.Polygon(c.points.data(), c.a); break;
            case CaptureCanvas::ArcOp: {
                const int* p = c.points.data();
                canvas.Arc(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
                break;
            }
            // The angles were dropped in capture, so fixed ones are passed.
            case CaptureCanvas::Angle: canvas.AngleArc(c.a, c.b, unsigned(c.points[0]), 0, 360); break;
            case CaptureCanvas::Direction: canvas.SetArcDirection(c.a); break;
            case CaptureCanvas::Align: canvas.SetTextAlign(uint32_t(c.a)); break;
            case CaptureCanvas::Mode: canvas.SetBkMode(c.a); break;
            case CaptureCanvas::Text: canvas.TextOut(c.a, c.b, text, c.points[0]); break;
            case CaptureCanvas::Extent: {
                int w, h;
                // The extent is asked for its cost and checksum only; w and h are not used.
                canvas.GetTextExtentPoint32(text, c.a, &w, &h);
                break;
            }
        }
    }
}

// Builds the leaves once and draws them all once into capture, so capture.calls holds exactly the
// operations a full draw issues.
struct Scene {
    Scene()
    {
        // Registers the leaf kernels, which kglNewLeafByKind needs before it can make any leaf.
        kglInitBuiltInLeafKernels();
        world.viewInfo.nViewKind = 2;
        for (unsigned i = 0; i < Dimensions; i++) {
            const int kind = 11 + int(i % 4);
            kglLeaf* leaf = kglNewLeafByKind(kind);
            world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
            // For i = 250: x = 50 * 3000 = 150000, y = 2 * 3000 = 6000.
            const double x = double(i % 100) * 3000, y = double(i / 100) * 3000;
            // b's offset varies with i % 7 and i % 5; for i = 250 that is x + 2200 and y + 0,
            // giving dimensions of differing lengths and slopes.
            const kglVector4 a{x, y, 0, 1}, b{x + 200 + double(i % 7) * 400, y + double(i % 5) * 300, 0, 1};
            // The kernel's data pointer, cast below to the struct of the leaf's kind.
            void* data = reinterpret_cast<void*>(leaf->SendKernel(LK_MSG_GET_DATA));
            switch (kind) {
                // The comma operator sets both points in one statement.
                case 11: *static_cast<kglLKLD_Dimension_PtPt*>(data)->Point1Ptr() = a,
                         *static_cast<kglLKLD_Dimension_PtPt*>(data)->Point2Ptr() = b; break;
                case 12: {
                    auto* d = static_cast<kglLKLD_Dimension_Angle*>(data);
                    d->vVertex = a;
                    d->vPoint1 = b;
                    d->vPoint2 = {a.x, a.y + 1000, 0, 1};
                    d->dRadius = 600;
                    break;
                }
                case 13: {
                    auto* d = static_cast<kglLKLD_Dimension_Radius*>(data);
                    d->vCenter = a;
                    d->vPoint1 = {a.x + 500, a.y, 0, 1};
                    d->vPoint2 = b;
                    // Cycles the flags through 0..7 so every combination is drawn.
                    d->nFlags = int32_t(i % 8);
                    break;
                }
                default: {
                    auto* d = static_cast<kglLKLD_Dimension_Leader*>(data);
                    d->vPoint1 = a;
                    d->vPoint2 = b;
                    d->strText = u"Note";
                    break;
                }
            }
            leaves.push_back(leaf);
        }
        // This is the only draw into capture; the timed draws use their own page and sink.
        page.canvas = &capture;
        for (kglLeaf* leaf : leaves)
            leaf->SendKernel(LK_MSG_DRAW_GDI, &page);
    }

    kglWorld world;
    std::vector<kglLeaf*> leaves;
    CaptureCanvas capture;
    kglDrawGDIInfo page;
};

// A function-local static, built on the first call, so the scene is made once and both benchmarks
// call this before their clocks start, keeping construction out of either time.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Per-iteration seconds of the replay, written by DirectPrimitives and read by DimensionDraw; it
// stays 0 until DirectPrimitives has run.
double anchorSeconds = 0;

void DirectPrimitives(benchmark::State& state)
{
    Scene& s = TheScene();
    SinkCanvas sink;
    // Taken after the scene exists, so only the replays are timed.
    double start = ThreadSeconds();
    for (auto _ : state)
        Replay(s.capture.calls, sink);
    anchorSeconds = (ThreadSeconds() - start) / double(state.iterations());
    // Keeps the canvas calls from being optimized away, since their only result is the checksum.
    benchmark::DoNotOptimize(sink.checksum);
    state.counters["canvas calls"] = double(s.capture.calls.size());
}

void DimensionDraw(benchmark::State& state)
{
    Scene& s = TheScene();
    SinkCanvas sink;
    // A page of its own pointing at the sink; the scene's page still points at the capture canvas.
    kglDrawGDIInfo page;
    page.canvas = &sink;
    double start = ThreadSeconds();
    for (auto _ : state)
        for (kglLeaf* leaf : s.leaves)
            leaf->SendKernel(LK_MSG_DRAW_GDI, &page);
    double seconds = (ThreadSeconds() - start) / double(state.iterations());
    benchmark::DoNotOptimize(sink.checksum);
    // Without a finished replay run there is nothing to divide by, so the counter is left out.
    if (anchorSeconds > 0)
        state.counters["ratio to anchor"] = seconds / anchorSeconds;
}

// Registered before DimensionDraw so that anchorSeconds is set when the ratio is taken.
BENCHMARK(DirectPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(DimensionDraw)->Unit(benchmark::kMillisecond);

}  // namespace
