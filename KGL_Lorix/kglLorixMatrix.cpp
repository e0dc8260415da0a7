// Matrices of the display object: every change goes to OpenGL and, in double precision, to
// the current view's tracked copy, which window-to-world conversions read instead of asking
// the driver.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"

namespace {

// Stops at the first NaN or infinity; an empty list counts as finite.
bool AllFinite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// OpenGL refuses a frustum or box with an empty side and leaves its matrix as it was; so must
// the tracked copy.
bool ValidBox(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Finiteness is tested first because a NaN side would pass the inequality checks: NaN compares
    // unequal even to itself.
    return AllFinite({left, right, bottom, top, zNear, zFar}) && left != right && bottom != top &&
           zNear != zFar;
}

// Whether OpenGL's stack of the mode holds as many matrices as it can.
bool GLMatrixStackFull(kglLX_MatrixMode mode)
{
    // Any mode other than kglLX_Projection is treated as model-view. With a maximum depth of 32
    // and 32 matrices already pushed, the stack counts as full.
    const bool projection = mode == kglLX_Projection;
    GLint depth = 0, most = 0;
    glGetIntegerv(projection ? GL_PROJECTION_STACK_DEPTH : GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(projection ? GL_MAX_PROJECTION_STACK_DEPTH : GL_MAX_MODELVIEW_STACK_DEPTH, &most);
    return depth >= most;
}

// Starts from the projection and folds in the model-view with PreMultiply, the same operation
// MultMatrix uses to mirror glMultMatrixd. The result therefore maps object coordinates straight
// to clip coordinates, as OpenGL applies them.
kglMatrix44 Combined(const kglMatrix44& modelView, const kglMatrix44& projection)
{
    kglMatrix44 combined = projection;
    combined.PreMultiply(modelView);
    return combined;
}

}  // namespace

// With src null the points in dst are transformed in place. Each result is then divided by w and
// moved from the -1..1 range to window units with its origin at 0. For example, x 0 with halfWidth
// 400 gives 400, and z always lands in 0..1.
void kglLX_ViewXform::ProjectPoints(const kglVector4* src, kglVector4* dst, unsigned n) const
{
    if (src)
        combined.TransformHomogeneous(src, dst, n);
    else
        combined.TransformHomogeneousInPlace(dst, n);
    for (unsigned i = 0; i < n; ++i) {
        kglVector4& p = dst[i];
        // A w of exactly 1 skips the division.
        double s = p.w == 1.0 ? 1.0 : 1.0 / p.w;
        p.x = (p.x * s + 1) * halfWidth;
        p.y = (p.y * s + 1) * halfHeight;
        p.z = (p.z * s + 1) * 0.5;
    }
}

// The recorded mode decides which tracked matrix Tracked() and the push and pop stacks use. An
// unknown mode leaves both OpenGL and the record unchanged.
int kglLorix::MatrixMode(kglLX_MatrixMode mode)
{
    if (!CheckView())
        return 0;
    if (mode != kglLX_Projection && mode != kglLX_ModelView)
        return Error(kglLX_BadEnum);
    glMatrixMode(mode == kglLX_Projection ? GL_PROJECTION : GL_MODELVIEW);
    lib.current->matrixMode = mode;
    return Error(kglLX_OK);
}

int kglLorix::LoadIdentity()
{
    if (!CheckView())
        return 0;
    glLoadIdentity();
    // Every matrix call updates OpenGL and the tracked copy together. Load calls replace the copy,
    // and the other calls compose into it.
    lib.current->Tracked().SetIdentity();
    return Error(kglLX_OK);
}

int kglLorix::LoadMatrix(const kglMatrix44& m)
{
    if (!CheckView())
        return 0;
    // m.m goes to OpenGL unchanged, so kglMatrix44 keeps its 16 entries in OpenGL's column order.
    // SetPerspective and SetOrtho fill the entries by that layout.
    glLoadMatrixd(m.m);
    lib.current->Tracked() = m;
    return Error(kglLX_OK);
}

int kglLorix::MultMatrix(const kglMatrix44& m)
{
    if (!CheckView())
        return 0;
    glMultMatrixd(m.m);
    // PreMultiply here mirrors glMultMatrixd, which multiplies the current matrix by m on its
    // right.
    lib.current->Tracked().PreMultiply(m);
    return Error(kglLX_OK);
}

int kglLorix::Rotate(float angleDeg, float x, float y, float z)
{
    if (!CheckView())
        return 0;
    glRotatef(angleDeg, x, y, z);
    lib.current->Tracked().RotateAxisDeg(kglVector4(x, y, z), angleDeg);
    return Error(kglLX_OK);
}

int kglLorix::Translate(float x, float y, float z)
{
    if (!CheckView())
        return 0;
    glTranslatef(x, y, z);
    lib.current->Tracked().Translate(kglVector4(x, y, z));
    return Error(kglLX_OK);
}

int kglLorix::Scale(float x, float y, float z)
{
    if (!CheckView())
        return 0;
    glScalef(x, y, z);
    lib.current->Tracked().Scale(kglVector4(x, y, z));
    return Error(kglLX_OK);
}

int kglLorix::SetAxes(const kglVector4& origin, const kglVector4& xAxis, const kglVector4& yAxis)
{
    if (!CheckView())
        return 0;
    // The frame built from the origin and two axes is multiplied into both matrices like any other
    // MultMatrix.
    kglMatrix44 frame;
    frame.PlaceFrame(origin, xAxis, yAxis);
    glMultMatrixd(frame.m);
    lib.current->Tracked().PreMultiply(frame);
    return Error(kglLX_OK);
}

int kglLorix::PushMatrix()
{
    if (!CheckView())
        return 0;
    // OpenGL refuses a push past its stack's depth without telling the caller: the push is
    // refused here first, so neither stack grows.
    if (GLMatrixStackFull(lib.current->matrixMode))
        return Error(kglLX_OutOfMemory);
    glPushMatrix();
    kglLX_View& view = *lib.current;
    // The tracked copy goes on the library's stack for the recorded mode, which is the same mode
    // OpenGL's push used.
    if (!lib.Stack(view.matrixMode).Append(view.Tracked()))
        return Error(kglLX_OutOfMemory);
    return Error(kglLX_OK);
}

int kglLorix::PopMatrix()
{
    if (!CheckView())
        return 0;
    // OpenGL pops first. An empty tracked stack leaves the tracked copy as it was; otherwise the
    // last saved matrix is restored and then removed.
    glPopMatrix();
    kglLX_View& view = *lib.current;
    kglFastMesh<kglMatrix44>& stack = lib.Stack(view.matrixMode);
    if (stack.GetCount()) {
        view.Tracked() = stack[stack.GetCount() - 1];
        stack.RemoveLast();
    }
    return Error(kglLX_OK);
}

int kglLorix::SetPerspective(float left, float right, float bottom, float top, float zNear, float zFar)
{
    if (!CheckView())
        return 0;
    // The !(x > 0) form also rejects NaN. A frustum needs both planes in front of the eye.
    if (!ValidBox(left, right, bottom, top, zNear, zFar) || !(zNear > 0) || !(zFar > 0))
        return Error(kglLX_BadArgument);
    glFrustum(left, right, bottom, top, zNear, zFar);

    // The matrix is glFrustum's, computed in double from the float arguments. For l=-1, r=1, b=-1,
    // t=1, n=1, f=3 this gives m[0]=1, m[5]=1, m[10]=-(3+1)/(3-1)=-2, m[14]=-2*3*1/2=-3 and
    // m[11]=-1. Entries not set keep the new matrix's values, and m[15] is cleared because a
    // frustum's last row is 0,0,-1,0.
    double l = left, r = right, b = bottom, t = top, n = zNear, f = zFar;
    kglMatrix44 frustum;
    frustum.m[0] = 2 * n / (r - l);
    frustum.m[5] = 2 * n / (t - b);
    frustum.m[8] = (r + l) / (r - l);
    frustum.m[9] = (t + b) / (t - b);
    frustum.m[10] = -(f + n) / (f - n);
    frustum.m[11] = -1;
    frustum.m[14] = -2 * f * n / (f - n);
    frustum.m[15] = 0;
    lib.current->Tracked().PreMultiply(frustum);
    return Error(kglLX_OK);
}

int kglLorix::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    if (!CheckView())
        return 0;
    if (!ValidBox(left, right, bottom, top, zNear, zFar))
        return Error(kglLX_BadArgument);
    glOrtho(left, right, bottom, top, zNear, zFar);

