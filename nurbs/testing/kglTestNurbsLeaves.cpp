// The NURBS test kinds and the leaf that logs its notices.
#include "nurbs/testing/kglTestNurbsLeaves.h"

#include <algorithm>

#include "scene/kglGroup.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestPointMesh.h"

namespace {

// The built-in places of the curve and the surface kind.
constexpr int kCurvePlace = 2;
constexpr int kSurfPlace = 3;

}  // namespace

// Fills the whole built-in table from the test prototypes, then overwrites the curve, surface and
// point-mesh places, so those three end up with these kernels and not with the generic ones. The
// two NURBS kernels are function-local statics, so every call registers the same two objects.
void kglInitTestNurbsLeafKinds()
{
    kglInitTestLeafKinds();
    static kglTestNurbsKernel curve(kglTestNurbsCurveKind);
    static kglTestNurbsKernel surface(kglTestNurbsSurfKind);
    kglLeafKernel* builtIns[kglBuiltInLeafKinds];
    for (int i = 0; i < kglBuiltInLeafKinds; i++)
        builtIns[i] = kglTestPrototype(i);
    builtIns[kCurvePlace] = &curve;
    builtIns[kSurfPlace] = &surface;
    builtIns[kglTestPointMeshPlace] = kglTestPointMeshPrototype();
    kglInitLeafKernels(builtIns);
}

kglTestNurbsKernel::kglTestNurbsKernel(int32_t kindId) : kind(kindId) {}

// A clone copies only the kind: its descriptions, leaf, failNewDesc and bodies start empty.
// LK_MSG_GET_DATA hands out the address of this kernel's curve or surface data, chosen by kind.
intptr_t kglTestNurbsKernel::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case LK_MSG_RELEASE: delete this; return 0;
        case LK_MSG_CLONE: return kglMsgArg(new kglTestNurbsKernel(kind));
        case LK_MSG_GET_DATA: return kind == kglTestNurbsCurveKind ? kglMsgArg(&curves) : kglMsgArg(&surfaces);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
        case LK_MSG_GET_KIND: return kind;
        case LK_MSG_DEFAULT_NAME: return kglMsgArg(kind == kglTestNurbsCurveKind ? u"Curve" : u"Surface");
        case LK_MSG_SET_LEAF: leaf = reinterpret_cast<kglLeaf*>(a); return 0;
        case LK_MSG_NEW_DESC:
            return kind == kglTestNurbsCurveKind ? NewCurveDesc(reinterpret_cast<kglLKLD_NurbsCurveDesc*>(a))
                                                 : NewSurfDesc(reinterpret_cast<kglLKLD_NurbsSurfDesc*>(a));
        case LK_MSG_CREATE_DESC: return kind == kglTestNurbsSurfKind ? CreateDesc(a) : 0;
        case LK_MSG_REMOVE_DESC: return RemoveDesc(a);
        case LK_MSG_SET_PK_BODIES:
            // a points to b body ids; they are copied, replacing any handed over before.
            bodies.assign(reinterpret_cast<const int*>(a), reinterpret_cast<const int*>(a) + b);
            return 0;
        default: return DefaultProc(message, a, b);
    }
}

// A new description goes in front of before when before is in the list, else at the end; with
// three descriptions and before absent, it lands at position 3. When the insert fails the
// description is deleted, null is returned and no notice is sent.
intptr_t kglTestNurbsKernel::NewCurveDesc(kglLKLD_NurbsCurveDesc* before)
{
    if (failNewDesc)
        return 0;
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& list = *curves.GetList();
    int at = before ? list.Find(before, 0) : -1;
    uint32_t position = at < 0 ? list.GetCount() : uint32_t(at);
    auto* desc = new kglLKLD_NurbsCurveDesc;
    if (!list.Insert(position, desc)) {
        delete desc;
        return 0;
    }
    if (leaf)
        leaf->Send(NODE_MSG_NOTIFY, WORLD_EVENT_ENTITY_ADDED, leaf, desc, position);
    return kglMsgArg(desc);
}

intptr_t kglTestNurbsKernel::NewSurfDesc(kglLKLD_NurbsSurfDesc* before)
{
    if (failNewDesc)
        return 0;
    kglPtrMesh<kglLKLD_NurbsSurfDesc*>& list = *surfaces.GetList();
    int at = before ? list.Find(before, 0) : -1;
    auto* desc = new kglLKLD_NurbsSurfDesc;
    if (!list.Insert(at < 0 ? list.GetCount() : uint32_t(at), desc)) {
        delete desc;
        return 0;
    }
    if (leaf)
        leaf->Send(NODE_MSG_NOTIFY, WORLD_EVENT_ENTITY_ADDED, leaf, desc, surfaces.GetEntityIndex(desc));
    return kglMsgArg(desc);
}

// Answers 0 whether or not the description was found.
intptr_t kglTestNurbsKernel::RemoveDesc(intptr_t desc)
{
    // The lists own their descriptions: taking one out deletes it.
    if (kind == kglTestNurbsCurveKind)
        curves.GetList()->FindAndRemove(reinterpret_cast<kglLKLD_NurbsCurveDesc*>(desc), 0);
    else
        surfaces.GetList()->FindAndRemove(reinterpret_cast<kglLKLD_NurbsSurfDesc*>(desc), 0);
    return 0;
}

// Reached only for the surface kind: what 1 gives a surface description and 0 a curve description,
// any other value null. The new description is in no list, so whoever receives it must own it.
intptr_t kglTestNurbsKernel::CreateDesc(intptr_t what) const
{
    if (failNewDesc)
        return 0;
    if (what == 1)
        return kglMsgArg(new kglLKLD_NurbsSurfDesc);
    return what == 0 ? kglMsgArg(new kglLKLD_NurbsCurveDesc) : 0;
}

kglTestNurbsLeaf::kglTestNurbsLeaf(int32_t kind)
{
    // The kinds must be registered before kglNewLeafByKind can build a leaf of this kind.
    kglInitTestNurbsLeafKinds();
    leaf = kglNewLeafByKind(kind);
    world.root->AddChild(leaf);
    log = std::make_unique<kglTestWorldLog>(&world);
}

// Keeps only the events whose object is this leaf, copied in log order.
std::vector<kglTestNotice> kglTestNurbsLeaf::Notices() const
{
    std::vector<kglTestNotice> notices;
    for (const kglWorldEvent& e : log->events)
        if (e.object == leaf)
            notices.push_back({e.code, e.object2, e.index});
    return notices;
}

int kglTestNurbsLeaf::CountNotices(int32_t code) const
{
    std::vector<kglTestNotice> notices = Notices();
    return int(std::count_if(notices.begin(), notices.end(), [code](const kglTestNotice& n) { return n.code == code; }));
}
