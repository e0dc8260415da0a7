// Solid-kernel faceting into display lists for NURBS surface and curve leaves.
#include "nurbs/tess/kglPSTess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglLX_PrimList.h"
#include "KGL_Lorix/kglLorix.h"
#include "core/kglDebug.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/tess/kglPSRenderLines.h"
#include "nurbs/tess/kglTessTrimmedNurbs.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

namespace {

// Messages of the NURBS kinds' kernels.
constexpr uint32_t kMsgOffsetPoints = 62;  // kglOffsetPoints*: the effective control points
constexpr uint32_t kMsgExportPK = 87;      // a new counted body array, or 0

constexpr const char* kDescIdName = "QmDescId";

// The program's partition is current for the lifetime of the object; the one that was current
// before comes back on every return.
class ProgramPartition {
public:
    ProgramPartition()
    {
        PK_SESSION_ask_curr_partition(&previous);
        if (int32_t partition = kglGetMain()->partition)
            PK_PARTITION_set_current(partition);
    }
    ~ProgramPartition() { PK_PARTITION_set_current(previous); }
    ProgramPartition(const ProgramPartition&) = delete;
    ProgramPartition& operator=(const ProgramPartition&) = delete;

private:
    PK_PARTITION_t previous = 0;
};

bool FindDescIdDef(int* attdef)
{
    if (PK_ATTDEF_find(kDescIdName, attdef) == PK_ERROR_no_errors && *attdef)
        return true;
    kglDebugPrintf("[PS_ValidateTess()] *** ERROR: Attribute \"QmDescId\" NOT found!\n");
    return false;
}

// The description a face or edge was made from, or null.
template <class Desc>
Desc* DescOf(int entity, int attdef, kglPtrMesh<Desc*>& descs)
{
    int d = -1;
    return kglPSGetDescId(entity, attdef, &d) && d >= 0 && uint32_t(d) < descs.GetCount() ? descs[uint32_t(d)]
                                                                                            : nullptr;
}

void DeleteLists(kglLorix* display, kglFastMesh<kglLX_DisplayList*>& lists)
{
    for (uint32_t i = 0; i < lists.GetCount(); ++i)
        if (display && lists[i])
            display->DeleteDisplayList(lists[i]);
    lists.Clear();
}

void DeleteBlock(kglLorix* display, kglLX_DisplayBlock*& block)
{
    if (display && block)
        display->DeleteDisplayBlock(block);
    block = nullptr;
}

void DeleteList(kglLorix* display, kglLX_DisplayList*& list)
{
    if (display && list)
        display->DeleteDisplayList(list);
    list = nullptr;
}

// ---- Surface leaves ----------------------------------------------------------------------

bool AnyStale(kglLKLD_NurbsSurf& data)
{
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); ++i)
        if (data.mshpSurfs[i] && (data.mshpSurfs[i]->nDrawState & 3))
            return true;
    return false;
}

void DropDisplayData(kglLorix* display, kglLKLD_NurbsSurf& data)
{
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); ++i) {
        kglLKLD_NurbsSurfDesc* desc = data.mshpSurfs[i];
        if (desc && (desc->nDrawState & 3)) {
            DeleteList(display, desc->pWireList);
            DeleteList(display, desc->pShadedList);
            desc->nDrawState |= 3;
        }
    }
    DeleteLists(display, data.mshFaceShadedLists);
    DeleteLists(display, data.mshFaceWireLists);
    DeleteLists(display, data.mshEdgeLists);
    DeleteBlock(display, data.pShadedBlock);
    DeleteBlock(display, data.pWireBlock);
    DeleteBlock(display, data.pEdgeBlock);
    data.mshPKFaces.Clear();
    data.mshFaceDescs.Clear();
    data.mshPKEdges.Clear();
}

// Surfaces without kernel bodies get their own lists from the in-house tessellation.
void NurbsPath(kglLorix* display, kglWorld* world, kglLKLD_NurbsSurf& data)
{
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); ++i) {
        kglLKLD_NurbsSurfDesc* desc = data.mshpSurfs[i];
        if (!desc)
            continue;
        kglLX_PrimList wire, shaded;
        kglTessTrimmedNurbs(desc, world, &wire, &shaded);
        if (display && !desc->pWireList && (desc->pWireList = display->CreateDisplayList(0))) {
            wire.Draw(*display);
            display->EndDisplayList();
        }
        if (display && !desc->pShadedList && (desc->pShadedList = display->CreateDisplayList(5))) {
            shaded.Draw(*display);
            display->EndDisplayList();
        }
        desc->nDrawState &= ~3;
    }
}

