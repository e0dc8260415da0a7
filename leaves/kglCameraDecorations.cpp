// The background image quads, the camera frame and the parallel camera's snapping grid.
#include "leaves/kglCameraDecorations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "scene/kglWorld.h"

namespace {

// Corner i gets texture coordinate i in DrawTexturedQuad, so the corner order decides how the
// image lies.
struct Quad {
    kglVector2 p[4];
};

// Counter-clockwise from (x0, y0): Rectangle(0, 0, 2, 1) gives (0, 0), (2, 0), (2, 1), (0, 1).
Quad Rectangle(double x0, double y0, double x1, double y1)
{
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

// Turned by the negative of the angle about the origin, then moved.
Quad TurnAndMove(Quad q, double degrees, double dx, double dy)
{
    // For 90 degrees, a = -pi/2, c = 0 and s = -1, so (1, 0) goes to (dx, dy - 1), a clockwise
    // turn followed by the move.
    const double a = -kglDegreesToRadians(degrees), c = std::cos(a), s = std::sin(a);
    for (kglVector2& p : q.p)
        p = {p.x * c - p.y * s + dx, p.x * s + p.y * c + dy};
    return q;
}

// The texture repeats and is sampled nearest, tinted white with the image's opacity as alpha;
// texturing and the texture are turned off again afterwards.
void DrawTexturedQuad(kglLorix& d, const kglLKLD_CamBkImg& image, const Quad& q)
{
    static const kglVector2 texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    d.EnableService(kglLX_Texture2D, 1);
    d.SetTexture(image.texture);
    d.SetTextureAddressMode(kglLX_TexRepeat, kglLX_TexRepeat);
    d.SetTextureFiltering(kglLX_TexNearest, kglLX_TexNearest);
    d.VertexColor4(1, 1, 1, float(image.opacity));
    d.BeginPrimitive(kglLX_TriangleFan, 4);
    for (int i = 0; i < 4; i++) {
        d.VertexTexCoords(texCoords[i]);
        d.AddVertex2(float(q.p[i].x), float(q.p[i].y));
    }
    d.EndPrimitive();
    d.SetTexture(nullptr);
    d.EnableService(kglLX_Texture2D, 0);
}

// The quad drawn over the whole view with its own orthographic projection; the view's
// matrices are back afterwards.
void DrawFixedToView(kglLorix& d, const kglLKLD_CamBkImg& image, const Quad& q, double left, double right,
                     double bottom, double top)
{
    // The saved transform is put back at the end, after PopServices, because both matrices are
    // reloaded here.
    kglLX_ViewXform saved;
    d.GetViewXform(saved);
    d.PushServicesDE(kglLX_DepthTest | kglLX_Lighting, kglLX_Blend);
    d.MatrixMode(kglLX_Projection);
    d.LoadIdentity();
    // The quad lies at z = 0, inside the -1 to 1 depth range.
    d.SetOrtho(float(left), float(right), float(bottom), float(top), -1, 1);
    d.MatrixMode(kglLX_ModelView);
    d.LoadIdentity();
    DrawTexturedQuad(d, image, q);
    d.PopServices();
    d.SetViewXform(saved);
}

}  // namespace

// Offsets are fractions of the whole picture from its lower-left corner (-x, -y): with x = 2, y =
// 1, scales 1 and offsets 0.5, the rectangle (0, 0)-(4, 2) moves by (2*2*0.5 - 2, 2*1*0.5 - 1) =
// (0, 0).
void kglDrawBkImgFixedPersp(kglLorix& d, const kglLKLD_CamBkImg& image, double x, double y, double xv, double yv)
{
    const double sw = image.widthScale, sh = image.heightScale;
    Quad q;
    switch (image.fit) {
        case CAMBKIMG_FIT_OFFSET:
            q = TurnAndMove(Rectangle(0, 0, 2 * x * sw, 2 * y * sh), image.rotation, 2 * x * image.xOffset - x,
                            2 * y * image.yOffset - y);
            break;
        case CAMBKIMG_FIT_CENTRED:
            q = TurnAndMove(Rectangle(-sw * x, -sh * y, sw * x, sh * y), image.rotation, 0, 0);
            break;
        // Any other fit fills the picture exactly and is neither turned nor moved.
        default: q = Rectangle(-x, -y, x, y); break;
    }
    // Each half extent is widened by 10 %, so with xv = 2 the projection spans -2.2 to 2.2.
    DrawFixedToView(d, image, q, -1.1 * xv, 1.1 * xv, -1.1 * yv, 1.1 * yv);
}

void kglDrawBkImgFixedPara(kglLorix& d, const kglLKLD_CamBkImg& image, double aspect)
{
    const double sw = image.widthScale, sh = image.heightScale;
    // The view with its shorter side 1 long.
    const double w = aspect > 1 ? aspect : 1, h = aspect > 1 ? 1 : 1 / aspect;
    Quad q;
    switch (image.fit) {
        case CAMBKIMG_FIT_OFFSET: q = Rectangle(0, 0, sw, sh); break;
        case CAMBKIMG_FIT_CENTRED: q = Rectangle(-sw, -sh, sw, sh); break;
        default: q = Rectangle(0, 0, 1, 1); break;
    }
    // Unlike the perspective case, every fit is turned and moved, including the default unit
    // square.
    q = TurnAndMove(q, image.rotation, image.xOffset, image.yOffset);
    switch (image.fit) {
        case CAMBKIMG_FIT_OFFSET: DrawFixedToView(d, image, q, 0, w, 0, h); break;
        case CAMBKIMG_FIT_CENTRED: DrawFixedToView(d, image, q, -w, w, -h, h); break;
        // The default fit maps 0 to 1 on both axes to the view, so the unit square fills it
        // whatever the aspect.
        default: DrawFixedToView(d, image, q, 0, 1, 0, 1); break;
    }
}

void kglDrawBkImgAttached(kglLorix& d, const kglLKLD_CamBkImg& image, const kglVector4& direction,
                          const kglVector4& up)
{
    const double sw = image.widthScale, sh = image.heightScale;
    // The offset fit puts a corner of the image at the origin; the others centre an sw by sh image
    // there, half of each scale on either side.
    const Quad q = TurnAndMove(image.fit == CAMBKIMG_FIT_OFFSET ? Rectangle(0, 0, sw, sh)
                                                                : Rectangle(-sw / 2, -sh / 2, sw / 2, sh / 2),
                               image.rotation, image.xOffset, image.yOffset);
    kglMatrix44 frame;
    // The quad's x axis is direction cross up and its y axis is up.
    frame.PlaceFrame({0, 0, 0, 1}, kglVec3Cross(direction, up), up);
    d.PushServicesDE(kglLX_DepthTest | kglLX_Lighting, kglLX_Blend);
    d.PushMatrix();
    d.MultMatrix(frame);
    DrawTexturedQuad(d, image, q);
    d.PopMatrix();
    d.PopServices();
}

void kglDrawCameraFrame(kglLorix& d, const kglCameraFrameStyle& style, double x, double y, double nearDistance,
                        const kglVector4& eye, const kglVector4& target, const kglVector4& up)
{
    kglMatrix44 frame;
    frame.LookAt(eye, target, up);
    // A tenth of a percent past the near distance (0.1001 for 0.1), so the corners lie beyond the
    // near plane rather than on it.
    const double z = nearDistance * 1.001;
    kglVector4 corners[4] = {{-x, -y, z, 1}, {-x, y, z, 1}, {x, y, z, 1}, {x, -y, z, 1}};
    frame.TransformPointsInPlace(corners, 4);

    d.VertexColor(style.colour);
    d.EnableService(kglLX_LineStipple, 1);
    d.SetLineStipple(style.pattern);
    // The depth function is saved, set to Always so the frame shows over the model, and restored
    // after both primitives.
    const kglLX_CmpFunc depthFunc = d.GetDepthFunc();
    d.SetDepthFunc(kglLX_Always);
    // The corners are drawn first as a closed outline and then as single points of size 1, with
    // the stipple still on for both.
    for (kglLX_Primitives kind : {kglLX_LineLoop, kglLX_Points}) {
        if (kind == kglLX_Points)
            d.SetPointSize(1.0f);
        d.BeginPrimitive(kind, 4);
        for (const kglVector4& c : corners)
            d.AddVertex(c);
        d.EndPrimitive();
    }
    d.SetDepthFunc(depthFunc);
    d.EnableService(kglLX_LineStipple, 0);
}

namespace {

// A grid never runs to more positions than this along one axis, whatever the records say.
constexpr int kMaxGridPositions = 2000;

struct GridPlane {
    // Each is an index from 0 to 2 into x, y, z, and the three are always distinct.
    int n, u, v;       // the normal axis and the two in-plane axes
    double depth;      // the n coordinate of every grid point
    double uMin, uMax, vMin, vMax;
};

// The positions from the start by the step while below the end; empty for a step that would
// not advance or would run too long.
std::vector<double> Positions(double start, double step, double end)
{
    std::vector<double> out;
    // The negated test also rejects a NaN step; start 0, step 0.001, end 3 needs 3000 positions
    // and gives none, while start 0.5, step 1, end 3 gives 0.5, 1.5, 2.5.
    if (!(step > 0) || (end - start) / step > kMaxGridPositions)
        return out;
    for (double p = start; p < end; p += step)
        out.push_back(p);
    return out;
}

kglVector4 PlanePoint(const GridPlane& g, double u, double v)
{
    double p[3];
    // Because n, u and v differ, all three entries are written: with n = 1, u = 0, v = 2 the point
    // is (u, depth, v).
    p[g.n] = g.depth;
    p[g.u] = u;
    p[g.v] = v;
    return {p[0], p[1], p[2], 1};
}

void Line(kglLorix& d, const kglVector4& a, const kglVector4& b)
{
    d.AddVertex(a);
    d.AddVertex(b);
}

// The positions are computed once per level and reused by the line pass and the crosses and points
// pass.
struct GridRecord {
    const kglGridLevel* level;
    kglVector4 colour;  // the level's colour with alpha 0.2
    std::vector<double> us, vs;
};

}  // namespace

void kglDrawCameraSnapGrid(kglLorix& d, kglWorld& world, const kglCameraGridView& view)
{
    d.PushMatrix();
    d.MultMatrix(view.global);
    d.PushAndEnableService(kglLX_DepthTest, 0);
    d.PushAndEnableService(kglLX_Lighting, 0);

    const kglVector4 along = view.target - view.eye;
    const double ax = std::fabs(along.x), ay = std::fabs(along.y), az = std::fabs(along.z);
    GridPlane g;
    // The normal is the axis along which eye-to-target runs most: (3, -5, 1) gives n = 1, u = 0, v
    // = 2; when x and y tie, y wins.
    g.n = ax > ay && ax > az ? 0 : ay > az ? 1 : 2;
    g.u = g.n == 0 ? 1 : 0;
    g.v = g.n == 2 ? 1 : 2;
    // Every grid point sits half a unit from the view eye along the unit view direction, on the
    // normal axis.
    const kglVector4 q = view.viewEye + 0.5 * view.viewDir;
    g.depth = q.GetAt(g.n);
    g.uMin = view.eye.GetAt(g.u) - view.halfWidth;
    g.uMax = view.eye.GetAt(g.u) + view.halfWidth;
    g.vMin = view.eye.GetAt(g.v) - view.halfHeight;
    g.vMax = view.eye.GetAt(g.v) + view.halfHeight;

    kglVector4 origin{0, 0, 0, 1}, screenOrigin;
    // The origin's screen position is the reference for measuring each level's spacing in pixels;
    // the viewport's corners are unprojected to find where the grid starts.
    d.Project(nullptr, &origin, &screenOrigin, 1);
    kglLX_ViewXform xform;
    d.GetViewXform(xform);
    const kglVector4 corners[2] = {{0, 0, 0, 1}, {double(xform.width), double(xform.height), 0, 1}};
    kglVector4 unprojected[2];
    d.UnProject(nullptr, corners, unprojected, 2);

    d.SetLineWidth(1.0f);
    kglSnap& snap = world.snap;
    // Snapping state is changed only to drive SnapToGrid below and is restored at the end.
    const int32_t savedFlags = snap.flags, savedLevel = snap.currentLevel;
    snap.flags |= SNAP_GRID;
    d.PushAndEnableService(kglLX_Blend, 1);

    std::vector<GridRecord> records;
    for (int r = 0; r < kglSnap::kglGridLevels; r++) {
        const kglGridLevel& level = snap.levels[r];
        if (!(level.flags & 1))
            continue;
        kglVector4 step = level.spacing, screenStep;
        step.w = 1;
        d.Project(nullptr, &step, &screenStep, 1);
        // A level whose single step projects 8 pixels or less on either screen axis is skipped,
        // e.g. a step of 6 pixels horizontally.
        if (std::fabs(screenStep.x - screenOrigin.x) <= 8 || std::fabs(screenStep.y - screenOrigin.y) <= 8)
            continue;
        // The lower corner of the unprojected viewport is moved into the grid plane and snapped to
        // level r, so its positions fall on that level's spacing.
        kglVector4 start = kglVector4Min(unprojected[0], unprojected[1]);
        (&start.x)[g.n] = g.depth;
        snap.currentLevel = r;
        snap.SnapToGrid(&start.x, &start.y, &start.z);
        GridRecord record{&level, level.color, Positions(start.GetAt(g.u), step.GetAt(g.u), g.uMax),
                          Positions(start.GetAt(g.v), step.GetAt(g.v), g.vMax)};
        record.colour.w = 0.2;
        records.push_back(std::move(record));
    }

    // Line-style levels are drawn blended at alpha 0.2; the axis lines follow after blending is
    // popped, then crosses and points.
    for (const GridRecord& r : records) {
        if (r.level->style != GRID_STYLE_LINES)
            continue;
        d.VertexColor(r.colour);
        d.BeginPrimitive(kglLX_Lines, unsigned(2 * (r.us.size() + r.vs.size())));
        for (double u : r.us)
            Line(d, PlanePoint(g, u, g.vMin), PlanePoint(g, u, g.vMax));
        for (double v : r.vs)
            Line(d, PlanePoint(g, g.uMin, v), PlanePoint(g, g.uMax, v));
        d.EndPrimitive();
    }
    d.PopService(kglLX_Blend);

    d.SetLineWidth(1.5f);
    d.VertexColor(world.colors.color13);
    d.BeginPrimitive(kglLX_Lines, 4);
    Line(d, PlanePoint(g, g.uMin, 0), PlanePoint(g, g.uMax, 0));
    Line(d, PlanePoint(g, 0, g.vMin), PlanePoint(g, 0, g.vMax));
    d.EndPrimitive();

    d.SetLineWidth(1.0f);
    for (const GridRecord& r : records) {
        if (r.level->style == GRID_STYLE_CROSSES) {
            // Each arm is 5 % of the spacing on either side: spacing 10 gives an arm from u - 0.5
            // to u + 0.5.
            const double du = 0.05 * r.level->spacing.GetAt(g.u), dv = 0.05 * r.level->spacing.GetAt(g.v);
            d.VertexColor(r.colour);
            d.BeginPrimitive(kglLX_Lines, unsigned(4 * r.us.size() * r.vs.size()));
            for (double v : r.vs) {
                for (double u : r.us) {
                    Line(d, PlanePoint(g, u - du, v), PlanePoint(g, u + du, v));
                    Line(d, PlanePoint(g, u, v - dv), PlanePoint(g, u, v + dv));
                }
            }
            d.EndPrimitive();
        } else if (r.level->style == GRID_STYLE_POINTS) {
            d.VertexColor(r.colour);
            d.SetPointSize(1.0f);
            d.BeginPrimitive(kglLX_Points, unsigned(r.us.size() * r.vs.size()));
            for (double v : r.vs)
                for (double u : r.us)
                    d.AddVertex(PlanePoint(g, u, v));
            d.EndPrimitive();
        }
    }

    // The snapping state is restored before the services and the matrix are popped in the reverse
    // order of their pushes.
    snap.currentLevel = savedLevel;
    snap.flags = savedFlags;
    d.PopService(kglLX_Lighting);
    d.PopService(kglLX_DepthTest);
    d.PopMatrix();
}
