// Test leaf kinds: logging stand-in kernels registered in the built-in places and one test kind.
#include "scene/testing/kglTestLeafKinds.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglStream.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglNodeChunks.h"

namespace {

// The kernel messages of snapping a point onto an object along a line.
constexpr uint32_t kSnapAlongLine = 42, kSnapsAlongLines = 43;

struct BuiltIn {
    int32_t kind;
    int32_t leafClass;
    const char16_t* name;
};

// The built-in places: parallel and perspective camera, curve, surface, triangle mesh, light,
// polygon and point mesh, construction plane, four dimensions, second triangle mesh.
const BuiltIn kBuiltIns[kglBuiltInLeafKinds] = {
    {5, LEAF_CLASS_CAMERA, u"Parallel Camera"}, {6, LEAF_CLASS_CAMERA, u"Camera"},
    {0, LEAF_CLASS_GEOMETRY, u"Curve"},         {1, LEAF_CLASS_GEOMETRY, u"Surface"},
    {7, LEAF_CLASS_GEOMETRY, u"Mesh"},          {2, LEAF_CLASS_LIGHT, u"Light"},
    {8, LEAF_CLASS_GEOMETRY, u"Poly Mesh"},     {9, LEAF_CLASS_GEOMETRY, u"Point Mesh"},
    {10, LEAF_CLASS_CPLANE, u"CPlane"},         {11, LEAF_CLASS_DIMENSION, u"Dimension"},
    {13, LEAF_CLASS_DIMENSION, u"Radius"},      {12, LEAF_CLASS_DIMENSION, u"Angle"},
    {14, LEAF_CLASS_DIMENSION, u"Leader"},      {15, LEAF_CLASS_GEOMETRY, u"Mesh2"},
};

std::vector<kglTestKernel>& Prototypes()
{
    // Built on first use and kept for the program's life; kglInitTestLeafKinds refills it.
    static std::vector<kglTestKernel> prototypes;
    return prototypes;
}

}  // namespace

kglTestKernel::kglTestKernel(int32_t kindId, int32_t cls, const char16_t* name)
    : kind(kindId), leafClass(cls), defaultName(name)
{
}

int kglTestKernel::Count(uint32_t message) const
{
    return int(std::count(messages.begin(), messages.end(), message));
}

// Cameras hand out their camera data, lights their light data, and every other class the integer
// payload.
void* kglTestKernel::Data()
{
    if (leafClass == LEAF_CLASS_CAMERA)
        return &camera;
    if (leafClass == LEAF_CLASS_LIGHT)
        return &light;
    return &payload;
}

