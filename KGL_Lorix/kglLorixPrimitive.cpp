// Immediate primitives: begin, vertices with their colours, normals and texture coordinates,
// end. Each goes to one of three places: the open display list, the measured box of
// bounding-box mode, or OpenGL at once (bordered points get their rim in a second pass).
#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglLorixLibrary.h"

namespace {

// An open list takes precedence: in bounding-box mode, geometry is only measured when nothing is
// being recorded.
bool MeasuringOnly()
{
    return lib.bboxMode && !lib.openList;
}

}  // namespace

kglVector4 kglLorix::GetCurrentColor()
{
    // Opaque black stands in when there is no view. Otherwise this is the last colour ColorValue
    // recorded, including colours that went only to bordered points.
    if (!CheckView())
        return kglVector4(0, 0, 0, 1);
    return lib.current->colour;
}

int kglLorix::BorderColor(float r, float g, float b, float a)
{
    if (!CheckView())
        return 0;
    // Takes effect at the next bordered BeginPrimitive, which sends it to OpenGL as the rim
    // colour.
    float* border = lib.current->borderColour;
    border[0] = r;
    border[1] = g;
    border[2] = b;
    border[3] = a;
    return Error(kglLX_OK);
}

// Bordered points first draw every point larger in the border colour, collecting positions
// and colours, and draw the centres at EndPrimitive.
int kglLorix::BeginPrimitive(kglLX_Primitives kind, unsigned countHint)
{
    if (MeasuringOnly()) {
        // The measuring matrix is the reference matrix with the current model-view folded in.
        // Vertices are then measured in reference coordinates. The kind is not checked on this
        // path.
        lib.measuring = lib.reference;
        lib.measuring.PreMultiply(kglLX_CurrentModelView());
        lib.insidePrimitive = true;
        return Error(kglLX_OK);
    }
    // Recording needs only the engine; drawing at once needs a view.
    if (!(lib.openList ? CheckEngine() : CheckView()))
        return 0;
    if (kind > kglLX_BorderPoints) {
        Error(kglLX_BadEnum);
        return 0;
    }
    if (!lib.openList) {
        EmitNameMarker();
        PrepareDrawing();
    }
    lib.insidePrimitive = true;
    lib.kind = int(kind);
    lib.vertexCount = 0;

    if (lib.openList) {
        // The pair is complete before it is added, so a failed append leaves no half pair.
        const uint32_t pair[2] = {kind, 0};
        // The second word is a slot that EndPrimitive fills with the vertex count. If the append
        // fails, insidePrimitive stays false: later vertices are then skipped and the previous
        // record's count is left alone.
        if (!lib.openList->records.InsertN(lib.openList->records.GetCount(), pair, 2))
            lib.insidePrimitive = false;
        Error(lib.insidePrimitive ? kglLX_OK : kglLX_OutOfMemory);
        return 0;
    }

    kglLX_View& view = *lib.current;
    // Points are bordered when the kind asks for it, or for plain points while service 10 is on.
    lib.borderedPoints =
        kind == kglLX_BorderPoints || (kind == kglLX_Points && view.services.State(10));
    if (lib.borderedPoints) {
        glGetFloatv(GL_CURRENT_COLOR, lib.colourBeforePoints);
        const float* c = lib.colourBeforePoints;
        // The list restarts with one entry carrying the colour current before the points. The last
        // entry is always the one being filled: VertexValue sets its position and pushes a copy,
        // so n vertices leave n+1 entries.
        lib.borderPoints.assign(1, {0, 0, 0, c[0], c[1], c[2], c[3]});
        // Every point is drawn first 2 pixels larger in the border colour; the centres at the
        // view's size cover it at EndPrimitive.
        glPointSize(view.pointSize + 2.0f);
        glColor4fv(view.borderColour);
    }
    kglLX_ClearGLErrors();
    // kglLX_BorderPoints is drawn as GL_POINTS. Other kinds are passed as their own values, so
    // those values must equal OpenGL's primitive constants.
    glBegin(kind == kglLX_BorderPoints ? GL_POINTS : GLenum(kind));
    Error(kglLX_OK);
    return 0;
}

// A vertex outside any primitive is not recorded: it would shift the vertices of every later
// record of the list.
int kglLorix::RecordVertex(double x, double y, double z)
{
    if (!lib.insidePrimitive)
        return 1;
    lib.pending[0] = float(x);
    lib.pending[1] = float(y);
    lib.pending[2] = float(z);
    // Each vertex appends the pending floats. Slots 0-2 hold the position, 3-5 the normal and 6-7
    // the texture coordinates. The normal and texture coordinates carry over to later vertices
    // until set again. The count rises only on a successful append, so EndPrimitive stores the
    // number of vertices actually kept.
    kglFastMesh<float>& store = lib.openList->vertices;
    if (store.InsertN(store.GetCount(), lib.pending, kglLX_DisplayList::FloatsPerVertex))
        ++lib.vertexCount;
    return 1;
}

int kglLorix::VertexValue(double x, double y, double z)
{
    if (MeasuringOnly()) {
        kglLX_Measure(lib.measuring, x, y, z);
        return Error(kglLX_OK);
    }
    if (lib.openList)
        return CheckEngine() && RecordVertex(x, y, z);
    if (!CheckView())
        return 0;
    glVertex3d(x, y, z);
    // Selection skips the second pass, so no positions are collected.
    if (lib.insidePrimitive && lib.borderedPoints && !lib.selection) {
        kglLX_BorderPoint& filled = lib.borderPoints.back();
        filled.x = float(x);
        filled.y = float(y);
        filled.z = float(z);
        lib.borderPoints.push_back(filled);  // the colour carries over to the next point
    }
    ++lib.vertexCount;
    return 1;
}

