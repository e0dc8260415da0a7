// The importer's bodies: solids and sheets into NURBS surface leaves (a description per face),
// wires into NURBS curve leaves (a description per edge), vertex bodies into point meshes; a
// body goes into a new leaf of a group or into a given leaf of its kind.
#include <optional>

#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsUtils.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglLeafPointList.h"

namespace {

// Kind ids of the leaves bodies become.

int KindOf(kglNode* node) {
    const auto* kind = reinterpret_cast<const int32_t*>(node->Send(NODE_MSG_KIND_PTR));
    return kind ? *kind : -1;
}

// The answer of an import that ends before converting: 0 when no leaf of the kind takes the
// body, 1 when the body has none of the entities the leaf would hold; nothing to go on.
std::optional<int> EarlyAnswer(kglNode* node, const kglLeaf* leaf, bool anyEntities) {
    if (!node->Send(NODE_MSG_IS_GROUP) && !leaf) return 0;
    if (!anyEntities) return 1;
    if (!leaf) return 0;
    return std::nullopt;
}

}  // namespace

int kglpsImport::ImportBody(const int& body, kglNode* node, const kglMatrix44* matrix) {
    if (!node) return 0;
    PK_TOKEN_t type = 0;
    if (PK_BODY_ask_type(body, &type) != PK_ERROR_no_errors) return 0;
    switch (type) {
        case PK_BODY_type_solid_c:
        case PK_BODY_type_sheet_c: return ImportSurfsBody(body, node, matrix);
        case PK_BODY_type_minimum_c:
        case PK_BODY_type_acorn_c: return ImportPointsBody(body, node, matrix);
        case PK_BODY_type_wire_c: return ImportCurvesBody(body, node, matrix);
        default: return ImportGenBody(body, node, matrix);
    }
}

kglLeaf* kglpsImport::TargetLeaf(kglNode* node, int kind, bool make, bool* made) {
    *made = false;
    if (!node->Send(NODE_MSG_IS_GROUP)) return KindOf(node) == kind ? static_cast<kglLeaf*>(node) : nullptr;
    if (!make) return nullptr;
    kglLeaf* leaf = kglHostNewLeafByKind(kind);
    *made = leaf != nullptr;
    return leaf;
}

void kglpsImport::PlaceLeaf(const int& body, kglNode* node, kglLeaf* leaf, bool made, const kglMatrix44* matrix) {
    if (made) node->Send(NODE_MSG_ADD_CHILD, leaf);
    if (matrix) *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = *matrix;
    if (!made) return;
    kglString name;
    if (kglpsUtils::GetEntityName(body, name) && !name.IsEmpty())
        *reinterpret_cast<kglString*>(leaf->Send(NODE_MSG_GET_NAME)) = name;
    kglVector4 colour;
    if (kglpsUtils::GetEntityColor(body, colour)) {
        // The leaf's own colour, no longer its layer's.
        *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_LAYER_COLOR_FLAG_PTR)) = 0;
        *reinterpret_cast<kglVector4*>(leaf->Send(NODE_MSG_COLOR_PTR)) = colour;
    }
}

int kglpsImport::ImportSurfsBody(const int& body, kglNode* node, const kglMatrix44* matrix) {
    const std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, body);
    bool made = false;
    kglLeaf* leaf = TargetLeaf(node, kglpsSurfaceKind, !faces.empty(), &made);
    if (const std::optional<int> answer = EarlyAnswer(node, leaf, !faces.empty())) return *answer;
    // Every face is tried; a body that lost any answers 0, whatever the others gave.
    int whole = 1;
    for (int face : faces)
        if (ConvertFace(face, leaf) != 1) whole = 0;
    PlaceLeaf(body, node, leaf, made, matrix);
    if (options.StoreBodiesOnLeaf) leaf->SendKernel(LK_MSG_SET_PK_BODIES, &body, 1);
    return whole;
}

int kglpsImport::ImportCurvesBody(const int& body, kglNode* node, const kglMatrix44* matrix) {
    const std::vector<int> edges = kglpsAskList(PK_BODY_ask_edges, body);
    bool made = false;
    kglLeaf* leaf = TargetLeaf(node, kglpsCurveKind, !edges.empty(), &made);
    if (const std::optional<int> answer = EarlyAnswer(node, leaf, !edges.empty())) return *answer;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    for (int edge : edges) {
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC));
        if (!desc) continue;
        // An edge of no length converts to nothing: like a failed one it leaves no empty
        // description behind unless those are kept.
        if (ConvertEdge(edge, desc) && desc->GetPoints()->GetCount()) {
            if (options.SetTagsOnDescs) desc->GetPKTags()->Append(edge);
            if (options.SetDescIdAttrs && data)
                kglpsUtils::SetDescIdxAttribute(edge, data->GetList()->GetCount() - 1, 0);
        } else if (!options.KeepFailedDescs) {
            leaf->SendKernel(LK_MSG_REMOVE_DESC, desc);
        }
    }
    PlaceLeaf(body, node, leaf, made, matrix);
    if (options.StoreBodiesOnLeaf) leaf->SendKernel(LK_MSG_SET_PK_BODIES, &body, 1);
    return 1;
}

int kglpsImport::ImportPointsBody(const int& body, kglNode* node, const kglMatrix44* matrix) {
    const std::vector<int> vertices = kglpsAskList(PK_BODY_ask_vertices, body);
    bool made = false;
    kglLeaf* leaf = TargetLeaf(node, kglpsPointMeshKind, !vertices.empty(), &made);
    if (const std::optional<int> answer = EarlyAnswer(node, leaf, !vertices.empty())) return *answer;
    kglFastMesh<kglVector4>* list = kglLeafPointList(leaf);
    kglFastMesh<kglVector4> points;
    // A body without a point leaves the leaf's points as they are.
    if (!list || !ConvertVertices(vertices, &points) || (points.GetCount() && !list->Assign(points))) {
        if (made) leaf->Send(NODE_MSG_DELETE);
        return 0;
    }
    PlaceLeaf(body, node, leaf, made, matrix);
    return 1;
}

int kglpsImport::ImportGenBody(const int&, kglNode*, const kglMatrix44*) { return 1; }

int kglpsImport::ConvertVertices(const std::vector<int>& vertices, kglFastMesh<kglVector4>* points) {
    if (!points) return 0;
    points->Clear();
    for (int vertex : vertices) {
        // The point mesh keeps w at 1, as its own points have it.
        kglVector4 p{0, 0, 0, 1};
        if (vertex && ConvertVertex(vertex, &p)) points->Append(p);
    }
    return 1;
}

int kglpsImport::ConvertVertex(const int& vertex, kglVector4* point) {
    if (!point || !vertex) return 0;
    int at = 0;
    PK_POINT_sf_t sf{};
    if (PK_VERTEX_ask_point(vertex, &at) != PK_ERROR_no_errors || !at || PK_POINT_ask(at, &sf) != PK_ERROR_no_errors)
        return 0;
    point->x = sf.position.coord[0] * scale;
    point->y = sf.position.coord[1] * scale;
    point->z = sf.position.coord[2] * scale;
    return 1;
}