intptr_t kglTestKernel::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    // Every message is logged before it is handled, LK_MSG_RELEASE included.
    messages.push_back(message);
    switch (message) {
        case LK_MSG_RELEASE: delete this; return 0;
        case LK_MSG_CLONE: {
            if (failClone)
                return 0;
            // The copy keeps the geometry, data and switches but starts with an empty log and no
            // leaf.
            auto* copy = new kglTestKernel(*this);
            copy->messages.clear();
            copy->leaf = nullptr;
            return kglMsgArg(copy);
        }
        case LK_MSG_RESET:
            // Only the box and payload are reset; camera and light data stay.
            box.Reset();
            payload = 0;
            return 0;
        case LK_MSG_SAVE: return Save(reinterpret_cast<kglStream*>(a));
        case LK_MSG_LOAD: return Load(reinterpret_cast<kglStream*>(a));
        case LK_MSG_GET_DATA: return kglMsgArg(Data());
        case LK_MSG_GET_CLASS: return leafClass;
        case LK_MSG_GET_KIND: return kind;
        case LK_MSG_DEFAULT_NAME: return kglMsgArg(defaultName);
        case LK_MSG_SET_LEAF: leaf = reinterpret_cast<kglLeaf*>(a); return 0;
        case LK_MSG_BOUNDING_BOX:
            return ExtendBox(reinterpret_cast<kglBBox*>(a), reinterpret_cast<const kglMatrix44*>(b));
        case LK_MSG_COPY_FROM: {
            auto* other = reinterpret_cast<kglTestKernel*>(a);
            // Only a kernel of the same kind is copied from. Data is copied, while logs and
            // switches are left as they are.
            if (!other || other->kind != kind)
                return 0;
            box = other->box;
            payload = other->payload;
            camera = other->camera;
            light = other->light;
            return 1;
        }
        case LK_MSG_DRAW:
            // The flags are kept before drawing, even when Draw then draws nothing.
            drawFlags.push_back(uint32_t(a));
            return Draw(uint32_t(a));
        case LK_MSG_DRAW_HIT:
            hits.push_back(reinterpret_cast<const void*>(a));
            // The hit record is kept, and drawing uses flags 0, so the names are pushed.
            return Draw(0);
        case LK_MSG_GET_DISPLAY_MODE: return renderMode;
        case LK_MSG_GET_DRAW_OPTION: return cameraLines;
        case LK_MSG_GET_ZEBRA_DIR: return cameraZebra;
        case LK_MSG_SETUP_CAMERA: return SetUpCamera(uint32_t(a));
        case LK_MSG_SET_CLIP_BOX:
            depthBox = *reinterpret_cast<const kglBBox*>(a);
            return 1;
        case LK_MSG_LIGHT_BOX:
            // Only lights answer, by adding their position to the box.
            if (leafClass != LEAF_CLASS_LIGHT)
                return 0;
            reinterpret_cast<kglBBox*>(a)->AddPoint(light.position);
            return 1;
        case LK_MSG_DRAW_GDI: {
            // The box's outline in the x-y plane.
            auto* info = reinterpret_cast<kglDrawGDIInfo*>(a);
            // The first corner is repeated at the end so the polyline closes.
            const kglVector4 outline[5] = {
                {box.vMin.x, box.vMin.y, 0}, {box.vMax.x, box.vMin.y, 0}, {box.vMax.x, box.vMax.y, 0},
                {box.vMin.x, box.vMax.y, 0}, {box.vMin.x, box.vMin.y, 0}};
            return info->DrawPolyline4(info->canvas, 5, outline);
        }
        // Message 43 answers whether the kernel snaps. Message 42 keeps the line's two points from
        // a and writes snapPoint to b, or answers 0 while snaps is off.
        case kSnapsAlongLines: return snaps;
        case kSnapAlongLine:
            if (!snaps)
                return 0;
            snapLines.push_back({reinterpret_cast<const kglVector4*>(a)[0], reinterpret_cast<const kglVector4*>(a)[1]});
            *reinterpret_cast<kglVector4*>(b) = snapPoint;
            return 1;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t kglTestKernel::Save(kglStream* stream) const
{
    const double corners[6] = {box.vMin.x, box.vMin.y, box.vMin.z, box.vMax.x, box.vMax.y, box.vMax.z};
    // Writes the payload first, then min x, y, z and max x, y, z; Load reads back in the same
    // order.
    return kglStreamWriteInt32(stream, payload) && kglWriteDoubles(stream, corners, 6);
}

intptr_t kglTestKernel::Load(kglStream* stream)
{
    // A forced failure returns before reading, so the stream is left untouched.
    if (failLoad)
        return 0;
    double c[6];
    if (!kglStreamReadInt32(stream, &payload) || !kglReadDoubles(stream, c, 6))
        return 0;
    box.Set(kglVector4(c[0], c[1], c[2]), kglVector4(c[3], c[4], c[5]));
    return 1;
}

intptr_t kglTestKernel::ExtendBox(kglBBox* out, const kglMatrix44* m) const
{
    // An empty box answers 0 and leaves out unchanged; otherwise all 8 corners go through m.
    if (box.IsEmpty())
        return 0;
    kglVector4 corners[8];
    box.GetCorners(corners);
    out->AddPointArray(corners, 8, m);
    return 1;
}

intptr_t kglTestKernel::SetUpCamera(uint32_t flags)
{
    // Flags are recorded for every kind, even those that do not set up a view.
    setups.push_back(flags);
    kglLorix* display = kglGetLorix();
    if (leafClass != LEAF_CLASS_CAMERA || !display)
        return 0;
    // A pick has put its pick matrix on the projection already.
    display->MatrixMode(kglLX_Projection);
    // Without picking, the projection is reset first. SetOrtho then applies the square [-2, 2]
    // with depth -10 to 10.
    if (!(flags & CAMERA_SETUP_PICKING))
        display->LoadIdentity();
    display->SetOrtho(-2, 2, -2, 2, -10, 10);
    display->MatrixMode(kglLX_ModelView);
    display->LoadIdentity();
    return 1;
}

// Geometry draws the triangle of its box's corners (min), (max x, min y), (min x, max y).
intptr_t kglTestKernel::Draw(uint32_t flags)
{
    kglLorix* display = kglGetLorix();
    // Cameras, lights, an empty box or no display draw nothing and answer 0.
    if (leafClass == LEAF_CLASS_CAMERA || leafClass == LEAF_CLASS_LIGHT || box.IsEmpty() || !display)
        return 0;
    if (!(flags & DRAW_NO_NAMES)) {
        // The entity pointer is pushed, then the payload as a name; they are popped below in
        // reverse order.
        display->PushNamePtr(&entity);
        display->PushName(uint32_t(payload));
    }
    display->BeginPrimitive(kglLX_Triangles, 3);
    display->AddVertex3(float(box.vMin.x), float(box.vMin.y), float(box.vMin.z));
    display->AddVertex3(float(box.vMax.x), float(box.vMin.y), float(box.vMin.z));
    // The third vertex takes max z. A box (0, 0, 0) to (1, 2, 3) gives (0, 0, 0), (1, 0, 0) and
    // (0, 2, 3).
    display->AddVertex3(float(box.vMin.x), float(box.vMax.y), float(box.vMax.z));
    display->EndPrimitive();
    if (!(flags & DRAW_NO_NAMES)) {
        display->PopName();
        display->PopName();
    }
    return 1;
}

void kglInitTestLeafKinds()
{
    // Fresh prototypes each time, so that one test's switches and logs do not reach the next.
    std::vector<kglTestKernel>& prototypes = Prototypes();
    prototypes.clear();
    // The table's order fixes the registry indices of the built-in kinds; the test kind goes last,
    // at kglBuiltInLeafKinds.
    for (const BuiltIn& b : kBuiltIns)
        prototypes.emplace_back(b.kind, b.leafClass, b.name);
    prototypes.emplace_back(kglTestKind, LEAF_CLASS_GEOMETRY, u"Test");

    kglLeafKernel* builtIns[kglBuiltInLeafKinds];
    // The vector is not changed after this point, so these pointers hold until the next call
    // clears it and registers fresh ones.
    for (int i = 0; i < kglBuiltInLeafKinds; i++)
        builtIns[i] = &prototypes[i];
    kglInitLeafKernels(builtIns);
    kglRegisterLeafKernel(&prototypes[kglTestKindIndex]);
}

kglTestKernel* kglTestPrototype(int index)
{
    std::vector<kglTestKernel>& prototypes = Prototypes();
    // Null for any index outside the prototypes.
    return index >= 0 && index < int(prototypes.size()) ? &prototypes[index] : nullptr;
}
