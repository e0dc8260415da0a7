// The point-mesh kind's messages.
#include "mesh/kinds/LK_PointMesh.h"

#include "core/kglBBox.h"
#include "mesh/kglPointMeshChunk.h"
#include "mesh/kinds/kglMeshBatch.h"
#include "mesh/kinds/kglMeshKernel.h"
#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglLeafRecord.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

intptr_t LK_PointMesh::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    kglFastMesh<kglVector4>& points = data.mshPointList;
    switch (message) {
    case LK_MSG_RELEASE:
        Send(LK_MSG_RESET);
        // After delete this the case returns at once and touches no member.
        delete this;
        return 0;
    case LK_MSG_CLONE: return kglMeshClone(*this);
    case LK_MSG_RESET: data.Clear(); return 1;
    case LK_MSG_DRAW: return Draw();
    case LK_MSG_SAVE: return kglPointMeshWrite(data, reinterpret_cast<kglStream*>(a));
    case LK_MSG_LOAD: return kglPointMeshRead(data, reinterpret_cast<kglStream*>(a));
    case LK_MSG_GET_SELECTED:
        return Addresses(reinterpret_cast<kglFastMesh<kglVector4*>*>(a), [&](uint32_t i) { return Selected(i); });
    // Counts the points whose flag word has the selected bit set.
    case 8: {
        int count = 0;
        for (uint32_t i = 0; i < points.GetCount(); ++i)
            count += Selected(i);
        return count;
    }
    case LK_MSG_GET_DATA: return kglMsgArg(&data);
    case LK_MSG_GET_POINT_LIST: return kglMsgArg(&points);
    case LK_MSG_GET_KIND: return kglPointMeshKind;
    case LK_MSG_DEFAULT_NAME: return kglMsgArg(kglMeshDefaultName(pLeaf, kglPointMeshKind, "PointMesh #%d"));
    case 17:
    case 48: Send(LK_MSG_INVALIDATE); return 0;
    case LK_MSG_SET_LEAF: pLeaf = reinterpret_cast<kglLeaf*>(a); return 0;
    case LK_MSG_BOUNDING_BOX: {
        auto* box = reinterpret_cast<kglBBox*>(a);
        if (!box)
            return 0;
        // The box is emptied first, so it holds only this mesh's points, each taken through the
        // matrix in b. The point count is returned.
        box->Reset();
        for (kglVector4 p : points) {
            p.w = 1.0;  // the fourth word holds flags
            box->AddPointArray(&p, 1, reinterpret_cast<const kglMatrix44*>(b));
        }
        return points.GetCount();
    }
    case LK_MSG_COPY_FROM: return kglMeshCopyFrom(*this, reinterpret_cast<kglLeafKernel*>(a));
    case LK_MSG_ENUM_POINTS: {
        auto* out = reinterpret_cast<kglFastMesh<kglVector4>*>(a);
        // Copies, flag words included, are appended after what out already holds. A failed append
        // returns 0 and may leave some copies in out.
        for (uint32_t i = 0; out && i < points.GetCount(); ++i)
            if (!out->Append(points[i]))
                return 0;
        return out ? int(points.GetCount()) : 0;
    }
    case 46: return Addresses(reinterpret_cast<kglFastMesh<kglVector4*>*>(a), [](uint32_t) { return true; });
    // Sets or clears point a's selected bit by whether b is nonzero. An index out of range is
    // ignored.
    case 49:
        if (a >= 0 && uint64_t(a) < points.GetCount())
            Select(uint32_t(a), b != 0);
        return 0;
    // Gives 1 only for an index in range whose selected bit is set.
    case 50: return a >= 0 && uint64_t(a) < points.GetCount() && Selected(uint32_t(a));
    case 51:
        for (uint32_t i = 0; i < points.GetCount(); ++i)
            Select(i, a != 0);
        return 0;
    case 52: {
        // Appends one byte per point, 1 for selected, without clearing out.
        auto* out = reinterpret_cast<kglFastMesh<unsigned char>*>(a);
        for (uint32_t i = 0; out && i < points.GetCount(); ++i)
            if (!out->Append(Selected(i) ? 1 : 0))
                return 0;
        return out ? 1 : 0;
    }
    case 72: return points.GetCount() == 0;
    case LK_MSG_DRAW_RECORD:
        // Draws straight into the current display with no picking name; nothing is drawn without a
        // display.
        if (kglLorix* display = kglGetLorix())
            DrawPoints(*display);
        return 0;
    default: return DefaultProc(message, a, b);
    }
}

// Clears out first, then stores the address inside data.mshPointList of each point that passes the
// test. Returns 0 for a null out or a failed append.
template <class Test>
int LK_PointMesh::Addresses(kglFastMesh<kglVector4*>* out, Test test)
{
    if (!out)
        return 0;
    out->SetCount(0, 0);
    for (uint32_t i = 0; i < data.mshPointList.GetCount(); ++i)
        if (test(i) && !out->Append(&data.mshPointList[i]))
            return 0;
    return 1;
}

// The selected bit is read from the flag word kept in the point's fourth component.
bool LK_PointMesh::Selected(uint32_t i) const { return kglPointFlags(data.mshPointList[i]) & POINT_SELECTED; }

void LK_PointMesh::Select(uint32_t i, bool on)
{
    kglVector4& p = data.mshPointList[i];
    // Other flag bits are kept; only the selected bit changes.
    const uint32_t flags = kglPointFlags(p);
    kglSetPointFlags(p, on ? flags | POINT_SELECTED : flags & ~POINT_SELECTED);
}

void LK_PointMesh::DrawPoints(kglLorix& display)
{
    // All points go into one point primitive, announced with their count.
    display.BeginPrimitive(kglLX_Points, data.mshPointList.GetCount());
    for (const kglVector4& p : data.mshPointList)
        display.AddVertex(kglVector4{p.x, p.y, p.z, 1.0});  // the fourth word holds flags
    display.EndPrimitive();
}

int LK_PointMesh::Draw()
{
    kglWorld* world;
    kglLorix* display;
    // An answer from kglMeshSkipDraw ends the draw with that result. Without one, world and
    // display are used as filled in.
    if (const std::optional<int> answer = kglMeshSkipDraw(pLeaf, world, display))
        return *answer;
    // The picking pass draws the points at once under a null name and queues nothing.
    if (world->displayFlags & DRAW_PICKING) {
        display->PushNamePtr(nullptr);
        DrawPoints(*display);
        display->PopName();
        return 1;
    }
    kglVector4 object, selected, third, wire, selectedWire, input;
    pLeaf->GetDrawColors(object, selected, third);
    pLeaf->GetShadedColors(0, object, wire, selectedWire, input);
    // The record goes to the lines batch in the wire colour. Without a record the call still
    // returns 1.
    kglAsyncDraw* record = kglAddLeafRecord(*world, BATCH_LINES, pLeaf, wire);
    if (!record)
        return 1;
    // GetMsg28 marks the record selected. Failing that, an input of a selected leaf is drawn in
    // the input colour.
    if (pLeaf->GetMsg28())
        record->selected = 1;
    else if (kglIsInputOfSelected(pLeaf))
        record->color = input;
    return 1;
}
