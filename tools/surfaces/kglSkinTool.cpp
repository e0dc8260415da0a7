// The skin tools' shared parts: their parameters, the per-section lists, the private data, the
// start of each recompute and the surface of one segment by kind.
#include "tools/surfaces/kglSkinTool.h"

#include <algorithm>

#include "core/kglMem.h"
#include "core/kglStream.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglBinaryData.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

constexpr uint32_t kSkinToolNameText = 15513, kSkinToolSubgroupText = 9031;
constexpr uint32_t kSkinSectionsText = 15517, kSkinKindText = 15519, kSkinOrderText = 15520;
// The same bounds limit the order parameter and clamp the order used in SkinSegment.
constexpr int32_t kSkinLowestCrossOrder = 2, kSkinHighestCrossOrder = 7;

// Only leaves of the curve tools' curve kind are offered as sections.
kglLeafFilter skinSectionKinds[1] = {{0, kglCurveToolCurveKind, 0}};

// A count no larger than what the chunk still holds at that many bytes an entry.
bool ReadSkinCount(kglStream* stream, uint32_t bytes, uint32_t& count)
{
    int32_t stored = 0;
    // A count is refused when negative or when that many entries would not fit in the bytes left;
    // with 10 bytes left and 8 bytes an entry, at most 1 is accepted.
    if (!kglStreamReadInt32(stream, &stored) || stored < 0 || uint32_t(stored) > kglStreamBytesLeft(stream) / bytes)
        return false;
    count = uint32_t(stored);
    return true;
}

}  // namespace

kglSkinTool::kglSkinTool(const kglSurfaceListToolClass& cls, int32_t count, uint32_t sectionsPrompt, bool withSeams)
    : kglSurfaceListTool(cls, params, count), seamed(withSeams)
{
    kglSetObjectParam(params[SECTIONS], kSkinSectionsText, 0, skinSectionKinds);
    params[SECTIONS].prompt = kglLoadString(sectionsPrompt);
    params[SECTIONS].isArray = 1;
    params[SECTIONS].value = &list;
    // The kind names come from consecutive text ids, one per Kind value in enum order.
    for (int k = 0; k < KIND_COUNT; k++)
        kindTexts[k] = kglLoadString(kSkinToolNameText + uint32_t(k));
    kglSetChoiceParam(params[KIND], kSkinKindText, kind, kindTexts, kindStates, KIND_COUNT);
    kglSetIntParam(params[ORDER], kSkinOrderText, &crossOrder, kSkinLowestCrossOrder, kSkinHighestCrossOrder);
}

intptr_t kglSkinTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        // MT_MSG_CODE_51 is answered with 1 for every skin tool.
        case MT_MSG_CODE_51: return 1;
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kSkinToolSubgroupText));
        case MT_MSG_SAVE_DATA: return Save(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return Load(reinterpret_cast<kglStream*>(a));
        default: return DefaultProc(message, a, b);
    }
}

bool kglSkinTool::EntryInserted(uint32_t at)
{
    // The lists may trail the sections until the next recompute sizes them.
    const uint32_t n = list.GetCount() - 1;
    if (!marks.SetCount(n, 1) || (seamed && !seams.SetCount(n, 1)) || !marks.Insert(at, 0))
        return false;
    // When the seam insert fails, the mark insert is undone so both lists keep one length; the
    // caller then removes the list entry as well.
    if (!seamed || seams.Insert(at, 0.0))
        return true;
    marks.Remove(at, 1);
    return false;
}

void kglSkinTool::EntryRemoved(uint32_t at)
{
    // The bounds checks are needed because the lists may be shorter than the list parameter until
    // the next Prepare.
    if (at < marks.GetCount())
        marks.Remove(at, 1);
    if (seamed && at < seams.GetCount())
        seams.Remove(at, 1);
}

