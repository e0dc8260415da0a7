// The frame the polygon primitives share: their identity answers, the attach that makes, names,
// adds and places the result leaf, the rebuild that throws the mesh away and builds it again
// from the parameters, the handles drawn under their parameters' pick names, and the point,
// corner and face-size arrays every member fills.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_PolyMesh;
class kglLorix;
class kglModelingServer;
class kglWorld;
struct kglMatrix44;

// Who a primitive class is.
struct kglPolyPrimitiveClass {
    uint32_t toolId;
    uint32_t nameText;
    const char* icon;
    bool copiesMatrix;  // MT_MSG_COPY_MATRIX puts the leaf's global placement into the world
    bool worldOrigin;   // a new leaf takes the view's axes about the world origin
};

// Every count a primitive takes is limited to this before anything is sized.
inline constexpr int32_t kglPolyMostCount = 200;

// The points, corner indices and face sizes a primitive hands the mesh builder. Sizing and every
// append keep one verdict, so that a member writes its faces and asks once at the end.
struct kglPolyArrays {
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices;
    kglFastMesh<unsigned int> sizes;
    bool ok = true;

    // Room for that many points and faces of at most four corners; false when it cannot be had.
    bool Reserve(uint32_t pointCount, uint32_t faceCount);
    void Point(double x, double y, double z) { ok = points.Append(kglVector4{x, y, z, 0}) && ok; }
    // The quad a, b, c, d, or a, d, c, b when reversed; likewise the triangle.
    void Quad(unsigned a, unsigned b, unsigned c, unsigned d, bool reversed = false);
    void Triangle(unsigned a, unsigned b, unsigned c, bool reversed = false);
    // The quads of a swept grid of columns by rows whose point (k, j) is first + k + j * columns;
    // closed joins the last column to the first.
    void GridQuads(unsigned first, uint32_t columns, uint32_t rows, bool closed, bool reversed = false);
    // The triangles from each point of a ring of columns to the centre, closed likewise.
    void Fan(unsigned ring, uint32_t columns, unsigned centre, bool closed, bool reversed = false);
    // Builds the mesh from the arrays (the verdict included); false with the mesh empty.
    bool Build(kglLKLD_PolyMesh& mesh, const kglMatrix44* matrix);
};

// The columns of a sweep of segments: a sweep of exactly 360 degrees closes and has one column
// per segment, any other one column more.
inline bool kglPolySweepCloses(double startAngle, double endAngle) { return endAngle - startAngle == 360.0; }
inline uint32_t kglPolyColumns(int32_t segments, bool closes) { return uint32_t(segments) + (closes ? 0 : 1); }
// Degrees to radians by the factor the stored models were made with.
inline constexpr double kglPolyRadians = 0.01745329251994;

// A handle's point moved to the distance along its own direction; one shorter than 1e-7 keeps
// its place and only scales.
kglVector4 kglPolyHandleAt(kglVector4 handle, double distance);
// The distance of the point from the z axis.
double kglPolyAxisDistance(const kglVector4& p);

class kglPolyPrimitive : public kglMTAction {
public:
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) final;
    void Release() final { delete this; }

    kglModelingServer* server = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;

protected:
    kglPolyPrimitive(const kglPolyPrimitiveClass& toolClass, kglMTParameter* params, int32_t paramCount);
    virtual ~kglPolyPrimitive() = default;

    virtual kglPolyPrimitive* Clone() const = 0;
    // Keeps each size and its handle alike after parameter index changed (-1 all).
    virtual void FollowHandle(int index) = 0;
    // The mesh from the parameters into the emptied result; false when an array cannot be sized
    // or the build fails, the mesh then empty. A primitive that builds nothing answers true with
    // skipChange set.
    virtual bool BuildMesh() = 0;
    // Called inside the leaf's frame under the names 1, tool and leaf, lighting off.
    virtual void DrawHandles(kglLorix& d, kglWorld& world) = 0;
    virtual intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) { return DefaultProc(message, a, b); }

    // Every count parameter within its lower bound and the limit of 200; the page is refreshed.
    void LimitCounts();
    void RefreshPage();
    // The arc of the radius over the angles in the leaf's xy plane, raised by z, under the
    // parameter's name.
    static void DrawArc(kglLorix& d, int param, double startAngle, double endAngle, double radius, double z = 0);
    static void DrawPoint(kglLorix& d, int param, const kglVector4& p);

    // Set by a member's BuildMesh when the rebuild ends with nothing to tell downstream.
    bool skipChange = false;
    kglPolyArrays arrays;

private:
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Changed(uint32_t message, int index);
    void Draw();
    void PlaceInView(bool atWorldOrigin);

    const kglPolyPrimitiveClass& toolClass;
    kglMTParameter* params;
    int32_t paramCount;
};

// The records of the primitives' parameters: a size with its lower bound (enforced or not) and
// the upper value the page offers, an angle of 0 to 360 degrees (or latitude of -90 to 90), and a
// hidden handle point with its prompt source and input flag.
void kglSetPolySizeParam(kglMTParameter& p, uint32_t text, double* value, bool lowerOn, double lower, double upper);
void kglSetPolyAngleParam(kglMTParameter& p, uint32_t text, double* value, double lower, double upper);
void kglSetPolyHandleParam(kglMTParameter& p, uint32_t text, kglVector4* value, int32_t promptSource, bool input);
// The direction along which the views constrain a handle's input.
void kglSetPolyHandleDirection(kglMTParameter& p, const kglVector4& direction);
