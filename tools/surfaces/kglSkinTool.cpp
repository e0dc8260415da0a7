// The skin tools' shared answers: identity, attach, the section list's messages, the input
// tracking and placement that start each recompute, and the surface of one segment by kind.
#include "tools/surfaces/kglSkinTool.h"

#include <algorithm>

#include "core/kglMatrix44.h"
#include "core/kglMem.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "core/kglStream.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglBinaryData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglSurfaceTool.h"
#include "tools/surfaces/kglToolInputList.h"

namespace {

constexpr uint32_t kSkinToolNameText = 15513, kSkinToolSubgroupText = 9031;
constexpr uint32_t kSkinSectionsText = 15517, kSkinKindText = 15519, kSkinOrderText = 15520;
constexpr int32_t kSkinToolStartMode = 2;
constexpr int32_t kSkinLowestCrossOrder = 2, kSkinHighestCrossOrder = 7;

kglLeafFilter skinSectionKinds[1] = {{0, kglCurveToolCurveKind, 0}};

}  // namespace

kglSkinTool::kglSkinTool(uint32_t id, int32_t count, uint32_t sectionsPrompt, bool withSeams)
    : toolId(id), paramCount(count), seamed(withSeams)
{
    kglSetObjectParam(params[SECTIONS], kSkinSectionsText, 0, skinSectionKinds);
    params[SECTIONS].prompt = kglLoadString(sectionsPrompt);
    params[SECTIONS].isArray = 1;
    params[SECTIONS].value = &sections;
    for (int k = 0; k < KIND_COUNT; k++)
        kindTexts[k] = kglLoadString(kSkinToolNameText + uint32_t(k));
    kglSetChoiceParam(params[KIND], kSkinKindText, kind, kindTexts, kindStates, KIND_COUNT);
    kglSetIntParam(params[ORDER], kSkinOrderText, &crossOrder, kSkinLowestCrossOrder, kSkinHighestCrossOrder);
}

kglSkinTool::~kglSkinTool()
{
    kglLeaveToolInputs(*this, inputs);
}

intptr_t kglSkinTool::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND:
        case MT_MSG_CODE_21:
        case MT_MSG_CODE_51: return 1;
        case MT_MSG_NO_MENU: return OutOfMenus();
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kSkinToolNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS:
            if (auto* out = reinterpret_cast<kglMTParamArray*>(a))
                *out = {params, paramCount};
            return 1;
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Recompute(message, int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kglSurfacesGroupText));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kSkinToolSubgroupText));
        case MT_MSG_INSERT_ITEM: return Insert();
        case MT_MSG_DELETE_ITEM: return Remove();
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(Clone()));
        case MT_MSG_START_MODE: return kSkinToolStartMode;
        case MT_MSG_COPY_MATRIX:
            if (kglWorld* world = server ? server->GetWorld() : nullptr) {
                world->GetAuxMatrix()->SetIdentity();
                if (resultLeaf)
                    resultLeaf->GetGlobalMatrix(world->GetAuxMatrix(), 0);
                return 1;
            }
            return 0;
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_TOOL_ID: return toolId;
        case MT_MSG_SAVE_DATA: return Save(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return Load(reinterpret_cast<kglStream*>(a));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoSurfSkin"));
        default: return Answer(message, a, b);
    }
}

intptr_t kglSkinTool::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    kglLeaf* leaf = given ? given : kglNewLeafByKind(kglCurveToolSurfaceKind);
    if (!leaf)
        return 0;
    data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data) {
        if (!given)
            leaf->Delete();
        return 0;
    }
    resultLeaf = leaf;
    leaf->producer = this;
    if (!given) {
        if (NamesLeaf())
            server->NameNewObjectByTool(this, leaf);
        server->AddNode(leaf, 0);
    }
    if (sections.GetCount() < 2)
        params[SECTIONS].flags |= MTP_FLAG_INPUT;
    // The first recompute takes the sections as inputs and joins their users.
    kglLeaveToolInputs(*this, inputs);
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

intptr_t kglSkinTool::Insert()
{
    const uint32_t at = uint32_t(std::max(0, params[SECTIONS].currentIndex));
    const uint32_t n = sections.GetCount();
    if (at > n || !marks.SetCount(n, 1) || (seamed && !seams.SetCount(n, 1)))
        return 0;
    const bool section = sections.Insert(at, nullptr) != 0;
    const bool mark = section && marks.Insert(at, 0);
    if (mark && (!seamed || seams.Insert(at, 0.0)))
        return 1;
    // The lists stay at one length.
    if (mark)
        marks.Remove(at, 1);
    if (section)
        sections.Remove(at, 1);
    return 0;
}

