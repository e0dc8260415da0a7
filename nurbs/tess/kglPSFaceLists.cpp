// The faces of a surface leaf's kernel bodies faceted into per-face display lists: shaded
// strips, hatch lines and the model edges' segments.
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tess/kglPSRenderLines.h"
#include "nurbs/tess/kglPSTess.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglWorld.h"

namespace {

// Sheet bodies of the faces whose descriptions lack display lists or are stale.
std::vector<int> SheetsToFacet(const int32_t* bodies, int attdef, kglLKLD_NurbsSurf& data)
{
    // bodies is counted: its first word is the number of body tags that follow, the layout of
    // pPKBodies. The sheets come back in face order, and the caller takes them over.
    std::vector<int> sheets;
    for (int b = 0; b < bodies[0]; ++b) {
        kglPKArray<PK_FACE_t> faces;
        // A body whose faces cannot be asked is passed over whole.
        if (PK_BODY_ask_faces(bodies[1 + b], &faces.n, &faces.items) != PK_ERROR_no_errors)
            continue;
        for (int f = 0; f < faces.n; ++f) {
            kglLKLD_NurbsSurfDesc* desc = kglPSDescOf(faces.items[f], attdef, data.mshpSurfs);
            // A face is rebuilt unless it lacks a description, or already has both lists and
            // neither of the two low draw-state bits set; kglPSBuildFaceLists clears those bits
            // once the lists are made.
            if (!desc || (desc->pWireList && desc->pShadedList && !(desc->nDrawState & 3)))
                continue;
            int sheet = 0;
            // Each face is copied into its own one-face sheet body, so faceting reaches only the
            // stale faces; a failed copy just drops that face.
            if (PK_FACE_make_sheet_body(1, &faces.items[f], &sheet) == PK_ERROR_no_errors)
                sheets.push_back(sheet);
        }
    }
    return sheets;
}

// One shaded list per run of strips on one face, triangles strips with normals and texture
// coordinates normalised to the face's parameter box.
void BuildShadedLists(kglLorix& display, const kglPSFacets& f, int attdef, double scale, kglLKLD_NurbsSurf& data)
{
    // The strip table holds (strip, fin) pairs. The values are reached through the chain fin →
    // data → point, normal and parameter index, and each index is checked against its table's
    // count below.
    const int* strips = f.Rows<int>(PK_TOPOL_fctab_strip_fin);
    const int* stripFace = f.Rows<int>(PK_TOPOL_fctab_strip_face);
    const int* finData = f.Rows<int>(PK_TOPOL_fctab_fin_data);
    const int* dataPoint = f.Rows<int>(PK_TOPOL_fctab_data_point);
    const int* dataNormal = f.Rows<int>(PK_TOPOL_fctab_data_normal);
    const int* dataParam = f.Rows<int>(PK_TOPOL_fctab_data_param);
    const double* points = f.Rows<double>(PK_TOPOL_fctab_point_vec);
    const double* normals = f.Rows<double>(PK_TOPOL_fctab_normal_vec);
    const double* params = f.Rows<double>(PK_TOPOL_fctab_param_uv);
    if (!strips || !stripFace || !finData || !dataPoint || !dataNormal || !dataParam || !points || !normals || !params)
        return;
    const int rows = f.Count(PK_TOPOL_fctab_strip_fin), nStrips = f.Count(PK_TOPOL_fctab_strip_face);
    const int nFins = f.Count(PK_TOPOL_fctab_fin_data), nData = f.Count(PK_TOPOL_fctab_data_point);
    const int nPoints = f.Count(PK_TOPOL_fctab_point_vec), nNormals = f.Count(PK_TOPOL_fctab_normal_vec);
    const int nParams = f.Count(PK_TOPOL_fctab_param_uv);
    // face starts at 0, but the first strip still opens a list because listOpen is false.
    int strip = -1, face = 0;
    bool listOpen = false, primitiveOpen = false;
    PK_UVBOX_t uv{{0, 0, 1, 1}};
    for (int r = 0; r < rows; ++r) {
        const int s = strips[2 * r], fin = strips[2 * r + 1];
        // A new strip number ends the running strip. A face's strips share one list only while
        // they are consecutive: a face reached again after another face gets a second list and a
        // second entry in mshPKFaces.
        if (s != strip) {
            if (primitiveOpen)
                display.EndPrimitive();
            primitiveOpen = false;
            strip = s;
            // A strip number outside the strip-face table is put on face 0.
            const int stripOn = s >= 0 && s < nStrips ? stripFace[s] : 0;
            if (!listOpen || stripOn != face) {
                if (listOpen)
                    display.EndDisplayList();
                face = stripOn;
                kglLX_DisplayList* list = display.CreateDisplayList(0);
                listOpen = list != nullptr;
                // With no list, primitiveOpen stays false, so this strip's rows are skipped and
                // the next strip tries a new list.
                if (!listOpen)
                    continue;
                // Face, description and shaded list are appended together, keeping the three
                // arrays parallel; kglPSBuildHatchLists walks mshPKFaces from there.
                data.mshPKFaces.Append(face);
                data.mshFaceDescs.Append(kglPSDescOf(face, attdef, data.mshpSurfs));
                data.mshFaceShadedLists.Append(list);
                // A face whose parameter box cannot be found uses the unit box, so its texture
                // coordinates are the raw parameters.
                if (PK_FACE_find_uvbox(face, &uv) != PK_ERROR_no_errors)
                    uv = {{0, 0, 1, 1}};
            }
            display.BeginPrimitive(kglLX_TriangleStrip, 5);
            primitiveOpen = true;
        }
        // Rows that name no data are skipped rather than read out of the tables.
        const int d = fin >= 0 && fin < nFins ? finData[fin] : -1;
        if (!primitiveOpen || d < 0 || d >= nData)
            continue;
        const int p = dataPoint[d], n = dataNormal[d], t = dataParam[d];
        if (p < 0 || p >= nPoints || n < 0 || n >= nNormals || t < 0 || t >= nParams)
            continue;
        // Texture coordinates map the parameter box to 0..1: a box with u from 2 to 6 sends u = 3
        // to (3 - 2) / 4 = 0.25. A side of zero width gives 0.
        const double du = uv.param[2] - uv.param[0], dv = uv.param[3] - uv.param[1];
        display.VertexNormal(kglVector4(normals[3 * n], normals[3 * n + 1], normals[3 * n + 2], 1));
        display.VertexTexCoords2(float(du != 0 ? (params[2 * t] - uv.param[0]) / du : 0),
                                 float(dv != 0 ? (params[2 * t + 1] - uv.param[1]) / dv : 0));
        // Only positions are scaled into world units; normals stay as the table gives them.
        display.AddVertex(kglVector4(points[3 * p] * scale, points[3 * p + 1] * scale, points[3 * p + 2] * scale, 1));
    }
    // The last strip and list are closed here, because no later strip change will close them.
    if (primitiveOpen)
        display.EndPrimitive();
    if (listOpen)
        display.EndDisplayList();
}

// One list of separate segments per model edge; a segment shared by two facets is taken from
// the first fin that reaches it.
void BuildEdgeLists(kglLorix& display, const kglPSFacets& f, double scale, kglLKLD_NurbsSurf& data)
{
    // facet_fin holds (facet, fin) pairs, fin_edge holds (fin, edge) pairs, and fin_fin holds one
    // partner fin per fin. The fin_edge table may be absent, which leaves every fin off any edge.
    const int* facets = f.Rows<int>(PK_TOPOL_fctab_facet_fin);
    const int* partners = f.Rows<int>(PK_TOPOL_fctab_fin_fin);
    const int* finEdge = f.Rows<int>(PK_TOPOL_fctab_fin_edge);
    const int* finData = f.Rows<int>(PK_TOPOL_fctab_fin_data);
    const int* dataPoint = f.Rows<int>(PK_TOPOL_fctab_data_point);
    const double* points = f.Rows<double>(PK_TOPOL_fctab_point_vec);
    if (!facets || !partners || !finData || !dataPoint || !points)
        return;
    const int nFins = f.Count(PK_TOPOL_fctab_fin_data), nData = f.Count(PK_TOPOL_fctab_data_point);
    const int nPoints = f.Count(PK_TOPOL_fctab_point_vec);
    // partners is read by fin number, so a partner table shorter than the fin table stops the
    // build.
    if (f.Count(PK_TOPOL_fctab_fin_fin) < nFins)
        return;
    std::vector<char> visited(size_t(nFins), 0);
    std::vector<int> edgeOf(size_t(nFins), 0);
    // An edge tag of 0 in edgeOf means the fin lies on no model edge.
    for (int i = 0; finEdge && i < f.Count(PK_TOPOL_fctab_fin_edge); ++i)
        if (finEdge[2 * i] >= 0 && finEdge[2 * i] < nFins)
            edgeOf[size_t(finEdge[2 * i])] = finEdge[2 * i + 1];
    // Edges appended by earlier calls are kept. Only entries from firstNew on are searched and get
    // new lists, and segments[i] belongs to mshPKEdges[firstNew + i].
    const uint32_t firstNew = data.mshPKEdges.GetCount();
    std::vector<std::vector<float>> segments;
    auto point = [&](int fin, float* out) {
        const int d = fin >= 0 && fin < nFins ? finData[fin] : -1;
        const int p = d >= 0 && d < nData ? dataPoint[d] : -1;
        if (p < 0 || p >= nPoints)
            return false;
        for (int i = 0; i < 3; ++i)
            out[i] = float(points[3 * p + i] * scale);
        return true;
    };
    // A segment runs from the previous fin's point to the current fin's point and belongs to the
    // current fin's edge. It is dropped when that fin is on no edge, or when its partner fin has
    // already given the same segment from the neighbouring facet.
    auto offer = [&](int previous, int current) {
        if (current < 0 || current >= nFins || !edgeOf[size_t(current)])
            return;
        const int partner = partners[current];
        if (partner >= 0 && partner < nFins && visited[size_t(partner)])
            return;
        float seg[6];
        if (!point(previous, seg) || !point(current, seg + 3))
            return;
        const int edge = edgeOf[size_t(current)];
        // The first segment of an edge appends the edge and an empty segment list; later segments
        // add their six floats to that edge's list.
        int at = data.mshPKEdges.Find(edge, firstNew);
        if (at < 0) {
            data.mshPKEdges.Append(edge);
            segments.emplace_back();
            at = int(data.mshPKEdges.GetCount()) - 1;
        }
        segments[size_t(at) - firstNew].insert(segments[size_t(at) - firstNew].end(), seg, seg + 6);
        visited[size_t(current)] = 1;
    };
    const int rows = f.Count(PK_TOPOL_fctab_facet_fin);
    // The rows of one facet are consecutive, and each facet's fins are walked as a closed loop:
    // fins a, b, c offer (a, b), (b, c) and the closing (c, a).
    for (int r = 0; r < rows;) {
        const int facet = facets[2 * r], first = facets[2 * r + 1];
        int previous = first;
        for (++r; r < rows && facets[2 * r] == facet; ++r) {
            offer(previous, facets[2 * r + 1]);
            previous = facets[2 * r + 1];
        }
        offer(previous, first);
    }
    for (const std::vector<float>& s : segments) {
        kglLX_DisplayList* list = display.CreateDisplayList(0);
        // A failed list is still appended, so mshEdgeLists stays parallel to the new entries of
        // mshPKEdges.
        data.mshEdgeLists.Append(list);
        if (!list)
            continue;
        // Each segment is two vertices of three floats each, so the vertex count is the float
        // count divided by three.
        display.DrawVA(kglLX_Lines, s.data(), nullptr, nullptr, unsigned(s.size() / 3));
        display.EndDisplayList();
    }
}

}  // namespace

