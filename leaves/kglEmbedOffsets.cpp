// Carrying a surface leaf's offsets into its solid-kernel part through sheets of its faces.
#include "leaves/kglEmbedOffsets.h"

#include <vector>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglUnits.h"
#include "scene/kglWorld.h"
#include "leaves/kglNurbsKernelEdges.h"

namespace {

// Surfaces whose faces move get their display lists rebuilt.
constexpr int32_t kListsStale = 3;

// Bodies deleted with the scope unless handed on.
struct HeldBodies {
    ~HeldBodies()
    {
        if (!tags.empty())
            PK_ENTITY_delete(int(tags.size()), tags.data());
    }
    std::vector<int> tags;
};

// The surface's net moved by its offsets where they reach, in the kernel's unit.
std::vector<kglVector4> MovedNet(const kglLKLD_NurbsSurfDesc& s, const kglFastMesh<kglVector4>& offsets, double unit)
{
    std::vector<kglVector4> net(s.mshPoints.begin(), s.mshPoints.end());
    for (size_t i = 0; i < net.size(); i++) {
        kglVector4& p = net[i];
        if (i < offsets.GetCount()) {
            p.x += offsets[uint32_t(i)].x;
            p.y += offsets[uint32_t(i)].y;
            p.z += offsets[uint32_t(i)].z;
        }
        p.x *= unit;
        p.y *= unit;
        p.z *= unit;
    }
    return net;
}

// The sheet goes onto the moved net of the surface its face was made from, when that surface
// has offsets; false when the kernel refuses.
bool MoveSheet(kglLKLD_NurbsSurf& data, int face, int sheet, double unit, double tolerance)
{
    const unsigned m = kglpsUtils::GetDescIdxAttribute(face);
    if (m >= data.mshpSurfs.GetCount() || m >= data.smshOffsets.GetCount() || !data.smshOffsets[m].GetCount())
        return true;
    kglLKLD_NurbsSurfDesc& s = *data.mshpSurfs[m];
    s.nDrawState |= kListsStale;
    if (!s.IsValid(0))  // counts that do not match would read past the net or the knots
        return false;
    const std::vector<kglVector4> net = MovedNet(s, data.smshOffsets[m], unit);
    int surf = kglpsUtils::CreateBSurf(s.nPointsU, s.nPointsV, unsigned(s.nOrderU), unsigned(s.nOrderV), net.data(),
                                       s.mshKnotsU.GetItems(), s.mshKnotsV.GetItems());
    if (!surf)
        return false;
    if (PK_BODY_embed_in_surf(sheet, surf, tolerance) == PK_ERROR_no_errors)
        return true;
    PK_ENTITY_delete(1, &surf);
    return false;
}

// The sheets sewn where they meet; false when the sewing fails.
bool Sew(HeldBodies& sheets, double tolerance)
{
    if (sheets.tags.size() < 2)
        return true;
    const PK_BODY_sew_bodies_o_t options{7, PK_LOGICAL_false, PK_LOGICAL_false, PK_LOGICAL_true};
    int nSewn = 0, nUnsewn = 0, nProblems = 0;
    int *sewn = nullptr, *unsewn = nullptr;
    PK_BODY_problem_group_t* problems = nullptr;
    const PK_ERROR_code_t error = PK_BODY_sew_bodies(int(sheets.tags.size()), sheets.tags.data(), tolerance, &options,
                                                     &nSewn, &sewn, &nUnsewn, &unsewn, &nProblems, &problems);
    kglpsKernelArray<int> holdSewn(sewn), holdUnsewn(unsewn);
    for (int i = 0; i < nProblems; ++i)
        PK_MEMORY_free(problems[i].entities);
    PK_MEMORY_free(problems);
    if (error != PK_ERROR_no_errors)
        return false;
    // Sheets joined into others are gone; what is left is the new part.
    sheets.tags.assign(sewn, sewn + nSewn);
    sheets.tags.insert(sheets.tags.end(), unsewn, unsewn + nUnsewn);
    return true;
}

// One sheet per face of the part, moved where its surface has offsets; false on a refusal.
bool SheetsOfFaces(kglLKLD_NurbsSurf& data, HeldBodies& sheets, double unit, double tolerance)
{
    for (int32_t i = 1; i <= data.pPKBodies[0]; i++)
        for (int face : kglpsAskList(PK_BODY_ask_faces, data.pPKBodies[i])) {
            int sheet = 0;
            if (PK_FACE_make_sheet_body(1, &face, &sheet) != PK_ERROR_no_errors)
                return false;
            sheets.tags.push_back(sheet);
            if (!MoveSheet(data, face, sheet, unit, tolerance))
                return false;
        }
    return true;
}

}  // namespace

void kglEmbedOffsetsInPKBodies(kglLKLD_NurbsSurf& data, kglLeaf* leaf)
{
    if (!data.pPKBodies)
        return;
    kglProgramPartition partition;
    kglWorld* world = leaf ? leaf->GetWorld() : nullptr;
    const double unit = kglModelToKernel(world);
    const double tolerance = unit * kglGetMain()->GetTolerance();
    HeldBodies sheets;
    const bool made = SheetsOfFaces(data, sheets, unit, tolerance) && Sew(sheets, tolerance);
    if (made)
        kglRealizeBodies(sheets.tags.data(), unsigned(sheets.tags.size()), leaf);
    kglFreePKEntities(data.pPKBodies);
    data.pPKBodies = made ? kglCopyPKEntities(int(sheets.tags.size()), sheets.tags.data()) : nullptr;
}