    // This is glOrtho's matrix. With DrawDragRect's box l=0, r=800, b=600, t=0, it gives
    // m[0]=0.0025, m[5]=2/(0-600), m[12]=-1 and m[13]=1. So y 0 maps to +1 (the top) and y 600
    // maps to -1.
    double l = left, r = right, b = bottom, t = top, n = zNear, f = zFar;
    kglMatrix44 box;
    box.m[0] = 2 / (r - l);
    box.m[5] = 2 / (t - b);
    box.m[10] = -2 / (f - n);
    box.m[12] = -(r + l) / (r - l);
    box.m[13] = -(t + b) / (t - b);
    box.m[14] = -(f + n) / (f - n);
    lib.current->Tracked().PreMultiply(box);
    return Error(kglLX_OK);
}

// Narrows OpenGL's projection only: window-to-world conversions keep the whole view.
int kglLorix::PickMatrix(float x, float y, float width, float height)
{
    if (!CheckView())
        return 0;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // gluPickMatrix composes onto whichever OpenGL matrix is current, using the live viewport.
    gluPickMatrix(x, y, width, height, viewport);
    return Error(kglLX_OK);
}

// A record supplies the matrices and a viewport of its size placed at 0,0. Without one, the live
// OpenGL state is read. The input w is ignored and the output w is not written.
int kglLorix::Project(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n)
{
    if (!CheckView())
        return 0;
    // A count of 0 accepts null arrays.
    if (n && (!in || !out))
        return Error(kglLX_BadArgument);
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    if (xform) {
        std::copy_n(xform->modelView.m, 16, modelView);
        std::copy_n(xform->projection.m, 16, projection);
        viewport[0] = viewport[1] = 0;
        viewport[2] = GLint(xform->width);
        viewport[3] = GLint(xform->height);
    } else {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    for (unsigned i = 0; i < n; ++i) {
        // The coordinates start at 0, so a point gluProject refuses (clip w of 0) comes out as the
        // origin.
        GLdouble x = 0, y = 0, z = 0;
        gluProject(in[i].x, in[i].y, in[i].z, modelView, projection, viewport, &x, &y, &z);
        out[i].x = x;
        out[i].y = y;
        out[i].z = z;
    }
    return Error(kglLX_OK);
}

int kglLorix::UnProject(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n)
{
    if (!CheckView())
        return 0;
    if (n && (!in || !out))
        return Error(kglLX_BadArgument);
    // Without a record, the view's tracked matrices are used instead of OpenGL's, so a PickMatrix
    // narrowing does not enter here.
    const kglLX_View& view = *lib.current;
    // A record that never saw a viewport counts as one pixel wide rather than dividing by 0.
    double width = xform ? std::max(xform->width, 1u) : view.width;
    double height = xform ? std::max(xform->height, 1u) : view.height;
    kglMatrix44 inverse;
    if (xform)
        Combined(xform->modelView, xform->projection).Invert(inverse);
    else
        Combined(view.modelView, view.projection).Invert(inverse);

    for (unsigned i = 0; i < n; ++i) {
        // Window to normalised coordinates, taking the viewport origin as 0. For example, x 400 in
        // width 800 gives 0, and z 0.5 gives 0.
        kglVector4 ndc(2 * in[i].x / width - 1, 2 * in[i].y / height - 1, 2 * in[i].z - 1, 1);
        kglVector4 p;
        inverse.TransformHomogeneous(&ndc, &p, 1);
        if (p.w != 1.0) {
            p.x /= p.w;
            p.y /= p.w;
            p.z /= p.w;
        }
        p.w = 1;
        out[i] = p;
    }
    return Error(kglLX_OK);
}

// Needs only the engine, not a view, because everything is read from OpenGL. The halves feed
// ProjectPoints.
int kglLorix::GetViewXform(kglLX_ViewXform& xform)
{
    if (!CheckEngine())
        return 0;
    // Errors left by earlier calls are discarded before these queries.
    kglLX_ClearGLErrors();
    glGetDoublev(GL_MODELVIEW_MATRIX, xform.modelView.m);
    glGetDoublev(GL_PROJECTION_MATRIX, xform.projection.m);
    xform.combined = Combined(xform.modelView, xform.projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    xform.width = uint32_t(viewport[2]);
    xform.height = uint32_t(viewport[3]);
    xform.halfWidth = xform.width / 2;
    xform.halfHeight = xform.height / 2;
    return Error(kglLX_OK);
}

// Loads both matrices and a viewport at 0,0 into OpenGL and into the view's tracked copies.
// Neither matrix stack is touched.
int kglLorix::SetViewXform(const kglLX_ViewXform& xform)
{
    if (!CheckView())
        return 0;
    kglLX_ClearGLErrors();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(xform.projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(xform.modelView.m);
    glViewport(0, 0, GLsizei(xform.width), GLsizei(xform.height));
    kglLX_View& view = *lib.current;
    view.projection = xform.projection;
    view.modelView = xform.modelView;
    view.matrixMode = kglLX_ModelView;  // as OpenGL is left
    return Error(kglLX_OK);
}

// Gives the world length covered by the given number of horizontal pixels at p. It projects p to
// the window, offsets a copy by that many pixels in x, unprojects both, and measures their
// distance. The forward step uses the combined matrix read from OpenGL; the backward step uses the
// tracked matrices placed in xform.
double kglLorix::VLenToWLen(const kglVector4& p, unsigned pixels)
{
    kglLX_ViewXform xform;
    if (!GetViewXform(xform) || !CheckView())
        return 0;
    xform.modelView = lib.current->modelView;
    xform.projection = lib.current->projection;

    kglVector4 clip, point(p.x, p.y, p.z, 1);
    xform.combined.TransformHomogeneous(&point, &clip, 1);
    kglVector4 window[2];
    window[0] = kglVector4((clip.x / clip.w + 1) * xform.width * 0.5, (clip.y / clip.w + 1) * xform.height * 0.5,
                           (clip.z / clip.w + 1) * 0.5, 1);
    // Both window points share p's depth, so the measured length lies in the plane through p that
    // faces the screen.
    window[1] = window[0];
    window[1].x += pixels;
    kglVector4 world[2];
    if (!UnProject(&xform, window, world, 2))
        return 0;
    return world[0].Distance(world[1]);
}

// Pushes both OpenGL stacks and loads a pixel box, with 0,0 at the bottom-left and one unit per
// pixel. The tracked copies are neither changed nor pushed, so conversions keep the world view.
// ExitDeviceCoords must follow to pop what is pushed here.
int kglLorix::EnterDeviceCoords()
{
    if (!CheckEngine())
        return 0;
    kglLX_ClearGLErrors();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (lib.current)
        lib.current->matrixMode = kglLX_ModelView;
    return Error(kglLX_OK);
}

int kglLorix::ExitDeviceCoords()
{
    // Pops the projection and then the model-view, leaving OpenGL in model-view mode as
    // EnterDeviceCoords did.
    if (!CheckEngine())
        return 0;
    kglLX_ClearGLErrors();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (lib.current)
        lib.current->matrixMode = kglLX_ModelView;
    return Error(kglLX_OK);
}
