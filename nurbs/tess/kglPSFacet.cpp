// The faceting call and its facet record, the tolerances it uses, and the attribute that ties
// kernel faces and edges to descriptions.
#include "nurbs/tess/kglPSTess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglDebug.h"
#include "scene/kglMain.h"

namespace {

// Mean of the box's three side lengths: a box 2 by 4 by 6 gives 4.
double MeanEdge(const PK_BOX_t& b)
{
    return ((b.coord[3] - b.coord[0]) + (b.coord[4] - b.coord[1]) + (b.coord[5] - b.coord[2])) / 3;
}

}  // namespace

// The twelve table kinds the record keeps. A kind's slot is its position here, and kglPSFacetBody
// asks the kernel for exactly these kinds.
const int kglPSFacets::kKinds[kSlots] = {
    PK_TOPOL_fctab_facet_fin,  PK_TOPOL_fctab_strip_fin,   PK_TOPOL_fctab_fin_fin,    PK_TOPOL_fctab_fin_data,
    PK_TOPOL_fctab_data_point, PK_TOPOL_fctab_data_normal, PK_TOPOL_fctab_data_param, PK_TOPOL_fctab_point_vec,
    PK_TOPOL_fctab_normal_vec, PK_TOPOL_fctab_param_uv,    PK_TOPOL_fctab_strip_face, PK_TOPOL_fctab_fin_edge,
};

// Linear search; returns -1 for a kind not in kKinds.
int kglPSFacets::SlotOf(int kind)
{
    const int* at = std::find(kKinds, kKinds + kSlots, kind);
    return at == kKinds + kSlots ? -1 : int(at - kKinds);
}

void kglPSFacets::Clear()
{
    // Frees every stored table and empties each slot, so Count then returns 0 for all kinds.
    for (Table*& t : slots) {
        std::free(t);
        t = nullptr;
    }
}

// Copies count rows of width bytes into one block whose header's rows pointer points just past the
// header, replacing any table of that kind. An unknown kind, a negative count, or missing rows
// with a nonzero count is refused and the old table is kept; zero rows store an empty table.
bool kglPSFacets::Store(int kind, const void* rows, int count, size_t width)
{
    const int s = SlotOf(kind);
    if (s < 0 || count < 0 || (count > 0 && !rows))
        return false;
    const size_t bytes = size_t(count) * width;
    auto* t = static_cast<Table*>(std::malloc(sizeof(Table) + bytes));
    if (!t)
        return false;
    t->rows = t + 1;
    t->count = count;
    if (bytes)
        std::memcpy(t + 1, rows, bytes);
    std::free(slots[s]);
    slots[s] = t;
    return true;
}

int kglPSFacets::Count(int kind) const
{
    const int s = SlotOf(kind);
    // Returns 0 both for an empty table and for a kind never stored.
    return s >= 0 && slots[s] ? slots[s]->count : 0;
}

kglPSFacetTolerances kglPSFacetTolerancesFor(double size, double tolerance, int resolution)
{
    // Example: size 10 and tolerance 0.01 give plane 0.1 and chord 0.01, a tenth of plane because
    // the tolerance is at least 0.001. Resolution 20 gives width 0.5; resolution 0 gives width 0,
    // which kglPSFacetBody switches off.
    const double t = std::max(tolerance, 1e-5);
    kglPSFacetTolerances r;
    r.plane = std::max(size * t, 1e-5);
    r.chord = std::max(t < 0.001 ? r.plane : 0.1 * r.plane, 1e-5);
    r.angle = kglPSAngle;
    r.width = resolution ? size / resolution : 0;
    return r;
}

double kglPSFacetSize(kglLeaf* leaf, const int* sheets, int count)
{
    // Bounds of the union box of all the sheets; a sheet whose box cannot be found adds nothing.
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    std::vector<PK_FACE_t> faces;
    for (int i = 0; i < count; ++i) {
        PK_BOX_t b;
        if (PK_TOPOL_find_box(sheets[i], &b) == PK_ERROR_no_errors)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], b.coord[k]);
                high[k] = std::max(high[k], b.coord[3 + k]);
            }
        kglPKArray<PK_FACE_t> own;
        if (PK_BODY_ask_faces(sheets[i], &own.n, &own.items) == PK_ERROR_no_errors)
            faces.insert(faces.end(), own.items, own.items + own.n);
    }
    // No box at all leaves a unit size rather than the mean of an empty box.
    double size = low[0] <= high[0] ? ((high[0] - low[0]) + (high[1] - low[1]) + (high[2] - low[2])) / 3 : 1.0;
    // When the sheets hold a single face in all, that face's own box decides the size.
    if (faces.size() == 1)
        kglPSFaceBoxSize(leaf, faces[0], &size);
    return size;
}

// Leaves size as passed when the face's box cannot be found, and always reports success.
bool kglPSFaceBoxSize(kglLeaf*, int face, double* size)
{
    PK_BOX_t b;
    if (PK_TOPOL_find_box(face, &b) == PK_ERROR_no_errors)
        *size = MeanEdge(b);
    return true;
}

