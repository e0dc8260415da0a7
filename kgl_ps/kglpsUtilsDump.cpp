// Dumps of bodies, faces, loops, edges, B-spline records and tracking results with their
// feature ids to the debug log, and the kernel's bulletin board.
#include "core/kglDebug.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"

namespace {

// The feature id as the base library prints lists: "{ 1, 2 }" in hexadecimal and a line end.
void PrintFID(int entity)
{
    kglFeatureID id;
    kglpsUtils::GetEntityFID(entity, id);
    kglDumpInt32s(reinterpret_cast<const int32_t*>(id.GetItems()), id.GetCount(), 1);
}

const char* TrackName(int track)
{
    // Unknown track tokens print as an empty name.
    switch (track) {
    case PK_TOPOL_track_delete_c: return "delete";
    case PK_TOPOL_track_merge_c: return "merge";
    case PK_TOPOL_track_create_c: return "create";
    case PK_TOPOL_track_split_c: return "split";
    case PK_TOPOL_track_derive_c: return "derive";
    default: return "";
    }
}

const char* EventName(int event)
{
    // Indexed by the event's offset from the create token, so this order must follow the kernel's
    // event tokens from create to attrib; anything outside that range prints as empty.
    static const char* const names[] = {"create", "delete", "change",    "split", "merge",
                                        "transfer", "copy", "transform", "attrib"};
    return event >= PK_BB_event_create_c && event <= PK_BB_event_attrib_c ? names[event - PK_BB_event_create_c] : "";
}

const char* TopolName(int cls)
{
    // Accepts the generic topology token and 5001 to 5012. A token in that range that is missing
    // from the class table, such as 5009, prints as the unknown-class text.
    return cls == PK_CLASS_topol || (cls >= 5001 && cls <= 5012) ? kglpsUtils::GetPkClassName(cls) : "";
}

void DumpTopols(const int* topols, int n)
{
    for (int i = 0; i < n; ++i) {
        // Each topology gets one line with its class name, entity number and feature id, indented
        // under its record.
        kglDebugPrintf("      %s %d ", TopolName(kglpsClassOf(topols[i])), topols[i]);
        PrintFID(topols[i]);
    }
}

}  // namespace

// Writes the body heading, then descends through faces, their loops and their edges, with the
// indent 3 wider at each level. A body without faces is reported as a wire and its edges are
// dumped directly; one with no edges either prints only the heading.
void kglpsUtils::Dump_Body(int body, int width)
{
    // %*s with an empty string prints width spaces, the indent that every dump here uses.
    kglDebugPrintf("%*s[Dump_Body] Body = %d", width, "", body);
    std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, body);
    if (!faces.empty()) {
        kglDebugPrintf(" SHEET/SOLID\n");
        for (int face : faces)
            Dump_Face(face, width + 3);
        return;
    }
    kglDebugPrintf(" WIRE\n");
    for (int edge : kglpsAskList(PK_BODY_ask_edges, body))
        Dump_Edge(edge, width + 3);
}

void kglpsUtils::Dump_Face(int face, int width)
{
    kglDebugPrintf("%*sFace %d: ", width, "", face);
    PrintFID(face);
    int surf = 0;
    // On failure surf stays 0, and 0 is what gets printed.
    PK_FACE_ask_surf(face, &surf);
    kglDebugPrintf("%*s   Surf %d: ", width, "", surf);
    PrintFID(surf);
    for (int loop : kglpsAskList(PK_FACE_ask_loops, face))
        Dump_Loop(loop, width + 3);
}

void kglpsUtils::Dump_Loop(int loop, int width)
{
    kglDebugPrintf("%*sLoop #%d\n", width, "", loop);
    for (int edge : kglpsAskList(PK_LOOP_ask_edges, loop))
        Dump_Edge(edge, width + 3);
}

void kglpsUtils::Dump_Edge(int edge, int width)
{
    kglDebugPrintf("%*sEdge %d: ", width, "", edge);
    PrintFID(edge);
    int curve = 0;
    // Only the curve is asked for; the other outputs are passed as null.
    PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, &curve, nullptr, nullptr);
    kglDebugPrintf("%*s   Curve %d: ", width, "", curve);
    PrintFID(curve);
}

void kglpsUtils::Dump_BCurve_sf(const PK_BCURVE_sf_t& sf, int width)
{
    kglDebugPrintf("%*s[Dump_Body] BCurve_sf\n", width, "");
    kglDebugPrintf("%*s   degree      : %d\n", width, "", sf.degree);
    kglDebugPrintf("%*s   n_vertices  : %d\n", width, "", sf.n_vertices);
    kglDebugPrintf("%*s   vertex_dim  : %d\n", width, "", sf.vertex_dim);
    kglDebugPrintf("%*s   is_rational : %d\n", width, "", sf.is_rational);
    kglDebugPrintf("%*s   is_periodic : %d\n", width, "", sf.is_periodic);
    kglDebugPrintf("%*s   is_closed   : %d\n", width, "", sf.is_closed);
    kglDebugPrintf("%*s   vertices    :\n", width, "");
    // Vertices print only when each has at least two coordinates. The first two print in fixed
    // form and any further ones are appended, so vertex_dim 4 prints four numbers.
    for (int i = 0; i < sf.n_vertices && sf.vertex_dim >= 2; ++i) {
        const double* v = sf.vertex + size_t(i) * size_t(sf.vertex_dim);
        std::string line;
        char part[64];
        for (int k = 2; k < sf.vertex_dim; ++k) {
            snprintf(part, sizeof part, " %.3f", v[k]);
            line += part;
        }
        kglDebugPrintf("%*s      [%2d] : (%.3f %.3f%s)\n", width, "", i, v[0], v[1], line.c_str());
    }
    kglDebugPrintf("%*s   knots       :\n", width, "");
    // Each knot prints as one value; knot multiplicities are not printed.
    for (int i = 0; i < sf.n_knots; ++i)
        kglDebugPrintf("%*s      [%2d] : %.3f\n", width, "", i, sf.knot[i]);
}

