// The walk over the model: groups and leaves, the choice of converter by leaf kind, the leaves
// whose kind brings its own bodies, polygon and point meshes, the leaf matrix and the unit
// scale.
#include <algorithm>

#include "kgl_ps/kglpsExportHelpers.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUnitTable.h"
#include "kgl_ps/kglpsUtils.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglLeafPointList.h"

namespace {

using namespace kglpsExportHelpers;

// The leaf kernel's copies of the bodies it keeps for its geometry: a counted array of tags.
constexpr uint32_t kMsgGetBodies = 86;

// The attributes of a kind's own bodies that name the entities they came from in the model;
// they are made again from this export.
void RemoveSourceAttributes(int body)
{
    PK_PART_delete_attribs_o_t options{1, PK_PART_attribs_all_c};
    if (const int fid = kglpsFindAttdef(kglpsUtils::GetFIDAttributeName()))
        PK_PART_delete_attribs(body, fid, &options, nullptr);
    const int descIndex = kglpsFindAttdef(kglpsUtils::GetDescIdxAttributeName());
    if (!descIndex || PK_PART_delete_attribs(body, descIndex, &options, nullptr) != PK_ERROR_no_errors)
        return;
    if (kglpsFirstAttrib(body, descIndex))
        PK_ENTITY_delete_attribs(body, descIndex, nullptr);
}

// Solids and sheets a kind hands over pass through the body shop's output preprocessing; its
// answer does not decide anything.
void PreprocessForOutput(int body)
{
    PK_TOKEN_t type = 0;
    if (PK_BODY_ask_type(body, &type) != PK_ERROR_no_errors ||
        (type != PK_BODY_type_solid_c && type != PK_BODY_type_sheet_c))
        return;
    const PSB_BODY_output_preprocess_o_t options{
        11, 0, PK_LOGICAL_false, 1e-6, PK_LOGICAL_true, PSB_preprocess_report_no_c, PK_LOGICAL_false, 1e-6,
        PK_LOGICAL_true, PSB_preprocess_report_no_c, {0, 0, 0, 0, 0}, PK_LOGICAL_false, 1e-6, PK_LOGICAL_false,
        1e-5, PSB_preprocess_smooth_no_c, PSB_preprocess_simplify_no_c, 0, PSB_preprocess_split_no_c,
        PSB_preprocess_merge_no_c};
    PSB_BODY_output_preprocess(body, &options);
}

}  // namespace

int kglpsExport::SetScale()
{
    if (unit == 0)
        scale = unitFactor;
    else
        scale = kglpsIsUnit(unit) ? kglpsUnits[unit].metres : 1.0;
    return 1;
}

int kglpsExport::GetLeafMtx(kglLeaf* leaf, kglMatrix44* matrix)
{
    if (!leaf || !matrix)
        return 0;
    if (!options.UseLocalCoords)
        leaf->GetGlobalMatrix(matrix, 0);
    if (scale != 1.0)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                matrix->m[row * 4 + column] *= scale;
    return 1;
}

int kglpsExport::TraverseNode(kglNode& node, std::vector<int>* bodies)
{
    switch (node.IsGroup()) {
    case 1:
        for (uint32_t i = 0; i < uint32_t(node.GetChildCount()); ++i)
            if (kglNode* child = node.GetChild(i))
                TraverseNode(*child, bodies);
        return 1;
    case 0:
        return ExportLeaf(static_cast<kglLeaf*>(&node), bodies);
    default:
        return 1;
    }
}

int kglpsExport::ExportLeaf(kglLeaf* leaf, std::vector<int>* bodies)
{
    if (!leaf || !bodies)
        return 0;
    if (!options.ExportHiddenEntities && !leaf->IsVisible(1))
        return 1;
    if (options.ExportOnlySelected && !(*leaf->GetFlagsPtr() & NODE_FLAG_SELECTED))
        return 1;
    switch (KindOf(leaf)) {
    case kKindCurve:
        if (!options.ExportCurves)
            return 1;
        return options.CreateBodiesFromDescs ? ExportCurve(leaf, bodies) : ExportLeafBodies(leaf, bodies);
    case kKindSurface:
        if (!options.ExportSurfaces)
            return 1;
        return options.CreateBodiesFromDescs ? ExportSurface(leaf, bodies) : ExportLeafBodies(leaf, bodies);
    case kKindPolyMesh:
        return options.ExportPolyMeshes ? ExportPolyMesh(leaf, bodies) : 1;
    case kKindPointMesh:
        return options.ExportPointMeshes ? ExportPointMesh(leaf, bodies) : 1;
    default:
        return 1;
    }
}

int kglpsExport::ExportLeafBodies(kglLeaf* leaf, std::vector<int>* bodies)
{
    if (!leaf || !bodies)
        return 0;
    kglMatrix44 matrix;
    if (!options.UseLocalCoords)
        leaf->GetGlobalMatrix(&matrix, 0);
    // Allocated by the kind with new[], count first.
    std::unique_ptr<int[]> answer(reinterpret_cast<int*>(
        leaf->SendKernel(kMsgGetBodies, options.UseLocalCoords ? nullptr : &matrix)));
    if (!answer)
        return 1;
    for (int i = 1; i <= answer[0]; ++i) {
        const int body = answer[i];
        RemoveSourceAttributes(body);
        SetAttributesFromLeaf(leaf, body);
        if (options.PSBOutputPreproc)
            PreprocessForOutput(body);
        bodies->push_back(body);
    }
    return 1;
}

int kglpsExport::ExportPolyMesh(kglLeaf* leaf, std::vector<int>* bodies)
{
    if (!leaf || !bodies || KindOf(leaf) != kKindPolyMesh)
        return 0;
    kglMatrix44 matrix;
    GetLeafMtx(leaf, &matrix);
    LeafData<void>(leaf);  // polygon meshes make no body
    return 1;
}

int kglpsExport::ExportPointMesh(kglLeaf* leaf, std::vector<int>* bodies)
{
    kglMatrix44 matrix;
    if (!leaf || !bodies || KindOf(leaf) != kKindPointMesh || !GetLeafMtx(leaf, &matrix))
        return 0;
    kglFastMesh<kglVector4>* list = kglLeafPointList(leaf);
    if (!list)
        return 1;
    const kglFastMesh<kglVector4>& points = *list;
    int body = 0, region = 0, failed = 0;
    for (unsigned i = 0; i < points.nCount && !failed; ++i) {
        kglVector4 at = points.pItems[i];
        at.w = 1;
        matrix.TransformPointsInPlace(&at, 1);
        PK_POINT_sf_t sf{{{at.x, at.y, at.z}}};
        int point = 0, minimum = 0;
        if (PK_POINT_create(&sf, &point) != PK_ERROR_no_errors) {
            failed = 1;
        } else if (PK_POINT_make_minimum_body(point, &minimum) != PK_ERROR_no_errors) {
            PK_ENTITY_delete(1, &point);
            failed = 1;
        } else if (region) {
            if (PK_REGION_combine_bodies(region, 1, &minimum) != PK_ERROR_no_errors) {
                PK_ENTITY_delete(1, &minimum);
                failed = 1;
            }
        } else {
            if (body)
                PK_ENTITY_delete(1, &body);  // a body without regions cannot take the others
            body = minimum;
            std::vector<int> regions = kglpsAskList(PK_BODY_ask_regions, body);
            region = regions.empty() ? 0 : regions.front();
        }
    }
    if (body) {
        SetAttributesFromLeaf(leaf, body);
        bodies->push_back(body);
    }
    return !failed;
}