bool kglPSFacetBody(kglLeaf* leaf, const int* sheets, int count, double tolerance, int resolution, int,
                    kglPSFacets* record)
{
    // Needs at least one sheet and a record to fill.
    if (!sheets || count <= 0 || !record)
        return false;
    const kglPSFacetTolerances tol = kglPSFacetTolerancesFor(kglPSFacetSize(leaf, sheets, count), tolerance, resolution);
    PK_TOPOL_facet_2_o_t o{};
    PK_TOPOL_facet_mesh_2_o_t& m = o.control;
    m.o_t_version = 17;
    std::copy_n((const PK_TOKEN_t[]){20502, 20523, 20540, 0, 0, 20560, 0, 0, 0, 0}, 10, m.shape);
    // Facets have at most three sides, and the width limit is set only when a resolution is given.
    m.max_facet_sides = 3;
    m.max_facet_width = {resolution != 0, tol.width};
    m.chord_tolerance = {PK_LOGICAL_true, tol.chord};
    m.plane_tolerance = {PK_LOGICAL_true, tol.plane};
    m.angular_tolerance = {PK_LOGICAL_true, tol.angle};
    m.degeneracy = 22111;
    std::copy_n((const PK_TOKEN_t[]){22131, 22140, 22560, 22570, 22580, 22800, 23051}, 7, m.tokens);
    m.tokens_2[0] = 23361;
    m.tokens_2[1] = 25400;
    PK_TOPOL_facet_table_o_t& c = o.choice;
    c.o_t_version = 17;
    std::copy_n((const PK_TOKEN_t[]){10000, 22500, 22510, 24111, 0, 0}, 6, c.tokens);
    c.token = 24570;
    // Every kind the record keeps is requested, indexed from the first table kind.
    for (int kind : kglPSFacets::kKinds)
        c.want[kind - PK_TOPOL_fctab_first] = PK_LOGICAL_true;

    PK_TOPOL_facet_2_r_t result{};
    if (PK_TOPOL_facet_2(count, sheets, nullptr, &o, &result) != PK_ERROR_no_errors)
        return false;
    for (int i = 0; i < result.number_of_tables; ++i) {
        const PK_TOPOL_facet_table_t& t = result.tables[i];
        const int kind = t.fctab;
        // Row width by kind: point and normal vectors take three doubles, parameters two, the
        // facet-fin, strip-fin and fin-edge pairs two ints, and every other table one int.
        const size_t width = kind == PK_TOPOL_fctab_point_vec || kind == PK_TOPOL_fctab_normal_vec ? 3 * sizeof(double)
                             : kind == PK_TOPOL_fctab_param_uv ? 2 * sizeof(double)
                             : kind == PK_TOPOL_fctab_facet_fin || kind == PK_TOPOL_fctab_strip_fin ||
                                     kind == PK_TOPOL_fctab_fin_edge
                                 ? 2 * sizeof(int)
                                 : sizeof(int);
        // Store refuses tables of kinds not in kKinds, so they are dropped.
        record->Store(kind, t.table, t.length, width);
    }
    // The record holds copies, so the kernel's result is freed here.
    PK_TOPOL_facet_2_r_f(&result);
    return true;
}

// The description number is the first integer of the first field of the entity's first attribute
// of that definition; returns false when there is none.
bool kglPSGetDescId(int entity, int attdef, int* value)
{
    PK_LOGICAL_t found = PK_LOGICAL_false;
    PK_ATTRIB_t attrib = 0;
    if (PK_ENTITY_ask_first_attrib(entity, attdef, &found, &attrib) != PK_ERROR_no_errors || !found)
        return false;
    return PK_ATTRIB_ask_nth_int(attrib, 0, 0, value) == PK_ERROR_no_errors;
}

// Builds no lists: it only checks that every face and edge carries the attribute and logs when any
// lacks it. Once one is missing, && skips further lookups of that kind, and the result is always
// true.
bool PS_CreateDLs(int count, const int* bodies, int attdef)
{
    bool faces = true, edges = true;
    for (int b = 0; b < count; ++b) {
        kglPKArray<PK_FACE_t> f;
        kglPKArray<PK_EDGE_t> e;
        int value;
        if (PK_BODY_ask_faces(bodies[b], &f.n, &f.items) == PK_ERROR_no_errors)
            for (int i = 0; i < f.n; ++i)
                faces = faces && kglPSGetDescId(f.items[i], attdef, &value);
        if (PK_BODY_ask_edges(bodies[b], &e.n, &e.items) == PK_ERROR_no_errors)
            for (int i = 0; i < e.n; ++i)
                edges = edges && kglPSGetDescId(e.items[i], attdef, &value);
    }
    if (!faces)
        kglDebugPrintf("[PS_CreateDLs] Failed to find \"QmDescId\" on ALL faces\n");
    if (!edges)
        kglDebugPrintf("[PS_CreateDLs] Failed to find \"QmDescId\" on ALL edges\n");
    return true;
}


bool kglPSFindDescIdDef(int* attdef)
{
    // A zero definition tag counts as not found.
    if (PK_ATTDEF_find("QmDescId", attdef) == PK_ERROR_no_errors && *attdef)
        return true;
    kglDebugPrintf("[PS_ValidateTess()] *** ERROR: Attribute \"QmDescId\" NOT found!\n");
    return false;
}

void kglPSDeleteList(kglLorix* display, kglLX_DisplayList*& list)
{
    // The caller's pointer is nulled even when nothing was deleted.
    if (display && list)
        display->DeleteDisplayList(list);
    list = nullptr;
}

void kglPSDeleteLists(kglLorix* display, kglFastMesh<kglLX_DisplayList*>& lists)
{
    for (uint32_t i = 0; i < lists.GetCount(); ++i)
        kglPSDeleteList(display, lists[i]);
    // The array is emptied after each list in it is deleted.
    lists.Clear();
}