intptr_t kglSkinTool::Save(kglStream* stream) const
{
    // Marks are written as a count followed by one byte each; with no marks only the count is
    // written.
    if (!kglStreamWriteInt32(stream, int32_t(marks.GetCount())) ||
        (marks.GetCount() > 0 && !kglStreamWrite(stream, marks.GetItems(), marks.GetCount())))
        return 0;
    // Seams follow only for seamed tools, so the stored layout depends on seamed and Load must
    // read it with the same setting.
    return !seamed || (kglStreamWriteInt32(stream, int32_t(seams.GetCount())) &&
                       kglWriteToolDoubles(stream, seams.GetItems(), seams.GetCount()));
}

intptr_t kglSkinTool::Load(kglStream* stream)
{
    uint32_t n = 0, k = 0;
    kglFastMesh<unsigned char> readMarks;
    kglFastMesh<double> readSeams;
    // Both lists are read into temporaries and moved in only after every read succeeded, so a
    // failed load leaves the current marks and seams untouched.
    if (!ReadSkinCount(stream, 1, n) || !readMarks.SetCount(n, 1) ||
        (n > 0 && !kglStreamRead(stream, readMarks.GetItems(), n)))
        return 0;
    if (seamed && (!ReadSkinCount(stream, 8, k) || !readSeams.SetCount(k, 1) ||
                   !kglReadToolDoubles(stream, readSeams.GetItems(), k)))
        return 0;
    marks = std::move(readMarks);
    if (seamed)
        seams = std::move(readSeams);
    return 1;
}

bool kglSkinTool::Prepare(int index)
{
    // When TakeInputs says the recompute ends, the lists and placement are left as they were.
    if (!TakeInputs(index))
        return false;
    const uint32_t n = list.GetCount();
    marks.SetCount(n, 1);
    if (seamed)
        seams.SetCount(n, 1);
    PlaceLikeFirst();
    return true;
}

int kglSkinTool::ChosenKind() const
{
    for (int k = 0; k < KIND_COUNT; k++)
        if (kind[k])
            return k;
    // With no kind flag set, the tool behaves as LOFT.
    return LOFT;
}

void kglSkinTool::ShowCrossOrder()
{
    const int k = ChosenKind();
    const bool used = k == CROSS_ORDER || k == CROSS_ORDER_RING;
    params[ORDER].flags = used ? params[ORDER].flags & ~MTP_FLAG_DISABLED : params[ORDER].flags | MTP_FLAG_DISABLED;
    // The flag and the server are both updated, so the parameter record and the views agree on
    // whether the order is available.
    server->SetParamState(this, ORDER, used);
}

bool kglSkinTool::SkinSegment(kglLKLD_NurbsSurfDesc& surface, kglNURBS* curves, uint32_t n)
{
    // The flags are cleared first, so a failed fit never leaves a periodic flag from an earlier
    // build.
    surface.nFlags = 0;
    kglNURBS skin;
    kglAttachNet(skin, surface);
    skin.Reset();
    const int k = ChosenKind();
    // The order is clamped again because a loaded or typed value can lie outside the parameter's
    // bounds.
    const uint32_t order = uint32_t(std::clamp(crossOrder, kSkinLowestCrossOrder, kSkinHighestCrossOrder));
    int built = 0;
    if (k == CROSS_ORDER || k == CROSS_ORDER_RING)
        built = skin.LoftCurves(curves, n, order);
    else
        built = skin.Loft(curves, n, k == RING && n > 3 ? 2 : LoftFlags());
    if (!built || skin.GetNumU() == 0)
        return false;
    if (k == CROSS_ORDER_RING || (k == RING && n > 3))
        surface.nFlags = NURBS_DESC_PERIODIC_V;
    // The u knots are remapped to span 0 to 1 before the net's shape is taken into the
    // description.
    kglRemapValues(surface.mshKnotsU.GetItems(), int(surface.mshKnotsU.GetCount()), 0, 1);
    return kglTakeNetShape(surface, skin);
}