intptr_t kglSkinTool::Remove()
{
    const int at = Current();
    if (at < 0)
        return 0;
    sections.Remove(uint32_t(at), 1);
    if (uint32_t(at) < marks.GetCount())
        marks.Remove(uint32_t(at), 1);
    if (seamed && uint32_t(at) < seams.GetCount())
        seams.Remove(uint32_t(at), 1);
    Redraw();
    return 1;
}

intptr_t kglSkinTool::Save(kglStream* stream) const
{
    if (!kglStreamWriteInt32(stream, int32_t(marks.GetCount())) ||
        (marks.GetCount() > 0 && !kglStreamWrite(stream, marks.GetItems(), marks.GetCount())))
        return 0;
    return !seamed ||
           (kglStreamWriteInt32(stream, int32_t(seams.GetCount())) &&
            kglWriteToolDoubles(stream, seams.GetItems(), seams.GetCount()));
}

namespace {

// A count no larger than what the chunk still holds at that many bytes an entry.
bool ReadSkinCount(kglStream* stream, uint32_t bytes, uint32_t& count)
{
    int32_t stored = 0;
    if (!kglStreamReadInt32(stream, &stored) || stored < 0 || uint32_t(stored) > kglStreamBytesLeft(stream) / bytes)
        return false;
    count = uint32_t(stored);
    return true;
}

}  // namespace

intptr_t kglSkinTool::Load(kglStream* stream)
{
    uint32_t n = 0, k = 0;
    kglFastMesh<unsigned char> readMarks;
    kglFastMesh<double> readSeams;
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

void kglSkinTool::InputDeleted(kglNode* node)
{
    if (!node)
        return;
    for (uint32_t i = sections.GetCount(); i-- > 0;) {
        if (sections[i] != node)
            continue;
        sections.Remove(i, 1);
        if (i < marks.GetCount())
            marks.Remove(i, 1);
        if (seamed && i < seams.GetCount())
            seams.Remove(i, 1);
    }
    // The leaf is going and drops its own list of users; the inputs only forget it.
    for (kglNode*& input : inputs)
        if (input == node)
            input = nullptr;
    Redraw();
    Send(MT_MSG_CHANGED, 0);
}

bool kglSkinTool::Prepare(int index)
{
    if ((index == SECTIONS || index == -1) && !kglTakeToolInputList(*server, *this, sections, inputs) &&
        index == SECTIONS)
        return false;
    const uint32_t n = sections.GetCount();
    marks.SetCount(n, 1);
    if (seamed)
        seams.SetCount(n, 1);
    kglMatrix44 placement;
    if (n > 0 && sections[0])
        sections[0]->GetGlobalMatrix(&placement, 0);
    kglPlaceAtGlobal(resultLeaf, placement);
    return true;
}

int kglSkinTool::ChosenKind() const
{
    for (int k = 0; k < KIND_COUNT; k++)
        if (kind[k])
            return k;
    return LOFT;
}

void kglSkinTool::ShowCrossOrder()
{
    const int k = ChosenKind();
    const bool used = k == CROSS_ORDER || k == CROSS_ORDER_RING;
    params[ORDER].flags = used ? params[ORDER].flags & ~MTP_FLAG_DISABLED : params[ORDER].flags | MTP_FLAG_DISABLED;
    server->SetParamState(this, ORDER, used);
}

bool kglSkinTool::SkinSegment(kglLKLD_NurbsSurfDesc& surface, kglNURBS* curves, uint32_t n)
{
    surface.nFlags = 0;
    kglNURBS skin;
    skin.Attach(&surface.mshPoints, &surface.mshKnotsU, uint32_t(surface.nOrderU), surface.nPointsV,
                &surface.mshKnotsV, uint32_t(surface.nOrderV));
    skin.Reset();
    const int k = ChosenKind();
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
    kglRemapValues(surface.mshKnotsU.GetItems(), int(surface.mshKnotsU.GetCount()), 0, 1);
    surface.nOrderU = int32_t(skin.GetUOrder());
    surface.nOrderV = int32_t(skin.GetVOrder());
    surface.nPointsU = skin.GetNumU();
    surface.nPointsV = skin.GetNumV();
    return kglClearPointFlags(surface);
}

void kglSkinTool::EmptyLeaf()
{
    resultLeaf->SendKernel(LK_MSG_RESET);
}

int kglSkinTool::Current() const
{
    const int at = params[SECTIONS].currentIndex;
    return at >= 0 && uint32_t(at) < sections.GetCount() ? at : -1;
}

void kglSkinTool::Redraw()
{
    if (server && server->IsToolInteractive(this))
        server->RedrawViews();
}