// Sheet bodies of the faces whose descriptions lack display lists or are stale.
std::vector<int> SheetsToFacet(const int32_t* bodies, int attdef, kglLKLD_NurbsSurf& data)
{
    std::vector<int> sheets;
    for (int b = 0; b < bodies[0]; ++b) {
        kglPKArray<PK_FACE_t> faces;
        if (PK_BODY_ask_faces(bodies[1 + b], &faces.n, &faces.items) != PK_ERROR_no_errors)
            continue;
        for (int f = 0; f < faces.n; ++f) {
            kglLKLD_NurbsSurfDesc* desc = DescOf(faces.items[f], attdef, data.mshpSurfs);
            if (!desc || (desc->pWireList && desc->pShadedList && !(desc->nDrawState & 3)))
                continue;
            int sheet = 0;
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
    int strip = -1, face = 0;
    bool listOpen = false, primitiveOpen = false;
    PK_UVBOX_t uv{{0, 0, 1, 1}};
    for (int r = 0; r < rows; ++r) {
        const int s = strips[2 * r], fin = strips[2 * r + 1];
        if (s != strip) {
            if (primitiveOpen)
                display.EndPrimitive();
            primitiveOpen = false;
            strip = s;
            const int stripOn = s >= 0 && s < nStrips ? stripFace[s] : 0;
            if (!listOpen || stripOn != face) {
                if (listOpen)
                    display.EndDisplayList();
                face = stripOn;
                kglLX_DisplayList* list = display.CreateDisplayList(0);
                listOpen = list != nullptr;
                if (!listOpen)
                    continue;
                data.mshPKFaces.Append(face);
                data.mshFaceDescs.Append(DescOf(face, attdef, data.mshpSurfs));
                data.mshFaceShadedLists.Append(list);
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
        const double du = uv.param[2] - uv.param[0], dv = uv.param[3] - uv.param[1];
        display.VertexNormal(kglVector4(normals[3 * n], normals[3 * n + 1], normals[3 * n + 2], 1));
        display.VertexTexCoords2(float(du != 0 ? (params[2 * t] - uv.param[0]) / du : 0),
                                 float(dv != 0 ? (params[2 * t + 1] - uv.param[1]) / dv : 0));
        display.AddVertex(kglVector4(points[3 * p] * scale, points[3 * p + 1] * scale, points[3 * p + 2] * scale, 1));
    }
    if (primitiveOpen)
        display.EndPrimitive();
    if (listOpen)
        display.EndDisplayList();
}

// One list of separate segments per model edge; a segment shared by two facets is taken from
// the first fin that reaches it.
void BuildEdgeLists(kglLorix& display, const kglPSFacets& f, double scale, kglLKLD_NurbsSurf& data)
{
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
    if (f.Count(PK_TOPOL_fctab_fin_fin) < nFins)
        return;
    std::vector<char> visited(size_t(nFins), 0);
    std::vector<int> edgeOf(size_t(nFins), 0);
    for (int i = 0; finEdge && i < f.Count(PK_TOPOL_fctab_fin_edge); ++i)
        if (finEdge[2 * i] >= 0 && finEdge[2 * i] < nFins)
            edgeOf[size_t(finEdge[2 * i])] = finEdge[2 * i + 1];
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
        data.mshEdgeLists.Append(list);
        if (!list)
            continue;
        display.DrawVA(kglLX_Lines, s.data(), nullptr, nullptr, unsigned(s.size() / 3));
        display.EndDisplayList();
    }
}

// ---- Curve leaves ------------------------------------------------------------------------

// The edges of the bodies polylined into lists tied to their descriptions.
void PolylineEdges(kglLorix* display, kglWorld* world, const int32_t* bodies, int attdef, kglLKLD_NurbsCurve& data)
{
    const double scale = world->FromUnits(1.0);
    const double tolerance = world->GetShadedTessInfo()->tolerance;
    for (int b = 0; b < bodies[0]; ++b) {
        kglPKArray<PK_EDGE_t> edges;
        if (PK_BODY_ask_edges(bodies[1 + b], &edges.n, &edges.items) != PK_ERROR_no_errors)
            continue;
        for (int e = 0; e < edges.n; ++e) {
            const int edge = edges.items[e];
            PK_BOX_t box;
            // An edge without a box is sized as a unit.
            double size = 1.0;
            if (PK_TOPOL_find_box(edge, &box) == PK_ERROR_no_errors)
                size = std::hypot(box.coord[3] - box.coord[0], box.coord[4] - box.coord[1], box.coord[5] - box.coord[2]);
            PK_CURVE_t curve = 0;
            PK_CLASS_t cls = 0;
            PK_INTERVAL_t interval{};
            if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, &cls, &interval) != PK_ERROR_no_errors || !curve)
                continue;
            if (interval.value[1] - interval.value[0] < 1e-5)
                PK_CURVE_ask_interval(curve, &interval);
            PK_CURVE_output_vectors_o_t options{1, std::max(tolerance * size, 1e-5), kglPSAngle, 0};
            kglPKArray<PK_VECTOR_t> points;
            if (PK_CURVE_output_vectors(curve, interval, &options, &points.n, &points.items) != PK_ERROR_no_errors ||
                points.n == 0 || !display)
                continue;
            std::vector<double> xyz;
            for (int i = 0; i < points.n; ++i)
                for (double c : points.items[i].coord)
                    xyz.push_back(c * scale);
            kglLX_DisplayList* list = display->CreateDisplayList(0);
            if (!list)
                continue;
            display->DrawVA(kglLX_LineStrip, xyz.data(), nullptr, nullptr, unsigned(points.n), 3, 3, 2);
            display->EndDisplayList();
            kglLKLD_NurbsCurveDesc* desc = DescOf(edge, attdef, data.mshpCurves);
            data.mshDrawLists.Append(list);
            data.mshPKEdges.Append(edge);
            data.mshDrawDescs.Append(desc);
            if (desc)
                desc->nDrawState &= ~1;
        }
    }
}

// Curves the bodies did not cover are drawn from their own control points.
void DrawStaleCurves(kglLorix* display, kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsCurve& data)
{
    for (uint32_t i = 0; i < data.mshpCurves.GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* desc = data.mshpCurves[i];
        if (!desc || !(desc->nDrawState & 1))
            continue;
        data.nCacheFlags |= 1;
        DeleteList(display, desc->pDisplayList);
        if (display && (desc->pDisplayList = display->CreateDisplayList(0))) {
            kglOffsetPoints scratch(int32_t(i));
            leaf->KernelProc(kMsgOffsetPoints, kglMsgArg(&scratch), 0);
            kglFastMesh<kglVector4>* points = desc->IsValid(0) ? scratch.pPoints : nullptr;
            kglNURBS nurbs;
            if (points && (desc->nFlags & 1)) {
                nurbs.Set(points->GetItems(), desc->mshKnots.GetItems(), uint32_t(desc->nOrder), points->GetCount(), 1,
                          nullptr, 0);
                nurbs.MakePeriodic(0);
                nurbs.ExtractDomain(0, 0, 0, 0);
            } else if (points) {
                nurbs.Attach(points, &desc->mshKnots, uint32_t(desc->nOrder), 1, nullptr, 0);
            }
            if (points && points->GetCount()) {
                nurbs.SetCurveSteps(world->GetLinesTessInfo()->StepCount(points->GetCount()));
                nurbs.Prepare();
                nurbs.Draw();
                nurbs.Unprepare();
            }
            display->EndDisplayList();
        }
        desc->nDrawState &= ~1;
    }
}

}  // namespace