bool kglPSBuildFaceLists(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsSurf* data)
{
    kglProgramPartition partition;
    int attdef = 0;
    // Without the description attribute no face can be matched to its description, so nothing is
    // built.
    if (!kglPSFindDescIdDef(&attdef))
        return false;
    // This only logs faces and edges that lack the attribute; its result does not stop the build.
    PS_CreateDLs(data->pPKBodies[0], data->pPKBodies + 1, attdef);
    std::vector<int> sheets = SheetsToFacet(data->pPKBodies, attdef, *data);
    // No stale face means every list is current and nothing needs faceting.
    if (sheets.empty())
        return true;
    // The data owns the sheets from here: the lists name their faces and edges.
    for (int sheet : sheets)
        data->mshPKSheets.Append(sheet);
    kglPSFacets facets;
    const kglTessInfo& shaded = *world->GetShadedTessInfo();
    kglLorix* display = kglGetLorix();
    // A faceting failure frees the sheets just handed to the data, so no lists are left naming
    // them.
    if (!display ||
        !kglPSFacetBody(leaf, sheets.data(), int(sheets.size()), shaded.tolerance, int(shaded.resolution), 1, &facets)) {
        data->FreePKSheets();
        return false;
    }
    // This factor converts kernel coordinates to world units for the shaded and edge lists; the
    // hatch lists are scaled separately.
    const double scale = world->FromUnits(1.0);
    // Shaded lists come first because they append the faces whose hatch lists kglPSBuildHatchLists
    // then builds.
    BuildShadedLists(*display, facets, attdef, scale, *data);
    kglPSBuildHatchLists(*world, *data);
    BuildEdgeLists(*display, facets, scale, *data);
    // Clearing the two low draw-state bits marks every description as current for SheetsToFacet.
    for (uint32_t i = 0; i < data->mshpSurfs.GetCount(); ++i)
        if (data->mshpSurfs[i])
            data->mshpSurfs[i]->nDrawState &= ~3;
    return true;
}