void kglpsUtils::Dump_BSurf_sf(const PK_BSURF_sf_t& sf, int width)
{
    kglDebugPrintf("%*s[Dump_Body] BSurf_sf\n", width, "");
    kglDebugPrintf("%*s   u_degree      : %d\n", width, "", sf.u_degree);
    kglDebugPrintf("%*s   v_degree      : %d\n", width, "", sf.v_degree);
    kglDebugPrintf("%*s   n_u_vertices  : %d\n", width, "", sf.n_u_vertices);
    kglDebugPrintf("%*s   n_v_vertices  : %d\n", width, "", sf.n_v_vertices);
    kglDebugPrintf("%*s   is_rational   : %d\n", width, "", sf.is_rational);
    kglDebugPrintf("%*s   is_u_periodic : %d\n", width, "", sf.is_u_periodic);
    kglDebugPrintf("%*s   is_v_periodic : %d\n", width, "", sf.is_v_periodic);
    kglDebugPrintf("%*s   is_u_closed   : %d\n", width, "", sf.is_u_closed);
    kglDebugPrintf("%*s   is_v_closed   : %d\n", width, "", sf.is_v_closed);
    kglDebugPrintf("%*s   vertices      :\n", width, "");
    // Vertices are read with v varying fastest, at (i * n_v_vertices + j) * vertex_dim, and print
    // only with at least three coordinates; a fourth coordinate prints after them. Knots are not
    // printed.
    for (int i = 0; i < sf.n_u_vertices; ++i)
        for (int j = 0; j < sf.n_v_vertices && sf.vertex_dim >= 3; ++j) {
            const double* v = sf.vertex + (size_t(i) * size_t(sf.n_v_vertices) + size_t(j)) * size_t(sf.vertex_dim);
            char weight[32] = "";
            if (sf.vertex_dim > 3)
                snprintf(weight, sizeof weight, " %.3f", v[3]);
            kglDebugPrintf("%*s      [%2d;%2d] : (%.3f %.3f %.3f%s)\n", width, "", i, j, v[0], v[1], v[2], weight);
        }
}

// For each record this prints its kind, the original topologies, a ">>" line and the product
// topologies, each with its feature id.
void kglpsUtils::Dump_Tracking(const PK_TOPOL_track_r_s& tracking)
{
    kglDebugPrintf("[Dump_Tracking]\n");
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const PK_TOPOL_track_record_t& record = tracking.track_records[r];
        kglDebugPrintf("   [%d] %s\n", r, TrackName(record.track));
        DumpTopols(record.original_topols, record.n_original_topols);
        kglDebugPrintf("   >>\n");
        DumpTopols(record.product_topols, record.n_product_topols);
    }
    kglDebugPrintf("\n");
}

void kglpsUtils::BBEnable(int on) { PK_BB_set_status(1, on ? PK_BB_status_on_c : PK_BB_status_off_c); }

// Switches the board off and back on only when it is on, so a board that is off stays off.
void kglpsUtils::BBReset()
{
    PK_TOKEN_t status = 0;
    if (PK_BB_ask_status(1, &status) == PK_ERROR_no_errors && status == PK_BB_status_on_c) {
        PK_BB_set_status(1, PK_BB_status_off_c);
        PK_BB_set_status(1, PK_BB_status_on_c);
    }
}

// Prints every recorded event with its index, entity, event name and class, where the class column
// names only edges and faces. Feature ids print only for entities that still exist; the others
// just end the line.
void kglpsUtils::BBOutput()
{
    int n = 0;
    PK_TOKEN_t* events = nullptr;
    PK_ENTITY_t* entities = nullptr;
    PK_CLASS_t* classes = nullptr;
    // On failure nothing is printed, not even the heading.
    if (PK_BB_output_events(1, &n, &events, &entities, &classes) != PK_ERROR_no_errors)
        return;
    kglpsKernelArray<int> e(events), t(entities), c(classes);
    kglDebugPrintf("Bulletin Board:\n");
    kglDebugPrintf("    #    entity  event           class   FID\n");
    for (int i = 0; i < n; ++i) {
        const char* cls = classes[i] == PK_CLASS_edge ? "edge" : classes[i] == PK_CLASS_face ? "face" : "";
        kglDebugPrintf("   %3d   %5d   %13s   %4s", i, entities[i], EventName(events[i]), cls);
        PK_LOGICAL_t exists = 0;
        PK_ENTITY_is(entities[i], &exists);
        if (exists) {
            PrintFID(entities[i]);
        } else {
            kglDebugPrintf("\n");
        }
    }
}