bool PS_ValidateTess(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglTexInverseMap*)
{
    if (!world || !leaf || !data || !AnyStale(*data))
        return true;
    kglLorix* display = kglGetLorix();
    DropDisplayData(display, *data);
    ProgramPartition partition;
    if (!data->pPKBodies)
        data->pPKBodies = reinterpret_cast<int32_t*>(leaf->KernelProc(kMsgExportPK, 0, 0));
    if (!data->pPKBodies || data->pPKBodies[0] <= 0) {
        NurbsPath(display, world, *data);
        return true;
    }
    int attdef = 0;
    if (!FindDescIdDef(&attdef))
        return false;
    PS_CreateDLs(data->pPKBodies[0], data->pPKBodies + 1, attdef);
    std::vector<int> sheets = SheetsToFacet(data->pPKBodies, attdef, *data);
    if (sheets.empty())
        return true;
    kglPSFacets facets;
    const kglTessInfo& shaded = *world->GetShadedTessInfo();
    if (!kglPSFacetBody(leaf, sheets.data(), int(sheets.size()), shaded.tolerance, int(shaded.resolution), 1, &facets))
        return false;
    if (!display)
        return false;
    const double scale = world->FromUnits(1.0);
    BuildShadedLists(*display, facets, attdef, scale, *data);
    kglPSBuildHatchLists(*world, *data);
    BuildEdgeLists(*display, facets, scale, *data);
    for (uint32_t i = 0; i < data->mshpSurfs.GetCount(); ++i)
        if (data->mshpSurfs[i])
            data->mshpSurfs[i]->nDrawState &= ~3;
    return true;
}

bool PS_ValidateTess(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsCurve* data)
{
    if (!world || !leaf || !data)
        return true;
    bool stale = false;
    for (uint32_t i = 0; i < data->mshpCurves.GetCount(); ++i)
        stale = stale || (data->mshpCurves[i] && (data->mshpCurves[i]->nDrawState & 1));
    if (!stale)
        return true;
    kglLorix* display = kglGetLorix();
    for (uint32_t i = 0; i < data->mshpCurves.GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* desc = data->mshpCurves[i];
        if (desc && (desc->nDrawState & 3)) {
            DeleteList(display, desc->pDisplayList);
            desc->nDrawState |= 3;
        }
    }
    DeleteLists(display, data->mshDrawLists);
    data->mshPKEdges.Clear();
    data->mshDrawDescs.Clear();
    {
        ProgramPartition partition;
        if (!data->pPKBodies)
            data->pPKBodies = reinterpret_cast<int32_t*>(leaf->KernelProc(kMsgExportPK, 0, 0));
        if (data->pPKBodies) {
            if (kglRealizeBodiesProc realize = kglGetRealizeBodiesProc())
                realize(data->pPKBodies + 1, unsigned(std::max(data->pPKBodies[0], 0)), leaf);
            int attdef = 0;
            if (!FindDescIdDef(&attdef))
                return false;
            PS_CreateDLs(data->pPKBodies[0], data->pPKBodies + 1, attdef);
            PolylineEdges(display, world, data->pPKBodies, attdef, *data);
        }
    }
    DrawStaleCurves(display, world, leaf, *data);
    return true;
}