// The vector forms narrow to float before passing through AddVertex2 or AddVertex3: a 2D vector
// gets z 0, and a 4D vector drops w. kglVector3 goes straight through in double.
int kglLorix::AddVertex(const kglVector2& v)
{
    return AddVertex2(float(v.x), float(v.y));
}

int kglLorix::AddVertex(const kglVector4& v)
{
    return AddVertex3(float(v.x), float(v.y), float(v.z));
}

int kglLorix::AddVertex(const kglVector3& v)
{
    return VertexValue(v.x, v.y, v.z);
}

int kglLorix::AddVertex2(float x, float y)
{
    return VertexValue(x, y, 0);
}

int kglLorix::AddVertex3(float x, float y, float z)
{
    return VertexValue(x, y, z);
}

int kglLorix::AddVertex3v(const double* v)
{
    if (!v)
        return Error(kglLX_BadArgument);
    return VertexValue(v[0], v[1], v[2]);
}

int kglLorix::EndPrimitive()
{
    if (MeasuringOnly()) {
        lib.insidePrimitive = false;
        return Error(kglLX_OK);
    }
    if (!CheckEngine())
        return 0;
    if (lib.openList) {
        kglFastMesh<uint32_t>& records = lib.openList->records;
        // Patches the count slot of the pair BeginPrimitive appended. If that append failed,
        // insidePrimitive is false and no earlier record is touched.
        if (lib.insidePrimitive && records.GetCount() >= 2)
            records[records.GetCount() - 1] = lib.vertexCount;
        lib.insidePrimitive = false;
        lib.kind = -1;
        return Error(kglLX_OK);
    }
    glEnd();
    lib.insidePrimitive = false;
    if (lib.borderedPoints && lib.current && !lib.selection) {
        const kglLX_BorderPoint* points = lib.borderPoints.data();
        // The client array state is saved and restored, so the caller's vertex arrays survive.
        // Both arrays read the interleaved entries with a stride of one whole entry.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof *points, &points->x);
        glColorPointer(4, GL_FLOAT, sizeof *points, &points->r);
        glPointSize(lib.current->pointSize);
        // Leaves out the trailing entry, which never received a position.
        glDrawArrays(GL_POINTS, 0, GLsizei(lib.borderPoints.size() - 1));
        glPopClientAttrib();
        glColor4fv(lib.colourBeforePoints);
        // Keeps one entry so later colour calls still have something to fill.
        lib.borderPoints.resize(1);
    } else if (lib.borderedPoints) {
        glColor4fv(lib.colourBeforePoints);
    }
    lib.borderedPoints = false;
    lib.kind = -1;
    return Error(kglLX_OK);
}

// Colours are never recorded: a list draws in the colour current when it runs.
int kglLorix::ColorValue(const kglVector4& c)
{
    // While recording without a view, the colour is dropped and reported as success.
    if (lib.openList && !lib.current)
        return 1;
    if (!CheckView())
        return 0;
    lib.current->colour = c;
    // Inside bordered points, the colour goes to the point being filled instead of OpenGL, so the
    // rim colour stays current for the first pass.
    if (lib.insidePrimitive && lib.borderedPoints) {
        kglLX_BorderPoint& filled = lib.borderPoints.back();
        filled.r = float(c.x);
        filled.g = float(c.y);
        filled.b = float(c.z);
        filled.a = float(c.w);
    } else {
        glColor4d(c.x, c.y, c.z, c.w);
    }
    return 1;
}

int kglLorix::VertexColor(const kglVector4& c)
{
    return ColorValue(c);
}

int kglLorix::VertexColor3(float r, float g, float b)
{
    return ColorValue(kglVector4(r, g, b, 1));
}

int kglLorix::VertexColor3v(const double* c)
{
    if (!c)
        return Error(kglLX_BadArgument);
    return ColorValue(kglVector4(c[0], c[1], c[2], 1));
}

int kglLorix::VertexColor4(float r, float g, float b, float a)
{
    return ColorValue(kglVector4(r, g, b, a));
}

int kglLorix::VertexColor4v(const double* c)
{
    if (!c)
        return Error(kglLX_BadArgument);
    return ColorValue(kglVector4(c[0], c[1], c[2], c[3]));
}

// Recorded normals are kept as given; those sent to OpenGL are made unit length.
int kglLorix::NormalValue(double x, double y, double z)
{
    if (lib.openList) {
        lib.pending[3] = float(x);
        lib.pending[4] = float(y);
        lib.pending[5] = float(z);
        return 1;
    }
    if (!CheckView())
        return 0;
    // A recorded normal instead keeps the caller's length in slots 3-5.
    kglVector3 n(x, y, z);
    n.Normalize();
    glNormal3d(n.x, n.y, n.z);
    return 1;
}

int kglLorix::VertexNormal(const kglVector4& n)
{
    return NormalValue(n.x, n.y, n.z);
}

int kglLorix::VertexNormal3(float x, float y, float z)
{
    return NormalValue(x, y, z);
}

int kglLorix::TexCoordValue(double u, double v)
{
    // Slots 6-7 feed every following recorded vertex until changed.
    if (lib.openList) {
        lib.pending[6] = float(u);
        lib.pending[7] = float(v);
        return 1;
    }
    if (!CheckView())
        return 0;
    glTexCoord2d(u, v);
    return 1;
}

int kglLorix::VertexTexCoords(const kglVector2& t)
{
    return TexCoordValue(t.x, t.y);
}

int kglLorix::VertexTexCoords2(float u, float v)
{
    return TexCoordValue(u, v);
}
